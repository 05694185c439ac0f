#pragma once
// A UCI engine shared between two computers of the local network.  Each
// shared engine exists twice under one id number: the proxy, on the computer
// that plays the game, runs the whole UCI exchange but has no process; the
// runner, on the computer that owns the engine, starts the real process and
// passes lines through unparsed.  The halves talk through a send function
// that the network layer provides.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/netengine/netcmd.h"
#include "engine/uci/uciengine.h"

namespace quorvel {

class NetEngine : public UciEngine {
public:
    NetEngine(const std::string& remoteName, const std::string& user, int32_t idNumber, bool runsEngine,
              NetEngineSendFn sendFn);
    ~NetEngine() override;

    std::string getDisplayName() const override;
    void setState(PlayerState state) override;
    bool kickStart() override;
    using UciEngine::kickStart;
    bool isAttached() const override;
    void tickWork() override;
    void parseLine(const std::string& line) override;
    using UciEngine::parseLine;
    bool write(const std::vector<std::string>& lines) override;
    using UciEngine::write;

    void send(NetBroadcastCmd cmd, const std::string& text, int32_t value) const;
    // A state the other half reported: applied without reporting it back.
    void _setState(PlayerState state);
    // Proxy only: the link to the engine's owner is gone for good; it stops,
    // saying why, and stays stopped.
    void linkEnded(const std::string& reason);
    // One line from the other half.
    void receive(const std::string& line);
    // Proxy only: takes the configuration its peer sent (never a runner's:
    // a runner runs local configurations only).
    bool refreshConfig(const Config& received);

    const std::string& getRemoteName() const { return remoteName; }
    const std::string& getUser() const { return user; }
    const std::string& getUserNick() const { return userNick; }
    bool isRunsEngine() const { return runsEngine; }

private:
    void watchRunner();

    const std::string remoteName;
    const std::string user;
    std::string displayName;
    std::string userNick;
    const bool runsEngine;
    const NetEngineSendFn sendFn;
    std::atomic<bool> linkGone{false};
};

}  // namespace quorvel
