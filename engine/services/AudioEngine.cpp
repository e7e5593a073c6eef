/*
 * Turns the game's sound calls into backend calls, each made while m_mutex is held, so the backend
 * sees one call at a time and setBackend cannot swap it midway. m_backend is never null, because
 * the constructor and setBackend both pass it through orRecording; the methods therefore use it
 * unchecked. The engine itself keeps only the last effect id and the two clamped volumes. The
 * mutex is not recursive, so a backend must not call back into the engine.
 */
#include "engine/services/AudioEngine.h"

#include "engine/services/RecordingAudioBackend.h"

#include <algorithm>

namespace engine {

namespace {

// The negated test catches NaN as well as negatives, since any comparison with NaN is false. For
// example, -0.5 gives 0, 0.3 stays and 1.5 gives 1.
float clampVolume(float volume)
{
    // NaN is not a volume; it falls to silence rather than poisoning the mix.
    if (!(volume >= 0.0f))
        return 0.0f;
    return std::min(volume, 1.0f);
}

std::unique_ptr<AudioBackend> orRecording(std::unique_ptr<AudioBackend> backend)
{
    if (!backend)
        return std::make_unique<RecordingAudioBackend>();
    return backend;
}

} // namespace

AudioEngine& AudioEngine::getInstance()
{
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend)
    : m_backend(orRecording(std::move(backend)))
{
}

AudioEngine::~AudioEngine() = default;

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend)
{
    std::lock_guard lock(m_mutex);
    // The old backend is destroyed by this assignment, still under the lock. The new one has not
    // heard the volumes, so they are pushed right after.
    m_backend = orRecording(std::move(backend));
    m_backend->setEffectsVolume(m_effectsVolume);
    m_backend->setMusicVolume(m_musicVolume);
}

RecordingAudioBackend* AudioEngine::recording()
{
    std::lock_guard lock(m_mutex);
    // The lock covers only this lookup; the recording backend guards its record with a mutex of
    // its own for use afterwards.
    return dynamic_cast<RecordingAudioBackend*>(m_backend.get());
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, const EffectParams& params)
{
    std::lock_guard lock(m_mutex);
    // Unsigned overflow wraps to 0, so the id after the largest value is 1. The counter also runs
    // on across setBackend, which keeps an id from an earlier backend from soon naming a new
    // effect.
    if (++m_lastEffectId == 0)
        ++m_lastEffectId;
    m_backend->playEffect(m_lastEffectId, path, loop, params);
    return m_lastEffectId;
}

void AudioEngine::stopEffect(unsigned id)
{
    std::lock_guard lock(m_mutex);
    m_backend->stopEffect(id);
}

void AudioEngine::stopAllEffects()
{
    std::lock_guard lock(m_mutex);
    m_backend->stopAllEffects();
}

void AudioEngine::pauseAllEffects()
{
    std::lock_guard lock(m_mutex);
    m_backend->pauseAllEffects();
}

void AudioEngine::resumeAllEffects()
{
    std::lock_guard lock(m_mutex);
    m_backend->resumeAllEffects();
}

void AudioEngine::preloadEffect(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_backend->preloadEffect(path);
}

void AudioEngine::unloadEffect(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_backend->unloadEffect(path);
}

void AudioEngine::preloadBackgroundMusic(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_backend->preloadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    std::lock_guard lock(m_mutex);
    m_backend->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic(MusicData data)
{
    std::lock_guard lock(m_mutex);
    m_backend->stopMusic(data);
}

void AudioEngine::pauseBackgroundMusic()
{
    std::lock_guard lock(m_mutex);
    m_backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic()
{
    std::lock_guard lock(m_mutex);
    m_backend->resumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_backend->isMusicPlaying();
}

float AudioEngine::getEffectsVolume() const
{
    std::lock_guard lock(m_mutex);
    return m_effectsVolume;
}

void AudioEngine::setEffectsVolume(float volume)
{
    std::lock_guard lock(m_mutex);
    // The clamped value is what is stored, so after setting 1.5 the getter returns 1, the same as
    // the backend was given.
    m_effectsVolume = clampVolume(volume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

float AudioEngine::getBackgroundMusicVolume() const
{
    std::lock_guard lock(m_mutex);
    return m_musicVolume;
}

void AudioEngine::setBackgroundMusicVolume(float volume)
{
    std::lock_guard lock(m_mutex);
    m_musicVolume = clampVolume(volume);
    m_backend->setMusicVolume(m_musicVolume);
}

void AudioEngine::pauseAll()
{
    std::lock_guard lock(m_mutex);
    // Calls the backend directly: going through the public pause methods would lock m_mutex twice
    // on one thread. Holding it across both calls also keeps other requests from slipping in
    // between.
    m_backend->pauseAllEffects();
    m_backend->pauseMusic();
}

void AudioEngine::resumeAll()
{
    std::lock_guard lock(m_mutex);
    m_backend->resumeAllEffects();
    m_backend->resumeMusic();
}

} // namespace engine
