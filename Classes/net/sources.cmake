# The game server protocol: the request channel, the server calls and the
# game data stores they fill.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/net/GameStores.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/NetManager.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/PlainJsonReader.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/QListReplyText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/ReplyFields.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/ServerCall.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/AppsADSInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/AppsADSInfoItem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/AppsInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/AppsInfoItem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/KDOfferwallInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/KDOfferwallInfoItem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/MemberInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/MultiGameInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/MultiGameInfoItem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/StageInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/StageInfoItem.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/StartInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_Apps.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_AppsADS.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_AppsADSDialog.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_AppsNum.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_Info.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_MemberInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_QList.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_Start.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_UpdateCoinInApp.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_UpdateNickName.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_UpdateNickNameChange.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_UpdateOfferCoin.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_UpdateShowAnswer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/net/Sp_UpdateStage.cpp
)
