/*
 * Covers what happens after a stage is cleared: whether the clear is posted to the server, what
 * the player may do while the answer is out, and which scene comes next. The path depends on the
 * cleared stage and MemberInfo::CurStage, since equal numbers post an update and an older stage
 * counts as a replay. Tests then play the server by answering or failing the pending request, and
 * the user by calling the native alert callbacks. An update whose outcome is unknown is remembered
 * beyond the scene, so the server's stage is read back before anything is posted again.
 */
#include "single/SingleSceneTest.h"

#include "app/KDEnvironment.h"
#include "app/NativeCallbacks.h"
#include "net/MemberInfo.h"
#include "single/GameScene.h"
#include "single/ResultScene.h"
#include "single/StageScene.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/ui/Menu.h"
#include "engine/scene/ui/MenuItem.h"
#include "engine/scene/ui/ScrollView.h"

namespace {

class ResultSceneTest : public SingleSceneTest {
protected:
    // `stage` is the one just cleared and `curStage` the one the member stands at. With both 7 the
    // scene posts an update on entering; with 3 and 7 it posts nothing. The catalogue is refilled
    // on each call.
    ResultScene* clear(int stage, int curStage, int stages = 30)
    {
        StoreFixtures::fillCatalogue(stages);
        MemberInfo::CurStage = curStage;
        run(ResultScene::createScene(stage));
        return h.layer<ResultScene>(ResultScene::kTag);
    }
    // Counts over the whole request record, so a test that loops has to clear the record to count
    // per case. Each comparison adds 0 or 1.
    size_t updates()
    {
        size_t n = 0;
        for (const auto& request : h.http().requests())
            n += request.url.ends_with("Bright/Leaf/UpdateCurStage.jsp");
        return n;
    }
    void pressNext(ResultScene* result)
    {
        // The menu is looked at only if the tap reports failure, so a failed tap is accepted when
        // the menu is off and is an error when it is on.
        EXPECT_TRUE(h.tap(result->getNextButton()) || !result->getMenu()->isEnabled());
        h.frame();
    }
};

TEST_F(ResultSceneTest, ClearingTheCurrentStageRecordsItBeforeTheNextStage)
{
    ResultScene* result = clear(7, 7);
    EXPECT_EQ(updates(), 1u);
    EXPECT_NE(h.http().requests().front().bodyText().find("MemberID="), std::string::npos);
    // While the update is out the menu is off and the progress image is up, so the next stage
    // cannot be opened before the clear is recorded.
    EXPECT_FALSE(result->getMenu()->isEnabled());
    EXPECT_TRUE(result->getProgressSprite()->isVisible());
    // The result sound does not wait for the server.
    EXPECT_EQ(effects(), std::vector<std::string>{"sounds/sound_result_s.mp3"});

    ASSERT_TRUE(h.reply("UpdateCurStage.jsp", R"({"result":1,"CurStage":8})"));
    EXPECT_EQ(MemberInfo::CurStage, 8);
    EXPECT_TRUE(result->getMenu()->isEnabled());
    EXPECT_TRUE(result->isUpdated());
    EXPECT_FALSE(result->getProgressSprite()->isVisible());
    pressNext(result);
    auto* game = h.layer<GameScene>(GameScene::kTag);
    ASSERT_NE(game, nullptr);
    // Stage 8 follows from the cleared stage 7.
    EXPECT_EQ(game->getStage(), 8);
}

TEST_F(ResultSceneTest, AReplayRecordsNothingAndGoesOnAtOnce)
{
    // Stage 3 lies below the current stage 7, so nothing needs recording: the menu is on at once,
    // the next stage is 4 and CurStage stays at 7.
    ResultScene* result = clear(3, 7);
    EXPECT_EQ(updates(), 0u);
    EXPECT_TRUE(result->getMenu()->isEnabled());
    EXPECT_FALSE(result->getProgressSprite()->isVisible());
    pressNext(result);
    ASSERT_NE(h.layer<GameScene>(GameScene::kTag), nullptr);
    EXPECT_EQ(h.layer<GameScene>(GameScene::kTag)->getStage(), 4);
    EXPECT_EQ(MemberInfo::CurStage, 7);
}

TEST_F(ResultSceneTest, AFailedUpdateIsOfferedForRetry)
{
    ResultScene* result = clear(7, 7);
    // The server answers and refuses, so it is known that nothing was stored. That differs from a
    // transport failure, where the outcome is open.
    ASSERT_TRUE(h.reply("UpdateCurStage.jsp", R"({"result":-100})"));
    EXPECT_FALSE(result->getProgressSprite()->isVisible());
    ASSERT_EQ(alerts().size(), 1u);
    const Alert alert = alerts().front();
    EXPECT_EQ(alert.title, "오류");
    EXPECT_EQ(alert.message,
              "스테이지 업데이트에 실패 하였습니다.\n업데이트를 하지 않으면 다음 스테이지로 가실 수 "
              "없습니다.\n재시도 하시겠습니까?");
    EXPECT_EQ(alert.confirm, "재시도");
    EXPECT_EQ(alert.cancel, "취소");
    EXPECT_EQ(alert.tag, 8002);

    // "취소": the button works but refuses.
    clearSounds();
    // The tag has to be the one the alert was raised with.
    NativeJniAlertDialogCancel(8002);
    EXPECT_TRUE(result->getMenu()->isEnabled());
    pressNext(result);
    EXPECT_EQ(h.layer<ResultScene>(ResultScene::kTag), result);
    EXPECT_EQ(toasts(), std::vector<std::string>{"스테이지 업데이트가 실패 하였습니다."});
    // Two clicks: one for the alert's cancel button and one for the next button, which answers
    // with the toast instead of a new scene.
    EXPECT_EQ(effects(), (std::vector<std::string>{"sounds/sound_btn_click.mp3", "sounds/sound_btn_click.mp3"}));
    EXPECT_EQ(MemberInfo::CurStage, 7);

    // "재시도" after a refusal posts again; after a transport failure the
    // server's stage is read back first, and still 7 it posts again.
    h.advance(3);
    NativeJniAlertDialogDone(8002);
    // The second post goes out straight away, since the refusal left nothing to find out.
    EXPECT_EQ(updates(), 2u);
    ASSERT_TRUE(h.failRequest("UpdateCurStage.jsp"));
    EXPECT_EQ(alerts().size(), 2u);
    NativeJniAlertDialogDone(8002);
    // Still two: after the failed transport the retry has sent the read and holds the post back
    // until the server's stage is known.
    EXPECT_EQ(updates(), 2u);
    ASSERT_TRUE(h.reply("MemberInfo.jsp", R"({"result":1,"CurStage":7,"Coin":40})"));
    // The server still holds 7, so the clear was not stored and the third post is due.
    EXPECT_EQ(updates(), 3u);
    ASSERT_TRUE(h.reply("UpdateCurStage.jsp", R"({"result":1,"CurStage":8})"));
    pressNext(result);
    ASSERT_NE(h.layer<GameScene>(GameScene::kTag), nullptr);
    EXPECT_EQ(h.layer<GameScene>(GameScene::kTag)->getStage(), 8);
}

TEST_F(ResultSceneTest, FullScreenAdInterval)
{
    // A positive interval shows the ad when the stage is a multiple of it: with 3, stage 6 shows
    // it and stage 4 does not. In these cases 0 shows none and -1 shows it after either stage.
    const struct {
        int interval;
        int stage;
        bool shown;
    } cases[] = {
        {3, 3, true},  {3, 6, true}, {3, 9, true},  {3, 4, false}, {3, 1, false},
        {0, 3, false}, {1, 5, true}, {-1, 7, true}, {-1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " after " + std::to_string(c.stage));
        // Removes the calls of the previous case, so the count below is 0 or 1 for this case
        // alone.
        h.activity().calls.clear();
        MemberInfo::Ad_Full_Show_Num = c.interval;
        // The stages here are all below 30, so each case is a replay and no update has to be
        // answered first.
        clear(c.stage, 30);
        EXPECT_EQ(h.activity().count("JniShowFullBanner"), c.shown ? 1 : 0);
    }
}

TEST_F(ResultSceneTest, TheLastStageLeadsToTheMapWithTheReviewPrompt)
{
    // Stage 30 is the last of 30, so after the reply there is no stage 31 to open, and the next
    // button leads to the map with its review alert.
    ResultScene* result = clear(30, 30);
    ASSERT_TRUE(h.reply("UpdateCurStage.jsp", R"({"result":1,"CurStage":31})"));
    pressNext(result);
    auto* stage = h.layer<StageScene>(StageScene::kTag);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts().front().confirm, "리뷰쓰기");
    // The cell after the last stage is open and only promises more.
    engine::Node* extra = stage->getStageScrollView()->getChildByTag(StageScene::kExtraCellTag);
    ASSERT_NE(extra, nullptr);
    EXPECT_STREQ(extra->typeName(), "Button");
}

