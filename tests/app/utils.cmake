bl_add_test(NAME KDUtilsTest
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/KDBase64Test.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsTest.cpp
    LIBS brightleaf_game
    LABELS unit)

bl_add_test(NAME KDUtilsSoundTest
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsSoundTest.cpp
    LIBS brightleaf_game
    LABELS unit)

bl_add_test(NAME KDUtilsToastTest
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsToastTest.cpp
    LIBS brightleaf_game
    LABELS scene)

bl_add_test(NAME KDUtilsSpritesTest
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KDUtilsSpritesTest.cpp
    LIBS brightleaf_game
    LABELS scene)
