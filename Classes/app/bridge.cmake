# The platform bridge: KDEnvironment, the table of the Java activity's static
# methods and the native callbacks the activity calls back.
add_library(game_bridge STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/app/JavaBridge.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDEnvironment.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDEnvironmentAlertDelegate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDEnvironmentScreens.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/NativeCallbacks.cpp
)
target_include_directories(game_bridge PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(game_bridge PUBLIC game_utils brightleaf_engine)
# NativeJniGameStart starts the loading scene's chain; the loading scene in
# turn calls the bridge, and the linker resolves the pair.
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/start/sources.cmake")
    target_link_libraries(game_bridge PUBLIC game_start)
endif()
if(TARGET game_utils_ui)
    target_link_libraries(game_bridge PUBLIC game_utils_ui)
endif()
target_link_libraries(brightleaf_game INTERFACE game_bridge)
