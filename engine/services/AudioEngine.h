#pragma once

#include "engine/services/AudioBackend.h"

#include <memory>
#include <mutex>
#include <string>

namespace engine {

class RecordingAudioBackend;

// The game's sound engine: effects, each with an id, and one background
// music. Every call may come from any thread (the loading scene preloads and
// stops sounds on a worker); calls are serialised onto the backend. Nothing
// here fails: a missing file is the backend's to ignore.
class AudioEngine {
public:
    // The process-wide engine. It starts with a `RecordingAudioBackend`, so
    // tests and headless runs record sounds; the window installs its own.
    static AudioEngine& getInstance();

    // A null backend installs a fresh `RecordingAudioBackend`.
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Replaces the backend (the window at start-up, and before SDL shuts
    // down); the volumes carry over. A null backend installs a recording one.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    // The recording backend when one is installed (also one that forwards to
    // a real output), else null: what the driver's `sounds` reads. Valid
    // until the next `setBackend`.
    RecordingAudioBackend* recording();

    // Returns the effect's id (never 0), for `stopEffect`.
    unsigned playEffect(const std::string& path, bool loop = false, const EffectParams& params = {});
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    // Keeps the music's data loaded unless asked to release it.
    void stopBackgroundMusic(MusicData data = MusicData::Keep);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    // Volumes run from 0 (silent) to 1 (full); other values are clamped.
    float getEffectsVolume() const;
    void setEffectsVolume(float volume);
    float getBackgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);

    // Both effects and music, for the application going to the background.
    void pauseAll();
    void resumeAll();

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<AudioBackend> m_backend;
    unsigned m_lastEffectId = 0;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
};

} // namespace engine
