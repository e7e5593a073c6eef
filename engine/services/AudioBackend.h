#pragma once

#include <string>

namespace engine {

// How an effect should sound besides its file. Pitch 1, pan 0 (centre) and
// gain 1 play the file as it is.
struct EffectParams {
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

enum class MusicData { Keep, Release };

// What actually makes (or records) the sound. The `AudioEngine` calls a
// backend from one thread at a time, so a backend needs no lock of its own
// for these calls. Paths are the game's asset paths ("sounds/...mp3"); a
// backend that reads files resolves them through `FileUtils`. A file that is
// missing or unreadable is the backend's to ignore: no call here fails.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // `id` is fresh for every call and never 0.
    virtual void playEffect(unsigned id, const std::string& path, bool loop, const EffectParams& params) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float volume) = 0;

    virtual void preloadMusic(const std::string& path) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic(MusicData data) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
};

} // namespace engine
