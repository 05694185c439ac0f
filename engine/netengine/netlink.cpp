#include "engine/netengine/netlink.h"

#include <chrono>
#include <memory>
#include <utility>

#include <json/reader.h>

#include "core/base/jsonable.h"
#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "engine/netengine/netengine.h"
#include "engine/pool/playermng.h"

namespace quorvel {

// ---- NetEngineHub ----

NetEngineHub::NetEngineHub(PlayerMng& pool_, ConfigMng& configs_, NetTransport& transport_,
                           std::function<void()> onNetEnginesChanged_)
    : pool(pool_), configs(configs_), transport(transport_), onNetEnginesChanged(std::move(onNetEnginesChanged_))
{
    pool.setNetEngineSend([this](int32_t id, const std::string& user, NetBroadcastCmd cmd, const std::string& text,
                                 int32_t value) { send2Remote(id, user, cmd, text, value); });
    pool.setNetEngineNotification([this]() {
        if (onNetEnginesChanged) onNetEnginesChanged();
    });
}

NetEngineHub::~NetEngineHub()
{
    pool.setNetEngineSend(nullptr);
    pool.setNetEngineNotification(nullptr);
}

std::string NetEngineHub::nickOf(const std::string& peerName)
{
    const auto at = peerName.find('@');
    return at == std::string::npos ? peerName : peerName.substr(0, at);
}

void NetEngineHub::send2Remote(int32_t engineId, const std::string& user, NetBroadcastCmd cmd,
                               const std::string& text, int32_t value)
{
    Json::Value message(Json::objectValue);
    message["cmd"] = static_cast<int>(cmd);
    if (engineId >= 0) message["eid"] = engineId;
    if (!text.empty()) message["text"] = text;
    if (value >= 0) message["state"] = value;
    if (cmd == NetBroadcastCmd::state
        && (value == static_cast<int>(PlayerState::starting0) || value == static_cast<int>(PlayerState::starting))) {
        // The runner never reports starting itself (the proxy drives the
        // start), so its configuration goes with its first state, starting0.
        std::lock_guard<std::mutex> guard(runnerMutex);
        auto it = runnerConfigs.find(engineId);
        if (it != runnerConfigs.end()) message["config"] = it->second;
    }
    if (cmd == NetBroadcastCmd::returnEngine) {
        std::lock_guard<std::mutex> guard(runnerMutex);
        runnerConfigs.erase(engineId);
    }
    transport.sendMessage(user, message);
}

Json::Value NetEngineHub::sharedConfigJson(const Config& config, const std::string& name)
{
    // A peer learns the engine's name, protocol and options; never which
    // program runs where with what arguments.
    Config shared;
    shared.name = name;
    shared.protocol = config.protocol;
    shared.idName = config.idName;
    shared.author = config.author;
    shared.variantSet = config.variantSet;
    shared.optionList = config.optionList;
    // The keys stay, empty: a reader requires "command".
    return shared.saveToJson();
}

void NetEngineHub::dropProgram(Config& config)
{
    config.command.clear();
    config.workingFolder.clear();
    config.arguments.clear();
    config.initStrings.clear();
    config.benchmark.clear();
}

void NetEngineHub::takeConfig(const std::string& nick, int32_t engineId, const Json::Value& json)
{
    // Only for a proxy here of an engine that peer lends: any other would be
    // kept for nothing, and a stream of them under new names filled the
    // configuration list.
    std::string fullName;
    pool.netEngine_call(engineId, [&](NetEngine* net) {
        if (net->getUserNick() == nick && !net->isRunsEngine()) fullName = net->getRemoteName();
    });
    if (fullName.empty()) return;
    auto config = std::make_unique<Config>();
    config->load(json);
    if (config->name.empty()) return;
    dropProgram(*config);
    configs.netEngine_addConfig(fullName, config.release(), true);
}

void NetEngineHub::refreshProxy(NetEngine* net)
{
    if (net->isRunsEngine()) return;
    const Config* received = configs.get(net->getRemoteName());
    if (received) net->refreshConfig(*received);
}

void NetEngineHub::createRunner(const std::string& sender, const std::string& remoteName, int32_t engineId)
{
    NetEngine* net = pool.netEngine_create(remoteName, nickOf(sender), engineId, true);
    if (!net) {
        // The id is taken here.
        refuseRunner(sender, engineId);
        return;
    }
    pool.netEngine_call(engineId, [this, engineId](NetEngine* runner) {
        if (runner->getConfig().name.empty()) return;
        std::lock_guard<std::mutex> guard(runnerMutex);
        runnerConfigs[engineId] = sharedConfigJson(runner->getConfig(), runner->getRemoteName());
    });
}

void NetEngineHub::refuseRunner(const std::string& sender, int32_t engineId)
{
    if (engineId < 0) return;
    Json::Value message(Json::objectValue);
    message["cmd"] = static_cast<int>(NetBroadcastCmd::state);
    message["eid"] = engineId;
    message["state"] = static_cast<int>(PlayerState::stopped);
    transport.sendMessage(nickOf(sender), message);
}

void NetEngineHub::receive(const std::string& sender, const Json::Value& message)
{
    if (!message.isObject() || !message["cmd"].isInt()) return;
    const int code = message["cmd"].asInt();
    const int32_t eid = message["eid"].isInt() ? message["eid"].asInt() : -1;
    const std::string text = message["text"].isString() ? message["text"].asString() : std::string();
    const int32_t state = message["state"].isInt() ? message["state"].asInt() : -1;
    const std::string nick = nickOf(sender);

    if (message["config"].isObject()) takeConfig(nick, eid, message["config"]);

    const auto cmd = static_cast<NetBroadcastCmd>(code);
    if (cmd == NetBroadcastCmd::createEngine) {
        if (eid >= 0 && RemotePlayer::isRemoteName(text)) createRunner(sender, text, eid);
        return;
    }
    if (cmd != NetBroadcastCmd::startEngine && cmd != NetBroadcastCmd::state && cmd != NetBroadcastCmd::line
        && cmd != NetBroadcastCmd::returnEngine)
        return;

    pool.netEngine_call(eid, [&](NetEngine* net) {
        // Only the peer the engine is shared with may drive it.
        if (net->getUserNick() != nick) return;
        switch (cmd) {
        case NetBroadcastCmd::startEngine:
            if (net->isRunsEngine()) net->kickStart();
            break;
        case NetBroadcastCmd::state:
            if (state < 0 || state > static_cast<int>(PlayerState::stopped)) break;
            net->_setState(static_cast<PlayerState>(state));
            if (state == static_cast<int>(PlayerState::starting) || message["config"].isObject()) refreshProxy(net);
            break;
        case NetBroadcastCmd::line:
            net->receive(text);
            break;
        case NetBroadcastCmd::returnEngine:
            if (net->isRunsEngine()) pool.returnPlayer(net);
            break;
        default:
            break;
        }
    });
}

bool NetEngineHub::peerLeft(const std::string& user)
{
    return pool.netEngine_logoutByUser(user);
}

// ---- LoopbackNet ----

LoopbackNet::LoopbackNet() : worker(&LoopbackNet::run, this)
{
}

LoopbackNet::~LoopbackNet()
{
    stop();
}

void LoopbackNet::Peer::sendMessage(const std::string& user, const Json::Value& message)
{
    net.post(name, user, message);
}

LoopbackNet::Peer& LoopbackNet::join(const std::string& name, Receiver receiver)
{
    std::lock_guard<std::mutex> guard(mutex);
    auto& peer = peers[name];
    if (!peer) peer.reset(new Peer(*this, name));
    receivers[name] = std::move(receiver);
    return *peer;
}

void LoopbackNet::leave(const std::string& name)
{
    std::lock_guard<std::mutex> guard(mutex);
    receivers.erase(name);
}

void LoopbackNet::post(const std::string& from, const std::string& to, const Json::Value& message)
{
    Letter letter{from, to, Jsonable::json2String(message, false)};
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (done) return;
        queue.push_back(std::move(letter));
    }
    cv.notify_all();
}

void LoopbackNet::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        cv.wait(lock, [this] { return done || !queue.empty(); });
        if (done) break;
        Letter letter = std::move(queue.front());
        queue.pop_front();
        Receiver receiver;
        for (const auto& entry : receivers) {
            if (entry.first == letter.to || NetEngineHub::nickOf(entry.first) == letter.to) {
                receiver = entry.second;
                break;
            }
        }
        busy = true;
        lock.unlock();
        if (receiver) {
            Json::Value message;
            Json::CharReaderBuilder builder;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            std::string errors;
            const char* begin = letter.text.data();
            if (reader->parse(begin, begin + letter.text.size(), &message, &errors)) {
                try {
                    receiver(letter.from, message);
                } catch (const std::exception& e) {
                    report(ReportKind::error, std::string("Exception caught in LoopbackNet: ") + e.what());
                }
            }
        }
        lock.lock();
        busy = false;
        ++delivered;
        cv.notify_all();
    }
}

bool LoopbackNet::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done || (queue.empty() && !busy); });
}

void LoopbackNet::stop()
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        done = true;
        queue.clear();
    }
    cv.notify_all();
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

size_t LoopbackNet::deliveredCount() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return delivered;
}

}  // namespace quorvel
