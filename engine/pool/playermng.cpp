#include "engine/pool/playermng.h"

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "engine/group/groupengine.h"
#include "engine/netengine/netengine.h"
#include "engine/player/serverplayer.h"
#include "engine/uci/uciengine.h"
#include "engine/wb/wbengine.h"

namespace quorvel {

// Built before, and so destroyed after, every other static object: the
// game managers' tick threads drive the pool until their destructors stop
// and join them, and a pool destroyed first would be freed under them.
PlayerMng playerMng __attribute__((init_priority(101)));

PlayerMng::PlayerMng() = default;

PlayerMng::~PlayerMng() = default;

bool PlayerMng::isValid() const
{
    for (auto player : playerList) {
        if (!player->isValid()) return false;
    }
    return true;
}

std::string PlayerMng::toString() const
{
    std::string text;
    for (auto player : playerList) text += player->toString() + "\n";
    return text;
}

namespace {

// Seeded once per program run: the C library's rand() draws the same
// sequence in every copy of the program, so peers would share ids.
int32_t drawIdNumber()
{
    static std::mutex generatorMutex;
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int32_t> draw(1, std::numeric_limits<int32_t>::max());
    std::lock_guard<std::mutex> guard(generatorMutex);
    return draw(generator);
}

// The combinations being built on this thread, by key: a combination that
// names itself through its members would recurse without end.
thread_local std::set<std::string> groupsInProgress;

}  // namespace

int32_t PlayerMng::createIdNumber() const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    for (;;) {
        const int32_t id = drawIdNumber();
        if (!idMap.count(id)) return id;
    }
}

// ---- listing ----

bool PlayerMng::addLocked(Player* player)
{
    const int32_t id = player->getIdNumber();
    if (idMap.count(id)) return false;
    if (std::find(playerList.begin(), playerList.end(), player) != playerList.end()) return false;
    playerList.push_back(player);
    idMap[id] = player;
    if (auto net = dynamic_cast<NetEngine*>(player)) netEngineMap[id] = net;
    return true;
}

bool PlayerMng::add(Player* player)
{
    if (!player) return false;
    std::lock_guard<std::mutex> guard(playerMutex);
    return addLocked(player);
}

bool PlayerMng::addWithNewId(Player* player)
{
    std::lock_guard<std::mutex> guard(playerMutex);
    int32_t id;
    do {
        id = drawIdNumber();
    } while (idMap.count(id));
    player->setIdNumber(id);
    return addLocked(player);
}

size_t PlayerMng::playerCount() const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    return playerList.size();
}

size_t PlayerMng::startingPlayerCount() const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    return static_cast<size_t>(std::count_if(playerList.begin(), playerList.end(), [](const Player* player) {
        const PlayerState s = player->getState();
        return s == PlayerState::starting0 || s == PlayerState::starting;
    }));
}

size_t PlayerMng::hardPlayerCount() const
{
    std::lock_guard<std::mutex> guard(hardPlayerMutex);
    return hardPlayerList.size();
}

size_t PlayerMng::netEngineCount() const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    return netEngineMap.size();
}

std::vector<PlayerMng::NetEngineRow> PlayerMng::netEngineRows() const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    std::vector<NetEngineRow> rows;
    rows.reserve(netEngineMap.size());
    for (const auto& entry : netEngineMap)
        rows.push_back({entry.first, entry.second->getRemoteName(), entry.second->getUser(),
                        entry.second->isRunsEngine()});
    return rows;
}

// ---- callbacks ----

// A setter waits for the calls in flight: once it returns, no thread is
// still inside the function it replaced (whose owner may be going away).
void PlayerMng::setNetEngineSend(NetEngineSendFn fn)
{
    std::unique_lock<std::shared_mutex> guard(callbackMutex);
    netEngineSend = std::move(fn);
}

void PlayerMng::setNetEngineNotification(NetEngineNotifyFn fn)
{
    std::unique_lock<std::shared_mutex> guard(callbackMutex);
    netEngineNotify = std::move(fn);
}

void PlayerMng::callNetSend(int32_t id, const std::string& user, NetBroadcastCmd cmd, const std::string& text,
                            int32_t value) const
{
    std::shared_lock<std::shared_mutex> guard(callbackMutex);
    if (netEngineSend) netEngineSend(id, user, cmd, text, value);
}

void PlayerMng::callNetNotify() const
{
    std::shared_lock<std::shared_mutex> guard(callbackMutex);
    if (netEngineNotify) netEngineNotify();
}

