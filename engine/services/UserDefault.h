#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace engine {

// The game's stored settings: integers and texts by key, kept in memory and
// written to one file by `flush`. The file is written whole under a temporary
// name and renamed over the old one, so a crash at any moment leaves either
// the previous settings or the new ones. A file that cannot be read as
// settings (broken, truncated, not ours) counts as empty: every key gives its
// default, and so does one that cannot be read at all (a directory in its
// place, a read error) or is larger than kMaxFileBytes. Keys and texts are
// UTF-8 and may be Korean; bytes that are not UTF-8 are stored as U+FFFD.
//
// Meant for the engine thread; the lock only keeps a stray reader (the
// driver, a log) from tearing a value.
class UserDefault {
public:
    using Value = std::variant<int, std::string>;
    using Values = std::map<std::string, Value>;

    // The game keeps a handful of short settings; a file far past that is
    // not ours and is not read, and a flush that would write one fails.
    static constexpr size_t kMaxFileBytes = 256u << 10;

    // The settings of the running game, in "UserDefault.json" under the
    // writable path as it is when first used.
    static UserDefault& getInstance();
    static const char* fileName() { return "UserDefault.json"; }

    // Settings kept in `filePath`, loaded at once.
    explicit UserDefault(std::string filePath);
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // A key that is missing, or holds a text, gives `defaultValue`.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    void setIntegerForKey(const std::string& key, int value);

    // A key that is missing, or holds an integer, gives `defaultValue`.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // Writes every value to disk. False when the file could not be written
    // (or would pass kMaxFileBytes); the values stay in memory and the old
    // file stays as it was.
    bool flush();

    // Every stored value, in key order (the driver's `prefs`).
    Values allValues() const;

    // Points the settings at another file and loads it; unflushed values are
    // written to the old file first.
    void setFilePath(std::string filePath);
    std::string filePath() const;

private:
    void load();
    bool flushLocked();

    mutable std::mutex m_mutex;
    std::string m_filePath;
    Values m_values;
    bool m_dirty = false;
};

} // namespace engine
