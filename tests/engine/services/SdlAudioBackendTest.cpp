/*
 * Runs the SDL backend against real files and SDL's dummy audio driver, so decoding, channels and
 * device handling are exercised without a sound card. The fixture builds a small asset directory
 * with one playable and one undecodable file, and the backend loads sounds by paths relative to
 * it. The later tests give the backend a short silence limit and follow the device as it closes
 * when idle and opens again for a sound. Because that happens in the background, they poll through
 * deviceIs rather than expect a change at once. What the backend reports as playing is checked
 * apart from whether the device is open.
 */
#include "engine/base/FileUtils.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/RecordingAudioBackend.h"
#include "engine/services/sdl/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A second of 16-bit mono silence with a faint square wave: a real WAV file.
void writeWav(const fs::path& path)
{
    constexpr uint32_t rate = 22050;
    constexpr uint32_t samples = rate;
    std::ofstream out(path, std::ios::binary);
    // Writes the integer's bytes in host order, which matches the little-endian fields of a WAV
    // file on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus 44100 bytes of samples, so 44136.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, 44100 bytes a second,
    // 2 bytes per frame and 16 bits per sample. These must agree with the samples written below.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(samples * 2);
    // The sign flips every 50 samples: 0 to 49 are -800, 50 to 99 are 800. A period of 100 samples
    // at 22050 a second is about 220 Hz. The cast keeps the two's-complement bits of -800.
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>((i / 50) % 2 ? 800 : -800));
}

class SdlAudioBackendTest : public ::testing::Test {
protected:
    // SDL reads this variable when it starts audio, so it has to be set before the first backend
    // is built. The final 1 overrides a value already in the environment.
    static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }

    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's files.
        m_root = fs::temp_directory_path() / ("bl-audio-" + std::to_string(::getpid()));
        fs::create_directories(m_root / "sounds");
        writeWav(m_root / "sounds/tone.wav");
        // The file exists but holds no audio, so it gets past a lookup and fails in decoding,
        // unlike a missing file.
        std::ofstream(m_root / "sounds/broken.mp3") << "not a sound";
        // The asset root belongs to a shared instance and outlives the test, so each SetUp points
        // it at the directory it has just made.
        engine::FileUtils::getInstance().setAssetRoot(m_root.string());
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_F(SdlAudioBackendTest, PlaysAndStopsEffectsByIdAndMusic)
{
    engine::SdlAudioBackend backend;
    ASSERT_TRUE(backend.isOpen());
    backend.preloadEffect("sounds/tone.wav");
    // The tone lasts one second, so it loops here to make sure it is still sounding when the
    // checks run, however slow the machine.
    backend.playEffect(1, "sounds/tone.wav", true, {});
    backend.playEffect(2, "sounds/tone.wav", true, {1.0f, -1.0f, 0.5f});
    EXPECT_TRUE(backend.isEffectPlaying(1));
    EXPECT_TRUE(backend.isEffectPlaying(2));
    backend.stopEffect(1);
    EXPECT_FALSE(backend.isEffectPlaying(1));
    // Two ids play the same file, so this shows that stopping goes by id and not by path.
    EXPECT_TRUE(backend.isEffectPlaying(2));
    backend.stopAllEffects();
    EXPECT_FALSE(backend.isEffectPlaying(2));

    backend.playMusic("sounds/tone.wav", true);
    EXPECT_TRUE(backend.isMusicPlaying());
    backend.pauseMusic();
    EXPECT_FALSE(backend.isMusicPlaying());
    backend.resumeMusic();
    EXPECT_TRUE(backend.isMusicPlaying());
    backend.stopMusic(engine::MusicData::Release);
    EXPECT_FALSE(backend.isMusicPlaying());
}

TEST_F(SdlAudioBackendTest, MissingOrUndecodableFilesAreIgnored)
{
    engine::SdlAudioBackend backend;
    for (const char* path : {"sounds/missing.mp3", "sounds/broken.mp3", ""}) {
        SCOPED_TRACE(path);
        backend.preloadEffect(path);
        // Failed ids and paths are reused from one round to the next, so a failure must leave
        // nothing behind that counts as playing.
        backend.playEffect(7, path, false, {});
        EXPECT_FALSE(backend.isEffectPlaying(7));
        backend.playMusic(path, true);
        EXPECT_FALSE(backend.isMusicPlaying());
        backend.unloadEffect(path);
    }
}

TEST_F(SdlAudioBackendTest, BurstOfEffectsGetsChannelsAndUnloadStopsThem)
{
    engine::SdlAudioBackend backend;
    // The effects loop, so none frees its channel by ending. SDL_mixer starts with 8 channels by
    // default, far fewer than the 40 asked for, and the last one must still get a place.
    for (unsigned id = 1; id <= 40; ++id)
        backend.playEffect(id, "sounds/tone.wav", true, {});
    EXPECT_TRUE(backend.isEffectPlaying(40));
    // The data being dropped is still in use by looping effects, so unloading has to end them
    // first.
    backend.unloadEffect("sounds/tone.wav");
    EXPECT_FALSE(backend.isEffectPlaying(40));
}