// ---- making players ----

Player* PlayerMng::createFromName(const std::string& fullName)
{
    // A chess server's side, whatever configuration shares its handle.
    if (ServerPlayer::isServerName(fullName)) return new ServerPlayer(fullName);
    Player* player = nullptr;
    if (const Config* config = configMng.get(fullName)) {
        if (!config->isHuman()) {
            const Config copy = *config;
            player = createEngine(copy);
        }
    }
    if (!player) player = createRemotePlayer(fullName);
    return player;
}

Player* PlayerMng::createPlayer(const std::string& name)
{
    const std::string fullName = configMng.getFullEngineName(name);
    if (auto player = createFromName(fullName)) return player;
    return new Human(Human::createHumanName(fullName));
}

Player* PlayerMng::createPlayer(const std::string& name, const std::vector<std::string>& names)
{
    std::vector<Player*> kept;
    for (const auto& n : names) {
        if (auto player = createFromName(configMng.getFullEngineName(n))) kept.push_back(player);
    }
    if (kept.size() == 1) return kept.front();
    if (kept.size() > 1) {
        auto group = new GroupEngine(name, kept);
        addWithNewId(group);
        return group;
    }
    return new Human(Human::createHumanName(names.empty() ? name : names.front()));
}

Engine* PlayerMng::createEngine(const std::string& engineName)
{
    const Config* config = configMng.get(engineName);
    if (!config || config->isHuman()) return nullptr;
    const Config copy = *config;
    return createEngine(copy);
}

Engine* PlayerMng::createEngine(const Config& config)
{
    if (!config.isValid()) return nullptr;
    // A peer's configuration is never run here: it names an engine of that
    // peer, reached through a proxy.
    if (config.netEngine) return createRemotePlayer(config.fullName);

    Engine* engine = nullptr;
    switch (config.protocol) {
    case Protocol::uci:
        engine = new UciEngine(config);
        break;
    case Protocol::wb:
        engine = new WbEngine(config);
        break;
    case Protocol::mix:
        return createGroup(config);
    default:
        return nullptr;
    }
    addWithNewId(engine);
    return engine;
}

Engine* PlayerMng::createGroup(const Config& config)
{
    const std::string key = ConfigMng::toKey(config.name);
    groupsInProgress.insert(key);
    std::vector<Player*> members;
    GroupEngine::RangeMap ranges;
    for (const auto& member : config.engines) {
        const Config* memberConfig = configMng.get(member.name);
        if (!memberConfig || memberConfig->isHuman()) continue;
        const Config copy = *memberConfig;
        if (groupsInProgress.count(ConfigMng::toKey(copy.name))) continue;
        Engine* engine = createEngine(copy);
        if (!engine) continue;
        members.push_back(engine);
        switch (config.mixType) {
        case MixType::rangeByScores:
            ranges[engine->getName()] = {member.scoreFrom, member.scoreTo};
            break;
        case MixType::rangeByMoveOrder:
            ranges[engine->getName()] = {member.moveNumberFrom, member.moveNumberTo};
            break;
        case MixType::rangeByPieceTotal:
            ranges[engine->getName()] = {member.pieceTotalFrom, member.pieceTotalTo};
            break;
        default:
            break;
        }
    }
    groupsInProgress.erase(key);
    auto group = new GroupEngine(config.name, members);
    group->setMixType(config.mixType);
    group->setMemberRanges(ranges);
    addWithNewId(group);
    return group;
}

NetEngine* PlayerMng::createRemotePlayer(const std::string& name)
{
    if (!RemotePlayer::isRemoteName(name)) return nullptr;
    const std::string user = RemotePlayer::getRemoteUser(name);
    auto send = [this](int32_t id, const std::string& u, NetBroadcastCmd cmd, const std::string& text,
                       int32_t value) { callNetSend(id, u, cmd, text, value); };
    auto net = new NetEngine(name, user, 0, false, send);
    addWithNewId(net);
    callNetNotify();
    callNetSend(net->getIdNumber(), net->getUser(), NetBroadcastCmd::createEngine, name, -1);
    return net;
}

// ---- giving players back ----

bool PlayerMng::returnPlayer(Player* player)
{
    if (!player) return false;
    if (auto group = dynamic_cast<GroupEngine*>(player)) return returnPlayer_group(group);
    return returnPlayer_straight(player);
}

