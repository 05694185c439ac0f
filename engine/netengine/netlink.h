#pragma once
// The engine-sharing side of the local network: what the network layer does
// with the messages of shared engines, behind a small transport interface
// that the real network layer implements.  LoopbackNet stands in for the
// network: peers inside one program, each message delivered in order on one
// delivery thread, as the network thread would.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <json/value.h>

#include "engine/netengine/netcmd.h"

namespace quorvel {

class Config;
class ConfigMng;
class NetEngine;
class PlayerMng;

// Carries one JSON message to a peer.
class NetTransport {
public:
    virtual ~NetTransport() = default;
    // Any thread; the message is queued, nothing is reported back.
    virtual void sendMessage(const std::string& user, const Json::Value& message) = 0;
};

// Serves one pool: installs the send and notification functions in it and
// applies the messages that peers send.
class NetEngineHub {
public:
    // onNetEnginesChanged: the panel's refresh of its table of net engines
    // (may be empty), called on the pool's threads; fixed before the pool
    // can call it.
    NetEngineHub(PlayerMng& pool, ConfigMng& configs, NetTransport& transport,
                 std::function<void()> onNetEnginesChanged = nullptr);
    // Uninstalls the pool's functions.
    ~NetEngineHub();
    NetEngineHub(const NetEngineHub&) = delete;
    NetEngineHub& operator=(const NetEngineHub&) = delete;

    // The pool's net-engine send (any thread).
    void send2Remote(int32_t engineId, const std::string& user, NetBroadcastCmd cmd, const std::string& text,
                     int32_t value);
    // One message from the peer named sender, on the network thread.
    void receive(const std::string& sender, const Json::Value& message);
    // No runner is made for the peer's engine id: its proxy hears that its
    // engine stopped, so the game that waits for it ends instead of waiting
    // for good.
    void refuseRunner(const std::string& sender, int32_t engineId);
    // A peer user left: the engines run here for it are returned.
    bool peerLeft(const std::string& user);

    // The peer name up to "@".
    static std::string nickOf(const std::string& peerName);
    // What a peer may see of a local configuration, under that name.
    static Json::Value sharedConfigJson(const Config& config, const std::string& name);
    // A peer's configuration names a program on the peer's machine: nothing
    // of it that a tool here could start is kept.
    static void dropProgram(Config& config);

private:
    // The configuration a lender sent with its engine's start, kept under
    // the proxy's remote name.
    void takeConfig(const std::string& nick, int32_t engineId, const Json::Value& json);
    void createRunner(const std::string& sender, const std::string& remoteName, int32_t engineId);
    void refreshProxy(NetEngine* net);

    PlayerMng& pool;
    ConfigMng& configs;
    NetTransport& transport;
    const std::function<void()> onNetEnginesChanged;
    // The configurations of the runners made here, sent along with their start.
    std::mutex runnerMutex;
    std::map<int32_t, Json::Value> runnerConfigs;
};

class LoopbackNet {
public:
    using Receiver = std::function<void(const std::string& sender, const Json::Value& message)>;

    LoopbackNet();
    ~LoopbackNet();
    LoopbackNet(const LoopbackNet&) = delete;
    LoopbackNet& operator=(const LoopbackNet&) = delete;

    // One peer of the loopback; messages to a user reach the peer whose name
    // or nick (the name up to "@") is that user.
    class Peer : public NetTransport {
    public:
        void sendMessage(const std::string& user, const Json::Value& message) override;
        const std::string& getName() const { return name; }

    private:
        friend class LoopbackNet;
        Peer(LoopbackNet& net, const std::string& name) : net(net), name(name) {}
        LoopbackNet& net;
        const std::string name;
    };

    // The receiver runs on the delivery thread.  The peer lives as long as the loopback.
    Peer& join(const std::string& name, Receiver receiver);
    // Messages to that peer are dropped from now on.
    void leave(const std::string& name);
    // Waits until every queued message has been delivered; false on time-out.
    bool waitIdle(int timeoutMs);
    // Ends the delivery thread; queued messages are dropped.
    void stop();
    size_t deliveredCount() const;

private:
    struct Letter {
        std::string from, to;
        std::string text;       // the message as it would travel: JSON text
    };
    void post(const std::string& from, const std::string& to, const Json::Value& message);
    void run();

    mutable std::mutex mutex;
    std::condition_variable cv;
    std::deque<Letter> queue;
    std::map<std::string, std::unique_ptr<Peer>> peers;
    std::map<std::string, Receiver> receivers;
    bool busy = false;
    bool done = false;
    size_t delivered = 0;
    std::thread worker;
};

}  // namespace quorvel
