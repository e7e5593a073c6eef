bl_add_test(NAME game_frame_tests
    SOURCES AppDelegateTest.cpp KDMainLayerTest.cpp
    LIBS brightleaf_game
    LABELS game)
