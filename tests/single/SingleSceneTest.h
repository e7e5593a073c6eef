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
    std::vector<std::string> toasts() const { return h.toasts(); }

    std::vector<std::string> effects() const { return h.effectPaths(); }
    void clearSounds()
    {
        if (engine::RecordingAudioBackend* recording = engine::AudioEngine::getInstance().recording())
            recording->clear();
    }

    // The arguments of the last native alert: title, message, confirm, cancel, tag.
    using Alert = SceneHarness::Alert;
    std::vector<Alert> alerts() { return h.alerts(); }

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
