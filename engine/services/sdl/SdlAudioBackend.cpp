#include "engine/services/sdl/SdlAudioBackend.h"

#include "engine/base/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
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

// Where the device is. Only the device thread moves it out of Opening and
// Closing, and it opens and closes the device without the lock: a call
// that meets the device on its way keeps what it asks for until it is open.
enum class Device { Open, Closing, Closed, Opening };

// A call kept while the device was not open, run in order once it is.
struct WaitingCall {
    enum class Kind { EffectPlay, MusicPlay, Other };
    Kind kind = Kind::Other;
    unsigned effect = 0; // for an effect's play: its id
    bool sounds = false; // it plays or readies a sound, so it opens a resting device
    std::function<void()> run;
};

struct SdlAudioBackend::Impl {
    std::thread::id owner = std::this_thread::get_id();
    // Every call and the device thread take this.
    mutable std::mutex mutex;
    bool open = false; // a mixer could be opened: the backend is not silent
    Device device = Device::Closed;
    DeviceFormat format; // of the decoded effects
    std::chrono::milliseconds closeAfterSilence{0};
    std::function<void()> beforeReopen;
    Clock::time_point lastSound;
    bool stopping = false;
    std::condition_variable deviceChanged;
    std::thread deviceThread;
    std::vector<WaitingCall> waiting;
    bool musicPausedWhileWaiting = false;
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

    // Under the lock: runs `call` now if the device is open. Otherwise a call
    // that sounds waits for the device, which a resting one opens for it; a
    // call that does not sound waits only if the device is on its way (to
    // apply in order to what waits), and is dropped at rest, where nothing
    // plays.
    template <typename Call>
    void whenOpen(WaitingCall::Kind kind, unsigned effect, bool sounds, Call&& call)
    {
        if (!open)
            return;
        switch (device) {
        case Device::Open:
            if (sounds)
                lastSound = Clock::now();
            call();
            return;
        case Device::Closed:
            if (!sounds)
                return;
            device = Device::Opening;
            deviceChanged.notify_all();
            break;
        case Device::Opening:
        case Device::Closing:
            break;
        }
        waiting.push_back({kind, effect, sounds, std::forward<Call>(call)});
    }

    // A play still waiting is taken back rather than started and stopped.
    void dropWaiting(WaitingCall::Kind kind, std::optional<unsigned> effect = std::nullopt)
    {
        std::erase_if(
            waiting, [&](const WaitingCall& call) { return call.kind == kind && (!effect || call.effect == *effect); });
    }

    bool waits(WaitingCall::Kind kind, std::optional<unsigned> effect = std::nullopt) const
    {
        return std::any_of(waiting.begin(), waiting.end(), [&](const WaitingCall& call) {
            return call.kind == kind && (!effect || call.effect == *effect);
        });
    }

    bool soundWaits() const
    {
        return std::any_of(waiting.begin(), waiting.end(), [](const WaitingCall& call) { return call.sounds; });
    }

    bool somethingSounds() const { return Mix_Playing(-1) > 0 || Mix_PlayingMusic(); }

    // The device thread: opens the device for calls that wait, closes it once
    // nothing has sounded for `closeAfterSilence`, and sleeps while it rests.
    void runDevice()
    {
        std::unique_lock lock(mutex);
        while (!stopping) {
            switch (device) {
            case Device::Opening:
                openForWaitingCalls(lock);
                break;
            case Device::Open:
                closeWhenSilent(lock);
                break;
            case Device::Closed:
            case Device::Closing:
                deviceChanged.wait(lock);
                break;
            }
        }
        lock.unlock();
        SDL_TLSCleanup();
    }

    void openForWaitingCalls(std::unique_lock<std::mutex>& lock)
    {
        // Tens of milliseconds on a desktop sound server: no caller waits for it.
        lock.unlock();
        if (beforeReopen)
            beforeReopen();
        const bool opened = openDevice();
        lock.lock();
        if (!opened) {
            reportOnce("the audio device", "cannot reopen");
            waiting.clear();
            musicPausedWhileWaiting = false;
            device = Device::Closed;
            return;
        }
        device = Device::Open;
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
        lastSound = Clock::now();
        std::vector<WaitingCall> calls;
        calls.swap(waiting);
        musicPausedWhileWaiting = false;
        for (WaitingCall& call : calls)
            call.run();
    }