bool PlayerMng::returnPlayer_group(GroupEngine* group)
{
    if (!group) return false;
    for (auto member : group->getMembers()) returnPlayer_straight(member);
    group->clearMembers();
    return removePlayer(group);
}

bool PlayerMng::returnPlayer_noGroup(Player* player)
{
    return returnPlayer_straight(player);
}

bool PlayerMng::returnPlayer_straight(Player* player)
{
    if (!player) return false;
    {
        std::lock_guard<std::mutex> guard(playerMutex);
        if (idMap.count(player->getIdNumber())) returnedSet.insert(player);
        const PlayerState state = player->getState();
        if (state < PlayerState::stopping) {
            player->quit();
            return true;
        }
        if (state == PlayerState::stopping) return true;
    }
    return removePlayer(player);
}

bool PlayerMng::removePlayer(Player* player)
{
    if (!player) return false;
    NetEngine* reportedNet = nullptr;
    {
        std::lock_guard<std::mutex> guard(playerMutex);
        const int32_t id = player->getIdNumber();
        auto it = idMap.find(id);
        // The id alone could name another player: only this very object counts.
        if (it == idMap.end() || it->second != player) {
            report(ReportKind::outError, "Error: player is missing from id-list - ignored: " + player->getName());
            return false;
        }
        auto pos = std::find(playerList.begin(), playerList.end(), player);
        if (pos == playerList.end()) {
            report(ReportKind::outError, "Error: player is missing from vec - ignored: " + player->getName());
            return false;
        }
        idMap.erase(it);
        playerList.erase(pos);
        returnedSet.erase(player);
        auto net = netEngineMap.find(id);
        if (net != netEngineMap.end()) {
            reportedNet = net->second;
            netEngineMap.erase(net);
        }
    }
    if (reportedNet) {
        callNetNotify();
        callNetSend(reportedNet->getIdNumber(), reportedNet->getUser(), NetBroadcastCmd::returnEngine,
                    std::string(), -1);
    }

    if (deleteIfSafe(player)) return true;
    auto engine = dynamic_cast<Engine*>(player);
    if (engine && !engine->isSafeToDelete()) {
        engine->quit();
        engine->kill();
    }
    std::lock_guard<std::mutex> guard(hardPlayerMutex);
    hardPlayerList.push_back(player);
    return true;
}

bool PlayerMng::deleteIfSafe(Player* player)
{
    std::lock_guard<std::mutex> deletion(deletionMutex);
    if (shuttingDown) return false;
    auto engine = dynamic_cast<Engine*>(player);
    if (engine && !engine->isSafeToDelete()) return false;
    // Unlisted, it can be handed to no new call; one in progress (the
    // network thread's, say) must end first, and nobody waits for it here.
    std::unique_lock<std::recursive_mutex> calls(callMutex, std::try_to_lock);
    if (!calls.owns_lock()) return false;
    delete player;
    return true;
}

// ---- running ----

void PlayerMng::tickWork()
{
    std::vector<Player*> finished;
    {
        std::lock_guard<std::mutex> guard(playerMutex);
        for (auto player : playerList) {
            // Only what was given back: a stopped player its game has just
            // detached is still the game's until it returns it.
            if (player->getState() == PlayerState::stopped && !player->isAttached() && returnedSet.count(player)) {
                finished.push_back(player);
            } else {
                player->tick();
            }
        }
    }
    for (auto player : finished) removePlayer(player);
    maintenance();
}

void PlayerMng::maintenance(bool)
{
    {
        std::lock_guard<std::mutex> guard(hardPlayerMutex);
        if (hardPlayerList.empty()) return;
    }
    std::vector<Player*> taken;
    {
        std::lock_guard<std::mutex> guard(hardPlayerMutex);
        taken.swap(hardPlayerList);
    }
    std::vector<Player*> kept;
    for (auto player : taken) {
        player->tick();
        if (deleteIfSafe(player)) {
            if (verbose) {
                report(ReportKind::info,
                       "PlayerMng::maintenance, removed a hard player, remain: " + std::to_string(kept.size()));
            }
        } else {
            kept.push_back(player);
        }
    }
    std::lock_guard<std::mutex> guard(hardPlayerMutex);
    hardPlayerList.insert(hardPlayerList.end(), kept.begin(), kept.end());
}

