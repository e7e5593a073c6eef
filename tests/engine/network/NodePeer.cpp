/*
 * Starts a Node script from the peers directory and blocks in the constructor until the script
 * reports its port.
 */
#include "NodePeer.h"

#include <chrono>

namespace nettest {

std::string peerScript(const std::string& name)
{
    return std::string(BL_NETWORK_PEERS_DIR) + "/" + name;
}

namespace {

std::vector<std::string> nodeCommand(const std::string& script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"node", peerScript(script)};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

NodePeer::NodePeer(const std::string& script, const std::vector<std::string>& args)
    : process(nodeCommand(script, args))
{
    // The prefix is 10 characters long, so "listening 8080" gives 8080. If no such line comes
    // within 20 seconds, port stays 0.
    if (auto line = process.waitForLine("listening ", std::chrono::seconds(20)))
        port = std::stoi(line->substr(10));
}

} // namespace nettest
