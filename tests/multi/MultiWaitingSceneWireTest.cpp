// What the waiting room sends, against a scripted realtime server on
// loopback: the entry with the member id, the chat, random matching and its
// cancel, and every invitation path of both sides as it reaches the wire.
#include "multi/RoomPeer.h"
#include "multi/WaitingRoomFixture.h"

#include "app/KDBase64.h"
#include "multi/FriendInviteLayer.h"
#include "net/MultiGameInfo.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"

namespace {

using namespace std::chrono_literals;

// The event's argument is a string that itself holds JSON, so it takes a second parse to reach the
// fields. A parse error is not reported here; it shows up in the callers' field checks.
Json::Value parsed(const Json::Value& arg)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream stream(arg.asString());
    Json::parseFromStream(builder, stream, &value, &errors);
    return value;
}

// Runs the room against RoomPeer over a real socket. Each test first goes through
// enterConnected(), then presses the room's buttons and waits for the resulting event on the peer,
// or lets the peer emit one and pumps frames until the room has reacted.
class MultiWaitingSceneWireTest : public WaitingRoomFixture {
protected:
    // The peer member is built before this body runs, so its address is known. The addresses must
    // be set before a room is entered, because entering opens the connection.
    MultiWaitingSceneWireTest()
    {
        MemberInfo::IsHomeServerON = 0;
        KDSocketIO::setServerAddresses(peer.address(), "http://127.0.0.1:1");
    }

    // Enters the room by its real connection and answers the entry.
    MultiWaitingScene* enterConnected()
    {
        MultiWaitingScene* r = enterRoom();
        EXPECT_TRUE(peer.waitForConnection(h));
        std::optional<Json::Value> entry = peer.waitForEvent(h, "waitingRoom");
        EXPECT_TRUE(entry.has_value());
        if (entry)
            lastEntry = parsed(*entry);
        // An empty object is enough: the first wrJ after connecting is taken as the player's own
        // entry, and absent keys fall back to defaults.
        peer.emit("wrJ", Json::Value(Json::objectValue));
        // The reply crosses a real socket, so frames are run until the menu comes on instead of
        // advancing by a fixed time.
        runUntil(h, [r] { return r->getMenu()->isEnabled(); });
        return r;
    }

    // Returns null when the layer did not open. The typing goes through the static keyboard call,
    // which needs an edit box being edited, hence beginEditing() first.
    FriendInviteLayer* openInviteLayer(MultiWaitingScene* r, const std::string& nickname)
    {
        r->friendInviBtnCallBack(nullptr);
        FriendInviteLayer* layer = r->getFriendInviteLayer();
        if (!layer)
            return nullptr;
        layer->getEditBox()->beginEditing();
        engine::EditBox::keyboardReplaceText(nickname);
        return layer;
    }

    RoomPeer peer;
    // What the peer received as waitingRoom, already parsed; it stays a null value if no entry
    // arrived.
    Json::Value lastEntry;
};

TEST_F(MultiWaitingSceneWireTest, TheEntryNamesThePlayerWithItsEncodedMemberId)
{
    // A port of 0 would mean that the peer is not listening, and every wait below would then run
    // into its timeout.
    ASSERT_GT(peer.port(), 0);
    MultiWaitingScene* r = enterConnected();
    EXPECT_TRUE(KDSocketIO::getInstance()->getIsConnect());
    EXPECT_EQ(lastEntry["n"].asString(), kNickName);
    EXPECT_EQ(lastEntry["s"].asInt(), 42);
    EXPECT_EQ(lastEntry["i"].asString(), KDBase64::getInstance()->Base64Encode(std::string(kMemberId)));
    EXPECT_FALSE(r->getConnectingSpinner()->isVisible());
}

TEST_F(MultiWaitingSceneWireTest, SendSendsTheTypedTextOnceAndNeverAnEmptyLine)
{
    MultiWaitingScene* r = enterConnected();
    r->sendBtnCallBack(nullptr);
    // Silence can be shown only by waiting: the peer listens for 150 ms and must have received
    // nothing.
    EXPECT_TRUE(peer.collect(h, 150ms).empty());

    r->getChatEditBox()->beginEditing();
    engine::EditBox::keyboardReplaceText("안녕하세요 : 반가워요");
    r->sendBtnCallBack(nullptr);
    std::optional<Json::Value> line = peer.waitForEvent(h, "wrM");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->asString(), "안녕하세요 : 반가워요");
    // The box is emptied on sending, so pressing send again would find nothing to send.
    EXPECT_EQ(r->getChatEditBox()->getText(), "");
    // The room waits for the relay: nothing of its own is added.
    EXPECT_EQ(r->getChatLines().size(), 1u);

    // The return key sends as well; the box keeps at most 25 characters.
    r->getChatEditBox()->beginEditing();
    // 40 letters are typed and 25 arrive, so the limit applies to the typed text before it is
    // sent.
    engine::EditBox::keyboardReplaceText(std::string(40, 'a'));
    engine::EditBox::keyboardEndEditing(engine::EditBoxEndAction::Return);
    line = peer.waitForEvent(h, "wrM");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->asString(), std::string(25, 'a'));
}

