// The loading scene on the headless engine: the chain of eight calls and its
// progress bar, the failure popup and its retry, refusals, the forced update
// check and the way on to the main menu.

#include "support/StartupChain.h"

#include "app/KDEnvironment.h"
#include "start/IntroScene.h"
#include "start/MainScene.h"

#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

using namespace startup_chain;

namespace {

const char* const kFailTitle = "오류";
const char* const kFailMessage =
    "내 정보를 가져오는데 실패 하였습니다.\n인터넷 연결을 확인해 주세요.\n재시도 하시겠습니까?";

// The constructor body runs after h has been built and the destructor body runs while h still
// exists, so both resets happen with a live harness. The tests that walk a table build their own
// SceneHarness for each round beside this one.
class IntroSceneTest : public ::testing::Test {
protected:
    IntroSceneTest() { resetStores(); }
    ~IntroSceneTest() override { resetStores(); }

    // Looked up by tag on each call instead of being kept, because the layer is gone once the main
    // menu takes over. The result is then null.
    IntroScene* intro() const { return h.layer<IntroScene>(IntroScene::kTag); }
    // Reads through intro() without a null check, so call it only while the loading layer is known
    // to be there.
    float percentage() const { return intro()->getProgressBar()->getPercentage(); }

    // Answers the calls [0, count) with their usual replies.
    void answerFirst(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(answer(h, i)) << calls()[i].path;
    }

    SceneHarness h;
};

} // namespace

TEST_F(IntroSceneTest, TheBarShowsEachStepAndNeverAHundredOnTheWayToTheMainMenu)
{
    launch(h);
    ASSERT_NE(intro(), nullptr);
    EXPECT_EQ(h.activity().count("JniAndroid_M_Authority"), 1);
    EXPECT_TRUE(intro()->getSpinner()->isVisible());
    EXPECT_EQ(percentage(), 0);

    // One entry for each call of the chain, reached after its answer: 11 points a step, so the
    // third answer gives 33 and the eighth 88. A longer chain needs more entries here, or the loop
    // reads past the array.
    const float expected[] = {11, 22, 33, 44, 55, 66, 77, 88};
    for (size_t i = 0; i < calls().size(); ++i) {
        SCOPED_TRACE(calls()[i].path);
        ASSERT_EQ(h.http().pendingCount(), 1u) << "one call at a time";
        ASSERT_TRUE(answer(h, i));
        // The last answer may already have brought in the next scene, so the bar is checked only
        // while the layer can still be found.
        if (IntroScene* layer = intro()) {
            EXPECT_EQ(layer->getProgressBar()->getPercentage(), expected[i]);
        }
    }
    ASSERT_TRUE(waitForLayer<MainScene>(h, MainScene::kTag));
    EXPECT_TRUE(dialogs(h.activity()).empty());
    EXPECT_EQ(KDEnvironment::getInstance()->getCurSceneScreen(), 1001);
}

TEST_F(IntroSceneTest, ATransportFailureAtAnyCallShowsThePopupAndRetryStartsOver)
{
    for (size_t failing = 0; failing < calls().size(); ++failing) {
        SCOPED_TRACE(calls()[failing].path);
        // A new harness for each failing position starts the activity's counters and the request
        // queue afresh, which the exact counts below rely on.
        SceneHarness run;
        launch(run);
        // Brings the chain to the call under test. With failing at 2, calls 0 and 1 are answered
        // and the third is the one that breaks.
        for (size_t i = 0; i < failing; ++i)
            ASSERT_TRUE(answer(run, i));
        ASSERT_TRUE(run.failRequest(calls()[failing].path));

        IntroScene* layer = run.layer<IntroScene>(IntroScene::kTag);
        ASSERT_NE(layer, nullptr);
        const std::vector<Dialog> shown = dialogs(run.activity());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, kFailTitle);
        EXPECT_EQ(shown[0].message, kFailMessage);
        EXPECT_EQ(shown[0].confirm, "재시도");
        EXPECT_EQ(shown[0].cancel, "종료");
        EXPECT_EQ(shown[0].tag, IntroScene::kFailPopupTag);
        EXPECT_FALSE(layer->getSpinner()->isVisible());

        // Plays the popup's confirm button. The tag tells which dialog was answered, so it has to
        // be the one the popup was opened with. No frame is run before the checks, so the restart
        // must happen within this call.
        NativeJniAlertDialogDone(IntroScene::kFailPopupTag);
        EXPECT_EQ(layer->getStep(), 0);
        EXPECT_EQ(layer->getProgressBar()->getPercentage(), 0);
        EXPECT_TRUE(layer->getSpinner()->isVisible());
        // One count comes from the launch and one from the retry: starting over repeats the
        // Android initialisation as well as the requests.
        EXPECT_EQ(run.activity().count("JniAndroidInit"), 2);
        ASSERT_EQ(run.http().pendingCount(), 1u);
        EXPECT_TRUE(run.http().findPending(calls()[0].path).has_value()) << "the chain starts over at the first call";
    }
}

