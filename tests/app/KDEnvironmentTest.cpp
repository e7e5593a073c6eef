// The bridge's own behaviour: identity caching, missing Java methods, the
// offerwall check, the event notice and the dialog's answer routing.

#include "app/KDEnvironment.h"
#include "app/KDEnvironmentAlertDelegate.h"
#include "app/NativeCallbacks.h"
#include "support/RecordingActivity.h"

#include "engine/services/AudioBackend.h"
#include "engine/services/AudioEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The java member is built before each test body and destroyed after TearDown, so the activity
// outlives the bridge that calls it.
class KDEnvironmentTest : public ::testing::Test {
protected:
    // The bridge is one instance for the whole process. Without the release, its cached identity,
    // scene code, pending notice and alert delegate would carry over into the next test.
    void TearDown() override { KDEnvironment::releaseInstance(); }

    // Fetched anew on each use, because some tests release the instance midway and a stored
    // pointer would then dangle.
    KDEnvironment* env() { return KDEnvironment::getInstance(); }
    RecordingActivity java;
};

// Writes each answer as text with its tag, so a single vector comparison checks the kind, the tag
// and the order.
struct RecordingAlertDelegate : KDEnvironmentAlertDelegate {
    std::vector<std::string> answers;
    void onKDEnvironmentAlertDone(int tag) override { answers.push_back("done " + std::to_string(tag)); }
    void onKDEnvironmentAlertCancel(int tag) override { answers.push_back("cancel " + std::to_string(tag)); }
};

// Pairs a getter with the Java method expected behind it. The name is also the key for the canned
// answer and for the call count.
struct IdentityCase {
    const char* method;
    std::string (KDEnvironment::*getter)();
};

TEST_F(KDEnvironmentTest, IdentityIsAskedOnceWhileTheAnswerIsNotEmpty)
{
    const IdentityCase cases[] = {
        {"JniGetMemberID", &KDEnvironment::getMemberID},
        {"JniGetVersion", &KDEnvironment::getVersion},
        {"JniGetPackageName", &KDEnvironment::getPackageName},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.method);
        // A new instance has nothing cached, and with the call list cleared the counts below start
        // from zero.
        KDEnvironment::releaseInstance();
        java.calls.clear();

        // Not ready yet: an empty answer is not kept.
        java.strings[c.method] = "";
        EXPECT_EQ((env()->*c.getter)(), "");
        EXPECT_EQ((env()->*c.getter)(), "");
        EXPECT_EQ(java.count(c.method), 2);

        // The third request is the first to get a non-empty answer, which is kept. The later
        // "changed" is never fetched, so the count is 2 + 1 = 3.
        java.strings[c.method] = "answer";
        EXPECT_EQ((env()->*c.getter)(), "answer");
        java.strings[c.method] = "changed";
        EXPECT_EQ((env()->*c.getter)(), "answer");
        EXPECT_EQ(java.count(c.method), 3);
    }
}

TEST_F(KDEnvironmentTest, AMissingJavaMethodIsSkippedAndCountsAsFalse)
{
    java.missing = {"JniAndroidInit", "JniGetMemberID", "JniAppExit"};
    // The table says true, so the false below can come only from the method being absent, not from
    // a default answer.
    java.booleans["JniAndroidInit"] = true;
    EXPECT_FALSE(KDEnvironment::JniAndroidInit());
    EXPECT_EQ(env()->getMemberID(), "");
    KDEnvironment::JniAppExit();
    EXPECT_TRUE(java.calls.empty());

    // With the method back, both answers are tried, which shows that the result is passed on from
    // Java.
    java.missing.clear();
    java.booleans["JniAndroidInit"] = false;
    EXPECT_FALSE(KDEnvironment::JniAndroidInit());
    java.booleans["JniAndroidInit"] = true;
    EXPECT_TRUE(KDEnvironment::JniAndroidInit());

    // No activity at all (before the host is in place): the same as missing.
    JavaBridge::setActivity(nullptr);
    EXPECT_FALSE(KDEnvironment::JniAndroidInit());
    EXPECT_EQ(env()->getPackageName(), "");
    // Puts the fixture's activity back, so TearDown runs under the same conditions as after the
    // other tests.
    JavaBridge::setActivity(&java);
}