TEST_F(MultiWaitingSceneWireTest, StartJoinsMatchingAndCancelLeavesIt)
{
    MultiWaitingScene* r = enterConnected();
    r->gameStartBtnCallBack(nullptr);
    std::optional<Json::Value> join = peer.waitForEvent(h, "joinGameRoom");
    ASSERT_TRUE(join.has_value());
    EXPECT_EQ(parsed(*join)["n"].asString(), kNickName);
    EXPECT_EQ(parsed(*join)["s"].asInt(), 42);
    // The message ends with the line break after the JSON text, and that break is part of what
    // goes over the wire.
    EXPECT_EQ(join->asString().back(), '\n');
    EXPECT_FALSE(r->getStartButton()->isVisible());
    EXPECT_TRUE(r->getCancelButton()->isVisible());
    EXPECT_TRUE(r->getMatchingPanel()->isVisible());

    r->gameCancelBtnCallBack(nullptr);
    std::optional<Json::Value> cancel = peer.waitForEvent(h, "cancelMatching");
    ASSERT_TRUE(cancel.has_value());
    // Leaving the search carries an empty string, not an empty JSON object.
    EXPECT_EQ(cancel->asString(), "");
    EXPECT_TRUE(r->getStartButton()->isVisible());
    EXPECT_FALSE(MultiGameInfo::IsPVP);
}

TEST_F(MultiWaitingSceneWireTest, TheInvitationLayerRefusesAnEmptyOrOwnNicknameAndSendsNothing)
{
    MultiWaitingScene* r = enterConnected();
    const struct {
        const char* typed;
        const char* toast;
    } cases[] = {
        {"", "친구의 닉네임을 입력해주세요."},
        {kNickName, "자기 자신은 초대 할 수 없습니다."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FriendInviteLayer* layer = openInviteLayer(r, c.typed);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(screen(), 6005);
        layer->inviteBtnCallBack(nullptr);
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        // A refusal leaves the layer open and usable, with the invite button instead of the
        // spinner, so the nickname can be corrected at once.
        EXPECT_TRUE(layer->getMenu()->isEnabled());
        EXPECT_TRUE(layer->getInviteButton()->isVisible());
        EXPECT_TRUE(peer.collect(h, 100ms).empty());
        layer->cancelBtnCallBack(nullptr);
        EXPECT_EQ(r->getFriendInviteLayer(), nullptr);
        EXPECT_EQ(screen(), 6001);
        h.advance(3);
    }
}

TEST_F(MultiWaitingSceneWireTest, TheNicknameFieldKeepsSevenCharactersAndTheReturnKeyInvitesAFrameLater)
{
    MultiWaitingScene* r = enterConnected();
    // Nine syllables are typed and the first seven stay. The limit counts characters, not bytes:
    // in UTF-8 these seven take 21 bytes.
    FriendInviteLayer* layer = openInviteLayer(r, "가나다라마바사아자");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getFriendNickName(), "가나다라마바사");

    engine::EditBox::keyboardEndEditing(engine::EditBoxEndAction::Return);
    // The menu goes off at once, while the sending waits a moment: at 0.13 seconds the button is
    // still there, at 0.17 the spinner has replaced it. That keeps a second press out of the gap.
    EXPECT_FALSE(layer->getMenu()->isEnabled());
    h.advance(0.13f);
    EXPECT_TRUE(layer->getInviteButton()->isVisible());
    EXPECT_FALSE(layer->getSpinner()->isVisible());
    h.advance(0.04f);
    EXPECT_FALSE(layer->getInviteButton()->isVisible());
    EXPECT_TRUE(layer->getSpinner()->isVisible());
    std::optional<Json::Value> invite = peer.waitForEvent(h, "fI");
    ASSERT_TRUE(invite.has_value());
    EXPECT_EQ(parsed(*invite)["f"].asString(), "가나다라마바사");
}

TEST_F(MultiWaitingSceneWireTest, TheInvitersCancelAfterTheInvitationArrivedLeavesMatching)
{
    MultiWaitingScene* r = enterConnected();
    FriendInviteLayer* layer = openInviteLayer(r, "친구");
    layer->inviteBtnCallBack(nullptr);
    ASSERT_TRUE(peer.waitForEvent(h, "fI").has_value());
    // The server's confirmation has the same event name as the request; on its arrival the layer
    // closes and the room waits for the friend.
    peer.emit("fI", Json::Value(Json::objectValue));
    ASSERT_TRUE(runUntil(h, [r] { return r->getFriendInviteLayer() == nullptr; }));
    EXPECT_TRUE(MultiGameInfo::IsPVP);
    EXPECT_TRUE(r->getCancelButton()->isVisible());

    r->gameCancelBtnCallBack(nullptr);
    EXPECT_TRUE(peer.waitForEvent(h, "cancelMatching").has_value());
    EXPECT_FALSE(MultiGameInfo::IsPVP);
}

