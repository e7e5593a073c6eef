# Shared widgets: the popup dialog and the downloaded pictures.
add_library(game_widgets STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDPopup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDImageDownload.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDSpriteImageDown.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/widgets/KDButtonImageDown.cpp
)
target_include_directories(game_widgets PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(game_widgets PUBLIC game_utils brightleaf_engine)
if(TARGET game_utils_ui)
    target_link_libraries(game_widgets PUBLIC game_utils_ui)
endif()
target_link_libraries(brightleaf_game INTERFACE game_widgets)
