#pragma once
// The command codes of the messages two copies of the program exchange over
// the local network, and the function through which the engine sharing
// hands one message to the network layer.
#include <cstdint>
#include <functional>
#include <string>

enum class NetBroadcastCmd : int32_t {
    playerList = 0,
    chat = 1,
    configRequest = 2,      // text: the remote engine name
    config = 3,             // the configuration under "config"
    logout = 4,
    quitProgram = 5,
    shutdownComputer = 6,
    createEngine = 7,       // text: the full remote engine name; eid: the proxy's id
    startEngine = 8,
    state = 9,              // state: the sender's new player state
    line = 10,              // text: one protocol line
    returnEngine = 11
};

namespace quorvel {

// Engine id, destination user, command, text, value.  Callable from any thread.
using NetEngineSendFn = std::function<void(int32_t engineId, const std::string& user, NetBroadcastCmd cmd,
                                           const std::string& text, int32_t value)>;

}  // namespace quorvel
