# The multiplayer quiz: the realtime connection and the scenes that use it.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/KDSocketIO.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/AnswerInfoItem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiChatLog.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiGameScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiGameSceneEvents.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiGameSceneQuiz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiGameSceneResult.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiResultRanking.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/TileShuffle.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/FriendInviteLayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiWaitingScene.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/multi/MultiWaitingSceneInvite.cpp
)