TEST_F(SdlAudioBackendTest, WorkerPreloadsThroughTheEngineWhilePlaying)
{
    // Calls pass from the engine through the recorder to SDL, so one run checks both the record
    // and real playback.
    engine::AudioEngine audio(
        std::make_unique<engine::RecordingAudioBackend>(std::make_unique<engine::SdlAudioBackend>()));
    std::thread worker([&] {
        for (int round = 0; round < 50; ++round) {
            audio.stopBackgroundMusic();
            audio.stopAllEffects();
            audio.preloadEffect("sounds/tone.wav");
            audio.preloadBackgroundMusic("sounds/tone.wav");
        }
    });
    for (int round = 0; round < 50; ++round)
        audio.stopEffect(audio.playEffect("sounds/tone.wav"));
    // The worker also stops the music, so it must be finished before the track below starts, or a
    // late stop could silence it.
    worker.join();
    audio.playBackgroundMusic("sounds/tone.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Two preloads in each of 50 rounds, effect and music counted together.
    EXPECT_EQ(audio.recording()->record().preloaded.size(), 100u);
}

// Waits (a few seconds at most) for the device to be closed after a silence,
// or opened again for a sound.
bool deviceIs(bool open, const engine::SdlAudioBackend& backend)
{
    // The steady clock is used so that a change of the system time cannot stretch or cut the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (backend.isDeviceOpen() != open && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks once more after the loop, so the result is the state now. A device that never changes
    // gives false after the deadline instead of hanging the test.
    return backend.isDeviceOpen() == open;
}

bool deviceRests(const engine::SdlAudioBackend& backend)
{
    return deviceIs(false, backend);
}

TEST_F(SdlAudioBackendTest, DeviceClosesAfterASilenceAndTheNextSoundOpensIt)
{
    engine::SdlAudioBackend backend(std::chrono::milliseconds(20));
    backend.preloadEffect("sounds/tone.wav");
    backend.preloadMusic("sounds/tone.wav");
    ASSERT_TRUE(deviceRests(backend));
    // An idle backend still counts as open: isOpen tells whether it is usable, isDeviceOpen
    // whether the device is held right now.
    EXPECT_TRUE(backend.isOpen());
    EXPECT_FALSE(backend.isEffectPlaying(1));

    // Both kinds of sound bring the device back, preloaded or not.
    backend.playEffect(1, "sounds/tone.wav", true, {});
    // True straight after the call, without waiting for the device. The same check after deviceIs
    // shows that the effect survived the opening.
    EXPECT_TRUE(backend.isEffectPlaying(1));
    EXPECT_TRUE(deviceIs(true, backend));
    EXPECT_TRUE(backend.isEffectPlaying(1));
    backend.stopAllEffects();
    ASSERT_TRUE(deviceRests(backend));
    backend.playMusic("sounds/tone.wav", true);
    EXPECT_TRUE(backend.isMusicPlaying());
    // The music data is kept, which must not by itself hold the device open.
    backend.stopMusic(engine::MusicData::Keep);
    ASSERT_TRUE(deviceRests(backend));
    backend.setEffectsVolume(0.5f);
    backend.pauseAllEffects();
    backend.stopEffect(1);
    EXPECT_FALSE(backend.isDeviceOpen()); // calls that play nothing leave it resting
}

// The device opens on its own thread: the caller goes on at once. What is
// asked for meanwhile waits for it, in order, and what is taken back before
// it opens never sounds.
TEST_F(SdlAudioBackendTest, SoundsAskedForWhileTheDeviceOpensPlayOnceItIs)
{
    // Holds the opening back until set_value. The shared future can be copied into the callback
    // and waited on repeatedly; once set, further waits return at once.
    std::promise<void> mayOpen;
    std::shared_future<void> opening = mayOpen.get_future().share();
    // A sound server taking its time.
    engine::SdlAudioBackend backend(std::chrono::milliseconds(20), [opening] { opening.wait(); });
    backend.preloadEffect("sounds/tone.wav");
    // The device has to be closed first, or the sounds below would play on it directly and never
    // have to wait.
    ASSERT_TRUE(deviceRests(backend));

    backend.playEffect(1, "sounds/tone.wav", true, {});
    backend.playEffect(2, "sounds/tone.wav", true, {});
    backend.stopEffect(2);
    backend.playMusic("sounds/missing.mp3", true);
    backend.playMusic("sounds/tone.wav", true); // the newest track wins
    EXPECT_FALSE(backend.isDeviceOpen()) << "the calls waited for the device";
    EXPECT_TRUE(backend.isEffectPlaying(1)) << "asked for, so sounding as far as the game can tell";
    EXPECT_FALSE(backend.isEffectPlaying(2));
    EXPECT_TRUE(backend.isMusicPlaying());

    // From here the waiting requests are carried out, and the same answers must now come from real
    // playback: effect 1 and the music sound, while effect 2 stays stopped.
    mayOpen.set_value();
    ASSERT_TRUE(deviceIs(true, backend));
    EXPECT_TRUE(backend.isEffectPlaying(1));
    EXPECT_FALSE(backend.isEffectPlaying(2));
    EXPECT_TRUE(backend.isMusicPlaying());
    backend.pauseMusic();
    EXPECT_FALSE(backend.isMusicPlaying());
}

// Calls arriving all around the device's closing and opening, from two
// threads: each sound asked for plays or is stopped, and the device ends up
// where the last call leaves it.
TEST_F(SdlAudioBackendTest, CallsAroundTheDevicesClosingAndOpeningKeepTheirOrder)
{
    // With a 1 ms limit, the pauses in the two loops, 0 to 1.2 ms each, fall on both sides of it,
    // so calls arrive before, during and after a closing.
    engine::SdlAudioBackend backend(std::chrono::milliseconds(1));
    std::thread preloader([&] {
        for (int round = 0; round < 50; ++round) {
            backend.preloadEffect("sounds/tone.wav");
            std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 5)));
        }
    });
    for (unsigned id = 1; id <= 100; ++id) {
        backend.playEffect(id, "sounds/tone.wav", true, {});
        if (id % 3 == 0)
            backend.pauseAllEffects();
        backend.stopEffect(id);
        // Must hold whether the device was open, closed or opening when the stop arrived, and also
        // after a pause.
        EXPECT_FALSE(backend.isEffectPlaying(id)) << id;
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (id % 7)));
    }
    preloader.join();
    // Lifts the pauses made in the loop before the last effect is started, under an id the loop
    // did not use.
    backend.resumeAllEffects();
    backend.playEffect(500, "sounds/tone.wav", true, {});
    ASSERT_TRUE(deviceIs(true, backend));
    EXPECT_TRUE(backend.isEffectPlaying(500));
    backend.stopAllEffects();
    EXPECT_TRUE(deviceRests(backend));
}

