bl_add_test(NAME KDUtilsTest
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/KDBase64Test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsTest.cpp
    LIBS game_utils
    LABELS unit)

if(TARGET game_utils_ui)
    bl_add_test(NAME KDUtilsSoundTest
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsSoundTest.cpp
        LIBS game_utils_ui
        LABELS unit)
endif()

if(TARGET game_utils_ui AND TARGET engine_scene)
    bl_add_test(NAME KDUtilsToastTest
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsToastTest.cpp
        LIBS game_utils_ui
        LABELS scene)
endif()

if(TARGET game_utils_ui AND TARGET engine_scene)
    bl_add_test(NAME KDUtilsSpritesTest
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsSpritesTest.cpp
        LIBS game_utils_ui
        LABELS scene)
endif()
