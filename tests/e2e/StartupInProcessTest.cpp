// The loading scene in this process with the real libcurl transport against
// the real dev stack, stepped frame by frame until the main menu replaces it;
// then every store the chain fills is compared with what the server holds.
// The driver's `state` reports only the member, so the catalogue, the app
// lists and the notices are read here.
#include "StartupFixture.h"

#include "app/NativeCallbacks.h"
#include "net/AppsInfo.h"
#include "net/MemberInfo.h"
#include "net/NetManager.h"
#include "net/StageInfo.h"
#include "net/StartInfo.h"
#include "start/IntroScene.h"
#include "start/MainScene.h"
#include "support/SceneHarness.h"

#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"

#include <json/json.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

std::vector<std::string> texts(const Json::Value& array)
{
    std::vector<std::string> out;
    for (const Json::Value& element : array)
        out.push_back(element.asString());
    return out;
}

Json::Value memberInfoAsJson()
{
    Json::Value member;
    member["NickName"] = MemberInfo::NickName;
    member["Coin"] = MemberInfo::Coin;
    member["CurStage"] = MemberInfo::CurStage;
    member["MyScore"] = MemberInfo::MyScore;
    member["Ad_Full_Show_Num"] = MemberInfo::Ad_Full_Show_Num;
    member["IsUpdateDirect"] = MemberInfo::IsUpdateDirect;
    member["App_Version"] = MemberInfo::App_Version;
    member["IsWaitChattingON"] = MemberInfo::IsWaitChattingON;
    member["IsMultiChecking"] = MemberInfo::IsMultiChecking;
    member["IsHomeServerON"] = MemberInfo::IsHomeServerON;
    member["KDOfferwallPrice"] = MemberInfo::KDOfferwallPrice;
    member["MemberTable"] = MemberInfo::MemberTable;
    return member;
}

class StartupInProcessTest : public StartupFixture {
protected:
    void TearDown() override
    {
        engine::HttpClient::getInstance()->setTransport(nullptr);
        NetManager::setBaseUrl(NetManager::kDefaultBaseUrl);
    }
};

} // namespace

TEST_F(StartupInProcessTest, StartUpChainFillsEveryStoreFromTheServer)
{
    SceneHarness h;
    engine::HttpClient::getInstance()->setTransport(nullptr); // the real libcurl transport
    NetManager::setBaseUrl(stack->baseUrl());
    h.activity().strings["JniGetMemberID"] = memberId;
    h.activity().strings["JniGetPackageName"] = kPackageName;
    h.activity().strings["JniGetVersion"] = "1";

    engine::Director::getInstance().runWithScene(IntroScene::createScene());
    h.frame();
    ASSERT_NE(h.layer<IntroScene>(IntroScene::kTag), nullptr);
    NativeJniGameStart();

    // Real replies arrive in real time: frames of 1/60 s with a short pause.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!h.layer<MainScene>(1001) && std::chrono::steady_clock::now() < deadline) {
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(h.layer<MainScene>(1001), nullptr) << "the main menu never replaced the loading scene";
    EXPECT_EQ(h.activity().count("JniAndroidInit"), 1);

    expectMemberInfo(memberInfoAsJson());

    const Json::Value& start = settings["start"];
    EXPECT_EQ(StartInfo::IsShow, start["IsShow"].asInt() == 1);
    EXPECT_EQ(StartInfo::NoticeText, start["NoticeText"].asString());
    EXPECT_EQ(StartInfo::IsUpdate, start["IsUpdate"].asInt() == 1);
    EXPECT_EQ(StartInfo::AppVersion, start["AppVersion"].asInt());
    EXPECT_EQ(StartInfo::IsMTShow, start["IsMTShow"].asInt() == 1);

    // The app strip: what the server lists for this package, with its own picture URLs.
    const Json::Value appsNum = post("Apps/AppsNum.jsp", "");
    const Json::Value apps = post("Apps/Apps.jsp", "PackageName=" + encoded(kPackageName))["List"];
    EXPECT_EQ(AppsInfo::AppsNum, appsNum["AppsNum"].asInt());
    ASSERT_EQ(AppsInfo::AppsList.size(), apps.size());
    ASSERT_GT(apps.size(), 0u);
    for (unsigned i = 0; i < apps.size(); ++i) {
        SCOPED_TRACE("app " + std::to_string(i));
        const AppsInfoItem* item = AppsInfo::AppsList.at(i);
        EXPECT_EQ(item->PackageName, apps[i]["PackageName"].asString());
        EXPECT_EQ(item->AppName, apps[i]["AppName"].asString());
        EXPECT_EQ(item->AppContent, apps[i]["AppContent"].asString());
        EXPECT_EQ(item->AppIconUrl, apps[i]["AppIconUrl"].asString());
        EXPECT_EQ(item->LinkUrl, apps[i]["LinkUrl"].asString());
        EXPECT_EQ(item->AppIconUrl.rfind(stack->baseUrl(), 0), 0u) << "the pictures come from the dev stack itself";
    }

    // The whole catalogue: the seeded file's stages in order, with the clues
    // and tiles the server made from them.
    Json::Value catalogue;
    std::ifstream file(DevStack::serverDir() + "/data/catalogue.json");
    ASSERT_TRUE(Json::Reader().parse(file, catalogue));
    const Json::Value served = post("Multi/Bright/Leaf/QList.jsp", "")["ListArray"];
    const Json::Value& stages = catalogue["stages"];
    ASSERT_GE(stages.size(), 30u);
    ASSERT_EQ(StageInfo::stageInfoList.size(), stages.size());
    ASSERT_EQ(served.size(), stages.size());
    for (unsigned i = 0; i < stages.size(); ++i) {
        SCOPED_TRACE("stage " + std::to_string(i + 1));
        const StageInfoItem* item = StageInfo::stageInfoList.at(i);
        EXPECT_EQ(item->Stage, stages[i]["stage"].asInt());
        EXPECT_EQ(item->Subject, stages[i]["topic"].asString());
        std::vector<std::string> answers;
        std::vector<std::string> hints;
        for (const Json::Value& question : stages[i]["questions"]) {
            answers.push_back(question["answer"].asString());
            hints.push_back(question["hint"].asString());
        }
        EXPECT_EQ(item->AnswerList, answers);
        EXPECT_EQ(item->HintList, hints);
        EXPECT_EQ(item->ExampleList, texts(served[i]["ExampleList"]));
        EXPECT_EQ(item->MultiexList, texts(served[i]["MultiexList"]));
        EXPECT_EQ(item->ExampleList.size(), answers.size());
    }
}
