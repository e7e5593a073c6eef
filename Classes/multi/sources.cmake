# The multiplayer quiz: the realtime connection and the scenes that use it.

add_library(game_multi STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/KDSocketIO.cpp
)
target_include_directories(game_multi PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(game_multi
    PUBLIC game_net engine_base engine_network
    PRIVATE JsonCpp::JsonCpp)
target_link_libraries(brightleaf_game INTERFACE game_multi)
