// The driver's commands that observe the rest: the game's state, the native
// dialogs, the host's log, the sounds and the stored settings.

#include "platform/headless/Driver.h"

#include "app/KDEnvironment.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/RecordingAudioBackend.h"
#include "engine/services/UserDefault.h"
#include "multi/KDSocketIO.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/MultiGameInfoItem.h"
#include "platform/headless/HostSandboxJson.h"
#include "platform/headless/DriverArgs.h"
#include "platform/headless/EngineControls.h"
#include "platform/host/Host.h"

namespace {

// Tried from left to right by sceneTag, so the order decides which tag is reported when a scene
// has more than one of them.
constexpr int kSceneLayerTags[] = {1000, 1001, 2001, 3001, 4001, 6001, 7001};

// Gives the first listed tag that the running scene has a child for: with children tagged 4001 and
// 2001 it reports 2001. The result is null when no scene runs or none of the tags is found.
Json::Value sceneTag()
{
    engine::Node* scene = EngineControls::runningScene();
    if (scene)
        for (int tag : kSceneLayerTags)
            if (scene->getChildByTag(tag))
                return tag;
    return Json::Value();
}

// Takes MemberInfo's shared values as they stand at the moment of the request. The keys are part
// of the driver's answer, so renaming one changes what its caller has to read.
Json::Value member()
{
    Json::Value out(Json::objectValue);
    out["NickName"] = MemberInfo::NickName;
    out["Coin"] = MemberInfo::Coin;
    out["CurStage"] = MemberInfo::CurStage;
    out["MyScore"] = MemberInfo::MyScore;
    out["Ad_Full_Show_Num"] = MemberInfo::Ad_Full_Show_Num;
    out["IsUpdateDirect"] = MemberInfo::IsUpdateDirect;
    out["App_Version"] = MemberInfo::App_Version;
    out["IsWaitChattingON"] = MemberInfo::IsWaitChattingON;
    out["IsMultiChecking"] = MemberInfo::IsMultiChecking;
    out["IsHomeServerON"] = MemberInfo::IsHomeServerON;
    out["KDOfferwallPrice"] = MemberInfo::KDOfferwallPrice;
    out["MemberTable"] = MemberInfo::MemberTable;
    return out;
}

// Used for both player lists of multi(), which keeps their entries in the same shape.
Json::Value playerEntry(const MultiGameInfoItem& item)
{
    Json::Value player(Json::objectValue);
    player["name"] = item.Name;
    player["score"] = item.Score;
    player["correct"] = item.CorrectCount;
    return player;
}

// Reports the players twice, from the display list and from the map, so the same player can appear
// in both. A caller that needs the players after the board is up should read playerList.
Json::Value multi()
{
    Json::Value out(Json::objectValue);
    out["Stage"] = MultiGameInfo::Stage;
    out["QuizNum"] = MultiGameInfo::QuizNum;
    out["QuizNumSub"] = MultiGameInfo::QuizNumSub;
    out["IsPVP"] = MultiGameInfo::IsPVP;
    Json::Value players(Json::arrayValue);
    // The entries are dereferenced directly, so the vector must not hold a null.
    for (size_t i = 0; i < MultiGameInfo::PlayerListVector.size(); ++i)
        players.append(playerEntry(*MultiGameInfo::PlayerListVector.at(i)));
    out["players"] = players;
    // The race empties the display list once its board is up; the players
    // stay in the map, by name, until they leave.
    Json::Value byName(Json::arrayValue);
    // The map's key is not reported; the name in each entry comes from the item itself.
    for (const auto& entry : MultiGameInfo::PlayerList)
        byName.append(playerEntry(*entry.second));
    out["playerList"] = byName;
    return out;
}

// Keeps the order of the list and any repeats, so a sound recorded twice gives two entries.
Json::Value sounds(const std::vector<engine::RecordedSound>& list)
{
    Json::Value out(Json::arrayValue);
    for (const engine::RecordedSound& sound : list) {
        Json::Value entry(Json::objectValue);
        entry["path"] = sound.path;
        entry["loop"] = sound.loop;
        out.append(entry);
    }
    return out;
}

Json::Value texts(const std::vector<std::string>& list)
{
    Json::Value out(Json::arrayValue);
    for (const std::string& text : list)
        out.append(text);
    return out;
}

} // namespace

