#include "engine/services/sdl/SdlAudioBackend.h"

#include "engine/base/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace engine {

namespace {

constexpr int kFirstChannelCount = 16;
constexpr int kMostChannels = 64;

int mixerVolume(float volume)
{
    return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

bool openDevice()
{
    return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
}

bool openMixer()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (!openDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// What the device plays: decoded effects are in this format.
struct DeviceFormat {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    bool operator==(const DeviceFormat&) const = default;
};

DeviceFormat currentFormat()
{
    DeviceFormat format;
    Mix_QuerySpec(&format.frequency, &format.format, &format.channels);
    return format;
}

// SDL keeps per-thread data (its error text) that it frees only for threads
// it made itself. A call from another thread, such as the loading scene's
// preload worker, drops that data on the way out so the thread ends clean.
class ForeignThreadCleanup {
public:
    explicit ForeignThreadCleanup(std::thread::id owner)
        : m_foreign(std::this_thread::get_id() != owner)
    {
    }
    ~ForeignThreadCleanup()
    {
        if (m_foreign)
            SDL_TLSCleanup();
    }
    ForeignThreadCleanup(const ForeignThreadCleanup&) = delete;
    ForeignThreadCleanup& operator=(const ForeignThreadCleanup&) = delete;

private:
    bool m_foreign;
};

} // namespace

using Clock = std::chrono::steady_clock;

struct SdlAudioBackend::Impl {
    std::thread::id owner = std::this_thread::get_id();
    // Every call and the closer take this: the closer runs on its own thread.
    mutable std::mutex mutex;
    bool open = false;       // a mixer could be opened: the backend is not silent
    bool deviceOpen = false; // the device is open now
    DeviceFormat format;     // of the decoded effects
    std::chrono::milliseconds closeAfterSilence{0};
    Clock::time_point lastSound;
    bool stopping = false;
    std::condition_variable deviceChanged;
    std::thread closer;
    std::map<std::string, Mix_Chunk*> chunks;
    std::map<std::string, Mix_Music*> music;
    std::string currentMusic;
    std::vector<unsigned> channelEffect; // the effect id each channel last played
    std::set<std::string> reported;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;

    void reportOnce(const std::string& path, const char* what)
    {
        if (reported.insert(path).second)
            std::cerr << "audio: " << what << " " << path << ": " << Mix_GetError() << "\n";
    }

    std::string fullPath(const std::string& path) const { return FileUtils::getInstance().fullPathForFilename(path); }

    // Opens the device again after a silence; false when it cannot be.
    bool ensureDevice()
    {
        if (!open)
            return false;
        lastSound = Clock::now();
        if (deviceOpen)
            return true;
        if (!openDevice()) {
            reportOnce("the audio device", "cannot reopen");
            return false;
        }
        deviceOpen = true;
        if (currentFormat() != format) {
            // Effects decoded for another format would play wrongly.
            for (auto& [path, sound] : chunks)
                Mix_FreeChunk(sound);
            chunks.clear();
            format = currentFormat();
        }
        channelEffect.assign(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(channelEffect.size()))), 0);
        Mix_Volume(-1, mixerVolume(effectsVolume));
        Mix_VolumeMusic(mixerVolume(musicVolume));
        deviceChanged.notify_all();
        return true;
    }

    bool somethingSounds() const { return Mix_Playing(-1) > 0 || Mix_PlayingMusic(); }

    void closeDevice()
    {
        // Nothing plays, so only the tracks go: they are cheap to open again,
        // and a track holds a decoder made for this device.
        Mix_HaltMusic();
        for (auto& [path, track] : music)
            Mix_FreeMusic(track);
        music.clear();
        currentMusic.clear();
        Mix_CloseAudio();
        deviceOpen = false;
    }

