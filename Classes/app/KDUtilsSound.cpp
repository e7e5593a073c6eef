// KDUtils' sound shortcuts: thin calls into the engine's audio engine. No
// setting is consulted (the game has no mute switch), and every call is safe
// from the loading scene's preload thread.
#include "app/KDUtils.h"

#include "engine/services/AudioEngine.h"

namespace {

engine::AudioEngine& audio()
{
    return engine::AudioEngine::getInstance();
}

} // namespace

unsigned KDUtils::playEffect(const std::string& path)
{
    return playEffect(path, false);
}

unsigned KDUtils::playEffect(const std::string& path, bool loop)
{
    return audio().playEffect(path, loop, engine::EffectParams{1.0f, 0.0f, 1.0f});
}

void KDUtils::preloadEffect(const std::string& path)
{
    audio().preloadEffect(path);
}

void KDUtils::pauseAllEffects()
{
    audio().pauseAllEffects();
}

void KDUtils::resumeAllEffects()
{
    audio().resumeAllEffects();
}

void KDUtils::stopAllEffects()
{
    audio().stopAllEffects();
}

void KDUtils::stopEffect(unsigned id)
{
    audio().stopEffect(id);
}

void KDUtils::playBackgroundMusic(const std::string& path)
{
    playBackgroundMusic(path, false);
}

void KDUtils::playBackgroundMusic(const std::string& path, bool loop)
{
    audio().playBackgroundMusic(path, loop);
}

void KDUtils::preloadBackgroundMusic(const std::string& path)
{
    audio().preloadBackgroundMusic(path);
}

void KDUtils::pauseBackgroundMusic()
{
    audio().pauseBackgroundMusic();
}

void KDUtils::resumeBackgroundMusic()
{
    audio().resumeBackgroundMusic();
}

void KDUtils::stopBackgroundMusic()
{
    audio().stopBackgroundMusic(engine::MusicData::Keep);
}

bool KDUtils::isBackgroundMusicPlaying()
{
    return audio().isBackgroundMusicPlaying();
}
