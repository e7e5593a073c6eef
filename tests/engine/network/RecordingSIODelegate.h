#pragma once

#include "engine/network/SocketIO.h"

#include <string>
#include <vector>

namespace nettest {

// Writes down every callback as one line: "connect", "message DATA",
// "event NAME DATA", "close", "error TEXT".
class RecordingSIODelegate : public engine::SIODelegate {
public:
    void onConnect(engine::SIOClient*) override { lines.push_back("connect"); }
    void onMessage(engine::SIOClient*, const std::string& data) override { lines.push_back("message " + data); }
    void onClose(engine::SIOClient*) override { lines.push_back("close"); }
    void onError(engine::SIOClient*, const std::string& error) override { lines.push_back("error " + error); }
    void fireEventToScript(engine::SIOClient*, const std::string& name, const std::string& data) override
    {
        lines.push_back("event " + name + " " + data);
    }

    bool has(const std::string& line) const
    {
        for (const auto& entry : lines)
            if (entry == line)
                return true;
        return false;
    }
    // The first line starting with `prefix`, or "".
    std::string find(const std::string& prefix) const
    {
        for (const auto& entry : lines)
            if (entry.rfind(prefix, 0) == 0)
                return entry;
        return {};
    }
    bool ended() const { return !find("close").empty() || !find("error").empty(); }

    std::vector<std::string> lines;
};

} // namespace nettest
