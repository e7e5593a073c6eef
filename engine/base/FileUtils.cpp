/*
 * Resolves file names against the asset root and the writable path, and reads and writes whole
 * files. The read methods and isFileExist() go through fullPathForFilename(), so both directories
 * should be set before relative names are used. Writing and creating directories take the path as
 * given, without that lookup. Failures come back as false or an empty optional.
 */
#include "engine/base/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

std::string withTrailingSlash(std::string directory)
{
    // The lookup joins directory and name by plain concatenation, so the slash must be there. An
    // empty directory becomes "/".
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

bool writeAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        // write() may take fewer bytes than asked: if 4 of 10 are written, the next round starts
        // at byte 4 with 6 left. An interrupted call is simply repeated.
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

void FileUtils::setAssetRoot(const std::string& directory)
{
    m_assetRoot = withTrailingSlash(directory);
}

void FileUtils::setWritablePath(const std::string& directory)
{
    m_writablePath = withTrailingSlash(directory);
    createDirectories(m_writablePath);
}

std::string FileUtils::fullPathForFilename(const std::string& path) const
{
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code error;
    std::string inAssets = m_assetRoot + path;
    if (std::filesystem::is_regular_file(inAssets, error))
        return inAssets;
    // Empty until setWritablePath() has run; the check keeps the name from being looked up
    // relative to the working directory.
    if (!m_writablePath.empty()) {
        std::string inWritable = m_writablePath + path;
        if (std::filesystem::is_regular_file(inWritable, error))
            return inWritable;
    }
    return inAssets;
}

bool FileUtils::isFileExist(const std::string& path) const
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(fullPathForFilename(path), error);
}

std::optional<std::vector<unsigned char>> FileUtils::getDataFromFile(const std::string& path) const
{
    if (path.empty())
        return std::nullopt;
    std::ifstream in(fullPathForFilename(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& path) const
{
    auto bytes = getDataFromFile(path);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileUtils::writeDataToFileAtomically(const std::string& fullPath, const void* data, size_t size) const
{
    if (fullPath.empty())
        return false;
    // Placed beside the target, so the rename stays within one directory and can replace the old
    // file in a single step.
    const std::string temporary = fullPath + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The flush must come before the rename, or a power loss could leave the final name on
    // incomplete data.
    const bool written = writeAll(fd, static_cast<const unsigned char*>(data), size) && ::fsync(fd) == 0;
    // Kept apart from the line above so that the descriptor is closed after a failed write too.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool FileUtils::createDirectories(const std::string& fullPath) const
{
    std::error_code error;
    std::filesystem::create_directories(fullPath, error);
    // Asked afresh because create_directories() also returns false when the directory already
    // exists.
    return std::filesystem::is_directory(fullPath, error);
}

} // namespace engine
