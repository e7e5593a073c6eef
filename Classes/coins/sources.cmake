# Coins and offers: the free-coin layer and its credit, the house offerwall
# with its server calls, and the coin shop with its purchase credit.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/InAppCoinUpdate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/InAppLayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/KDCoinRefresh.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/KDOfferwallLayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/OfferLayer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/OfferWallCoinUpdate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/Sp_KDOfferwallFirstDownCheck.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/coins/Sp_KDOfferwallList.cpp
)
