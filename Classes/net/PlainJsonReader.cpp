/*
 * Reads JSON by moving one cursor forward over the caller's text, with a pair of flags per open
 * container in place of a call stack. peek names the value at the cursor, and an enter, read or
 * skip call then consumes it, while nextItem handles the commas and closing brackets between
 * values. The first thing out of place sets m_stopped, which peek and nextItem test before going
 * on, so one failure makes the later reads fail too. Each value must be consumed before the next
 * nextKey or nextElement, which expects a comma or bracket at the cursor.
 */
#include "net/PlainJsonReader.h"

#include "engine/text/Utf8.h"

#include <cassert>
#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Only pointers into the text are kept, so its bytes must outlive the reader and the views it
// hands out.
PlainJsonReader::PlainJsonReader(std::string_view text)
    : m_cursor(text.data())
    , m_end(text.data() + text.size())
{
}

// Answers false so that a failing path can end in `return stop()`; the flag is never cleared.
bool PlainJsonReader::stop()
{
    m_stopped = true;
    return false;
}

void PlainJsonReader::skipSpace()
{
    while (m_cursor != m_end && (*m_cursor == ' ' || *m_cursor == '\n' || *m_cursor == '\r' || *m_cursor == '\t'))
        ++m_cursor;
}

PlainJsonReader::Kind PlainJsonReader::peek()
{
    if (m_stopped)
        return Kind::Unreadable;
    skipSpace();
    if (m_cursor != m_end) {
        const char c = *m_cursor;
        if (c == '{')
            return Kind::Object;
        if (c == '[')
            return Kind::Array;
        if (c == '"')
            return Kind::String;
        if (c == '-' || isDigit(c))
            return Kind::Number;
        // The first letter is enough here; a misspelt word such as "nul" is caught when
        // readLiteral compares it whole.
        if (c == 't' || c == 'f' || c == 'n')
            return Kind::Literal;
    }
    stop();
    return Kind::Unreadable;
}

bool PlainJsonReader::open(bool isObject)
{
    // Tested before the flags are written: at depth 32 the index would lie past both arrays.
    if (m_depth == kMaxDepth)
        return stop();
    ++m_cursor;
    m_isObject[m_depth] = isObject;
    m_beforeFirstItem[m_depth] = true;
    ++m_depth;
    return true;
}

bool PlainJsonReader::enterObject()
{
    return peek() == Kind::Object ? open(true) : stop();
}

bool PlainJsonReader::enterArray()
{
    return peek() == Kind::Array ? open(false) : stop();
}

bool PlainJsonReader::nextItem(char closing)
{
    // The depth test also keeps `m_depth - 1` below from wrapping around when no container is
    // open.
    if (m_stopped || m_depth == 0)
        return stop();
    skipSpace();
    if (m_cursor == m_end)
        return stop();
    // A bracket right after a comma never gets here: the item after the
    // comma is read first, and a bracket is no item.
    if (*m_cursor == closing) {
        ++m_cursor;
        --m_depth;
        return false;
    }
    // For "[1,2]" the first call wants no comma and leaves the cursor on 1; the second steps over
    // the comma. In "[,1]" the comma is left standing as the first item, and the peek that follows
    // stops on it.
    bool& beforeFirst = m_beforeFirstItem[m_depth - 1];
    if (!beforeFirst) {
        if (*m_cursor != ',')
            return stop();
        ++m_cursor;
    }
    beforeFirst = false;
    return true;
}

bool PlainJsonReader::nextKey(std::string_view& key)
{
    assert(m_stopped || (m_depth > 0 && m_isObject[m_depth - 1]));
    if (!nextItem('}'))
        return false;
    // peek has to come first: it skips the whitespace and makes sure of the opening quote, which
    // readString steps over unchecked.
    if (peek() != Kind::String || !readString(m_keyScratch, key))
        return stop();
    skipSpace();
    if (m_cursor == m_end || *m_cursor != ':')
        return stop();
    ++m_cursor;
    return true;
}

bool PlainJsonReader::nextElement()
{
    assert(m_stopped || (m_depth > 0 && !m_isObject[m_depth - 1]));
    return nextItem(']');
}

bool PlainJsonReader::readText(std::string& out)
{
    // `out` doubles as the scratch buffer, so a text with escapes is decoded directly into it.
    std::string_view text;
    if (peek() != Kind::String || !readString(out, text))
        return stop();
    // Without escapes the view is of the reply itself: one copy into place.
    if (text.data() != out.data())
        out.assign(text);
    return true;
}