TEST_F(MultiWaitingSceneWireTest, InvitingWhileMatchingCancelsTheMatchingFirst)
{
    MultiWaitingScene* r = enterConnected();
    r->gameStartBtnCallBack(nullptr);
    ASSERT_TRUE(peer.waitForEvent(h, "joinGameRoom").has_value());
    // Opening the invitation layer must first take the player out of the random search, or a match
    // could be announced underneath it.
    r->friendInviBtnCallBack(nullptr);
    EXPECT_TRUE(peer.waitForEvent(h, "cancelMatching").has_value());
    EXPECT_TRUE(r->getStartButton()->isVisible());
    EXPECT_FALSE(r->getMatchingPanel()->isVisible());
    EXPECT_NE(r->getFriendInviteLayer(), nullptr);
    EXPECT_EQ(screen(), 6005);
}

// Every way the invited side ends an invitation, as it reaches the server.
TEST_F(MultiWaitingSceneWireTest, TheInvitedSideAnswersWithTheInvitersNickname)
{
    MultiWaitingScene* r = enterConnected();
    const struct {
        const char* name;
        // Each entry ends the invitation its own way. The time-out advances 10 seconds after the
        // 0.6 already run, 10.6 in all, which is past the bar's end at about 10.33.
        std::function<void(MultiWaitingScene*, SceneHarness&)> end;
        const char* event;
        int isPVP; // afterwards; -1: left as it was
    } cases[] = {
        {"accept", [](MultiWaitingScene* room, SceneHarness&) { room->friendInviteReceiveYES(nullptr); }, "fIY", 1},
        {"decline", [](MultiWaitingScene* room, SceneHarness&) { room->friendInviteReceiveNO(nullptr); }, "fIC", 0},
        {"timeOut", [](MultiWaitingScene*, SceneHarness& harness) { harness.advance(10); }, "fIC", -1},
        {"startMatching", [](MultiWaitingScene* room, SceneHarness&) { room->gameStartBtnCallBack(nullptr); }, "fIC",
         0},
        {"openInvitation", [](MultiWaitingScene* room, SceneHarness&) { room->friendInviBtnCallBack(nullptr); }, "fIC",
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the flag at the opposite of the expected value: false for accepting, true for
        // declining. A handler that forgets to write it is therefore caught.
        MultiGameInfo::IsPVP = c.isPVP != 1;
        peer.emit("fIR", [] {
            Json::Value v;
            v["n"] = "초대자";
            return v;
        }());
        ASSERT_TRUE(runUntil(h, [r] { return r->getInvitePanel() != nullptr; }));
        h.advance(0.6f);
        c.end(r, h);
        std::optional<Json::Value> answer = peer.waitForEvent(h, c.event);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(parsed(*answer)["n"].asString(), "초대자");
        EXPECT_EQ(r->getInvitePanel(), nullptr);
        if (c.isPVP >= 0) {
            EXPECT_EQ(MultiGameInfo::IsPVP, c.isPVP == 1);
        }
        // Back to the plain room for the next case.
        r->hideFriendInvi();
        r->gameCancelBtnCallBack(nullptr);
        // Takes whatever the clean-up just sent, such as cancelMatching, off the peer so that it
        // cannot be mistaken for the next case's answer.
        peer.collect(h, 50ms);
    }
}

TEST_F(MultiWaitingSceneWireTest, LeavingWithAnOpenInvitationDeclinesIt)
{
    MultiWaitingScene* r = enterConnected();
    Json::Value from;
    from["n"] = "초대자";
    peer.emit("fIR", from);
    ASSERT_TRUE(runUntil(h, [r] { return r->getInvitePanel() != nullptr; }));
    // Leaving must still send the refusal before the room is gone, so that the inviter is not left
    // waiting for an answer.
    h.back();
    std::optional<Json::Value> answer = peer.waitForEvent(h, "fIC");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(parsed(*answer)["n"].asString(), "초대자");
}

TEST_F(MultiWaitingSceneWireTest, TheServerClosingTheConnectionEndsInThePopup)
{
    MultiWaitingScene* r = enterConnected();
    peer.closeAll();
    ASSERT_TRUE(runUntil(h, [r] { return r->getPopup() != nullptr; }));
    // The room lets go of its connection and the socket singleton drops its client as well, so
    // neither keeps a pointer to the closed one.
    EXPECT_EQ(r->getConnection(), nullptr);
    EXPECT_FALSE(KDSocketIO::getInstance()->getIsConnect());
    EXPECT_EQ(KDSocketIO::getInstance()->getClient(), nullptr);
}

} // namespace
