#pragma once

#include "support/TestProcess.h"

#include <string>
#include <vector>

namespace nettest {

// `node peers/<script> args...` with a free port printed as "listening N".
struct NodePeer {
    explicit NodePeer(const std::string& script, const std::vector<std::string>& args = {});
    TestProcess process;
    int port = 0;
};

std::string peerScript(const std::string& name);

} // namespace nettest
