// The automation driver's input as any local process may send it: a byte
// stream cut into lines (the first byte sets the read size) and each line
// parsed as a request. Nothing may throw, and no line kept may pass the limit.
#include "platform/headless/LineBuffer.h"
#include "platform/headless/RequestLine.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Small limits keep the overlong-line path within reach of short inputs.
constexpr size_t kLineLimit = 256;

void parse(const std::string& line)
{
    if (line.size() > kLineLimit + 1)
        std::abort();
    Json::Value request;
    std::string error;
    if (!RequestLine::parse(line, request, error) && error.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 32;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    // The whole input as one line, without the channel's limit.
    Json::Value request;
    std::string error;
    if (!RequestLine::parse(stream, request, error) && error.empty())
        std::abort();

    LineBuffer buffer(kLineLimit);
    for (size_t at = 0; at < stream.size(); at += piece) {
        buffer.append(stream.substr(at, piece));
        while (auto line = buffer.takeLine())
            parse(*line);
    }
    if (auto rest = buffer.takeRest())
        parse(*rest);
    return 0;
}
