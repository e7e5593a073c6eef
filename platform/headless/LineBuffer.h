#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// Cuts a byte stream into lines for the driver's channels. A line longer
// than the limit keeps only its first limit + 1 bytes (so the reader still
// sees that it was too long) and the rest of it is dropped as it arrives:
// a sender that never ends its line cannot make the buffer grow.
class LineBuffer {
public:
    explicit LineBuffer(size_t maxLineBytes)
        : m_maxLineBytes(maxLineBytes)
    {
    }

    void append(std::string_view bytes);
    // The next whole line without its "\n" (and a "\r" before it).
    std::optional<std::string> takeLine();
    // The bytes of an unfinished last line, when the stream ends without "\n".
    std::optional<std::string> takeRest();
    void clear();

private:
    void finishLine();

    size_t m_maxLineBytes;
    std::string m_partial;         // the line being received
    bool m_discarding = false;     // the line went past the limit; drop to its end
    std::deque<std::string> m_ready;
};
