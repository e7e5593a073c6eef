/*
 * Answers JSON requests by looking up a handler by command name, and drives the engine frame by
 * frame for the requests that need time to pass. The constructor fills the command table;
 * handleLine parses a line, dispatch picks the handler, and a handler either returns its answer
 * object or throws, which handleLine turns into an error answer. Stepping runs a computed number
 * of frames, while waiting alternates between testing a condition and running one frame. Both stop
 * early once the runner reports that the game ended, the same state that finished() combines with
 * the quit flag.
 */
#include "platform/headless/Driver.h"

#include "app/KDEnvironment.h"
#include "engine/base/TaskQueue.h"
#include "engine/image/PictureWorker.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Node.h"
#include "platform/headless/DriverArgs.h"
#include "platform/headless/EngineControls.h"
#include "platform/headless/FrameRunner.h"
#include "platform/headless/HostSandboxJson.h"
#include "platform/headless/NodeReport.h"
#include "platform/headless/RequestLine.h"
#include "platform/host/Host.h"

#include <json/json.h>

#include <chrono>

namespace {

std::string writeLine(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

// The id is null when the request line could not be parsed, since there is then none to echo.
Json::Value failure(const Json::Value& id, const std::string& message)
{
    Json::Value answer(Json::objectValue);
    answer["id"] = id;
    answer["ok"] = false;
    answer["error"] = message;
    return answer;
}

} // namespace

Driver::Driver(FrameRunner& runner, Host& host, LifecycleHandler lifecycle)
    : m_runner(runner)
    , m_host(host)
    , m_lifecycle(std::move(lifecycle))
{
    addCommands();
    addSceneCommands();
    addActingCommands();
    addObservingCommands();
}

bool Driver::finished() const
{
    return m_quit || m_runner.ended();
}

std::string Driver::handleLine(const std::string& line)
{
    Json::Value request;
    std::string refusal;
    if (!RequestLine::parse(line, request, refusal))
        return writeLine(failure(Json::Value(), refusal));

    const Json::Value id = request.get("id", Json::Value());
    // Taken before the command runs, so that the answer can carry just the host calls this request
    // caused.
    const size_t loggedBefore = m_host.log().size();
    try {
        Json::Value answer = dispatch(request);
        // Set after the handler returns, so these two members replace whatever the handler stored
        // under the same names.
        answer["id"] = id;
        answer["ok"] = true;
        if (m_runner.ended())
            answer["hostCalls"] = hostCallsSince(loggedBefore);
        return writeLine(answer);
    } catch (const DriverError& error) {
        return writeLine(failure(id, error.message));
    } catch (const Json::Exception& error) {
        // Json::Exception derives from std::exception, so this handler must stay ahead of the
        // general one or the "bad argument" prefix would be lost.
        return writeLine(failure(id, std::string("bad argument: ") + error.what()));
    } catch (const std::exception& error) {
        return writeLine(failure(id, error.what()));
    }
}

Json::Value Driver::hostCallsSince(size_t index) const
{
    // The game ended its main loop during this request: what it asked of the
    // Java activity on the way out (a store page, the exit) goes with the
    // answer, since no later request can read the log.
    const std::vector<HostCall>& log = m_host.log();
    Json::Value calls(Json::arrayValue);
    // An index past the end means the log shrank during the request, so what it now holds is
    // reported from the start: with index 12 and 3 entries, all 3 are sent. An index equal to the
    // size gives an empty array.
    for (size_t i = index <= log.size() ? index : 0; i < log.size(); ++i)
        calls.append(hostCallJson(log[i]));
    return calls;
}

Json::Value Driver::dispatch(const Json::Value& request)
{
    if (!request.isMember("cmd") || !request["cmd"].isString())
        throw DriverError{"missing argument 'cmd'"};
    const std::string name = request["cmd"].asString();
    const auto command = m_commands.find(name);
    if (command == m_commands.end())
        throw DriverError{"unknown command '" + name + "'"};
    return command->second(request);
}

void Driver::addCommands()
{
    m_commands["step"] = [this](const Json::Value& request) {
        const double seconds = requireNumber(request, "seconds");
        if (seconds < 0)
            throw DriverError{"argument 'seconds' must not be negative"};
        // Whole frames; a rounding error must not add or drop one.
        const long frames = std::lround(seconds / FrameRunner::kFrameSeconds);
        // Ends early if the game's loop ends, so the returned time can fall short of the request.
        // Less than half a frame rounds to no frames, and the command then just reads the clock.
        for (long i = 0; i < frames && !m_runner.ended(); ++i)
            m_runner.runFrame();
        Json::Value answer(Json::objectValue);
        answer["time"] = m_runner.time();
        return answer;
    };
    m_commands["waitFor"] = [this](const Json::Value& request) {
        const Json::Value& condition = requireObject(request, "until");
        const double timeout = optionalNumber(request, "timeout", 10.0);
        conditionHolds(condition); // rejects an unknown condition before any frame runs
        // The game ending before the condition holds is reported as "timeout" too, because
        // waitUntil returns false for both.
        if (!waitUntil(condition, timeout))
            throw DriverError{"timeout"};
        Json::Value answer(Json::objectValue);
        answer["time"] = m_runner.time();
        return answer;
    };
    m_commands["quit"] = [this](const Json::Value&) {
        // Just raises the flag: this request still gets its normal answer, and finished() is true
        // from then on.
        m_quit = true;
        return Json::Value(Json::objectValue);
    };
}

bool Driver::waitUntil(const Json::Value& condition, double timeoutSeconds)
{
    // Measured on the real clock, not the game's, so slow frames use up the timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // Tested before the deadline, so a condition met by the last frame counts even if that
        // frame overran. A timeout of 0 tests once and runs no frame.
        if (conditionHolds(condition))
            return true;
        if (m_runner.ended() || std::chrono::steady_clock::now() >= deadline)
            return false;
        m_runner.runFrame();
        // A short real pause lets replies from real servers arrive; one that
        // arrives ends it, so the next frame handles the reply at once.
        engine::engineThreadQueue().waitForTask(std::chrono::milliseconds(1));
    }
}

