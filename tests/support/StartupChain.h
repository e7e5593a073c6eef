#pragma once

// The start-up chain as a scene test drives it: the eight calls in order
// with a reply that each one accepts, the native dialogs the Java activity
// was asked to show, and the stores these tests change, put back.

#include "support/PictureFixtures.h"
#include "support/SceneHarness.h"

#include "app/AppDelegate.h"
#include "app/NativeCallbacks.h"
#include "net/AppsInfo.h"
#include "net/MemberInfo.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace startup_chain {

struct ChainCall {
    const char* path;
    std::string reply;
};

// The calls in the order the loading scene makes them.
inline const std::array<ChainCall, 8>& calls()
{
    static const std::array<ChainCall, 8> chain = {{
        {"Apps/AppsNum.jsp", R"({"result":1,"AppsNum":0})"},
        {"Apps/Apps.jsp", R"({"result":1,"List":[]})"},
        {"Bright/Leaf/MemberInfo.jsp", R"({"result":1,"NickName":"","Coin":100,"CurStage":1,"Score":0})"},
        {"Bright/Leaf/Info.jsp", R"({"result":1,"Ad_Full_Show_Num":0,"IsUpdateDirect":0,"App_Version":1})"},
        {"Start/Start.jsp", R"({"result":1})"},
        {"AppsADS/AppsADS.jsp", R"({"result":1,"List":[]})"},
        {"AppsADS/AppsADSDialog.jsp", R"({"result":1,"List":[]})"},
        {"Multi/Bright/Leaf/QList.jsp", R"({"result":1,"ListArray":[]})"},
    }};
    return chain;
}

// Launches the app and reports the Java activity ready.
inline void launch(SceneHarness& h)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    h.frame();
    NativeJniGameStart();
}

// Answers call `index` with its usual reply.
inline bool answer(SceneHarness& h, size_t index)
{
    return h.reply(calls().at(index).path, calls().at(index).reply);
}

struct Dialog {
    std::string title, message, confirm, cancel;
    int tag = -1;
};

// The native dialogs asked for, oldest first.
inline std::vector<Dialog> dialogs(const RecordingActivity& activity)
{
    std::vector<Dialog> shown;
    for (const RecordingActivity::Call& call : activity.calls) {
        if (call.method != "JniShowAlertDialog" || call.args.size() != 5)
            continue;
        Dialog dialog;
        dialog.title = std::get<std::string>(call.args[0]);
        dialog.message = std::get<std::string>(call.args[1]);
        dialog.confirm = std::get<std::string>(call.args[2]);
        dialog.cancel = std::get<std::string>(call.args[3]);
        dialog.tag = std::get<int>(call.args[4]);
        shown.push_back(dialog);
    }
    return shown;
}

// The string arguments of every call of `method`, oldest first.
inline std::vector<std::string> textArguments(const RecordingActivity& activity, const std::string& method)
{
    std::vector<std::string> texts;
    for (const RecordingActivity::Call& call : activity.calls) {
        if (call.method == method && !call.args.empty() && std::holds_alternative<std::string>(call.args[0]))
            texts.push_back(std::get<std::string>(call.args[0]));
    }
    return texts;
}

template <typename Layer>
bool waitForLayer(SceneHarness& h, int tag)
{
    return picture_fixtures::pumpUntil(h, [&] { return h.layer<Layer>(tag) != nullptr; });
}

// Puts back the store fields the start-up and main-menu tests write.
inline void resetStores()
{
    MemberInfo::IsUpdateDirect = 0;
    MemberInfo::App_Version = 0;
    MemberInfo::IsMultiChecking.clear();
    AppsInfo::AppsNum = 0;
    AppsInfo::AppsList.clear();
}

} // namespace startup_chain
