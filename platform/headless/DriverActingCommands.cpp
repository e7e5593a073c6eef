// The driver's commands that act as the phone would: touches, the keyboard,
// the back key, the Java activity's callbacks and dialogs, the app lifecycle,
// the host's sandbox and the stored settings.

#include "platform/headless/Driver.h"

#include "engine/scene/Node.h"
#include "engine/services/UserDefault.h"
#include "platform/headless/DriverArgs.h"
#include "platform/headless/EngineControls.h"
#include "platform/headless/FrameRunner.h"
#include "platform/headless/HostSandboxJson.h"
#include "platform/headless/NodeReport.h"
#include "platform/host/Host.h"
#include "platform/host/NativeCallbackTable.h"

#include <cmath>

namespace {

using EngineControls::TouchPhase;

// Matching is exact and in lower case, so "Began" or an empty text throws. The touch command calls
// this before it reads the coordinates, so a bad phase is the error reported when both are wrong.
TouchPhase touchPhase(const std::string& name)
{
    if (name == "began")
        return TouchPhase::Began;
    if (name == "moved")
        return TouchPhase::Moved;
    if (name == "ended")
        return TouchPhase::Ended;
    if (name == "cancelled")
        return TouchPhase::Cancelled;
    throw DriverError{"argument 'phase' must be began, moved, ended or cancelled"};
}

Json::Value point(engine::Vec2 p)
{
    Json::Value out(Json::objectValue);
    out["x"] = p.x;
    out["y"] = p.y;
    return out;
}

} // namespace