// The members are joined by "and", and an empty condition holds at once. The loop goes on after a
// mismatch so that a later unknown key or wrong type is still rejected; `holds &&` skips just the
// remaining lookups.
bool Driver::conditionHolds(const Json::Value& condition)
{
    bool holds = true;
    for (const std::string& key : condition.getMemberNames()) {
        const Json::Value& value = condition[key];
        if (key == "screen") {
            if (!value.isInt())
                throw DriverError{"condition 'screen' takes a screen code"};
            holds = holds && KDEnvironment::getInstance()->getCurSceneScreen() == value.asInt();
        } else if (key == "scene") {
            if (!value.isInt())
                throw DriverError{"condition 'scene' takes a tag"};
            engine::Node* scene = EngineControls::runningScene();
            // Without a running scene the condition is false rather than an error, so a wait can
            // span a moment with no scene.
            holds = holds && scene && scene->getChildByTag(value.asInt());
        } else if (key == "node") {
            if (!value.isObject())
                throw DriverError{"condition 'node' takes a selector"};
            const Selector selector = Selector::fromJson(value);
            holds = holds && !findNodes(EngineControls::runningScene(), selector).empty();
        } else if (key == "dialog") {
            if (!value.isBool())
                throw DriverError{"condition 'dialog' takes true or false"};
            // False is a condition of its own: it holds while no dialog is open.
            holds = holds && (!m_host.dialogs().empty()) == value.asBool();
        } else if (key == "storeSheet") {
            if (!value.isBool())
                throw DriverError{"condition 'storeSheet' takes true or false"};
            holds = holds && (!m_host.storeSheets().empty()) == value.asBool();
        } else if (key == "hostCall") {
            if (!value.isString())
                throw DriverError{"condition 'hostCall' takes a method name"};
            holds = holds && m_host.logHolds(value.asString());
        } else if (key == "idle") {
            if (!value.isBool())
                throw DriverError{"condition 'idle' takes true or false"};
            // A downloaded picture is decoded on a worker after its reply, and
            // its result waits in the engine queue for the next frame.
            const bool idle = engine::HttpClient::getInstance()->requestsInFlight() == 0
                && !engine::pictureWorker().busy() && engine::engineThreadQueue().pendingCount() == 0
                && !EngineControls::actionsRunning();
            // All four sources of work must be quiet to count as idle. With one request in flight
            // `idle` is false, so {"idle": true} keeps waiting while {"idle": false} holds.
            holds = holds && idle == value.asBool();
        } else {
            throw DriverError{"unknown condition '" + key + "'"};
        }
    }
    return holds;
}
