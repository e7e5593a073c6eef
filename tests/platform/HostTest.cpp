// The host in the Java activity's place: its table, identity, the services
// that answer through native callbacks, and the back key's route.

#include "app/JavaBridge.h"
#include "app/KDEnvironment.h"
#include "platform/host/Host.h"
#include "widgets/KDImageDownload.h"

#include "engine/base/TaskQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/network/ScriptedHttpTransport.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Fixture for tests that stand a Host where the Java activity would be. The bridge, task queue,
// HTTP client, Director and KDEnvironment are all process-wide, so SetUp and TearDown put them
// back around each test. A test drives the host from both sides: the static KDEnvironment calls go
// through JavaBridge into it, and answers it posts reach the game only when nextFrame() runs the
// queue.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name keeps two tests of one run out of each other's files. The name can
        // repeat in a later run, so the directory is emptied before use and not just after.
        m_dir = std::filesystem::temp_directory_path()
            / ("host-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        // A callback left in the queue by an earlier test would otherwise run in this test's first
        // nextFrame().
        engine::engineThreadQueue().clear();
        // The credits the host reports go on to the game server: here nowhere.
        engine::HttpClient::getInstance()->setTransport(m_http);
    }
    // Undoes every global the fixture or a test may have set. Hosts held in a test body are
    // already destroyed here, so nothing may call through the bridge before the activity is
    // cleared.
    void TearDown() override
    {
        engine::HttpClient::getInstance()->setTransport(nullptr);
        JavaBridge::setActivity(nullptr);
        engine::engineThreadQueue().clear();
        engine::Director::getInstance().reset();
        KDEnvironment::releaseInstance();
        std::filesystem::remove_all(m_dir);
    }

    // Two hosts made with the same `sub` share a data directory, like one device started twice.
    // The closing slash matters because tests build file names by appending straight to dataDir.
    HostOptions options(const std::string& sub = "a") const
    {
        HostOptions o;
        o.dataDir = (m_dir / sub).string() + "/";
        return o;
    }

    std::unique_ptr<Host> makeHost(HostOptions o)
    {
        // The clock reads m_time at each call, so a test moves the host's time by assigning the
        // field.
        auto host = std::make_unique<Host>(std::move(o), [this] { return m_time; });
        // The bridge gets a plain pointer: the caller must keep the returned host alive while the
        // game makes calls. The host made last is the one that answers.
        JavaBridge::setActivity(host.get());
        return host;
    }

    // The log holds both directions in order: the game's calls (Jni...) and the callbacks into it
    // (NativeJni...).
    std::vector<std::string> methods(const Host& host) const
    {
        std::vector<std::string> names;
        for (const HostCall& call : host.log())
            names.push_back(call.method);
        return names;
    }

    // Runs the callbacks posted so far. Checks that something did not happen need this too, or the
    // callback might merely still be waiting.
    void nextFrame() { engine::engineThreadQueue().runPending(); }

    // The log without the member id the game asks for when it passes a credit on.
    static std::vector<HostCall> withoutIdentity(const Host& host)
    {
        std::vector<HostCall> calls;
        for (const HostCall& call : host.log())
            if (call.method != "JniGetMemberID")
                calls.push_back(call);
        return calls;
    }

    std::filesystem::path m_dir;
    std::shared_ptr<engine::ScriptedHttpTransport> m_http = std::make_shared<engine::ScriptedHttpTransport>();
    double m_time = 0;
};

TEST_F(HostTest, KnowsEveryMethodOfTheTableByNameAndSignature)
{
    auto host = makeHost(options());
    // The last character of a JNI signature tells the return type: Z is boolean, a semicolon ends
    // an object type, and the rest of this table is called as void. Arguments are left empty, so
    // each handler has to cope with getting none.
    for (const JniMethod& method : JavaBridge::allMethods()) {
        SCOPED_TRACE(method.name);
        const std::string signature = method.signature;
        const bool found = signature.back() == 'Z'
            ? host->callStaticBooleanMethod(JavaBridge::kActivityClass, method, {}).has_value()
            : signature.back() == ';' ? host->callStaticStringMethod(JavaBridge::kActivityClass, method, {}).has_value()
                                      : host->callStaticVoidMethod(JavaBridge::kActivityClass, method, {});
        EXPECT_TRUE(found);
    }
    // The same name with another signature, or another class, is not found.
    host->sandbox().exitRequested = false;
    // The game calls JniShowOffer with an int, so "()V" names a method the table does not have.
    EXPECT_FALSE(host->callStaticVoidMethod(JavaBridge::kActivityClass, {"JniShowOffer", "()V"}, {}));
    // A real method under a foreign class must be neither found nor run; the flag cleared above
    // would show it if the exit had been carried out.
    EXPECT_FALSE(host->callStaticVoidMethod("org/other/Activity", JavaBridge::kAppExit, {}));
    EXPECT_FALSE(host->sandbox().exitRequested);
}

