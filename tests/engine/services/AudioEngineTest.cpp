/*
 * Checks the audio engine without sound hardware, by driving it through its public calls and then
 * reading back what its backend was told. A default-constructed engine is expected to hold a
 * recording backend, so most checks compare the AudioRecord it returns with the calls just made.
 * Where the record cannot show the result, VolumeBackend is installed instead and its fields are
 * read directly. The threaded test shares one engine between two threads and joins the worker
 * before it counts entries.
 */
#include "engine/services/AudioEngine.h"
#include "engine/services/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using engine::AudioEngine;
using engine::RecordedSound;
using engine::RecordingAudioBackend;

// Keeps the last volumes it was given; plays nothing.
struct VolumeBackend : engine::AudioBackend {
    // Starts at -1, which lies outside the clamped range 0 to 1, so a later match proves that the
    // engine passed a volume on.
    float effects = -1.0f;
    float music = -1.0f;
    void playEffect(unsigned, const std::string&, bool, const engine::EffectParams&) override {}
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    void setEffectsVolume(float volume) override { effects = volume; }
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic(engine::MusicData) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool isMusicPlaying() const override { return false; }
    void setMusicVolume(float volume) override { music = volume; }
};

TEST(AudioEngineTest, RecordsWhatTheGameAskedForInOrder)
{
    AudioEngine audio;
    RecordingAudioBackend* recording = audio.recording();
    ASSERT_NE(recording, nullptr);

    // Nothing is playing yet, but both stops must still be recorded: the record keeps requests,
    // not their effect.
    audio.stopBackgroundMusic();
    audio.stopAllEffects();
    audio.preloadEffect("sounds/sound_btn_click.mp3");
    audio.preloadBackgroundMusic("sounds/sound_game_matching.mp3");
    const unsigned click = audio.playEffect("sounds/sound_btn_click.mp3");
    const unsigned loop = audio.playEffect("sounds/sound_type3_success.wav", true);
    audio.playBackgroundMusic("sounds/sound_game_matching.mp3");
    audio.stopEffect(loop);
    // No effect was given this id, so there is no path to record and the entry is "#12345"
    // instead.
    audio.stopEffect(12345);

    EXPECT_NE(click, 0u);
    EXPECT_NE(click, loop);
    const engine::AudioRecord record = recording->record();
    // The loop stays listed although it was stopped above, because stopping adds to another list
    // and takes nothing out of this one.
    EXPECT_EQ(
        record.effects,
        (std::vector<RecordedSound>{{"sounds/sound_btn_click.mp3", false}, {"sounds/sound_type3_success.wav", true}}));
    EXPECT_EQ(record.music, (std::vector<RecordedSound>{{"sounds/sound_game_matching.mp3", false}}));
    // Effect and music preloads share one list, in call order.
    EXPECT_EQ(record.preloaded,
              (std::vector<std::string>{"sounds/sound_btn_click.mp3", "sounds/sound_game_matching.mp3"}));
    EXPECT_EQ(record.stopped,
              (std::vector<std::string>{"music", "effects", "sounds/sound_type3_success.wav", "#12345"}));

    recording->clear();
    const engine::AudioRecord cleared = recording->record();
    EXPECT_TRUE(cleared.effects.empty() && cleared.music.empty() && cleared.preloaded.empty()
                && cleared.stopped.empty());
}

TEST(AudioEngineTest, MusicPlaysUntilStoppedOrPaused)
{
    AudioEngine audio;
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("sounds/sound_game_matching.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Pausing everything must reach the music too, and resumeAll must bring back the same track
    // without a new play call.
    audio.pauseAll();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeAll();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Resuming what was stopped does not start it again.
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST(AudioEngineTest, VolumesAreClampedAndCarriedToANewBackend)
{
    AudioEngine audio;
    const struct {
        // Out-of-range input goes to the nearest end: -1 gives 0 and 3 gives 1. NaN must become 0,
        // and as NaN equals nothing, itself included, keeping it would fail the comparisons below.
        float given;
        float kept;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& volume : cases) {
        SCOPED_TRACE(volume.given);
        audio.setEffectsVolume(volume.given);
        audio.setBackgroundMusicVolume(volume.given);
        EXPECT_EQ(audio.getEffectsVolume(), volume.kept);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), volume.kept);
    }
    // The two volumes differ so that swapping them on the way to the backend would show. Both are
    // exact in binary, so comparing with EXPECT_EQ is sound.
    audio.setEffectsVolume(0.25f);
    audio.setBackgroundMusicVolume(0.75f);
    auto backend = std::make_unique<VolumeBackend>();
    // Taken before the move, which leaves backend null. The engine owns the object from then on,
    // so this pointer is used only until the next setBackend.
    VolumeBackend* installed = backend.get();
    audio.setBackend(std::move(backend));
    EXPECT_EQ(installed->effects, 0.25f);
    EXPECT_EQ(installed->music, 0.75f);
    EXPECT_EQ(audio.recording(), nullptr);

    // A recording backend in front of a real output still records.
    audio.setBackend(std::make_unique<RecordingAudioBackend>(std::make_unique<VolumeBackend>()));
    ASSERT_NE(audio.recording(), nullptr);
    audio.playEffect("sounds/sound_answer.mp3");
    EXPECT_EQ(audio.recording()->record().effects.size(), 1u);
}

// The loading scene preloads on a worker while the engine thread keeps
// playing clicks and the driver reads the record; run under the sanitizers.
TEST(AudioEngineTest, PreloadAndStopFromAWorkerWhileTheEngineThreadPlays)
{
    AudioEngine audio;
    constexpr int kRounds = 200;
    std::atomic<bool> workerDone = false;
    std::thread worker([&] {
        for (int round = 0; round < kRounds; ++round) {
            audio.stopBackgroundMusic();
            audio.stopAllEffects();
            audio.preloadEffect("sounds/sound_btn_click.mp3");
            audio.preloadBackgroundMusic("sounds/sound_game_matching.mp3");
        }
        // Set after the last round, so the playing loop below overlaps the whole of the worker's
        // work.
        workerDone = true;
    });
    std::set<unsigned> ids;
    int played = 0;
    // Runs until the worker has finished and at least 200 effects were played, whichever takes
    // longer, so played is often above kRounds.
    while (!workerDone || played < kRounds) {
        const unsigned id = audio.playEffect("sounds/sound_btn_click.mp3");
        EXPECT_TRUE(ids.insert(id).second) << "effect id " << id << " given twice";
        audio.stopEffect(id);
        // The results of this call and the next are dropped: they are here to read shared state
        // while the worker changes it.
        audio.isBackgroundMusicPlaying();
        audio.recording()->record();
        ++played;
    }
    // The exact counts below hold only once the worker can add nothing more.
    worker.join();

    const engine::AudioRecord record = audio.recording()->record();
    EXPECT_EQ(record.preloaded.size(), 2u * kRounds);
    EXPECT_EQ(record.effects.size(), static_cast<size_t>(played));
    // The worker records two stops a round and this thread one for each effect: with 250 played, 2
    // * 200 + 250 = 650.
    EXPECT_EQ(record.stopped.size(), 2u * kRounds + static_cast<size_t>(played));
}

TEST(AudioEngineTest, TheSharedEngineStartsRecording)
{
    EXPECT_NE(AudioEngine::getInstance().recording(), nullptr);
}

} // namespace
