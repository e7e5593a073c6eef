#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Pulls the values of one JSON text, one at a time, for a reply that is read
// straight into the stores without a tree in between. It reads the plain,
// strict form the game server writes and nothing else: at the first thing it
// is not sure to read exactly as the tree reader of ReplyFields would (a
// comment, a trailing comma, a number with a fraction or an exponent or more
// than kMaxDigits digits, a lone surrogate escape, a byte order mark, nesting
// deeper than kMaxDepth) it stops, every call from then on answers false, and
// the caller hands the whole text to the tree reader instead. Nothing here
// recurses, so deep input costs no stack.
//
// Texts come out with their escapes resolved and their bytes otherwise as
// they were: checking them as UTF-8 is the caller's.
class PlainJsonReader {
public:
    static constexpr size_t kMaxDepth = 32;
    static constexpr int kMaxDigits = 18;

    enum class Kind { Object, Array, String, Number, Literal, Unreadable };

    explicit PlainJsonReader(std::string_view text);

    // False once the reader has stopped.
    bool ok() const { return !m_stopped; }

    // The kind of the value at the cursor, which stays where it is. A byte
    // that starts no value stops the reader.
    Kind peek();

    // An object is read as enterObject, then nextKey until it answers false;
    // each key leaves the cursor on its value, which is read or skipped
    // before the next key.
    bool enterObject();
    // The next member's key, its escapes resolved; valid until the next call.
    // False at the object's end, and once the reader stopped (see ok()).
    bool nextKey(std::string_view& key);
    // An array likewise: nextElement leaves the cursor on each element in turn.
    bool enterArray();
    bool nextElement();

    bool readText(std::string& out);
    // A number written as an integer: no fraction, no exponent.
    bool readInteger(long long& out);
    // Any one value, whatever it holds.
    bool skipValue();
    // Every container is closed and nothing but whitespace follows.
    bool atEnd();

private:
    bool stop();
    void skipSpace();
    bool open(bool isObject);
    // Past the comma before the innermost container's next item; false at
    // its closing bracket, which is consumed, or when the reader stopped.
    bool nextItem(char closing);
    // The string at the cursor: a view of the text itself when it holds no
    // escape, else of `scratch`, which then holds it decoded.
    bool readString(std::string& scratch, std::string_view& text);
    bool readEscape(std::string& out);
    bool readHex4(unsigned& value);
    bool readLiteral();

    const char* m_cursor;
    const char* m_end;
    bool m_stopped = false;
    size_t m_depth = 0;
    // For each open container: an object or an array, and whether its first
    // item is still to come.
    std::array<bool, kMaxDepth> m_isObject{};
    std::array<bool, kMaxDepth> m_beforeFirstItem{};
    std::string m_keyScratch;
    std::string m_skipScratch;
};