    void closeWhenSilent(std::unique_lock<std::mutex>& lock)
    {
        const auto due = lastSound + closeAfterSilence;
        if (Clock::now() < due) {
            deviceChanged.wait_until(lock, due);
            return;
        }
        if (somethingSounds()) {
            lastSound = Clock::now();
            return;
        }
        // Nothing plays, so only the tracks go: they are cheap to open again,
        // and a track holds a decoder made for this device.
        Mix_HaltMusic();
        for (auto& [path, track] : music)
            Mix_FreeMusic(track);
        music.clear();
        currentMusic.clear();
        device = Device::Closing;
        lock.unlock();
        Mix_CloseAudio();
        lock.lock();
        // A sound asked for while it closed opens it again at once.
        if (soundWaits()) {
            device = Device::Opening;
        } else {
            waiting.clear();
            musicPausedWhileWaiting = false;
            device = Device::Closed;
        }
    }

    // The device is open from here on.
    Mix_Chunk* chunk(const std::string& path)
    {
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

    void playEffect(unsigned id, const std::string& path, bool loop, const EffectParams& params)
    {
        Mix_Chunk* sound = chunk(path);
        if (!sound)
            return;
        const int channel = playOnFreeChannel(sound, loop);
        if (channel < 0)
            return;
        channelEffect[static_cast<size_t>(channel)] = id;
        Mix_Volume(channel, mixerVolume(effectsVolume * std::clamp(params.gain, 0.0f, 1.0f)));
        // Pan runs from -1 (left) to 1 (right). The mixer has no pitch control;
        // the game only ever plays at pitch 1.
        const float pan = std::isfinite(params.pan) ? std::clamp(params.pan, -1.0f, 1.0f) : 0.0f;
        const int right = std::clamp(static_cast<int>(std::lround((pan + 1.0f) * 127.5f)), 0, 255);
        Mix_SetPanning(channel, static_cast<Uint8>(255 - right), static_cast<Uint8>(right));
    }

    void playMusic(const std::string& path, bool loop)
    {
        Mix_Music* loaded = track(path);
        if (!loaded)
            return;
        Mix_HaltMusic();
        if (Mix_PlayMusic(loaded, loop ? -1 : 0) != 0) {
            reportOnce(path, "cannot play music");
            return;
        }
        Mix_VolumeMusic(mixerVolume(musicVolume));
        currentMusic = path;
    }

    void unloadEffect(const std::string& path)
    {
        const auto found = chunks.find(path);
        if (found == chunks.end())
            return;
        // Freeing a chunk halts the channels that still play it.
        Mix_FreeChunk(found->second);
        chunks.erase(found);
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

SdlAudioBackend::SdlAudioBackend(std::chrono::milliseconds closeAfterSilence, std::function<void()> beforeReopen)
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
    m_impl->device = Device::Open;
    m_impl->format = currentFormat();
    m_impl->channelEffect.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannelCount)), 0);
    m_impl->closeAfterSilence = closeAfterSilence;
    m_impl->beforeReopen = std::move(beforeReopen);
    m_impl->lastSound = Clock::now();
    m_impl->deviceThread = std::thread([impl = m_impl.get()] { impl->runDevice(); });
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
    // Calls still waiting for the device go with it.
    m_impl->deviceThread.join();
    const bool deviceOpen = m_impl->device == Device::Open;
    if (deviceOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& [path, sound] : m_impl->chunks)
        Mix_FreeChunk(sound);
    for (auto& [path, track] : m_impl->music)
        Mix_FreeMusic(track);
    if (deviceOpen)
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
    return m_impl->device == Device::Open;
}

bool SdlAudioBackend::isEffectPlaying(unsigned id) const
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->device != Device::Open)
        return m_impl->waits(WaitingCall::Kind::EffectPlay, id);
    return m_impl->channelOf(id) >= 0;
}