// These handlers report state to the caller. Two of them, hostLog and sounds, can also empty what
// they report when the request sets clear.
void Driver::addObservingCommands()
{
    m_commands["state"] = [](const Json::Value&) {
        Json::Value answer(Json::objectValue);
        answer["screen"] = KDEnvironment::getInstance()->getCurSceneScreen();
        answer["scene"] = sceneTag();
        answer["member"] = member();
        answer["multi"] = multi();
        KDSocketIO* connection = KDSocketIO::getInstance();
        Json::Value socket(Json::objectValue);
        // Two separate facts: a client object can exist while the connection flag is still false.
        socket["client"] = connection->getClient() != nullptr;
        socket["connected"] = connection->getIsConnect();
        answer["socket"] = socket;
        // The cast picks one Json::Value constructor; other 64-bit unsigned types can be ambiguous
        // between its integer overloads.
        answer["frames"] = static_cast<Json::UInt64>(engine::Director::getInstance().getFrameCount());
        return answer;
    };
    m_commands["dialogs"] = [this](const Json::Value&) {
        Json::Value list(Json::arrayValue);
        // Listed in the order of the open list; answerDialog acts on the last entry.
        for (const HostDialog& dialog : m_host.dialogs().open()) {
            Json::Value entry(Json::objectValue);
            entry["tag"] = dialog.tag;
            entry["title"] = dialog.title;
            entry["message"] = dialog.message;
            entry["confirm"] = dialog.confirm;
            entry["cancel"] = dialog.cancel;
            list.append(entry);
        }
        Json::Value answer(Json::objectValue);
        answer["dialogs"] = list;
        return answer;
    };
    m_commands["storeSheets"] = [this](const Json::Value&) {
        Json::Value list(Json::arrayValue);
        for (const HostStoreSheet& sheet : m_host.storeSheets().open()) {
            Json::Value entry(Json::objectValue);
            entry["kind"] = HostStoreSheet::kindName(sheet.kind);
            // The two kinds fill different fields, so a caller has to look at kind before it reads
            // the rest.
            if (sheet.kind == HostStoreSheet::Kind::Purchase) {
                entry["pack"] = sheet.pack;
                entry["product"] = sheet.product;
            } else {
                entry["coins"] = sheet.coins;
                entry["name"] = sheet.name;
            }
            list.append(entry);
        }
        Json::Value answer(Json::objectValue);
        answer["sheets"] = list;
        return answer;
    };
    m_commands["hostLog"] = [this](const Json::Value& request) {
        const bool clear = optionalBool(request, "clear", false);
        Json::Value calls(Json::arrayValue);
        for (const HostCall& call : m_host.log())
            calls.append(hostCallJson(call));
        // Cleared only after every call has been copied into the JSON, so the answer still holds
        // what was removed. Reading with clear each time gives just the calls made since the
        // previous read.
        if (clear)
            m_host.clearLog();
        Json::Value answer(Json::objectValue);
        answer["calls"] = calls;
        return answer;
    };
    m_commands["sounds"] = [](const Json::Value& request) {
        // Read first, so a clear that is not a boolean fails with the record untouched.
        const bool clear = optionalBool(request, "clear", false);
        engine::RecordingAudioBackend* recording = engine::AudioEngine::getInstance().recording();
        // Null means that the sound engine has no recording backend, which is an error here and
        // not an empty list.
        if (!recording)
            throw DriverError{"the sound engine does not record here"};
        // Held by value, so the clear below does not empty what is about to be reported.
        const engine::AudioRecord record = recording->record();
        if (clear)
            recording->clear();
        Json::Value answer(Json::objectValue);
        answer["effects"] = sounds(record.effects);
        answer["music"] = sounds(record.music);
        answer["preloaded"] = texts(record.preloaded);
        answer["stopped"] = texts(record.stopped);
        return answer;
    };
    m_commands["prefs"] = [](const Json::Value&) {
        Json::Value values(Json::objectValue);
        // The stored type is kept: an integer comes out as a number and a text as a string. That
        // is the form setPrefs accepts, so these values can be sent back unchanged. A third stored
        // type would make std::get throw.
        for (const auto& [key, value] : engine::UserDefault::getInstance().allValues()) {
            if (const int* number = std::get_if<int>(&value))
                values[key] = *number;
            else
                values[key] = std::get<std::string>(value);
        }
        Json::Value answer(Json::objectValue);
        answer["values"] = values;
        return answer;
    };
}
