// The stored settings file as a broken disk, another program or an attacker
// may leave it: loading never fails, and every key and text it yields is
// valid UTF-8. The file lives in memory (a memfd), so a run touches no disk.
#include "engine/services/UserDefault.h"
#include "engine/text/Utf8.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

namespace {

int settingsFile()
{
    static const int fd = ::memfd_create("settings", MFD_CLOEXEC);
    return fd;
}

void requireUtf8(const std::string& text)
{
    if (engine::toValidUtf8(text) != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = settingsFile();
    if (fd < 0 || ::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const engine::UserDefault settings("/proc/self/fd/" + std::to_string(fd));
    for (const auto& [key, value] : settings.allValues()) {
        requireUtf8(key);
        if (const auto* text = std::get_if<std::string>(&value))
            requireUtf8(*text);
    }
    return 0;
}