TEST_F(KDEnvironmentTest, CallsUseTheNamesSignaturesAndArgumentsOfTheTable)
{
    // The null fourth text is expected to arrive in Java as an empty string.
    KDEnvironment::JniShowAlertDialog("t", "m", "ok", nullptr, 5);
    KDEnvironment::JniShowAdBanner(true);
    KDEnvironment::JniShowInApp(3);
    KDEnvironment::JniInstallCheck("org.example.app");
    ASSERT_EQ(java.calls.size(), 4u);
    EXPECT_EQ(java.calls[0].signature, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    EXPECT_EQ(java.calls[0].args,
              (std::vector<JniArgument>{std::string("t"), std::string("m"), std::string("ok"), std::string(""), 5}));
    EXPECT_EQ(java.calls[1].signature, "(Z)V");
    EXPECT_EQ(java.calls[1].args, std::vector<JniArgument>{true});
    EXPECT_EQ(java.calls[2].signature, "(I)V");
    EXPECT_EQ(java.calls[3].args, std::vector<JniArgument>{std::string("org.example.app")});

    // Adding a method to the bridge's table, or removing one, means changing this number too.
    EXPECT_EQ(JavaBridge::allMethods().size(), 18u);
}

TEST_F(KDEnvironmentTest, OfferwallPointCheckIsNotSentOnTheQuestionScene)
{
    // Only 3001 holds the request back. Its neighbour 3003 still sends it, so the test is on the
    // exact code and not on the 3000 range.
    const std::pair<int, bool> cases[] = {{1001, true}, {2001, true}, {3001, false}, {3003, true}, {6001, true}};
    for (const auto& [code, sent] : cases) {
        SCOPED_TRACE(code);
        java.calls.clear();
        // The scene code is state of the instance, yet it decides what the static call below does.
        env()->setCurSceneScreen(code);
        KDEnvironment::JniOfferWallPointCheck();
        EXPECT_EQ(java.count("JniOfferWallPointCheck"), sent ? 1 : 0);
    }
}

TEST_F(KDEnvironmentTest, EventAlertShowsThePendingNoticeOnce)
{
    // No notice has been set yet, so nothing may reach Java.
    env()->showEventAlert();
    EXPECT_TRUE(java.calls.empty());

    // Registers a delegate through an ordinary dialog first, so that the test can tell whether the
    // notice replaces it.
    RecordingAlertDelegate earlier;
    env()->showAlertView("a", "b", "c", "d", 3, &earlier);
    env()->setEventNotice("오늘은 코인 두 배");
    env()->showEventAlert();
    // One call is the ordinary dialog and the other the notice. The notice's text becomes the
    // message, while the title, the single button and tag 0 are fixed.
    ASSERT_EQ(java.count("JniShowAlertDialog"), 2);
    EXPECT_EQ(java.calls.back().args,
              (std::vector<JniArgument>{std::string("이벤트"), std::string("오늘은 코인 두 배"), std::string("확인"),
                                        std::string(""), 0}));
    // Showing the notice uses it up, which is why the last showEventAlert leaves the count at 2.
    EXPECT_EQ(env()->eventNotice(), "");
    // The notice has no delegate: the earlier dialog's owner hears nothing of it.
    NativeJniAlertDialogDone(0);
    EXPECT_TRUE(earlier.answers.empty());

    env()->showEventAlert();
    EXPECT_EQ(java.count("JniShowAlertDialog"), 2);
}

TEST_F(KDEnvironmentTest, DialogAnswersReachTheLatestDelegateWithTheirTag)
{
    RecordingAlertDelegate first, second;
    env()->showAlertView("t", "m", "ok", "no", 1, &first);
    env()->showAlertView("t", "m", "ok", "no", 2, &second);
    NativeJniAlertDialogDone(2);
    // Neither dialog was opened with tag 9. The delegate gets the tag that comes with the answer,
    // not the one given to showAlertView.
    NativeJniAlertDialogCancel(9);
    env()->onKDEnvironmentIOSAlertDone(4);
    EXPECT_TRUE(first.answers.empty());
    EXPECT_EQ(second.answers, (std::vector<std::string>{"done 2", "cancel 9", "done 4"}));

    // Clearing someone else's registration leaves the current one.
    env()->clearAlertDelegate(&first);
    NativeJniAlertDialogCancel(2);
    // Three answers were in the list before, so a fourth shows that second is still registered.
    EXPECT_EQ(second.answers.size(), 4u);
}

TEST_F(KDEnvironmentTest, AnAnswerAfterTheDelegateWentAwayReachesNobody)
{
    auto owner = std::make_unique<RecordingAlertDelegate>();
    env()->showAlertView("t", "m", "ok", "", 1, owner.get());
    // Nothing here calls clearAlertDelegate, so destroying the delegate has to end its
    // registration by itself.
    owner.reset();
    EXPECT_EQ(env()->alertDelegate(), nullptr);
    // Under the sanitizers a call into the freed delegate would fail here.
    NativeJniAlertDialogDone(1);
    NativeJniAlertDialogCancel(1);

    // A delegate outliving the bridge must not touch it either.
    auto late = std::make_unique<RecordingAlertDelegate>();
    env()->showAlertView("t", "m", "ok", "", 1, late.get());
    // The bridge goes first here, so the delegate's destructor runs when there is no instance left
    // to unregister from.
    KDEnvironment::releaseInstance();
    late.reset();
}

// Every request the sound engine passes on, in one sequence.
class SequenceAudioBackend : public engine::AudioBackend {
public:
    // Keeps a reference to the caller's vector, which must therefore outlive the backend.
    explicit SequenceAudioBackend(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    // Logs the path alone; the id, the loop flag and the parameters are ignored.
    void playEffect(unsigned, const std::string& path, bool, const engine::EffectParams&) override
    {
        note("play " + path);
    }
    // One effect and all effects differ in the log by a final "s", so an expected "stop effects"
    // is not met by stopping a single one.
    void stopEffect(unsigned) override { note("stop effect"); }
    void stopAllEffects() override { note("stop effects"); }
    // Pause, resume, unload and volume requests leave no entry, so the expected list holds just
    // stops, preloads and plays.
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void preloadEffect(const std::string& path) override { note("effect " + path); }
    void unloadEffect(const std::string&) override {}
    void setEffectsVolume(float) override {}
    void preloadMusic(const std::string& path) override { note("music " + path); }
    void playMusic(const std::string& path, bool) override { note("play music " + path); }
    void stopMusic(engine::MusicData) override { note("stop music"); }
    void pauseMusic() override {}
    void resumeMusic() override {}
    // Reports music as playing at all times, so a stop that depended on this answer would still be
    // passed on.
    bool isMusicPlaying() const override { return true; }
    void setMusicVolume(float) override {}

private:
    void note(std::string what) { m_log.push_back(std::move(what)); }
    std::vector<std::string>& m_log;
};

TEST_F(KDEnvironmentTest, SoundPreloadStopsWhatPlaysThenLoadsTheNineEffectsAndTheMusic)
{
    std::vector<std::string> log;
    engine::AudioEngine::getInstance().setBackend(std::make_unique<SequenceAudioBackend>(log));
    env()->soundPreload();
    // Takes the backend out before log goes out of scope, since the engine outlives this test and
    // the backend holds a reference to log.
    engine::AudioEngine::getInstance().setBackend(nullptr);
    const std::vector<std::string> expected = {
        "stop music",
        "stop effects",
        "effect sounds/sound_btn_click_game.wav",
        "effect sounds/sound_btn_click.mp3",
        "effect sounds/sound_result_f.mp3",
        "effect sounds/sound_result_s.mp3",
        "effect sounds/sound_type3_fail.mp3",
        "effect sounds/sound_type3_success.wav",
        "effect sounds/sound_answer.mp3",
        "effect sounds/sound_invite_receive.mp3",
        "effect sounds/sound_game_result.mp3",
        "music sounds/sound_game_matching.mp3",
    };
    EXPECT_EQ(log, expected);
}

} // namespace
