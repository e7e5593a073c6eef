#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

// How `brightleaf` was asked to run: the options of the automation driver's
// contract, each with its environment variable where it has one.
struct LaunchOptions {
    enum class DriverKind { None, Stdio, Tcp };

    bool headless = false;
    bool help = false;
    DriverKind driver = DriverKind::None;
    int driverPort = 0;       // for DriverKind::Tcp; 0 picks a free port
    std::string demoDir;      // not empty: play the scripted demo into it
    bool widgetGallery = false; // the engine's widgets on one screen instead of the game

    std::string server = "http://127.0.0.1:8080/";
    std::string realtimeA = "http://127.0.0.1:3000";
    std::string realtimeB = "http://127.0.0.1:3001";
    std::string memberId;     // empty: the host makes one per data dir
    std::string versionCode;  // empty: the build's own
    std::string packageName = "org.brightleaf.quiz";
    std::string dataDir;      // always ends with "/"
    // The scripted demo was asked for without a data dir: it plays in a
    // throwaway one of its own, never on the player's profile and member.
    bool throwawayDataDir = false;
    std::string assetRoot;
    bool autoStart = true;
    bool androidInit = true;
};

// Reads the command line over the environment (`getEnv` returns null for an
// unset variable). Returns the options or a one-line error.
std::variant<LaunchOptions, std::string> parseLaunchOptions(int argc, const char* const* argv,
                                                            const std::function<const char*(const char*)>& getEnv);

// The usage text for --help.
std::string launchUsage();