TEST_F(ResultSceneTest, AStagePastTheCatalogueNeverOpensAQuestionScene)
{
    // A replay of stage 12 with just ten stages in the catalogue. Stage 13 does not exist, so the
    // map opens; no reply is needed because 12 is below the current stage 40.
    ResultScene* result = clear(12, 40, 10);
    pressNext(result);
    EXPECT_NE(h.layer<StageScene>(StageScene::kTag), nullptr);
}

TEST_F(ResultSceneTest, Layout)
{
    ResultScene* result = clear(3, 7);
    EXPECT_EQ(result->getNextButton()->getPosition(), engine::Vec2(360, 261));
    EXPECT_EQ(result->getNextButton()->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(result->getProgressSprite()->getLocalZOrder(), 10000);
    EXPECT_EQ(result->getProgressSprite()->getImagePath(), "images/progress_img.png");
    EXPECT_EQ(result->getChildren().at(0)->getImagePath(), "images/result/result_bg.png");
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 4001);
}

TEST_F(ResultSceneTest, BackKeyWaitsForTheUpdateSoTheMapShowsTheServersStage)
{
    ResultScene* result = clear(7, 7);
    // Both presses come while the update is out and must leave the scene in place. Leaving now
    // would show a map built with stage 7, although the server may already hold 8.
    h.back();
    h.back();
    h.frame();
    EXPECT_EQ(h.layer<ResultScene>(ResultScene::kTag), result);
    ASSERT_TRUE(h.reply("UpdateCurStage.jsp", R"({"result":1,"CurStage":8})"));
    EXPECT_EQ(MemberInfo::CurStage, 8);
    h.back();
    h.frame();
    EXPECT_NE(h.layer<StageScene>(StageScene::kTag), nullptr);
}

