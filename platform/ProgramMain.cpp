// The program's one road, shared by `brightleaf` and `brightleaf-window`:
// the options, then the window or the headless game on virtual time behind
// the automation driver or the scripted demo.
#include "platform/ProgramMain.h"

#include "platform/GameLauncher.h"
#include "platform/LaunchOptions.h"
#include "platform/headless/Demo.h"
#include "platform/headless/Driver.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/headless/LineChannel.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

namespace {

int serveDriver(Driver& driver, LineChannel& channel)
{
    while (!driver.finished()) {
        const auto line = channel.readLine();
        if (!line)
            break;
        if (line->find_first_not_of(" \t") == std::string::npos)
            continue;
        channel.writeLine(driver.handleLine(*line));
    }
    return 0;
}

int run(int argc, char** argv, OpenWindow openWindow)
{
    const auto parsed = parseLaunchOptions(argc, argv, [](const char* name) { return std::getenv(name); });
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "brightleaf: %s\n", error->c_str());
        return 2;
    }
    LaunchOptions options = std::get<LaunchOptions>(parsed);
    if (options.help) {
        std::cout << launchUsage();
        return 0;
    }
    if (!options.headless)
        return openWindow(options, argv);

    // Declared before the game, so it is removed only after the game has
    // written its last settings into it.
    std::optional<DemoDataDir> demoDataDir;
    if (options.throwawayDataDir) {
        demoDataDir.emplace();
        if (demoDataDir->path().empty()) {
            std::fprintf(stderr, "brightleaf: cannot make a data dir for the demo; pass --data-dir\n");
            return 2;
        }
        options.dataDir = demoDataDir->path();
    }

    GameLauncher game(options);
    HeadlessRunner runner(game.host());
    Driver driver(runner, game.host(), [&game](Driver::Lifecycle event) { game.lifecycle(event); });
    game.launch(options.widgetGallery ? GameLauncher::FirstScene::WidgetGallery : GameLauncher::FirstScene::Game);

    if (!options.demoDir.empty())
        return runDemo(driver, options.demoDir);

    if (options.driver == LaunchOptions::DriverKind::Tcp) {
        int port = 0;
        const auto channel = makeTcpChannel(options.driverPort, &port);
        if (!channel) {
            std::fprintf(stderr, "brightleaf: cannot listen on 127.0.0.1:%d\n", options.driverPort);
            return 2;
        }
        std::fprintf(stderr, "driver listening tcp:%d\n", port);
        return serveDriver(driver, *channel);
    }
    const auto channel = makeStdioChannel();
    return serveDriver(driver, *channel);
}

} // namespace

int brightleafMain(int argc, char** argv, OpenWindow openWindow)
{
    // What is handled below here ends in an orderly exit; only running out
    // of memory can still throw, and it ends the program with a message.
    try {
        return run(argc, argv, openWindow);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "brightleaf: %s\n", error.what());
        return 1;
    }
}
