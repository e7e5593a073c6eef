# Shared widgets: the popup dialog and the downloaded pictures.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDPopup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDImageDownload.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDSpriteImageDown.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDButtonImageDown.cpp
)
