/*
 * Gives each test an empty running scene and moves time and input by hand, so results depend on
 * frame counts and not on the clock. The director is one shared instance, so it is reset both
 * before and after a test. Pictures are written to a temporary folder on demand.
 */
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/image/Image.h"
#include "engine/image/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// A running scene on a fresh director, stepped by hand with frames of 1/60 s.
class SceneFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override
    {
        director().reset();
        scene = engine::Scene::create();
        director().runWithScene(scene);
    }

    void TearDown() override
    {
        // The scene goes first, then the textures its nodes may have used, then the files behind
        // them.
        director().reset();
        engine::TextureCache::getInstance().removeAllTextures();
        if (!m_imageDir.empty())
            std::filesystem::remove_all(m_imageDir);
    }

    static engine::Director& director() { return engine::Director::getInstance(); }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director().mainLoop(kFrame);
    }

    // Returns the dispatcher's answer, which is false when nothing took the touch.
    bool touch(engine::TouchPhase phase, float x, float y)
    {
        return director().dispatchTouchInDesign(phase, engine::Vec2(x, y));
    }

    // Both phases arrive without a frame in between.
    void tap(float x, float y)
    {
        touch(engine::TouchPhase::Began, x, y);
        touch(engine::TouchPhase::Ended, x, y);
    }

    // A plain PNG of that size on disk; returns its absolute path.
    std::string image(const std::string& name, int width, int height)
    {
        // The folder is made on first use and named after the process and the test, so tests
        // running side by side do not share files.
        if (m_imageDir.empty()) {
            m_imageDir = std::filesystem::temp_directory_path()
                / ("scene-test-" + std::to_string(::getpid()) + "-"
                   + ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::create_directories(m_imageDir);
        }
        const std::string path = (m_imageDir / name).string();
        engine::Image picture(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF0000FFu));
        EXPECT_TRUE(picture.savePng(path));
        return path;
    }

    engine::Scene* scene = nullptr; // held by the director

private:
    std::filesystem::path m_imageDir;
};
