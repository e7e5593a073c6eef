# Start-up and the main menu.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/start/IntroScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/start/MainScene.cpp
)
