// Every realtime event of the waiting room, the invitations' included: one
// event per execution, handed to a room entered once and kept, then the
// frames that run what it started. An announced match counts down and hands
// over to the race within the run; only then is a new room entered.
#include "SceneEventInput.h"
#include "SceneEventRig.h"

#include "multi/MultiWaitingScene.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"

#include "engine/scene/LayerColor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kEvents{"connect", "wrM", "wrJ", "wrL", "wW", "tP", "md", "fI",
                                       "fIN", "fIM", "fII", "fIR", "fIC", "fIWN", "fIMC"};

class WaitingRoomRig : public SceneEventRig {
public:
    WaitingRoomRig() { enter(); }

    // The room this run starts from: the last run's, unless a match moved the game on.
    MultiWaitingScene* room()
    {
        MultiWaitingScene* current = h.layer<MultiWaitingScene>(MultiWaitingScene::kTag);
        if (!current || current->getMatchingOverlay()->isVisible())
            current = enter();
        // What an event may change in the stores outside the room.
        MultiGameInfo::IsPVP = false;
        MemberInfo::NickName = "별빛여우";
        MemberInfo::MyScore = 42;
        MemberInfo::Coin = 300;
        return current;
    }

private:
    MultiWaitingScene* enter()
    {
        MemberInfo::NickName = "별빛여우";
        engine::Director::getInstance().replaceScene(MultiWaitingScene::createScene());
        h.frame();
        return h.layer<MultiWaitingScene>(MultiWaitingScene::kTag);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WaitingRoomRig rig;
    if (!rig.room())
        return 0;
    const SceneEventInput event = SceneEventInput::parse(data, size, kEvents);
    SceneEventRig::deliver(event.name, event.data);
    rig.settle();
    return 0;
}
