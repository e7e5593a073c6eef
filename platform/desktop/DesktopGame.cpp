#include "platform/desktop/DesktopGame.h"

#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/RecordingAudioBackend.h"
#include "engine/services/sdl/SdlAudioBackend.h"
#include "platform/GameLauncher.h"
#include "platform/LaunchOptions.h"
#include "platform/desktop/DriverThread.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/desktop/WindowRunner.h"
#include "platform/headless/Driver.h"
#include "platform/headless/LineChannel.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kTitle = "Brightleaf";

// The driver's channel, or null with the status to exit with.
std::unique_ptr<LineChannel> openDriverChannel(const LaunchOptions& options, int* failure)
{
    *failure = 0;
    switch (options.driver) {
    case LaunchOptions::DriverKind::None:
        return nullptr;
    case LaunchOptions::DriverKind::Stdio:
        return makeStdioChannel();
    case LaunchOptions::DriverKind::Tcp: {
        int port = 0;
        auto channel = makeTcpChannel(options.driverPort, &port);
        if (!channel) {
            std::fprintf(stderr, "brightleaf: cannot listen on 127.0.0.1:%d\n", options.driverPort);
            *failure = 2;
            return nullptr;
        }
        std::fprintf(stderr, "driver listening tcp:%d\n", port);
        return channel;
    }
    }
    return nullptr;
}

int playInWindow(const LaunchOptions& options, SdlWindow& window)
{
    int failure = 0;
    auto channel = openDriverChannel(options, &failure);
    if (failure)
        return failure;

    GameLauncher game(options);
    engine::Director::getInstance().setView(engine::View::create(kTitle, window.pixelSize()));
    auto lifecycle = [&game](Driver::Lifecycle event) { game.lifecycle(event); };
    WindowRunner runner(game.host(), window, lifecycle);
    Driver driver(runner, game.host(), lifecycle);
    std::unique_ptr<DriverThread> driverThread;
    if (channel)
        driverThread = std::make_unique<DriverThread>(std::move(channel), &SdlWindow::wakeUp);

    game.launch(options.widgetGallery ? GameLauncher::FirstScene::WidgetGallery : GameLauncher::FirstScene::Game);
    auto answer = [&driver](const std::string& line) { return driver.handleLine(line); };
    while (!driver.finished()) {
        runner.runFrameOnly();
        // A request answered between two frames may have changed what shows,
        // and one that came during the frame was already announced: either
        // way the next frame comes at its pace, without a rest.
        const bool answered = driverThread && driverThread->serve(answer);
        runner.waitAfterFrame(answered ? WindowRunner::Wait::FramePace : WindowRunner::Wait::RestWhileStill);
    }
    // The answer to the request that ended the run still goes out.
    driverThread.reset();
    return 0;
}

} // namespace

int runDesktopGame(const LaunchOptions& options)
{
    std::string error;
    const std::unique_ptr<SdlWindow> window = SdlWindow::open(kTitle, &error);
    if (!window) {
        std::fprintf(stderr, "brightleaf: cannot open a window (%s); run it with --headless\n", error.c_str());
        return 2;
    }
    // Sounds play through SDL_mixer and are still recorded for the driver.
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.setBackend(std::make_unique<engine::RecordingAudioBackend>(std::make_unique<engine::SdlAudioBackend>()));
    const int status = playInWindow(options, *window);
    // The mixer closes before SDL does.
    audio.setBackend(nullptr);
    return status;
}