    // The closer thread: closes the device once nothing has sounded for
    // `closeAfterSilence`, and sleeps while it is closed.
    void closeWhenSilent()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!deviceOpen) {
                deviceChanged.wait(lock);
                continue;
            }
            const auto due = lastSound + closeAfterSilence;
            if (Clock::now() < due) {
                deviceChanged.wait_until(lock, due);
                continue;
            }
            if (somethingSounds())
                lastSound = Clock::now();
            else
                closeDevice();
        }
        lock.unlock();
        SDL_TLSCleanup();
    }

    Mix_Chunk* chunk(const std::string& path)
    {
        if (!ensureDevice())
            return nullptr;
        const auto found = chunks.find(path);
        if (found != chunks.end())
            return found->second;
        // The file is read here and handed over as memory that this code
        // closes itself: SDL_mixer 2.6 leaks its own file handle when a file
        // is too short to hold a header.
        Mix_Chunk* loaded = nullptr;
        const auto bytes = FileUtils::getInstance().getDataFromFile(path);
        if (bytes && !bytes->empty()) {
            SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            if (source) {
                loaded = Mix_LoadWAV_RW(source, 0);
                SDL_RWclose(source);
            }
        }
        if (!loaded) {
            reportOnce(path, "cannot load effect");
            return nullptr;
        }
        chunks.emplace(path, loaded);
        return loaded;
    }

    Mix_Music* track(const std::string& path)
    {
        if (!ensureDevice())
            return nullptr;
        const auto found = music.find(path);
        if (found != music.end())
            return found->second;
        Mix_Music* loaded = Mix_LoadMUS(fullPath(path).c_str());
        if (!loaded) {
            reportOnce(path, "cannot load music");
            return nullptr;
        }
        music.emplace(path, loaded);
        return loaded;
    }

    int playOnFreeChannel(Mix_Chunk* sound, bool loop)
    {
        int channel = Mix_PlayChannel(-1, sound, loop ? -1 : 0);
        const int count = static_cast<int>(channelEffect.size());
        if (channel < 0 && count < kMostChannels) {
            // Every channel is busy: a burst of clicks should not drop the
            // newest one, so grow the mixer a little.
            channelEffect.resize(static_cast<size_t>(Mix_AllocateChannels(std::min(count * 2, kMostChannels))), 0);
            channel = Mix_PlayChannel(-1, sound, loop ? -1 : 0);
        }
        return channel;
    }

    int channelOf(unsigned id) const
    {
        for (size_t channel = 0; channel < channelEffect.size(); ++channel) {
            if (channelEffect[channel] == id && Mix_Playing(static_cast<int>(channel)))
                return static_cast<int>(channel);
        }
        return -1;
    }

    void freeMusic(const std::string& path)
    {
        const auto found = music.find(path);
        if (found == music.end())
            return;
        Mix_FreeMusic(found->second);
        music.erase(found);
    }
};

SdlAudioBackend::SdlAudioBackend(std::chrono::milliseconds closeAfterSilence)
    : m_impl(std::make_unique<Impl>())
{
    bool open = openMixer();
    if (!open) {
        // No sound card (a server, a container): SDL's dummy driver keeps the
        // mixer, and so the game's timing of sounds, the same as on a device.
        std::cerr << "audio: no audio device (" << SDL_GetError() << "), using the dummy driver\n";
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        open = openMixer();
    }
    if (!open) {
        std::cerr << "audio: no mixer (" << Mix_GetError() << "); the game stays silent\n";
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    m_impl->open = true;
    m_impl->deviceOpen = true;
    m_impl->format = currentFormat();
    m_impl->channelEffect.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannelCount)), 0);
    m_impl->closeAfterSilence = closeAfterSilence;
    m_impl->lastSound = Clock::now();
    m_impl->closer = std::thread([impl = m_impl.get()] { impl->closeWhenSilent(); });
}

