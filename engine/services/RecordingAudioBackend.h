#pragma once

#include "engine/services/AudioBackend.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct RecordedSound {
    std::string path;
    bool loop = false;
    bool operator==(const RecordedSound&) const = default;
};

// What the game asked the sound engine for since the last clear, in order:
// the driver's `sounds`.
struct AudioRecord {
    std::vector<RecordedSound> effects;
    std::vector<RecordedSound> music;
    std::vector<std::string> preloaded;  // effects and music alike
    // "music" for a stopped music, "effects" for all effects stopped, and the
    // path of one effect stopped by its id ("#id" for an id never played).
    std::vector<std::string> stopped;
};

// Records every request and, when given an output, passes it on: headless
// runs and tests record only; the window records and plays.
class RecordingAudioBackend : public AudioBackend {
public:
    explicit RecordingAudioBackend(std::unique_ptr<AudioBackend> output = nullptr);
    ~RecordingAudioBackend() override;

    // Safe to call from any thread, also while sounds are being requested.
    AudioRecord record() const;
    void clear();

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
    // Without an output, music plays from `playMusic` until it is stopped or
    // paused: there is no clock here to end a track that does not loop.
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;

private:
    static constexpr size_t kRememberedEffects = 256;

    mutable std::mutex m_mutex;
    std::unique_ptr<AudioBackend> m_output;
    AudioRecord m_record;
    std::map<unsigned, std::string> m_effectPaths;
    bool m_musicStarted = false;
    bool m_musicPaused = false;
};

} // namespace engine