TEST_F(SdlAudioBackendTest, DeviceStaysOpenWhileAnythingSoundsOrWaitsPaused)
{
    engine::SdlAudioBackend backend(std::chrono::milliseconds(20));
    // Plain function pointers are enough, as the lambdas below capture nothing and work on the
    // backend they are handed.
    struct Case {
        const char* what;
        void (*start)(engine::SdlAudioBackend&);
        bool (*sounding)(const engine::SdlAudioBackend&);
    };
    // The two paused cases differ: a paused effect still counts as playing, while paused music
    // does not, so its check is negated. In both, the device must stay open for a resume.
    const Case cases[] =
        {
            {"looping effect", [](engine::SdlAudioBackend& b) { b.playEffect(1, "sounds/tone.wav", true, {}); },
             [](const engine::SdlAudioBackend& b) { return b.isEffectPlaying(1); }},
            {"paused effect",
             [](engine::SdlAudioBackend& b) {
        b.playEffect(2, "sounds/tone.wav", true, {});
        b.pauseAllEffects();
             },
             [](const engine::SdlAudioBackend& b) { return b.isEffectPlaying(2); }},
            {"looping music", [](engine::SdlAudioBackend& b) { b.playMusic("sounds/tone.wav", true); },
             [](const engine::SdlAudioBackend& b) { return b.isMusicPlaying(); }},
            {"paused music",
             [](engine::SdlAudioBackend& b) {
        b.playMusic("sounds/tone.wav", true);
        b.pauseMusic();
             },
             [](const engine::SdlAudioBackend& b) { return !b.isMusicPlaying(); }},
               };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start(backend);
        // Many times the silence the device waits for.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(backend.isDeviceOpen());
        EXPECT_TRUE(c.sounding(backend));
        // Both kinds are resumed and stopped whichever case ran, so that no pause or sound carries
        // over and keeps the device open for the next one.
        backend.resumeAllEffects();
        backend.resumeMusic();
        backend.stopAllEffects();
        backend.stopMusic(engine::MusicData::Keep);
    }
}

#ifdef BRIGHTLEAF_ASSET_DIR
// Every sound the build generates decodes in SDL_mixer, as an effect and as
// music (the game plays "sounds/sound_game_matching.mp3" as music).
TEST(SdlAudioGameSoundsTest, EveryGeneratedSoundPlays)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::FileUtils::getInstance().setAssetRoot(BRIGHTLEAF_ASSET_DIR);
    engine::SdlAudioBackend backend;
    ASSERT_TRUE(backend.isOpen());
    unsigned id = 0;
    int sounds = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(BRIGHTLEAF_ASSET_DIR) / "sounds")) {
        // Rebuilt relative to the asset root, the form in which the backend takes its paths.
        const std::string path = "sounds/" + entry.path().filename().string();
        SCOPED_TRACE(path);
        // Looping keeps even a very short sound playing until the check, and each file gets a new
        // id.
        backend.playEffect(++id, path, true, {});
        EXPECT_TRUE(backend.isEffectPlaying(id));
        backend.playMusic(path, true);
        EXPECT_TRUE(backend.isMusicPlaying());
        ++sounds;
    }
    // Without this, an empty sounds directory would pass, since the loop would check nothing.
    EXPECT_GE(sounds, 10);
}
#endif

} // namespace