void SdlAudioBackend::playEffect(unsigned id, const std::string& path, bool loop, const EffectParams& params)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    Impl* impl = m_impl.get();
    impl->whenOpen(WaitingCall::Kind::EffectPlay, id, true,
                   [impl, id, path, loop, params] { impl->playEffect(id, path, loop, params); });
}

void SdlAudioBackend::stopEffect(unsigned id)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->device != Device::Open) {
        m_impl->dropWaiting(WaitingCall::Kind::EffectPlay, id);
        return;
    }
    const int channel = m_impl->channelOf(id);
    if (channel >= 0)
        Mix_HaltChannel(channel);
}

void SdlAudioBackend::stopAllEffects()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->device != Device::Open) {
        m_impl->dropWaiting(WaitingCall::Kind::EffectPlay);
        return;
    }
    Mix_HaltChannel(-1);
}

void SdlAudioBackend::pauseAllEffects()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->whenOpen(WaitingCall::Kind::Other, 0, false, [] { Mix_Pause(-1); });
}

void SdlAudioBackend::resumeAllEffects()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->whenOpen(WaitingCall::Kind::Other, 0, false, [] { Mix_Resume(-1); });
}

void SdlAudioBackend::preloadEffect(const std::string& path)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    Impl* impl = m_impl.get();
    impl->whenOpen(WaitingCall::Kind::Other, 0, true, [impl, path] { impl->chunk(path); });
}

void SdlAudioBackend::unloadEffect(const std::string& path)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    Impl* impl = m_impl.get();
    // At rest the decoded effect goes at once: nothing plays it.
    if (impl->device == Device::Closed) {
        impl->unloadEffect(path);
        return;
    }
    impl->whenOpen(WaitingCall::Kind::Other, 0, false, [impl, path] { impl->unloadEffect(path); });
}

void SdlAudioBackend::setEffectsVolume(float volume)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    // Kept for a device that opens later.
    m_impl->effectsVolume = volume;
    if (m_impl->device == Device::Open)
        Mix_Volume(-1, mixerVolume(volume));
}

void SdlAudioBackend::preloadMusic(const std::string& path)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    Impl* impl = m_impl.get();
    impl->whenOpen(WaitingCall::Kind::Other, 0, true, [impl, path] { impl->track(path); });
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    Impl* impl = m_impl.get();
    if (impl->device != Device::Open) {
        // The newest track asked for is the one that plays.
        impl->dropWaiting(WaitingCall::Kind::MusicPlay);
        impl->musicPausedWhileWaiting = false;
    }
    impl->whenOpen(WaitingCall::Kind::MusicPlay, 0, true, [impl, path, loop] { impl->playMusic(path, loop); });
}

void SdlAudioBackend::stopMusic(MusicData data)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->device != Device::Open) {
        // The device rests or is on its way: what played was let go with it.
        m_impl->dropWaiting(WaitingCall::Kind::MusicPlay);
        return;
    }
    Mix_HaltMusic();
    if (data == MusicData::Release && !m_impl->currentMusic.empty())
        m_impl->freeMusic(m_impl->currentMusic);
    m_impl->currentMusic.clear();
}

void SdlAudioBackend::pauseMusic()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->device != Device::Open && m_impl->waits(WaitingCall::Kind::MusicPlay))
        m_impl->musicPausedWhileWaiting = true;
    m_impl->whenOpen(WaitingCall::Kind::Other, 0, false, [] { Mix_PauseMusic(); });
}

void SdlAudioBackend::resumeMusic()
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->musicPausedWhileWaiting = false;
    m_impl->whenOpen(WaitingCall::Kind::Other, 0, false, [] { Mix_ResumeMusic(); });
}

bool SdlAudioBackend::isMusicPlaying() const
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->device != Device::Open)
        return m_impl->waits(WaitingCall::Kind::MusicPlay) && !m_impl->musicPausedWhileWaiting;
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioBackend::setMusicVolume(float volume)
{
    const ForeignThreadCleanup cleanup(m_impl->owner);
    std::lock_guard lock(m_impl->mutex);
    m_impl->musicVolume = volume;
    if (m_impl->device == Device::Open)
        Mix_VolumeMusic(mixerVolume(volume));
}

} // namespace engine