TEST_F(IntroSceneTest, EveryNoAnswerKindShowsThePopup)
{
    // All three replies arrive, but none counts as an answer. A status of 500 outweighs the good
    // result in its body, and a valid JSON object without "result" is treated like text that
    // cannot be parsed.
    const struct {
        const char* name;
        long status;
        const char* body;
    } cases[] = {
        {"HTTP 500", 500, R"({"result":1})"},
        {"not JSON", 200, "<html>busy</html>"},
        {"no result", 200, R"({"AppsNum":3})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneHarness run;
        launch(run);
        ASSERT_TRUE(run.reply(calls()[0].path, c.body, c.status));
        EXPECT_EQ(dialogs(run.activity()).size(), 1u);
    }
}

TEST_F(IntroSceneTest, AndroidInitFalseShowsThePopupBeforeAnyCall)
{
    // Must be set before launch, since the launch itself asks for this value and puts up the popup
    // without sending a request.
    h.activity().booleans["JniAndroidInit"] = false;
    launch(h);
    EXPECT_EQ(h.http().requests().size(), 0u);
    ASSERT_EQ(dialogs(h.activity()).size(), 1u);
    EXPECT_EQ(dialogs(h.activity())[0].title, kFailTitle);
}

TEST_F(IntroSceneTest, LeavingFromTheFailurePopupExitsTheApp)
{
    launch(h);
    ASSERT_TRUE(h.failRequest(calls()[0].path));
    // Cancel on the same popup ends the main loop, where confirm would restart the chain.
    NativeJniAlertDialogCancel(IntroScene::kFailPopupTag);
    EXPECT_TRUE(engine::Director::getInstance().isMainLoopEnded());
}

TEST_F(IntroSceneTest, ARefusalStopsTheChainWithoutAPopup)
{
    // A readable reply with a zero or negative result is a refusal, not a failure. The rows try it
    // at the first call, inside the chain and at the last call.
    const struct {
        size_t at;
        const char* body;
    } cases[] = {
        {0, R"({"result":0})"},
        {2, R"({"result":-100})"},
        {7, R"({"result":-200})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(calls()[c.at].path);
        SceneHarness run;
        launch(run);
        for (size_t i = 0; i < c.at; ++i)
            ASSERT_TRUE(answer(run, i));
        ASSERT_TRUE(run.reply(calls()[c.at].path, c.body));
        // Two more seconds give a late popup, a further request or a scene change the chance to
        // show itself before the checks.
        run.advance(2);

        IntroScene* layer = run.layer<IntroScene>(IntroScene::kTag);
        ASSERT_NE(layer, nullptr) << "still loading";
        EXPECT_TRUE(dialogs(run.activity()).empty());
        EXPECT_EQ(run.http().pendingCount(), 0u);
        // Only an accepted answer moves the step on. For the row at 2, two answers have raised it
        // from 0 to 2 and the refusal leaves it there.
        EXPECT_EQ(layer->getStep(), static_cast<int>(c.at));
        // The spinner keeps turning after a refusal, whereas the failure popup hides it.
        EXPECT_TRUE(layer->getSpinner()->isVisible());
    }
}

TEST_F(IntroSceneTest, TheForcedUpdateAsksOnlyWhenTurnedOnAndTheServerIsNewer)
{
    // The installed version is 5 in each round. The popup needs a switch other than 0 and a server
    // version above 5: 4 and 5 pass, 6 asks, and a switch of 2 acts like 1.
    const struct {
        int isUpdateDirect;
        int appVersion;
        bool popup;
        bool versionAsked;
    } cases[] = {
        {0, 9, false, false}, // off: no comparison at all
        {1, 5, false, true},  // the installed version is current
        {1, 4, false, true},  {1, 6, true, true}, {2, 6, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "IsUpdateDirect " << c.isUpdateDirect << ", App_Version " << c.appVersion);
        SceneHarness run;
        run.activity().strings["JniGetVersion"] = "5";
        launch(run);
        for (size_t i = 0; i < calls().size(); ++i) {
            // The call is picked by its path, not its index, so the test does not depend on where
            // it stands in the chain.
            if (std::string(calls()[i].path) == "Bright/Leaf/Info.jsp") {
                const std::string info = R"({"result":1,"IsUpdateDirect":)" + std::to_string(c.isUpdateDirect)
                    + R"(,"App_Version":)" + std::to_string(c.appVersion) + "}";
                ASSERT_TRUE(run.reply(calls()[i].path, info));
            } else {
                ASSERT_TRUE(answer(run, i));
            }
        }
        if (c.popup) {
            // The prompt may come some frames after the last answer, so the harness is pumped
            // until a dialog appears.
            ASSERT_TRUE(picture_fixtures::pumpUntil(run, [&] { return !dialogs(run.activity()).empty(); }));
            const Dialog update = dialogs(run.activity()).at(0);
            EXPECT_EQ(update.title, "업데이트");
            EXPECT_EQ(update.message, "최신버전으로 업데이트 해주세요.\n업데이트 후 이용이 가능합니다.");
            EXPECT_EQ(update.confirm, "업데이트");
            EXPECT_EQ(update.cancel, "취소");
            EXPECT_EQ(update.tag, IntroScene::kUpdatePopupTag);
            // Another second shows that the game does not move on to the main menu behind the open
            // prompt.
            run.advance(1);
            ASSERT_NE(run.layer<IntroScene>(IntroScene::kTag), nullptr);
            EXPECT_FALSE(run.layer<IntroScene>(IntroScene::kTag)->getSpinner()->isVisible());
        } else {
            ASSERT_TRUE(waitForLayer<MainScene>(run, MainScene::kTag));
            EXPECT_TRUE(dialogs(run.activity()).empty());
        }
        // With the switch at 0 the installed version is not even read, although the server's 9 is
        // newer than 5.
        EXPECT_EQ(run.activity().count("JniGetVersion") > 0, c.versionAsked);
    }
}

TEST_F(IntroSceneTest, TheUpdatePromptExitsEitherWayAndUpdatingOpensTheStorePageFirst)
{
    for (bool update : {true, false}) {
        SCOPED_TRACE(update ? "업데이트" : "취소");
        SceneHarness run;
        run.activity().strings["JniGetVersion"] = "5";
        run.activity().strings["JniGetPackageName"] = "org.brightleaf.quiz";
        launch(run);
        for (size_t i = 0; i < calls().size(); ++i) {
            if (std::string(calls()[i].path) == "Bright/Leaf/Info.jsp")
                ASSERT_TRUE(run.reply(calls()[i].path, R"({"result":1,"IsUpdateDirect":1,"App_Version":6})"));
            else
                ASSERT_TRUE(answer(run, i));
        }
        ASSERT_TRUE(picture_fixtures::pumpUntil(run, [&] { return !dialogs(run.activity()).empty(); }));
        if (update)
            NativeJniAlertDialogDone(IntroScene::kUpdatePopupTag);
        else
            NativeJniAlertDialogCancel(IntroScene::kUpdatePopupTag);
        // Confirming passes the package name to the market call once. Cancelling must leave the
        // list empty, so the store page never opens on that way out.
        EXPECT_EQ(textArguments(run.activity(), "JniShowAndroidMarket"),
                  update ? std::vector<std::string>{"org.brightleaf.quiz"} : std::vector<std::string>{});
        EXPECT_TRUE(engine::Director::getInstance().isMainLoopEnded());
        EXPECT_EQ(run.layer<MainScene>(MainScene::kTag), nullptr);
    }
}

TEST_F(IntroSceneTest, WithoutGameStartTheTitleStaysAndTheBackKeyAsksToExit)
{
    // Starts the app through its delegate directly instead of launch(h). Three seconds later the
    // title is still up, with no spinner and no request.
    AppDelegate app;
    app.applicationDidFinishLaunching();
    h.advance(3);
    ASSERT_NE(intro(), nullptr);
    EXPECT_FALSE(intro()->getSpinner()->isVisible());
    EXPECT_EQ(h.http().requests().size(), 0u);

    h.back();
    // The back key hands the question to Android through one JniAppExit call.
    EXPECT_EQ(h.activity().count("JniAppExit"), 1);
}
