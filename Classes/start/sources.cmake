# Start-up and the main menu.
add_library(game_start STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/start/IntroScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/start/MainScene.cpp
)
target_include_directories(game_start PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(game_start PUBLIC game_frame game_bridge game_net game_utils game_widgets game_single game_multi brightleaf_engine)
target_link_libraries(brightleaf_game INTERFACE game_start)
