#pragma once

#include "engine/services/AudioBackend.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// Plays sounds with SDL_mixer. Where no audio device can be opened it falls
// back to SDL's dummy driver, and failing that stays silent: the game runs
// the same either way. A sound file that is missing or cannot be decoded is
// logged once and then ignored.
//
// An open device costs a thread that wakes for every buffer it feeds, sound
// or not. So once nothing has sounded for `closeAfterSilence` (no effect
// playing or paused, no music playing or paused) the device is closed, and
// the next sound opens it again. Decoded effects are kept across.
//
// Opening a device takes tens of milliseconds on a desktop sound server, so
// the backend's own thread opens and closes it: a call never waits for it.
// What is asked for while the device opens (or closes) waits for it and
// runs in order once it is open; a sound stopped before that never starts.
// Meanwhile `isEffectPlaying` and `isMusicPlaying` count a waiting sound as
// playing.
class SdlAudioBackend : public AudioBackend {
public:
    static constexpr std::chrono::milliseconds kCloseAfterSilence{3000};

    // `beforeReopen`, when set, runs on the backend's thread just before it
    // opens the device again after a silence: a test slows the opening down.
    explicit SdlAudioBackend(std::chrono::milliseconds closeAfterSilence = kCloseAfterSilence,
                             std::function<void()> beforeReopen = nullptr);
    ~SdlAudioBackend() override;

    // Whether a mixer (a real device or the dummy driver) could be opened.
    bool isOpen() const;
    // Whether the device is open now (false while it rests after a silence).
    bool isDeviceOpen() const;
    // Whether the effect with that id is still sounding.
    bool isEffectPlaying(unsigned id) const;

    void playEffect(unsigned id, const std::string& path, bool loop, const EffectParams& params) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;

    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(MusicData data) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
