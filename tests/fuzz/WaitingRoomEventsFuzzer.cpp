// Every realtime event of the waiting room, the invitations' included: one
// event per execution, handed to a room entered once and kept, then the
// frames that run what it started. An announced match puts up its board and
// counts down, but is not let reach the race (the race's own fuzzer covers
// it): the board is taken down again, and only a friend match's board, whose
// picture differs, costs a new room.
#include "SceneEventInput.h"
#include "SceneEventRig.h"

#include "multi/MultiWaitingScene.h"
#include "net/MemberInfo.h"
#include "net/MultiGameInfo.h"

#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kEvents{"connect", "wrM", "wrJ", "wrL", "wW",  "tP",   "md",  "fI",
                                       "fIN",     "fIM", "fII", "fIR", "fIC", "fIWN", "fIMC"};

class WaitingRoomRig : public SceneEventRig {
public:
    WaitingRoomRig() { enter(); }

    // The room this run starts from: the last run's, its match board taken down.
    MultiWaitingScene* room()
    {
        MultiWaitingScene* current = h.layer<MultiWaitingScene>(MultiWaitingScene::kTag);
        if (!current || (current->getMatchingOverlay()->isVisible() && MultiGameInfo::IsPVP))
            current = enter();
        else if (current->getMatchingOverlay()->isVisible())
            takeDownMatchBoard(current);
        // What an event may change in the stores outside the room. Whether a
        // friend match is awaited is the room's own state (the invitation
        // events set it), so it carries over to the next event.
        MemberInfo::NickName = kNickName;
        MemberInfo::MyScore = 42;
        MemberInfo::Coin = 300;
        return current;
    }

private:
    static constexpr const char* kNickName = "별빛여우";

    MultiWaitingScene* enter()
    {
        MemberInfo::NickName = kNickName;
        MultiGameInfo::IsPVP = false;
        engine::Director::getInstance().replaceScene(MultiWaitingScene::createScene());
        h.frame();
        return h.layer<MultiWaitingScene>(MultiWaitingScene::kTag);
    }

    // Back to the room as it was before "md": no rows, the countdown at its start.
    static void takeDownMatchBoard(MultiWaitingScene* room)
    {
        engine::Label* countdown = room->getCountdownLabel();
        countdown->stopAllActions();
        countdown->setString("3");
        engine::Sprite* board = room->getMatchBoard();
        std::vector<engine::Node*> rows;
        for (engine::Node* child : board->getChildren())
            if (child != countdown)
                rows.push_back(child);
        for (engine::Node* row : rows)
            board->removeChild(row, true);
        room->getMatchingOverlay()->setVisible(false);
        room->buttonEnable();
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
    static WaitingRoomRig rig;
    if (!rig.room())
        return 0;
    const SceneEventInput event = SceneEventInput::parse(data, size, kEvents);
    SceneEventRig::deliver(event.name, event.data);
    rig.settle();
    return 0;
}