TEST_F(ResultSceneTest, AnUnansweredUpdateIsNeverSentTwiceForOneClear)
{
    // If the server holds 8, the lost update had arrived and one post is enough; if it still holds
    // 7, a second one is sent. The third case leaves the scene in between, to show that the open
    // question outlives it.
    const struct {
        const char* name;
        int serverStage; // what the server holds when asked after the failure
        bool cancelAndReplay; // "취소", back to the map, the stage cleared again
        size_t updatesAfter;
        int nextStage;
    } cases[] = {
        {"the server had stored it", 8, false, 1, 8},
        {"the server had not", 7, false, 2, 8},
        {"stored, cleared again from a new result", 8, true, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // updates() counts the whole record, so it has to start empty for each case.
        h.http().clearRecord();
        ResultScene* result = clear(7, 7);
        // The request fails without an answer, so the server may or may not have stored the clear.
        ASSERT_TRUE(h.failRequest("UpdateCurStage.jsp"));
        if (c.cancelAndReplay) {
            NativeJniAlertDialogCancel(8002);
            h.back();
            h.frame();
            ASSERT_NE(h.layer<StageScene>(StageScene::kTag), nullptr);
            EXPECT_EQ(MemberInfo::CurStage, 7);
            // CurStage is still 7, so this looks like a first clear. The new scene must
            // nevertheless read the server's stage first, without any button being pressed.
            run(ResultScene::createScene(7));
            result = h.layer<ResultScene>(ResultScene::kTag);
        } else {
            NativeJniAlertDialogDone(8002);
        }
        EXPECT_TRUE(result->isUpdating());
        EXPECT_TRUE(result->getProgressSprite()->isVisible());
        h.back();
        h.frame();
        ASSERT_EQ(h.layer<ResultScene>(ResultScene::kTag), result) << "the back key waits for the read too";

        ASSERT_TRUE(h.reply("MemberInfo.jsp", R"({"result":1,"CurStage":)" + std::to_string(c.serverStage) + "}"));
        if (c.serverStage == 7) {
            ASSERT_TRUE(h.reply("UpdateCurStage.jsp", R"({"result":1,"CurStage":8})"));
        }
        // Checked after the read and a possible second post, so an update sent too early or twice
        // shows up here.
        EXPECT_EQ(updates(), c.updatesAfter);
        EXPECT_TRUE(result->isUpdated());
        EXPECT_FALSE(result->isUpdating());
        pressNext(result);
        ASSERT_NE(h.layer<GameScene>(GameScene::kTag), nullptr);
        EXPECT_EQ(h.layer<GameScene>(GameScene::kTag)->getStage(), c.nextStage);
        // With the question settled, the next case can post directly again; a leftover mark would
        // make it begin with a read.
        EXPECT_FALSE(ResultScene::hasUnansweredUpdate());
    }
}

TEST_F(ResultSceneTest, AFailedReadOfTheServersStageAsksAgain)
{
    ResultScene* result = clear(7, 7);
    ASSERT_TRUE(h.failRequest("UpdateCurStage.jsp"));
    NativeJniAlertDialogDone(8002);
    // The read fails as well, so the outcome is still unknown. The scene asks again, and it counts
    // as neither updating nor updated.
    ASSERT_TRUE(h.failRequest("MemberInfo.jsp"));
    EXPECT_EQ(alerts().size(), 2u);
    EXPECT_FALSE(result->isUpdating());
    EXPECT_FALSE(result->isUpdated());
    EXPECT_EQ(updates(), 1u);
    NativeJniAlertDialogDone(8002);
    // The second retry repeats the read, not the post. The server holds 8, so the clear counts as
    // recorded with a single post.
    ASSERT_TRUE(h.reply("MemberInfo.jsp", R"({"result":1,"CurStage":8})"));
    EXPECT_EQ(updates(), 1u);
    EXPECT_TRUE(result->isUpdated());
}

} // namespace
