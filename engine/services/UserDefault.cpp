#include "engine/services/UserDefault.h"

#include "engine/base/FileUtils.h"
#include "engine/text/Utf8.h"

#include <json/json.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace engine {

namespace {

// The file is one JSON object: integers as JSON integers, texts as JSON
// strings. Anything else in it (a float, an array, a number out of range)
// is not a setting this store wrote and is skipped.
UserDefault::Values parseSettings(const std::string& text)
{
    UserDefault::Values values;
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    builder["rejectDupKeys"] = false;
    Json::Value root;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
            return values;
        for (const std::string& key : root.getMemberNames()) {
            const Json::Value& value = root[key];
            if (value.isString())
                values.emplace(toValidUtf8(key), toValidUtf8(value.asString()));
            else if (value.isIntegral() && value.isInt())
                values.emplace(toValidUtf8(key), value.asInt());
        }
    } catch (const std::exception&) {
        // JsonCpp throws on pathological input (nesting past its stack
        // limit); a file like that holds no settings of ours.
        values.clear();
    }
    return values;
}

std::string serializeSettings(const UserDefault::Values& values)
{
    Json::Value root(Json::objectValue);
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value))
            root[key] = *number;
        else
            root[key] = std::get<std::string>(value);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root) + "\n";
}

// The whole file when it is a regular file of at most kMaxFileBytes that
// reads without an error; nothing otherwise.
std::optional<std::string> readSettingsFile(const std::string& path)
{
    // Without O_NONBLOCK a pipe in the file's place would hold the start-up forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<unsigned long long>(info.st_size) <= UserDefault::kMaxFileBytes) {
        text.emplace();
        char chunk[16384];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || text->size() + static_cast<size_t>(got) > UserDefault::kMaxFileBytes) {
                text.reset(); // a read error, or the file grew while being read
                break;
            }
            if (got == 0)
                break;
            text->append(chunk, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    return text;
}

} // namespace

UserDefault& UserDefault::getInstance()
{
    static UserDefault instance(FileUtils::getInstance().getWritablePath() + fileName());
    return instance;
}

UserDefault::UserDefault(std::string filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

UserDefault::~UserDefault()
{
    std::lock_guard lock(m_mutex);
    if (m_dirty)
        flushLocked();
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return defaultValue;
    const int* number = std::get_if<int>(&found->second);
    return number ? *number : defaultValue;
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    std::lock_guard lock(m_mutex);
    m_values[toValidUtf8(key)] = value;
    m_dirty = true;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return defaultValue;
    const std::string* text = std::get_if<std::string>(&found->second);
    return text ? *text : defaultValue;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    m_values[toValidUtf8(key)] = toValidUtf8(value);
    m_dirty = true;
}

bool UserDefault::hasKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    if (m_values.erase(key) != 0)
        m_dirty = true;
}

bool UserDefault::flush()
{
    std::lock_guard lock(m_mutex);
    return flushLocked();
}

UserDefault::Values UserDefault::allValues() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

void UserDefault::setFilePath(std::string filePath)
{
    std::lock_guard lock(m_mutex);
    if (m_dirty)
        flushLocked();
    m_filePath = std::move(filePath);
    m_values.clear();
    m_dirty = false;
    load();
}

std::string UserDefault::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

void UserDefault::load()
{
    // Only the file itself is read: a temporary left by a crash before the
    // rename is an unfinished write and is ignored (the next flush replaces it).
    if (const std::optional<std::string> text = readSettingsFile(m_filePath))
        m_values = parseSettings(*text);
}

bool UserDefault::flushLocked()
{
    const std::string text = serializeSettings(m_values);
    if (text.size() > kMaxFileBytes)
        return false;
    if (!FileUtils::getInstance().writeDataToFileAtomically(m_filePath, text.data(), text.size()))
        return false;
    m_dirty = false;
    return true;
}

} // namespace engine