TEST_F(HostTest, MemberIdIsMadeOncePerDataDirUnlessGiven)
{
    // The temporary host is gone at the end of the statement, so the next one over "a" can know
    // the id only from what was saved on disk.
    const std::string first = makeHost(options("a"))->memberId();
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(makeHost(options("a"))->memberId(), first);
    EXPECT_NE(makeHost(options("b"))->memberId(), first);

    HostOptions given = options("a");
    given.memberId = "tester-1";
    given.versionCode = "42";
    given.packageName = "org.example.quiz";
    auto host = makeHost(given);
    // These getters have no values of their own set here; they show what the current host answers
    // from its options.
    EXPECT_EQ(KDEnvironment::getInstance()->getMemberID(), "tester-1");
    EXPECT_EQ(KDEnvironment::getInstance()->getVersion(), "42");
    EXPECT_EQ(KDEnvironment::getInstance()->getPackageName(), "org.example.quiz");
    // The given id does not replace the one the device keeps.
    EXPECT_EQ(makeHost(options("a"))->memberId(), first);
}

TEST_F(HostTest, NoDownloadedPictureCanReplaceThePlayersIdentity)
{
    const HostOptions o = options("a");
    const std::string first = makeHost(o)->memberId();
    // A picture is written into the data dir under the last segment of its
    // URL, whenever the game accepts that name. Every part of the profile's
    // path, and the name earlier builds used for it, is tried.
    std::vector<std::string> names = {"host_profile.json"};
    // Iterating a path yields its parts one by one: "x/y.json" would add "x" and "y.json" to the
    // names tried.
    const std::filesystem::path relative =
        std::filesystem::path(Host::profilePath(o.dataDir)).lexically_relative(o.dataDir);
    for (const auto& part : relative)
        names.push_back(part.string());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A name the game refuses is never written by a download, so only accepted names can
        // threaten the profile.
        if (!KDImageDownload::cacheFileName("http://127.0.0.1:1/icons/" + name))
            continue;
        // The bytes hold no member id, so a host that read them as its profile could not come back
        // with the first one. If the name is a directory, the open fails and nothing is written.
        std::ofstream(o.dataDir + name, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n not a profile";
        EXPECT_EQ(makeHost(o)->memberId(), first);
    }
}