bool PlainJsonReader::readString(std::string& scratch, std::string_view& text)
{
    const char* begin = ++m_cursor;
    // This may find an escaped quote, as in `a\"b"`. The backslash before it is then found by the
    // next search, and the loop below looks for the real end.
    const auto* quote = static_cast<const char*>(std::memchr(begin, '"', static_cast<size_t>(m_end - begin)));
    if (!quote)
        return stop();
    const auto* backslash = static_cast<const char*>(std::memchr(begin, '\\', static_cast<size_t>(quote - begin)));
    if (!backslash) {
        text = std::string_view(begin, static_cast<size_t>(quote - begin));
        m_cursor = quote + 1;
        return true;
    }
    // The part before the first escape is copied as it is; from here on the text is built up in
    // `scratch`, and the view handed out lasts only until that string changes.
    scratch.assign(begin, backslash);
    m_cursor = backslash;
    while (m_cursor != m_end) {
        const char c = *m_cursor;
        if (c == '"') {
            ++m_cursor;
            text = scratch;
            return true;
        }
        if (c == '\\') {
            ++m_cursor;
            if (!readEscape(scratch))
                return false;
            continue;
        }
        const char* run = m_cursor;
        while (m_cursor != m_end && *m_cursor != '"' && *m_cursor != '\\')
            ++m_cursor;
        scratch.append(run, m_cursor);
    }
    return stop();
}

bool PlainJsonReader::readEscape(std::string& out)
{
    if (m_cursor == m_end)
        return stop();
    const char c = *m_cursor++;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        out += c;
        return true;
    case 'b':
        out += '\b';
        return true;
    case 'f':
        out += '\f';
        return true;
    case 'n':
        out += '\n';
        return true;
    case 'r':
        out += '\r';
        return true;
    case 't':
        out += '\t';
        return true;
    case 'u':
        break;
    default:
        return stop();
    }
    unsigned codePoint = 0;
    if (!readHex4(codePoint))
        return false;
    // Only a high surrogate followed by a low one is a character; the tree
    // reader makes something of other surrogates, which is for it to say.
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
        return stop();
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        unsigned low = 0;
        // Six bytes are needed for the whole second escape, so the two looked at here are within
        // the text.
        if (m_end - m_cursor < 6 || m_cursor[0] != '\\' || m_cursor[1] != 'u')
            return stop();
        m_cursor += 2;
        if (!readHex4(low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return stop();
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    }
    engine::appendUtf8(out, codePoint);
    return true;
}

bool PlainJsonReader::readHex4(unsigned& value)
{
    // One length check up front lets the loop read its four digits without testing for the end.
    if (m_end - m_cursor < 4)
        return stop();
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(*m_cursor++);
        if (digit < 0)
            return stop();
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

bool PlainJsonReader::readInteger(long long& out)
{
    if (peek() != Kind::Number)
        return stop();
    const char* p = m_cursor;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    // A zero is taken alone, so "007" leaves `p` on the second zero and is turned away below.
    if (p != m_end && *p == '0') {
        ++p;
    } else {
        while (p != m_end && isDigit(*p))
            ++p;
    }
    // Stops on a lone "-" and on more than 18 digits; 18 nines still fit a long long, so the sum
    // below cannot overflow.
    if (p == digits || p - digits > kMaxDigits)
        return stop();
    // A leading zero, a fraction or an exponent: the tree reader's own number rules decide.
    if (p != m_end && (isDigit(*p) || *p == '.' || *p == 'e' || *p == 'E'))
        return stop();
    long long value = 0;
    for (const char* d = digits; d != p; ++d)
        value = value * 10 + (*d - '0');
    out = negative ? -value : value;
    // Whatever follows the digits is left for the next call: in "[12x]" this reads 12, and
    // nextElement then stops on the x.
    m_cursor = p;
    return true;
}

bool PlainJsonReader::readLiteral()
{
    for (const std::string_view literal : {"true", "false", "null"}) {
        if (static_cast<size_t>(m_end - m_cursor) >= literal.size()
            && std::memcmp(m_cursor, literal.data(), literal.size()) == 0) {
            m_cursor += literal.size();
            return true;
        }
    }
    return stop();
}

bool PlainJsonReader::skipValue()
{
    // The value is done when the depth is back here, which for a plain value is at once. For
    // {"a":[1]} the depth rises by two, then "]" and "}" each take one off.
    const size_t base = m_depth;
    for (;;) {
        bool read = false;
        switch (peek()) {
        case Kind::Object:
            read = open(true);
            break;
        case Kind::Array:
            read = open(false);
            break;
        case Kind::String: {
            std::string_view text;
            read = readString(m_skipScratch, text);
            break;
        }
        case Kind::Number: {
            long long value = 0;
            read = readInteger(value);
            break;
        }
        case Kind::Literal:
            read = readLiteral();
            break;
        case Kind::Unreadable:
            break;
        }
        if (!read)
            return stop();
        // On to the next value inside what is being skipped, closing every
        // container that ends on the way.
        for (;;) {
            if (m_depth == base)
                return true;
            std::string_view key;
            // True leaves the cursor on another value for the outer loop. False without a stop
            // means a container just closed, so its parent is tried next.
            if (m_isObject[m_depth - 1] ? nextKey(key) : nextElement())
                break;
            if (m_stopped)
                return false;
        }
    }
}

// Leftover text answers false without stopping the reader, so ok() alone does not show it. A blank
// text answers true if nothing was read before.
bool PlainJsonReader::atEnd()
{
    if (m_stopped || m_depth != 0)
        return false;
    skipSpace();
    return m_cursor == m_end;
}
