bl_add_test(NAME app_bridge_tests
    SOURCES
        KDEnvironmentTest.cpp
        KDEnvironmentScreensTest.cpp
    LIBS brightleaf_game
    LABELS app bridge)
