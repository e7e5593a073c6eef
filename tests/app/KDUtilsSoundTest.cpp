/*
 * Checks that the sound calls of KDUtils reach the audio engine with the right path and loop flag,
 * by comparing what the engine's recording backend noted.
 */
#include "app/KDUtils.h"

#include "engine/services/AudioEngine.h"
#include "engine/services/RecordingAudioBackend.h"

#include <gtest/gtest.h>

namespace {

using engine::RecordedSound;

class KDUtilsSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Setting null puts the recording backend in place. The pointer is fetched afterwards and
        // not owned here.
        engine::AudioEngine::getInstance().setBackend(nullptr);
        recording = engine::AudioEngine::getInstance().recording();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the pointer
        // unchecked.
        ASSERT_NE(recording, nullptr);
    }

    engine::RecordingAudioBackend* recording = nullptr;
};

TEST_F(KDUtilsSoundTest, EffectsPlayOnceUnlessAskedToLoop)
{
    // The returned id is what stopEffect needs, though the record lists the stop by path.
    unsigned click = KDUtils::playEffect("sounds/sound_btn_click.mp3");
    KDUtils::playEffect("sounds/timer.mp3", true);
    KDUtils::preloadEffect("sounds/right.mp3");
    KDUtils::stopEffect(click);

    engine::AudioRecord record = recording->record();
    std::vector<RecordedSound> effects = {{"sounds/sound_btn_click.mp3", false}, {"sounds/timer.mp3", true}};
    EXPECT_EQ(record.effects, effects);
    EXPECT_EQ(record.preloaded, std::vector<std::string>{"sounds/right.mp3"});
    EXPECT_EQ(record.stopped, std::vector<std::string>{"sounds/sound_btn_click.mp3"});
}

TEST_F(KDUtilsSoundTest, MusicPlaysOnceUnlessAskedToLoopAndStops)
{
    KDUtils::playBackgroundMusic("sounds/bgm_main.mp3");
    EXPECT_TRUE(KDUtils::isBackgroundMusicPlaying());
    KDUtils::pauseBackgroundMusic();
    EXPECT_FALSE(KDUtils::isBackgroundMusicPlaying());
    KDUtils::resumeBackgroundMusic();
    // Music was resumed first, so the false below does not stem from the earlier pause.
    KDUtils::stopBackgroundMusic();
    EXPECT_FALSE(KDUtils::isBackgroundMusicPlaying());
    KDUtils::playBackgroundMusic("sounds/bgm_game.mp3", true);

    std::vector<RecordedSound> music = {{"sounds/bgm_main.mp3", false}, {"sounds/bgm_game.mp3", true}};
    EXPECT_EQ(recording->record().music, music);
    // A music stop is noted as the word "music", not by path. Starting the second track adds no
    // stop of its own.
    EXPECT_EQ(recording->record().stopped, std::vector<std::string>{"music"});
}

} // namespace