SdlAudioBackend::~SdlAudioBackend()
{
    if (!m_impl->open)
        return;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->deviceChanged.notify_all();
    m_impl->closer.join();
    if (m_impl->deviceOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& [path, sound] : m_impl->chunks)
        Mix_FreeChunk(sound);
    for (auto& [path, track] : m_impl->music)
        Mix_FreeMusic(track);
    if (m_impl->deviceOpen)
        Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The last part of SDL to go shuts SDL down, which also frees what it
    // kept for this thread.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

bool SdlAudioBackend::isOpen() const
{
    return m_impl->open;
}

bool SdlAudioBackend::isDeviceOpen() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->deviceOpen;
}

bool SdlAudioBackend::isEffectPlaying(unsigned id) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->deviceOpen && m_impl->channelOf(id) >= 0;
}

void SdlAudioBackend::playEffect(unsigned id, const std::string& path, bool loop, const EffectParams& params)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    Mix_Chunk* sound = m_impl->chunk(path);
    if (!sound)
        return;
    const int channel = m_impl->playOnFreeChannel(sound, loop);
    if (channel < 0)
        return;
    m_impl->channelEffect[static_cast<size_t>(channel)] = id;
    Mix_Volume(channel, mixerVolume(m_impl->effectsVolume * std::clamp(params.gain, 0.0f, 1.0f)));
    // Pan runs from -1 (left) to 1 (right). The mixer has no pitch control;
    // the game only ever plays at pitch 1.
    const float pan = std::isfinite(params.pan) ? std::clamp(params.pan, -1.0f, 1.0f) : 0.0f;
    const int right = std::clamp(static_cast<int>(std::lround((pan + 1.0f) * 127.5f)), 0, 255);
    Mix_SetPanning(channel, static_cast<Uint8>(255 - right), static_cast<Uint8>(right));
}

void SdlAudioBackend::stopEffect(unsigned id)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->deviceOpen)
        return;
    const int channel = m_impl->channelOf(id);
    if (channel >= 0)
        Mix_HaltChannel(channel);
}

void SdlAudioBackend::stopAllEffects()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->deviceOpen)
        Mix_HaltChannel(-1);
}

void SdlAudioBackend::pauseAllEffects()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->deviceOpen)
        Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->deviceOpen)
        Mix_Resume(-1);
}

void SdlAudioBackend::preloadEffect(const std::string& path)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->chunk(path);
}

void SdlAudioBackend::unloadEffect(const std::string& path)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    const auto found = m_impl->chunks.find(path);
    if (found == m_impl->chunks.end())
        return;
    // Freeing a chunk halts the channels that still play it.
    Mix_FreeChunk(found->second);
    m_impl->chunks.erase(found);
}

void SdlAudioBackend::setEffectsVolume(float volume)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->effectsVolume = volume;
    if (m_impl->deviceOpen)
        Mix_Volume(-1, mixerVolume(volume));
}

void SdlAudioBackend::preloadMusic(const std::string& path)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->track(path);
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    Mix_Music* track = m_impl->track(path);
    if (!track)
        return;
    Mix_HaltMusic();
    if (Mix_PlayMusic(track, loop ? -1 : 0) != 0) {
        m_impl->reportOnce(path, "cannot play music");
        return;
    }
    Mix_VolumeMusic(mixerVolume(m_impl->musicVolume));
    m_impl->currentMusic = path;
}

void SdlAudioBackend::stopMusic(MusicData data)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->deviceOpen)
        return;
    Mix_HaltMusic();
    if (data == MusicData::Release && !m_impl->currentMusic.empty())
        m_impl->freeMusic(m_impl->currentMusic);
    m_impl->currentMusic.clear();
}

void SdlAudioBackend::pauseMusic()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->deviceOpen)
        Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->deviceOpen)
        Mix_ResumeMusic();
}

bool SdlAudioBackend::isMusicPlaying() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->deviceOpen && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioBackend::setMusicVolume(float volume)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->musicVolume = volume;
    if (m_impl->deviceOpen)
        Mix_VolumeMusic(mixerVolume(volume));
}

} // namespace engine
