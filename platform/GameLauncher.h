#pragma once

#include "app/AppDelegate.h"
#include "engine/context/EngineContext.h"
#include "platform/headless/Driver.h"
#include "platform/host/Host.h"

#include <memory>

struct LaunchOptions;

// Sets the engine and the game up for one run: the engine's context (the
// asset root and the writable path), the server addresses, the host in the
// Java activity's place, then the first scene. Its destructor takes it all
// down again in order: the engine's workers and scenes, the game's state,
// the host, the engine's caches; so a run ends without leaks, also while
// replies are still arriving.
class GameLauncher {
public:
    explicit GameLauncher(const LaunchOptions& options);
    ~GameLauncher();
    GameLauncher(const GameLauncher&) = delete;
    GameLauncher& operator=(const GameLauncher&) = delete;

    Host& host() { return *m_host; }

    enum class FirstScene { Game, WidgetGallery };
    // Launch finished: the application delegate runs the loading scene, or
    // the widget gallery runs instead of the game.
    void launch(FirstScene first);
    // The platform sends the app to the background or brings it back.
    void lifecycle(Driver::Lifecycle event);

private:
    engine::EngineContext m_engine;
    std::unique_ptr<Host> m_host;
    AppDelegate m_app;
};
