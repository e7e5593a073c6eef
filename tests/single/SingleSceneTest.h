#pragma once

#include "single/ResultScene.h"
#include "support/SceneHarness.h"
#include "support/StoreFixtures.h"
#include "widgets/KDPopup.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

// What the single-player scene tests share: a harness with a member id and
// a package name, the stores reset on both ends, and readers for the toasts,
// the effects played and the native alerts raised.
class SingleSceneTest : public ::testing::Test {
protected:
    SingleSceneTest()
    {
        StoreFixtures::reset();
        ResultScene::forgetUnansweredUpdate();
        h.activity().strings["JniGetMemberID"] = "member-7";
        h.activity().strings["JniGetPackageName"] = "com.brightleaf.wordquiz";
    }
    ~SingleSceneTest() override
    {
        StoreFixtures::reset();
        ResultScene::forgetUnansweredUpdate();
    }

    // Runs `scene` and steps one frame so that it has entered.
    void run(engine::Scene* scene)
    {
        engine::Director::getInstance().runWithScene(scene);
        h.frame();
    }

    // The messages of the toasts over the running scene, oldest first.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> messages;
        engine::Scene* scene = h.runningScene();
        if (!scene)
            return messages;
        for (engine::Node* child : scene->getChildren()) {
            if (child->getClassName() != "KDToast")
                continue;
            for (engine::Node* part : child->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(part))
                    messages.push_back(label->getString());
        }
        return messages;
    }

    std::vector<std::string> effects() const
    {
        std::vector<std::string> paths;
        for (const auto& sound : h.sounds().effects)
            paths.push_back(sound.path);
        return paths;
    }
    void clearSounds()
    {
        if (engine::RecordingAudioBackend* recording = engine::AudioEngine::getInstance().recording())
            recording->clear();
    }

    // The arguments of the last native alert: title, message, confirm, cancel, tag.
    struct Alert {
        std::string title, message, confirm, cancel;
        int tag = -1;
    };
    std::vector<Alert> alerts()
    {
        std::vector<Alert> shown;
        for (const auto& call : h.activity().calls) {
            if (call.method != "JniShowAlertDialog" || call.args.size() != 5)
                continue;
            shown.push_back({std::get<std::string>(call.args[0]), std::get<std::string>(call.args[1]),
                             std::get<std::string>(call.args[2]), std::get<std::string>(call.args[3]),
                             std::get<int>(call.args[4])});
        }
        return shown;
    }

    // The confirmation popup over `layer`, or null.
    static KDPopup* popupOf(engine::Node* layer)
    {
        for (engine::Node* child : layer->getChildren())
            if (auto* popup = dynamic_cast<KDPopup*>(child))
                return popup;
        return nullptr;
    }

    SceneHarness h;
};
