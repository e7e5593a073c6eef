// Every realtime event of the race: one event per execution, handed to a
// race started once and kept, then the frames that run what it started (the
// reveal and the next question, a mark, a toast). What an event ends is put
// back cheaply (a player who left returns without labels, a leaving notice is
// taken down); only a race that reached its podium is started again.
#include "SceneEventInput.h"
#include "SceneEventRig.h"

#include "multi/MultiGameScene.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"
#include "net/MultiGameInfoItem.h"

#include "engine/scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kEvents{"gC", "gM", "gML", "gL", "N", "aERR", "gE", "gAS", "gAL", "gAE"};
const std::vector<std::string> kPlayers{"나", "가람", "나래", "다온"};

class RaceRig : public SceneEventRig {
public:
    RaceRig() { start(); }

    // The race this run starts from: the last run's unless it is over.
    MultiGameScene* race()
    {
        MultiGameScene* current = h.layer<MultiGameScene>(MultiGameScene::kTag);
        if (!current || current->getResultOverlay())
            return start();
        if (current->getPopup()) {
            current->removePopup();
            current->buttonEnable();
        }
        for (const std::string& name : kPlayers)
            if (!MultiGameInfo::PlayerList.at(name))
                MultiGameInfo::PlayerList.insert(name, player(name));
        MemberInfo::Coin = 100;
        MemberInfo::MyScore = 40;
        return current;
    }

private:
    static MultiGameInfoItem* player(const std::string& name)
    {
        MultiGameInfoItem* item = MultiGameInfoItem::create();
        item->Name = name;
        item->Score = 100;
        return item;
    }

    MultiGameScene* start()
    {
        // A race that leaves resets the match in the stores: it goes first.
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        h.frame();
        MemberInfo::NickName = kPlayers.front();
        MultiGameInfo::Reset();
        MultiGameInfo::IsPVP = false;
        MultiGameInfo::Stage = 1;
        MultiGameInfo::QuizNum = 0;
        MultiGameInfo::QuizNumSub = 0;
        for (const std::string& name : kPlayers) {
            MultiGameInfoItem* item = player(name);
            MultiGameInfo::PlayerList.insert(name, item);
            MultiGameInfo::PlayerListVector.pushBack(item);
        }
        engine::Director::getInstance().replaceScene(MultiGameScene::createScene());
        h.frame();
        return h.layer<MultiGameScene>(MultiGameScene::kTag);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SceneEventRig::leaveLeakCheckToTheEnd(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RaceRig rig;
    if (!rig.race())
        return 0;
    const SceneEventInput event = SceneEventInput::parse(data, size, kEvents);
    SceneEventRig::deliver(event.name, event.data);
    rig.settle();
    return 0;
}
