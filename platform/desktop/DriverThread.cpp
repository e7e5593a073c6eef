#include "platform/desktop/DriverThread.h"

#include "platform/headless/LineChannel.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Shared by the loop and the reader, which may outlive the loop.
struct DriverThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<LineChannel> channel;
    std::function<void()> wakeUp;
    std::optional<std::string> request;
    std::optional<std::string> answer;
    bool writing = false; // an answer taken by the reader and not yet sent
    bool stopping = false;
};

namespace {

void readRequests(const std::shared_ptr<DriverThread::Shared>& shared)
{
    for (;;) {
        // Only this thread touches the channel once it runs.
        std::optional<std::string> line = shared->channel->readLine();
        if (!line)
            return;
        if (line->find_first_not_of(" \t") == std::string::npos)
            continue;
        std::string answer;
        {
            std::unique_lock lock(shared->mutex);
            shared->request = std::move(*line);
            // Under the lock: once the loop stopped, nothing wakes it any more.
            if (shared->wakeUp)
                shared->wakeUp();
            shared->changed.wait(lock, [&] { return shared->answer || shared->stopping; });
            if (!shared->answer)
                return;
            answer = std::move(*shared->answer);
            shared->answer.reset();
            shared->writing = true;
        }
        shared->channel->writeLine(answer);
        {
            std::lock_guard lock(shared->mutex);
            shared->writing = false;
        }
        shared->changed.notify_all();
    }
}

} // namespace

DriverThread::DriverThread(std::unique_ptr<LineChannel> channel, std::function<void()> wakeUp)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->channel = std::move(channel);
    m_shared->wakeUp = std::move(wakeUp);
    std::thread([shared = m_shared] { readRequests(shared); }).detach();
}

DriverThread::~DriverThread()
{
    std::unique_lock lock(m_shared->mutex);
    // The last answer (to `quit`, or the one that ended the game) goes out
    // before the process ends.
    m_shared->changed.wait_for(lock, std::chrono::seconds(2),
                               [this] { return !m_shared->answer && !m_shared->writing; });
    m_shared->stopping = true;
    m_shared->wakeUp = nullptr;
    m_shared->changed.notify_all();
}

bool DriverThread::serve(const std::function<std::string(const std::string&)>& handle)
{
    std::string request;
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->request)
            return false;
        request = std::move(*m_shared->request);
        m_shared->request.reset();
    }
    std::string answer = handle(request);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->answer = std::move(answer);
    }
    m_shared->changed.notify_all();
    return true;
}
