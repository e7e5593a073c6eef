#pragma once

#include <json/value.h>

#include <functional>
#include <map>
#include <string>

class FrameRunner;
class Host;

// The automation interface: one JSON request line in, one JSON answer line
// out. Every command runs on the engine thread between two frames. A bad
// request gets `ok: false` with a one-line error; the driver keeps running.
class Driver {
public:
    enum class Lifecycle { Background, Foreground };
    // The application delegate's entered-background / will-enter-foreground.
    using LifecycleHandler = std::function<void(Lifecycle)>;

    Driver(FrameRunner& runner, Host& host, LifecycleHandler lifecycle);

    // The answer to one request line, without the line end.
    std::string handleLine(const std::string& line);

    // `quit` was asked for, or the game ended its main loop.
    bool finished() const;

    // Runs frames until `condition` holds or `timeoutSeconds` of real time
    // passed; the demo uses it too.
    bool waitUntil(const Json::Value& condition, double timeoutSeconds);

private:
    using Command = std::function<Json::Value(const Json::Value& request)>;

    Json::Value dispatch(const Json::Value& request);
    // The host log from `index` on, each call as `hostLog` reports it.
    Json::Value hostCallsSince(size_t index) const;
    // Throws DriverError for a condition it does not know.
    bool conditionHolds(const Json::Value& condition);
    void addCommands();
    void addSceneCommands();
    void addActingCommands();
    void addObservingCommands();

    FrameRunner& m_runner;
    Host& m_host;
    LifecycleHandler m_lifecycle;
    std::map<std::string, Command> m_commands;
    bool m_quit = false;
};
