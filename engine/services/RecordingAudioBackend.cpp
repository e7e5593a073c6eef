/*
 * Notes play, stop and preload requests in m_record, then hands each request to m_output if there
 * is one. The engine's lock does not cover record and clear, which may come from another thread,
 * so this class has its own mutex. m_effectPaths remembers which path an id played so that a stop
 * can be logged by path, and two flags track the music for when no output can be asked. Pauses,
 * resumes, unloads and volumes add nothing to the record.
 */
#include "engine/services/RecordingAudioBackend.h"

namespace engine {

RecordingAudioBackend::RecordingAudioBackend(std::unique_ptr<AudioBackend> output)
    : m_output(std::move(output))
{
}

RecordingAudioBackend::~RecordingAudioBackend() = default;

AudioRecord RecordingAudioBackend::record() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can read it while new sounds are being
    // logged.
    return m_record;
}

void RecordingAudioBackend::clear()
{
    std::lock_guard lock(m_mutex);
    // Only the log is emptied. Remembered effect ids and the music flags stay, so an effect
    // started before the clear is still logged by its path when stopped after it.
    m_record = {};
}

void RecordingAudioBackend::playEffect(unsigned id, const std::string& path, bool loop, const EffectParams& params)
{
    {
        // The inner block ends the lock before the output is called, so a slow output does not
        // hold up record. m_output needs no lock, as it is set only in the constructor.
        std::lock_guard lock(m_mutex);
        m_record.effects.push_back({path, loop});
        // The map is sorted by id and the engine hands out rising ids, so begin() is the oldest
        // entry. With ids 1 to 257 played, 1 is dropped, and stopping it later is logged as "#1".
        m_effectPaths[id] = path;
        // Effects that end by themselves are never stopped: keep the paths
        // of the recent ones only, enough to name a stop.
        if (m_effectPaths.size() > kRememberedEffects)
            m_effectPaths.erase(m_effectPaths.begin());
    }
    if (m_output)
        m_output->playEffect(id, path, loop, params);
}

void RecordingAudioBackend::stopEffect(unsigned id)
{
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_effectPaths.find(id);
        if (found != m_effectPaths.end()) {
            m_record.stopped.push_back(found->second);
            // Forgetting the id means a second stop of the same effect is logged as "#id" rather
            // than by path.
            m_effectPaths.erase(found);
        } else {
            m_record.stopped.push_back("#" + std::to_string(id));
        }
    }
    if (m_output)
        m_output->stopEffect(id);
}

void RecordingAudioBackend::stopAllEffects()
{
    {
        std::lock_guard lock(m_mutex);
        m_record.stopped.push_back("effects");
        // Every id is now stopped, so a later stop of a single one takes the "#id" form.
        m_effectPaths.clear();
    }
    if (m_output)
        m_output->stopAllEffects();
}

void RecordingAudioBackend::pauseAllEffects()
{
    if (m_output)
        m_output->pauseAllEffects();
}

void RecordingAudioBackend::resumeAllEffects()
{
    if (m_output)
        m_output->resumeAllEffects();
}

void RecordingAudioBackend::preloadEffect(const std::string& path)
{
    {
        std::lock_guard lock(m_mutex);
        m_record.preloaded.push_back(path);
    }
    if (m_output)
        m_output->preloadEffect(path);
}

void RecordingAudioBackend::unloadEffect(const std::string& path)
{
    if (m_output)
        m_output->unloadEffect(path);
}

void RecordingAudioBackend::setEffectsVolume(float volume)
{
    if (m_output)
        m_output->setEffectsVolume(volume);
}

void RecordingAudioBackend::preloadMusic(const std::string& path)
{
    {
        std::lock_guard lock(m_mutex);
        m_record.preloaded.push_back(path);
    }
    if (m_output)
        m_output->preloadMusic(path);
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop)
{
    {
        std::lock_guard lock(m_mutex);
        m_record.music.push_back({path, loop});
        m_musicStarted = true;
        // A new track counts as playing even if the previous one was paused.
        m_musicPaused = false;
    }
    if (m_output)
        m_output->playMusic(path, loop);
}

void RecordingAudioBackend::stopMusic(MusicData data)
{
    {
        std::lock_guard lock(m_mutex);
        m_record.stopped.push_back("music");
        m_musicStarted = false;
        m_musicPaused = false;
    }
    if (m_output)
        m_output->stopMusic(data);
}

void RecordingAudioBackend::pauseMusic()
{
    {
        std::lock_guard lock(m_mutex);
        // With no music started, a pause leaves the flag false.
        m_musicPaused = m_musicStarted;
    }
    if (m_output)
        m_output->pauseMusic();
}

void RecordingAudioBackend::resumeMusic()
{
    {
        std::lock_guard lock(m_mutex);
        m_musicPaused = false;
    }
    if (m_output)
        m_output->resumeMusic();
}

bool RecordingAudioBackend::isMusicPlaying() const
{
    // The output's own answer takes precedence over the flags, which cannot tell when a track ends
    // by itself.
    if (m_output)
        return m_output->isMusicPlaying();
    std::lock_guard lock(m_mutex);
    return m_musicStarted && !m_musicPaused;
}

void RecordingAudioBackend::setMusicVolume(float volume)
{
    if (m_output)
        m_output->setMusicVolume(volume);
}

} // namespace engine
