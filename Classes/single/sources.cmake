# The single-player quiz: the stage map, the question scene with its hints
# and answers, and the stage result.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/single/GameScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/single/GameSceneHints.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/single/ResultScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/single/StageScene.cpp
)