TEST_F(HostTest, AProfileOfAnEarlierBuildKeepsItsMember)
{
    const HostOptions o = options("a");
    // No host has run yet to create the directory, and an ofstream does not create one.
    std::filesystem::create_directories(o.dataDir);
    std::ofstream(o.dataDir + "host_profile.json") << R"({"memberId": "kept-7"})";
    // Reading the old file also moves it: afterwards the old name is gone and the id lives at
    // profilePath(). The second host below can therefore only have read the new place.
    EXPECT_EQ(makeHost(o)->memberId(), "kept-7");
    EXPECT_FALSE(std::filesystem::exists(o.dataDir + "host_profile.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Host::profilePath(o.dataDir)));
    EXPECT_EQ(makeHost(o)->memberId(), "kept-7");
}

TEST_F(HostTest, PermissionRequestStartsTheGameAtTheNextFrameUnlessAutoStartIsOff)
{
    for (bool autoStart : {true, false}) {
        SCOPED_TRACE(autoStart);
        HostOptions o = options();
        o.autoStart = autoStart;
        auto host = makeHost(o);
        KDEnvironment::JniAndroid_M_Authority();
        // Only the request is logged so far; the start waits in the queue.
        EXPECT_EQ(methods(*host), std::vector<std::string>{"JniAndroid_M_Authority"});
        // Moving the clock between the request and the frame shows that a callback is stamped when
        // it is delivered, at 0.5, and not when it was posted.
        m_time = 0.5;
        nextFrame();
        if (autoStart) {
            ASSERT_EQ(host->log().size(), 2u);
            EXPECT_EQ(host->log()[1].method, "NativeJniGameStart");
            EXPECT_DOUBLE_EQ(host->log()[1].time, 0.5);
        } else {
            EXPECT_EQ(host->log().size(), 1u);
        }
    }
}

TEST_F(HostTest, AndroidInitAnswersTheSandboxSetting)
{
    HostOptions o = options();
    o.androidInit = false;
    auto host = makeHost(o);
    EXPECT_FALSE(KDEnvironment::JniAndroidInit());
    // The option only sets the starting value; the sandbox is read again at every call, so a
    // change counts at once.
    host->sandbox().androidInit = true;
    EXPECT_TRUE(KDEnvironment::JniAndroidInit());
}

TEST_F(HostTest, DialogsAreAnsweredNewestFirstWithTheirTags)
{
    auto host = makeHost(options());
    KDEnvironment::JniShowAlertDialog("하나", "m1", "확인", "", 1);
    KDEnvironment::JniShowAlertDialog("둘", "m2", "예", "아니오", 2);
    ASSERT_EQ(host->dialogs().open().size(), 2u);
    EXPECT_EQ(host->dialogs().open()[1].cancel, "아니오");

    // Cancel goes to the newest dialog, tag 2, and Confirm then to the one beneath, tag 1. The
    // third answer finds none open, returns false and logs nothing.
    EXPECT_TRUE(host->answerDialog(DialogButton::Cancel));
    EXPECT_TRUE(host->answerDialog(DialogButton::Confirm));
    EXPECT_FALSE(host->answerDialog(DialogButton::Confirm));
    // Two requests and two answers, with no frame run between: dialog answers reach the game
    // inside answerDialog() instead of through the queue.
    ASSERT_EQ(host->log().size(), 4u);
    EXPECT_EQ(host->log()[2].method, "NativeJniAlertDialogCancel");
    EXPECT_EQ(host->log()[2].args, std::vector<JniArgument>{2});
    EXPECT_EQ(host->log()[3].method, "NativeJniAlertDialogDone");
    EXPECT_EQ(host->log()[3].args, std::vector<JniArgument>{1});
}

TEST_F(HostTest, AFinishedOfferwallIsReportedOnTheNextPointCheckAndAVideoAtOnce)
{
    auto host = makeHost(options());
    host->sandbox().offerCredit = {25, "비디오 보상"};
    KDEnvironment::JniShowOffer(0);
    KDEnvironment::JniShowOffer(0);
    // Nothing has been finished yet, so this check has no credit to report.
    KDEnvironment::JniOfferWallPointCheck();
    ASSERT_EQ(host->storeSheets().open().size(), 2u);
    EXPECT_EQ(host->storeSheets().newest()->kind, HostStoreSheet::Kind::Offerwall);
    EXPECT_TRUE(host->answerStoreSheet(DialogButton::Cancel)); // left early: earns nothing
    EXPECT_TRUE(host->answerStoreSheet(DialogButton::Confirm));
    EXPECT_FALSE(host->answerStoreSheet(DialogButton::Confirm));
    // Finishing the offerwall alone posts nothing, even after a frame; the credit is held until
    // the game asks.
    nextFrame();
    EXPECT_FALSE(host->logHolds("NativeJniOfferCoinUpdate"));
    KDEnvironment::JniOfferWallPointCheck();
    KDEnvironment::JniOfferWallPointCheck();
    nextFrame();
    // The callback is logged after both checks because it waited for the frame. The member id
    // request that follows it has to be filtered out for back() to find it.
    ASSERT_EQ(withoutIdentity(*host).back().method, "NativeJniOfferCoinUpdate");
    EXPECT_EQ(withoutIdentity(*host).back().args, (std::vector<JniArgument>{25, std::string("비디오 보상")}));

    host->clearLog();
    KDEnvironment::JniShowOffer(1);
    EXPECT_EQ(host->storeSheets().newest()->kind, HostStoreSheet::Kind::Video);
    host->answerStoreSheet(DialogButton::Confirm);
    nextFrame();
    // The request and its credit, without a point check between them: a video posts its credit as
    // soon as it is confirmed.
    ASSERT_EQ(withoutIdentity(*host).size(), 2u);
    EXPECT_EQ(withoutIdentity(*host).back().method, "NativeJniOfferCoinUpdate");
}

TEST_F(HostTest, ABoughtPackShowsProgressThenReportsItsProductAndACancelledOneNothing)
{
    auto host = makeHost(options());
    // Pack numbers outside the range open no sheet at all, so there is nothing to answer.
    for (int pack : {-1, 5})
        KDEnvironment::JniShowInApp(pack);
    EXPECT_TRUE(host->storeSheets().empty());

    KDEnvironment::JniShowInApp(1);
    host->answerStoreSheet(DialogButton::Cancel);
    // Runs whatever the cancelled sheet may have posted before the log is cleared, so the calls
    // counted below belong to pack 2 alone.
    nextFrame();
    host->clearLog();
    KDEnvironment::JniShowInApp(2);
    // Packs count from 0 and products from 1, so pack 2 is "coin_pack_3".
    ASSERT_EQ(host->storeSheets().newest()->product, "coin_pack_3");
    EXPECT_TRUE(methods(*host) == std::vector<std::string>{"JniShowInApp"});
    host->answerStoreSheet(DialogButton::Confirm);
    nextFrame();
    const std::vector<HostCall> calls = withoutIdentity(*host);
    // Entry 0 is the game's own JniShowInApp; the progress callback must come before the one that
    // names the product.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].method, "NativeJniInAppShowProgress");
    EXPECT_EQ(calls[2].method, "NativeJniInAppCoinUpdate");
    EXPECT_EQ(calls[2].args, std::vector<JniArgument>{std::string("coin_pack_3")});
}

TEST_F(HostTest, StorePageInstallsTheAppForTheInstallCheck)
{
    auto host = makeHost(options());
    KDEnvironment::JniInstallCheck("org.example.app");
    nextFrame();
    EXPECT_FALSE(host->logHolds("NativeJniInstallCheckCoinUpdate"));

    // Opening the store page is enough to count the app as installed, so the same check that
    // stayed silent above is now answered.
    KDEnvironment::JniShowAndroidMarket("org.example.app");
    KDEnvironment::JniInstallCheck("org.example.app");
    nextFrame();
    EXPECT_TRUE(host->logHolds("NativeJniInstallCheckCoinUpdate"));
    EXPECT_EQ(host->sandbox().installed.count("org.example.app"), 1u);
}

TEST_F(HostTest, AdsAndExitChangeTheSandbox)
{
    auto host = makeHost(options());
    // One load pays for one showing: this call has nothing loaded, the second uses up the ad, and
    // the third finds none again, which leaves the count at 1.
    KDEnvironment::JniShowFullBanner();
    EXPECT_EQ(host->sandbox().interstitialsShown, 0);
    KDEnvironment::JniAdmobInterstitialLoad();
    KDEnvironment::JniShowFullBanner();
    KDEnvironment::JniShowFullBanner();
    EXPECT_EQ(host->sandbox().interstitialsShown, 1);
    KDEnvironment::JniShowAdBanner(true);
    EXPECT_TRUE(host->sandbox().bannerShown);
    // The exit is only noted as a request for whoever runs the host; the process goes on.
    KDEnvironment::JniAppExit();
    EXPECT_TRUE(host->sandbox().exitRequested);
}

TEST_F(HostTest, EachBackPressReachesTheGameOnce)
{
    auto host = makeHost(options());
    bool sceneTakesIt = true;
    // The return value says whether a scene took the key. On true the host must stay out of it, or
    // one press would act twice.
    host->setBackKeyDispatch([&sceneTakesIt] { return sceneTakesIt; });
    host->pressBack();
    EXPECT_FALSE(host->logHolds("NativeJniOnBackPressed"));

    // No scene listener (the loading scene): the activity reports it, and on
    // the main menu's code that is an exit request.
    sceneTakesIt = false;
    host->pressBack();
    // The exit request is logged within the same press, with no frame run. The first press has
    // left no entry.
    EXPECT_EQ(methods(*host), (std::vector<std::string>{"NativeJniOnBackPressed", "JniAppExit"}));
}

TEST_F(HostTest, CallbacksPostedByAHostThatIsGoneDoNothing)
{
    auto host = makeHost(options());
    KDEnvironment::JniAndroid_M_Authority();
    ASSERT_EQ(engine::engineThreadQueue().pendingCount(), 1u) << "the start is posted, not run inside the call";
    // The bridge must let go of the host before it is destroyed, since it holds only a plain
    // pointer.
    JavaBridge::setActivity(nullptr);
    host.reset();

    // The next host sees nothing of the one that went: no callback is
    // delivered or logged (under the sanitizers, nothing touches freed memory).
    HostOptions quiet = options("b");
    // With auto start on, the new host could post a start of its own and blur what the old task
    // did.
    quiet.autoStart = false;
    auto next = makeHost(quiet);
    // The old task is still in the queue and does run, hence the 1, but it has to notice that its
    // host is gone and do nothing.
    EXPECT_EQ(engine::engineThreadQueue().runPending(), 1u);
    EXPECT_TRUE(next->log().empty());
    EXPECT_EQ(engine::engineThreadQueue().pendingCount(), 0u);
}

} // namespace
