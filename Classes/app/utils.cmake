# The game's utilities: text, numbers and Base64 (no engine nodes needed).
add_library(game_utils STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDBase64.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtils.cpp
)
target_include_directories(game_utils PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}")
target_link_libraries(game_utils PUBLIC engine_base)
target_link_libraries(brightleaf_game INTERFACE game_utils)

# The parts of KDUtils that need the engine's sound engine and nodes.
if(TARGET engine_services)
    add_library(game_utils_ui STATIC
        ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtilsSound.cpp
    )
    target_link_libraries(game_utils_ui PUBLIC game_utils engine_services)
    if(TARGET engine_scene)
        target_sources(game_utils_ui PRIVATE
            ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtilsToast.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/app/KDUtilsSprites.cpp
        )
        target_link_libraries(game_utils_ui PUBLIC engine_scene)
    endif()
    target_link_libraries(brightleaf_game INTERFACE game_utils_ui)
endif()
