# The platform bridge: KDEnvironment, the table of the Java activity's static
# methods and the native callbacks the activity calls back.
add_library(game_bridge STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/app/JavaBridge.cpp
)
target_include_directories(game_bridge PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(brightleaf_game INTERFACE game_bridge)