void PlayerMng::shutdown()
{
    {
        std::lock_guard<std::mutex> deletion(deletionMutex);
        shuttingDown = true;
    }
    std::vector<Player*> players;
    {
        std::lock_guard<std::mutex> guard(playerMutex);
        players = playerList;
    }
    {
        std::lock_guard<std::mutex> guard(hardPlayerMutex);
        players.insert(players.end(), hardPlayerList.begin(), hardPlayerList.end());
    }
    for (auto player : players) {
        player->quit();
        player->kill();
    }
    // Nothing of an engine may run on once the pool is gone: its launcher
    // and reader threads end with its child.
    for (auto player : players) {
        if (auto engine = dynamic_cast<Engine*>(player)) engine->joinLauncher(shutdownWaitMs);
    }
    std::lock_guard<std::mutex> deletion(deletionMutex);
    shuttingDown = false;
}

// ---- looking up ----

PlayerMng::HeldPlayer PlayerMng::holdPlayer(int32_t idNumber)
{
    std::unique_lock<std::recursive_mutex> calls(callMutex);
    Player* player = getPlayer(idNumber);
    return HeldPlayer(std::move(calls), player);
}

Player* PlayerMng::getPlayer(int32_t idNumber) const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    auto it = idMap.find(idNumber);
    return it == idMap.end() ? nullptr : it->second;
}

Player* PlayerMng::_getPlayer(int32_t idNumber)
{
    auto it = idMap.find(idNumber);
    return it == idMap.end() ? nullptr : it->second;
}

const Player* PlayerMng::_getPlayer(int32_t idNumber) const
{
    auto it = idMap.find(idNumber);
    return it == idMap.end() ? nullptr : it->second;
}

Player* PlayerMng::getPlayer(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    for (auto player : playerList) {
        if (player->getName() == name) return player;
    }
    return nullptr;
}

void PlayerMng::parseLineFromEngine(int32_t idNumber, const std::string& line)
{
    // The line may end a search and reach the game, which may call the pool:
    // it is parsed outside the player lock.
    std::lock_guard<std::recursive_mutex> call(callMutex);
    Engine* engine = nullptr;
    {
        std::lock_guard<std::mutex> guard(playerMutex);
        auto it = idMap.find(idNumber);
        if (it == idMap.end() || it->second->getType() != PlayerType::engine) return;
        engine = dynamic_cast<Engine*>(it->second);
    }
    if (engine) engine->parseLine(line);
}

NetEngine* PlayerMng::getNetEngine(int32_t idNumber) const
{
    std::lock_guard<std::mutex> guard(playerMutex);
    auto it = netEngineMap.find(idNumber);
    return it == netEngineMap.end() ? nullptr : it->second;
}

bool PlayerMng::netEngine_call(int32_t idNumber, const std::function<void(NetEngine*)>& fn)
{
    std::lock_guard<std::recursive_mutex> call(callMutex);
    NetEngine* net = getNetEngine(idNumber);
    if (!net) return false;
    fn(net);
    return true;
}

// ---- net engines ----

NetEngine* PlayerMng::netEngine_create(const std::string& name, const std::string& user, int32_t id, bool runsHere)
{
    if (id < 0) return nullptr;
    auto send = [this](int32_t eid, const std::string& u, NetBroadcastCmd cmd, const std::string& text,
                       int32_t value) { callNetSend(eid, u, cmd, text, value); };
    auto net = new NetEngine(name, user, id, runsHere, send);
    if (!add(net)) {
        // The peer's id is taken here: listing it would orphan the other player.
        delete net;
        return nullptr;
    }
    callNetNotify();
    return net;
}

void PlayerMng::netEngine_returnAll()
{
    std::map<int32_t, NetEngine*> copy;
    {
        std::lock_guard<std::mutex> guard(playerMutex);
        copy.swap(netEngineMap);
    }
    for (auto& entry : copy) returnPlayer(entry.second);
    callNetNotify();
}

bool PlayerMng::netEngine_logoutByUser(const std::string& user)
{
    std::vector<NetEngine*> leaving;
    {
        std::lock_guard<std::mutex> guard(playerMutex);
        for (auto& entry : netEngineMap) {
            if (entry.second->isRunsEngine() && (user.empty() || entry.second->getUser() == user))
                leaving.push_back(entry.second);
        }
    }
    if (leaving.empty()) return false;
    for (auto net : leaving) returnPlayer(net);
    callNetNotify();
    return true;
}

bool PlayerMng::netEngine_logout()
{
    return netEngine_logoutByUser(std::string());
}

}  // namespace quorvel
