#include "platform/headless/LineChannel.h"

#include <cstdio>
#include <iostream>

namespace {

class StdioChannel : public LineChannel {
public:
    std::optional<std::string> readLine() override
    {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    void writeLine(const std::string& line) override
    {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

} // namespace

std::unique_ptr<LineChannel> makeStdioChannel()
{
    return std::make_unique<StdioChannel>();
}
