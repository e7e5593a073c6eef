#pragma once

#include "support/SceneHarness.h"
#include "support/StoreFixtures.h"

#include "app/KDEnvironment.h"
#include "multi/KDSocketIO.h"
#include "multi/MultiWaitingScene.h"
#include "net/MemberInfo.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the waiting-room tests share: a registered player, the room entered
// on the headless engine, socket events handed to the room as the platform
// client hands them over, and readers for toasts and labels. By default no
// connection opens (the server selector is one the game does not know); the
// tests against the scripted peer point address A at it.
class WaitingRoomFixture : public ::testing::Test {
protected:
    static constexpr const char* kNickName = "나는누구";
    static constexpr const char* kMemberId = "member-room-7";

    WaitingRoomFixture()
    {
        StoreFixtures::reset();
        h.activity().strings["JniGetMemberID"] = kMemberId;
        MemberInfo::NickName = kNickName;
        MemberInfo::MyScore = 42;
        MemberInfo::Coin = 12345;
        MemberInfo::IsWaitChattingON = 1;
        MemberInfo::IsHomeServerON = 2;
    }

    ~WaitingRoomFixture() override
    {
        // The scenes go first, so that nothing reports to a room being torn down.
        engine::Director::getInstance().reset();
        KDSocketIO::releaseInstance();
        KDSocketIO::setServerAddresses(KDSocketIO::kDefaultAddressA, KDSocketIO::kDefaultAddressB);
        StoreFixtures::reset();
    }

    MultiWaitingScene* enterRoom()
    {
        engine::Director::getInstance().replaceScene(MultiWaitingScene::createScene());
        h.frame();
        return room();
    }

    MultiWaitingScene* room() const { return h.layer<MultiWaitingScene>(MultiWaitingScene::kTag); }

    // What the platform client reports, by the route it takes: through KDSocketIO to its delegate.
    void deliver(const std::string& eventName, const std::string& data)
    {
        KDSocketIO::getInstance()->fireEventToScript(nullptr, eventName, data);
    }

    // The server's answer to this player's entry, which ends the connecting state.
    void joinLobby(int waiting = 3)
    {
        deliver("wrJ", std::string("{\"n\":\"") + kNickName + "\",\"c\":" + std::to_string(waiting) + "}");
    }

    int screen() const { return KDEnvironment::getInstance()->getCurSceneScreen(); }

    std::vector<std::string> toasts() const { return h.toasts(); }

    // The texts of the labels directly under `parent`, in drawing order.
    static std::vector<std::string> labelTexts(const engine::Node* parent)
    {
        std::vector<std::string> texts;
        for (engine::Node* child : parent->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                texts.push_back(label->getString());
        return texts;
    }

    SceneHarness h;
};
