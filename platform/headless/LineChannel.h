#pragma once

#include <memory>
#include <optional>
#include <string>

// Where the driver's requests come from and its answers go: one JSON object
// per line in each direction.
class LineChannel {
public:
    virtual ~LineChannel() = default;
    // Blocks until a whole line arrived (without its "\n"); nothing once the
    // other side is gone for good.
    virtual std::optional<std::string> readLine() = 0;
    virtual void writeLine(const std::string& line) = 0;
};

// Standard input and output. Logs go to standard error, never here.
std::unique_ptr<LineChannel> makeStdioChannel();

// A TCP port on 127.0.0.1 only; one client at a time, the next one is accepted
// when it leaves. Port 0 picks a free port. Null when the port cannot be opened.
std::unique_ptr<LineChannel> makeTcpChannel(int port, int* boundPort = nullptr);
