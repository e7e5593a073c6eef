# The application frame: the application delegate and the scenes' base layer.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/app/AppDelegate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDMainLayer.cpp
)
