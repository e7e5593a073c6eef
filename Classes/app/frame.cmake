# The application frame: the application delegate and the scenes' base layer.
add_library(game_frame STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/app/AppDelegate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDMainLayer.cpp
)
target_include_directories(game_frame PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(game_frame PUBLIC game_bridge game_start brightleaf_engine)
target_link_libraries(brightleaf_game INTERFACE game_frame)
