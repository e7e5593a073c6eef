# The platform bridge: KDEnvironment, the table of the Java activity's static
# methods and the native callbacks the activity calls back.
target_sources(brightleaf_game PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/app/JavaBridge.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDEnvironment.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDEnvironmentAlertDelegate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/KDEnvironmentScreens.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/NativeCallbacks.cpp
)
