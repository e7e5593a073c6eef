#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

// Reads the lines a peer writes to a pipe or a socket, one at a time: the
// driver's answers, a helper process's output. Bytes after a line wait in
// the buffer for the next call.
class LineReader {
public:
    explicit LineReader(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }

    void setDescriptor(int descriptor) { m_descriptor = descriptor; }

    // The next line without its "\n"; nothing when no whole line came within
    // `timeout` or the peer closed its end first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const size_t newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            if (m_descriptor < 0)
                return std::nullopt;
            // Once the time is up, what has already arrived is still read.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{m_descriptor, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
                if (left.count() <= 0)
                    return std::nullopt;
                continue;
            }
            char chunk[65536];
            const ssize_t got = ::read(m_descriptor, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

private:
    int m_descriptor;
    std::string m_buffer;
};