// Each handler takes the parsed request, returns its answer object and refuses a request by
// throwing DriverError. Handlers that need the runner, the host or the lifecycle callback capture
// this, so the Driver must stay at the same address for as long as m_commands is used.
void Driver::addActingCommands()
{
    m_commands["tap"] = [](const Json::Value& request) {
        engine::Vec2 at;
        // A selector wins over coordinates: when it is present, x and y are not even read.
        if (request.isMember("selector")) {
            const Selector selector = Selector::fromJson(requireObject(request, "selector"));
            const auto nodes = findNodes(EngineControls::runningScene(), selector);
            // front() below needs at least one node. When several nodes match, the first one found
            // is tapped.
            if (nodes.empty())
                throw DriverError{"no shown node matches the selector"};
            const engine::Rect box = nodes.front()->getWorldBoundingBox();
            // The tap lands on the centre of the box: x from 100 to 200 and y from 40 to 60 give
            // (150, 50).
            at = engine::Vec2(box.midX(), box.midY());
        } else {
            at = engine::Vec2(static_cast<float>(requireNumber(request, "x")),
                              static_cast<float>(requireNumber(request, "y")));
        }
        // Both phases go out within one command and it runs no frame between them, so the game's
        // per-frame work does not see the finger held down.
        EngineControls::touch(TouchPhase::Began, at);
        EngineControls::touch(TouchPhase::Ended, at);
        return point(at);
    };
    // Sends one phase and remembers nothing, so the caller has to follow a began with its own
    // ended or cancelled in a later request.
    m_commands["touch"] = [](const Json::Value& request) {
        const TouchPhase phase = touchPhase(requireString(request, "phase"));
        const engine::Vec2 at(static_cast<float>(requireNumber(request, "x")),
                              static_cast<float>(requireNumber(request, "y")));
        EngineControls::touch(phase, at);
        return point(at);
    };
    m_commands["drag"] = [this](const Json::Value& request) {
        float fromX = 0, fromY = 0, toX = 0, toY = 0;
        requirePoint(request, "from", fromX, fromY);
        requirePoint(request, "to", toX, toY);
        const double seconds = requireNumber(request, "seconds");
        // Zero is allowed and becomes a drag of one frame.
        if (seconds < 0)
            throw DriverError{"argument 'seconds' must not be negative"};
        // Rounds to the nearest whole frame: 0.5 s gives 30, while 0.01 s is 0.6 of a frame and
        // gives 1. The minimum of 1 keeps the division for t away from zero and ensures that a
        // duration of 0 still has a step.
        const long frames = std::max(1L, std::lround(seconds / FrameRunner::kFrameSeconds));
        EngineControls::touch(TouchPhase::Began, {fromX, fromY});
        // The game can end in the middle of a drag. The loop then stops early, but the Ended below
        // is still sent, so the touch is not left open.
        for (long i = 1; i <= frames && !m_runner.ended(); ++i) {
            // The frame runs before the move, so the game gets a frame with the finger at the
            // start point. The last Moved and the Ended follow each other with no frame between.
            m_runner.runFrame();
            // t reaches exactly 1 on the last step: 4 frames from x = 0 to x = 100 move to 25, 50,
            // 75 and 100.
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            EngineControls::touch(TouchPhase::Moved, {fromX + (toX - fromX) * t, fromY + (toY - fromY) * t});
        }
        EngineControls::touch(TouchPhase::Ended, {toX, toY});
        Json::Value answer(Json::objectValue);
        answer["time"] = m_runner.time();
        return answer;
    };
    m_commands["type"] = [](const Json::Value& request) {
        // The text replaces what the box holds, so to add one letter the caller sends the whole
        // new text.
        if (!EngineControls::typeText(requireString(request, "text")))
            throw DriverError{"no edit box is being edited"};
        return Json::Value(Json::objectValue);
    };
    m_commands["editEnd"] = [](const Json::Value& request) {
        const std::string action = requireString(request, "action");
        if (action != "done" && action != "return")
            throw DriverError{"argument 'action' must be done or return"};
        // Only "return" reports the return action; "done" ends the editing with the Unknown
        // action.
        if (!EngineControls::endEditing(action == "return"))
            throw DriverError{"no edit box is being edited"};
        return Json::Value(Json::objectValue);
    };
    m_commands["key"] = [this](const Json::Value& request) {
        if (requireString(request, "key") != "back")
            throw DriverError{"argument 'key' must be back"};
        // The press goes through the host, and the answer does not say whether anything in the
        // game took it.
        m_host.pressBack();
        return Json::Value(Json::objectValue);
    };
    m_commands["native"] = [](const Json::Value& request) {
        const std::string name = requireString(request, "name");
        // A request without args yields null here, which jniArguments turns into an empty list, so
        // a callback without parameters can leave it out.
        const auto args = jniArguments(request.get("args", Json::Value()));
        // A value in the result is the error text; an empty result means the call was made.
        if (auto error = callNativeCallback(name, args))
            throw DriverError{*error};
        return Json::Value(Json::objectValue);
    };
    m_commands["answerDialog"] = [this](const Json::Value& request) {
        const std::string button = requireString(request, "button");
        if (button != "confirm" && button != "cancel")
            throw DriverError{"argument 'button' must be confirm or cancel"};
        // back() below is only valid on a list that is not empty.
        if (m_host.dialogs().empty())
            throw DriverError{"no native dialog is open"};
        // The tag is copied before the dialog is answered, so the answer does not depend on the
        // dialog still being in the open list afterwards.
        const int tag = m_host.dialogs().open().back().tag;
        m_host.answerDialog(button == "confirm" ? DialogButton::Confirm : DialogButton::Cancel);
        Json::Value answer(Json::objectValue);
        answer["tag"] = tag;
        return answer;
    };
    m_commands["answerStore"] = [this](const Json::Value& request) {
        const std::string button = requireString(request, "button");
        if (button != "confirm" && button != "cancel")
            throw DriverError{"argument 'button' must be confirm or cancel"};
        const HostStoreSheet* sheet = m_host.storeSheets().newest();
        if (!sheet)
            throw DriverError{"no purchase sheet or ad card is open"};
        Json::Value answer(Json::objectValue);
        // Read through the pointer before answerStoreSheet runs, because the sheet need not
        // outlive that call.
        answer["kind"] = HostStoreSheet::kindName(sheet->kind);
        m_host.answerStoreSheet(button == "confirm" ? DialogButton::Confirm : DialogButton::Cancel);
        return answer;
    };
    m_commands["lifecycle"] = [this](const Json::Value& request) {
        const std::string event = requireString(request, "event");
        if (event != "background" && event != "foreground")
            throw DriverError{"argument 'event' must be background or foreground"};
        // The callback is optional: with none set, a valid event still succeeds and does nothing.
        if (m_lifecycle)
            m_lifecycle(event == "background" ? Lifecycle::Background : Lifecycle::Foreground);
        return Json::Value(Json::objectValue);
    };
    m_commands["host"] = [this](const Json::Value& request) {
        // Changes are applied before the state is read, so the answer shows the new values.
        // Without "set" the command only reports.
        if (request.isMember("set"))
            applySandboxChanges(requireObject(request, "set"), m_host.sandbox());
        return sandboxToJson(m_host.sandbox());
    };
    // The JSON type decides the stored type: 5 is kept as an integer and "5" as a text. A fraction
    // such as 2.5, a boolean or a null is refused.
    m_commands["setPrefs"] = [](const Json::Value& request) {
        const Json::Value& values = requireObject(request, "values");
        // Checked whole before anything is written: a bad value changes nothing.
        for (const std::string& key : values.getMemberNames())
            if (!values[key].isString() && !(values[key].isInt() && !values[key].isBool()))
                throw DriverError{"setPrefs: '" + key + "' must be an integer or a text"};
        engine::UserDefault& prefs = engine::UserDefault::getInstance();
        for (const std::string& key : values.getMemberNames()) {
            // The check above let through only texts and values that fit an int, so asInt cannot
            // fail in the other branch.
            if (values[key].isString())
                prefs.setStringForKey(key, values[key].asString());
            else
                prefs.setIntegerForKey(key, values[key].asInt());
        }
        // One flush covers the whole batch. The values are already set on the UserDefault object
        // by now, and a failure here does not take them back.
        if (!prefs.flush())
            throw DriverError{"the stored settings could not be written"};
        return Json::Value(Json::objectValue);
    };
}
