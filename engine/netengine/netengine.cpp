#include "engine/netengine/netengine.h"

#include "engine/configs/configmng.h"

namespace quorvel {

NetEngine::NetEngine(const std::string& remoteName_, const std::string& user_, int32_t id, bool runsEngine_,
                     NetEngineSendFn sendFn_)
    : UciEngine(Config()), remoteName(remoteName_), user(user_), runsEngine(runsEngine_), sendFn(std::move(sendFn_))
{
    setIdNumber(id);
    if (runsEngine) {
        // Only a local UCI engine may run here: a configuration a peer sent
        // is kept under its remote name and never names a program of ours.
        const Config* local = configMng.get(RemotePlayer::getEngineName(remoteName));
        if (local && !local->netEngine && !local->isHuman() && local->protocol == Protocol::uci) {
            config = *local;
            name = config.name;
        }
    } else {
        const Config* received = configMng.get(remoteName);
        if (received && received->netEngine) config = *received;
        name = remoteName;
    }
    // Nicks are "name:id": the whole nick tells ann:42 from ann:4.
    const auto at = user.find('@');
    userNick = at == std::string::npos ? user : user.substr(0, at);
    displayName = RemotePlayer::getPureRemoteName(remoteName);
}

NetEngine::~NetEngine()
{
    disconnect();
}

std::string NetEngine::getDisplayName() const
{
    return displayName;
}

void NetEngine::send(NetBroadcastCmd cmd, const std::string& text, int32_t value) const
{
    if (sendFn) sendFn(idNumber, user, cmd, text, value);
}

void NetEngine::setState(PlayerState s)
{
    // Its link gone, a proxy stays stopped: a search asked of it later (a
    // paused game played on) must not make it look alive.
    if (linkGone && s != PlayerState::stopped) return;
    // The driver re-asserts a stopped state on every tick: only changes travel.
    const bool changed = getState() != s;
    Player::setState(s);
    if (changed) send(NetBroadcastCmd::state, std::string(), static_cast<int32_t>(s));
}

void NetEngine::_setState(PlayerState s)
{
    if (linkGone) return;
    // The proxy counts the start-up delay the runner's process start began.
    if (!runsEngine && s == PlayerState::starting0) startCountdown = startupDelay;
    // Stopped by the other half before it ever answered: the game says why
    // instead of calling it a crash.
    if (!runsEngine && s == PlayerState::stopped && getState() < PlayerState::ready)
        setStopReason("could not be started on its owner's computer");
    Player::setState(s);
}

void NetEngine::linkEnded(const std::string& reason)
{
    if (runsEngine || getState() >= PlayerState::stopped) return;
    setStopReason(reason);
    linkGone = true;
    Player::setState(PlayerState::stopped);
}

bool NetEngine::kickStart()
{
    if (!runsEngine) {
        send(NetBroadcastCmd::startEngine, std::string(), -1);
        return true;
    }
    if (config.command.empty()) {
        // No local engine of that name: the failed start reaches the proxy.
        setState(PlayerState::stopped);
        return false;
    }
    return Engine::kickStart();
}

bool NetEngine::isAttached() const
{
    // No local game holds a runner: it counts as attached while it passes
    // output on, and no longer once stopped, so that its pool can delete it.
    if (runsEngine) return getState() <= PlayerState::stopping;
    return Player::isAttached();
}

void NetEngine::tickWork()
{
    // The runner leaves the start and the watchdog to the proxy; it only
    // stops, quits and kills its process.
    if (runsEngine && getState() <= PlayerState::playing) return;
    Engine::tickWork();
    if (!runsEngine) watchRunner();
}

void NetEngine::watchRunner()
{
    // The proxy has no process, so the driver's tick skips the watch a local
    // engine gets: kept here over the lines the runner relays, or an engine
    // that never answers its handshake on its owner's computer holds the
    // game for good.
    const PlayerState s = getState();
    if (s < PlayerState::starting || s >= PlayerState::stopping) return;
    ++stallCounter;
    if (isIdleCrash()) {
        if (s <= PlayerState::starting) setStopReason("no answer to the handshake on its owner's computer");
        log("Error: " + name + " stalled too long on its owner's computer. Stopped!", LogType::system);
        setState(PlayerState::stopped);
        return;
    }
    tickPing();
}

void NetEngine::parseLine(const std::string& line)
{
    if (getState() > PlayerState::stopping) return;
    if (runsEngine)
        send(NetBroadcastCmd::line, line, -1);
    else
        Engine::parseLine(line);
}

void NetEngine::receive(const std::string& line)
{
    if (runsEngine)
        Engine::write(std::vector<std::string>{line});
    else
        parseLine(line);
}

bool NetEngine::write(const std::vector<std::string>& lines)
{
    if (runsEngine) return Engine::write(lines);
    for (const auto& line : lines) send(NetBroadcastCmd::line, line, -1);
    return true;
}

bool NetEngine::refreshConfig(const Config& received)
{
    if (runsEngine || !received.netEngine) return false;
    config = received;
    return true;
}

}  // namespace quorvel
