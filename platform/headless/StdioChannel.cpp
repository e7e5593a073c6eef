/*
 * Carries the driver's lines over standard input and output. Lines already buffered are handed out
 * before the descriptor is read again.
 */
#include "platform/headless/LineBuffer.h"
#include "platform/headless/LineChannel.h"
#include "platform/headless/RequestLine.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

class StdioChannel : public LineChannel {
public:
    std::optional<std::string> readLine() override
    {
        for (;;) {
            if (auto line = m_buffer.takeLine())
                return line;
            // Reached only once the whole lines are used up, so an unterminated last request still
            // comes after them.
            if (m_ended)
                return m_buffer.takeRest();
            char chunk[4096];
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got > 0)
                m_buffer.append(std::string_view(chunk, static_cast<size_t>(got)));
            else if (got == 0 || errno != EINTR)
                m_ended = true;
        }
    }

    void writeLine(const std::string& line) override
    {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        // Output to a pipe is held back by stdio; without the flush the driver could wait for an
        // answer still in the buffer.
        std::fflush(stdout);
    }

private:
    LineBuffer m_buffer{RequestLine::kMaxBytes};
    bool m_ended = false;
};

} // namespace

std::unique_ptr<LineChannel> makeStdioChannel()
{
    return std::make_unique<StdioChannel>();
}
