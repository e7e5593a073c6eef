# The single-player quiz: the stage map, the question scene with its hints
# and answers, and the stage result.
add_library(game_single STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/single/GameScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/single/GameSceneHints.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/single/ResultScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/single/SingleSceneParts.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/single/StageScene.cpp
)
target_include_directories(game_single PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(game_single PUBLIC game_frame game_bridge game_net game_widgets game_utils brightleaf_engine)
if(TARGET game_utils_ui)
    target_link_libraries(game_single PUBLIC game_utils_ui)
endif()
target_link_libraries(brightleaf_game INTERFACE game_single)
# The back key of the single-player screens opens these scenes from the
# bridge's screen table, and the linker resolves the pair.
target_link_libraries(game_bridge PUBLIC game_single)
