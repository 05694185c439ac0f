#pragma once
// The pool through which every player of every game is made, handed out,
// taken back and deleted.  Every request makes a new player; a returned
// engine is told to quit and deleted once its child process has gone.  The
// pool has no timer: the game managers' ticks drive it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/obj.h"
#include "core/base/ticktimer.h"
#include "engine/config/config.h"
#include "engine/netengine/netcmd.h"
#include "engine/player/player.h"

namespace quorvel {

class Engine;
class GroupEngine;
class NetEngine;

class PlayerMng : public Obj, public Tickable {
public:
    using NetEngineNotifyFn = std::function<void()>;

    PlayerMng();
    // Frees the containers only: at exit the processes were stopped by shutdown().
    ~PlayerMng() override;
    PlayerMng(const PlayerMng&) = delete;
    PlayerMng& operator=(const PlayerMng&) = delete;

    const char* className() const override { return "PlayerMng"; }
    bool isValid() const override;
    std::string toString() const override;
    void tickWork() override;

    // Never null: an engine, a net engine, or a human.  Humans are not
    // listed and returning one does not free it: the caller deletes it.
    Player* createPlayer(const std::string& name);
    // Several engines become one group, a single one is itself; never null.
    Player* createPlayer(const std::string& name, const std::vector<std::string>& names);
    Engine* createEngine(const std::string& engineName);
    Engine* createEngine(const Config& config);
    NetEngine* createRemotePlayer(const std::string& name);
    // False for null, for a player already listed and for one whose id is taken.
    bool add(Player* player);

    // A running engine is told to quit and deleted by a later tick once its
    // process has gone and its game has detached it.
    bool returnPlayer(Player* player);
    bool returnPlayer_group(GroupEngine* group);
    bool returnPlayer_noGroup(Player* player);
    bool returnPlayer_straight(Player* player);
    bool removePlayer(Player* player);

    void maintenance(bool = false);
    // Quits and kills every player, then waits for each engine's threads to
    // end with its child (killed hard when it outlives the wait); called by
    // the managers' shut-down, when no tick runs.
    void shutdown();
    static constexpr int shutdownWaitMs = 3000;

    // A listed player kept from deletion while this lives: the pool deletes
    // a player only when it can take the call lock. Null when none has the id.
    class HeldPlayer {
    public:
        HeldPlayer(std::unique_lock<std::recursive_mutex> calls, Player* player)
            : calls(std::move(calls)), player(player)
        {
        }
        Player* get() const { return player; }

    private:
        std::unique_lock<std::recursive_mutex> calls;
        Player* player;
    };
    HeldPlayer holdPlayer(int32_t idNumber);

    // Valid only while the player stays listed.
    Player* getPlayer(int32_t idNumber) const;
    Player* _getPlayer(int32_t idNumber);
    const Player* _getPlayer(int32_t idNumber) const;
    Player* getPlayer(const std::string& name) const;
    void parseLineFromEngine(int32_t idNumber, const std::string& line);

    // For the local-network panel.
    NetEngine* netEngine_create(const std::string& name, const std::string& user, int32_t id, bool runsHere);
    void netEngine_returnAll();
    bool netEngine_logoutByUser(const std::string& user);
    bool netEngine_logout();
    // The net engine listed under that id, or null.
    NetEngine* getNetEngine(int32_t idNumber) const;
    // Runs fn on the net engine listed under that id; the pool does not
    // delete it meanwhile.  False when there is none.
    bool netEngine_call(int32_t idNumber, const std::function<void(NetEngine*)>& fn);

    void setNetEngineSend(NetEngineSendFn fn);
    void setNetEngineNotification(NetEngineNotifyFn fn);

    size_t playerCount() const;
    size_t hardPlayerCount() const;
    // Players still in their protocol handshake: started, not yet ready.
    size_t startingPlayerCount() const;
    size_t netEngineCount() const;
    // A copy of the net engines, in id order, for tables and limits.
    struct NetEngineRow {
        int32_t idNumber = 0;
        std::string remoteName;
        std::string user;
        bool runsEngine = false;
    };
    std::vector<NetEngineRow> netEngineRows() const;

    // A positive id that no listed player has; drawn from a seeded generator
    // so that two copies of the program do not draw the same sequence.
    int32_t createIdNumber() const;

    // Prints the hard-player removals (the application mirrors its verbose switch here).
    std::atomic<bool> verbose{false};

private:
    // An engine or a net engine for the full name, or null.
    Player* createFromName(const std::string& fullName);
    Engine* createGroup(const Config& config);
    // Draws a free id and lists the player under it, under one lock.
    bool addWithNewId(Player* player);
    bool addLocked(Player* player);
    // Deletes an unlisted player whose process has gone; false when it must wait.
    bool deleteIfSafe(Player* player);
    void callNetSend(int32_t id, const std::string& user, NetBroadcastCmd cmd, const std::string& text,
                     int32_t value) const;
    void callNetNotify() const;

    std::map<int32_t, NetEngine*> netEngineMap;
    // Shared while a function is called, exclusive while it is replaced.
    mutable std::shared_mutex callbackMutex;
    NetEngineSendFn netEngineSend;
    NetEngineNotifyFn netEngineNotify;
    // Held while a listed player is used outside the player lock (a line
    // handed to it, a network call); a player is deleted only when it can be taken.
    std::recursive_mutex callMutex;
    // A shut-down works on copies of the lists: while it runs no player is
    // deleted (a deletion under way ends before it starts).
    std::mutex deletionMutex;
    bool shuttingDown = false;
    mutable std::mutex playerMutex;
    mutable std::mutex hardPlayerMutex;
    std::vector<Player*> playerList;
    std::map<int32_t, Player*> idMap;
    std::vector<Player*> hardPlayerList;
    // Listed players given back and waiting to stop.
    std::set<const Player*> returnedSet;
};

extern PlayerMng playerMng;

}  // namespace quorvel
