#pragma once

#include <functional>

namespace engine {

// One background thread for the work on pictures that must not hold up a
// frame: decoding downloaded bytes, encoding the cached PNG and writing it.
// Jobs run one at a time in the order posted, so two downloads of the same
// file never write it at once. A job hands its result back to the engine
// thread itself (`runOnEngineThread`) and touches no node, texture or Ref.
class PictureWorker {
public:
    static PictureWorker& getInstance();
    // Joins the thread after the job it is running; jobs not yet started are
    // dropped unrun. Called at shutdown before the engine's state goes; a
    // later `getInstance` starts afresh.
    static void destroyInstance();

    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    void post(std::function<void()> job);

    // True while a job is queued or running (false when there is no worker).
    // The driver's `idle` condition reads it; it never blocks.
    static bool busy();

    // Blocks until every job posted so far has run. For tests and tools only:
    // the engine thread never waits on pictures.
    void waitUntilIdle();

private:
    PictureWorker();
    ~PictureWorker();
    void run();

    struct State;
    State* m_state; // owned; behind a pointer so the header stays light
};

} // namespace engine
