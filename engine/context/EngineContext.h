#pragma once

#include <memory>
#include <string>

namespace engine {

class HttpTransport;

// The engine's process-wide state for one run of the game, set up and taken
// down in one order. The launcher holds one for the life of the program, the
// scene tests' harness one per test; nothing else sets up or tears down the
// engine's singletons.
//
// Setting up: the engine-thread queue and the autorelease pool come first, so
// that they are also the last to go when the process exits; then the
// director, the files (asset root, writable path, the settings file in it)
// and the HTTP client's transport.
//
// Taking down (`stop`, then the destructor), in this order:
//   1. every worker is stopped and joined: the HTTP client's, the Socket.IO
//      network thread (its connections end), the background worker, the
//      picture worker. From here on only the engine thread runs;
//   2. what the workers had queued for the engine thread is dropped;
//   3. the scenes exit and are freed; timers, actions and listeners go;
// then the owner releases the game's own state (its singletons refer to the
// scenes and the workers, never the other way round), and the destructor
//   4. drops the textures nobody holds, drains the autorelease pool and
//      writes the settings file.
class EngineContext {
public:
    struct Setup {
        std::string assetRoot;
        std::string writablePath;
        // The HTTP client's transport; null for libcurl.
        std::shared_ptr<HttpTransport> httpTransport;
    };

    explicit EngineContext(const Setup& setup);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Steps 1 to 3. Safe to call more than once; the destructor calls it.
    void stop();

private:
    bool m_stopped = false;
};

} // namespace engine
