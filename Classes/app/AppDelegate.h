#pragma once

// The game's process-level entry point. The platform makes exactly one when
// the native library starts, then calls it at four moments: for the drawing
// surface's attributes, once when launching is finished, and each time the
// app goes to the background or comes back.
class AppDelegate {
public:
    struct SurfaceAttributes {
        int redBits = 8;
        int greenBits = 8;
        int blueBits = 8;
        int alphaBits = 8;
        int depthBits = 24;
        int stencilBits = 8;
        int multisamplingCount = 0;
    };

    static constexpr float kDesignWidth = 720;
    static constexpr float kDesignHeight = 1280;
    static constexpr float kFrameInterval = 1.0f / 60;

    SurfaceAttributes surfaceAttributes() const { return {}; }

    // Configures the view and runs the loading scene. Always true.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The end of a run, after the engine has stopped its workers and freed
    // the scenes: releases the game's singletons (the realtime connection,
    // the bridge, the utilities) and puts the game data stores back to their
    // start values.
    static void releaseGameState();
};
