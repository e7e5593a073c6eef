# The game's utilities: text, numbers, Base64, sound shortcuts, the toast and sprite checks,
# and the pieces the scenes share (the coin bar, the spinner, catalogue reads).
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDBase64.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtils.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtilsSound.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtilsToast.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtilsSprites.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDLabelFit.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDSceneParts.cpp
)
