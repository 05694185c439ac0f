#pragma once
// Several engines acting as one player: every member searches the same
// position and, once all have answered, one move goes to the game, chosen
// by the combination's rule.  A group also joins players named together
// (several engines for one analysis) without a rule.  The members belong to
// the player pool; the group only borrows them.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/config/mixconfig.h"
#include "engine/driver/engine.h"

namespace quorvel {

class GroupEngine;

struct GroupEngineRecord {
    Player* player = nullptr;
    Move move = Move::illegalMove;
    std::string moveText;

    // Attaches the member so that its move lands in this record first.
    void attach(GroupEngine* group, size_t index, ChessVariant variant, const GameTimeController* timeController,
                GameCallback* gameCallback);
};

class GroupEngine : public Engine {
public:
    using RangeMap = std::map<std::string, std::pair<int32_t, int32_t>>;

    GroupEngine(const std::string& name, const std::vector<Player*>& members);
    ~GroupEngine() override;

    const char* className() const override { return "GroupEngine"; }
    std::string getName() const override;
    std::string getDisplayName() const override;
    PlayerState getState() const override;
    void setState(PlayerState state) override;
    bool kickStart() override;
    bool stopThinking() override;
    bool quit() override;
    bool kill() override;
    void newGame() override;
    void attach(ChessVariant variant, const GameTimeController* timeController, MoveReceiver moveReceiver,
                GameCallback* gameCallback) override;
    bool updateVariant(ChessVariant variant) override;
    void deattach() override;
    std::function<void()> callbackFence() const override;
    bool isAttached() const override;
    bool isSafeToDeattach() const override;
    void prepareToDeattach() override;
    bool goPonder() override;
    bool go() override;
    void onMoveMade(const Move& move) override;
    bool oppositeMadeMove(const Move& move, const std::string& moveText) override;
    bool hasIdNumber(int id) const override;
    BoardCore* getBoard() const override;
    void takeBack() override;
    void setPurpose(PlayerPurpose purpose) override;
    void updateElapse(int elapse) override;
    void updateTimeLeft(int timeLeft) override;
    size_t getEngineScoreListSize(int engineId = 0) const override;
    std::vector<EngineScore> getEngineScoreList(int engineId = 0) const override;
    EngineScore getEngineScore(int index, int engineId = 0) const override;
    EngineScore getEngineScoreAsSent(int index, int engineId = 0) const override;
    bool getNewestScore(int& score, bool& mating, int engineId = 0) const override;
    size_t getLcStatsListSize(int engineId = 0) const override;
    std::vector<LcStats> getLcStatsList(int engineId = 0) const override;
    LcStats getLcStats(int index, int engineId = 0) const override;
    LcStats getLastLcStats(int engineId = 0) const override;
    void resetScoreList() override;
    int getEngineCount() const override;
    CompPlayer* getEngineAt(int index) override;
    bool stop() override;
    const std::vector<std::string>& protocolVector() const override;
    void parseLine(int index, const std::string& word, const std::string& line) override;
    using Engine::parseLine;
    const CmdMap& getEngineCmdMap() const override;
    bool sendOption(const std::string& name, int value) override;
    void moveNow() override;
    bool sendPing() override;
    bool candoSyncTaskNow(SyncTask task) override;
    bool doSyncTask() override;
    // No process of its own: the pool ticks the members.
    void tickWork() override {}

    void setMixType(MixType type);
    MixType getMixType() const { return mixType; }
    // Ranges for the rules by score, move number and piece total, by member name.
    void setMemberRanges(const RangeMap& ranges) { memberRanges = ranges; }
    const RangeMap& getMemberRanges() const { return memberRanges; }
    // Chooses among the members' answers by the rule; move, text and ponder
    // come in as the last answer and leave as the choice.
    void getMixResults(Move& move, std::string& moveText, Move& ponder);
    void setPlyCount(int32_t plies) { plyCount = plies; }
    void setPieceCount(int32_t pieces) { pieceCount = pieces; }

    // The first member with that id, or null.
    Player* getEngine(int id) const;
    std::vector<Player*> getMembers() const;
    // Forgets the members (the pool returns them itself).
    void clearMembers();

private:
    friend struct GroupEngineRecord;
    // One member's answer: stores it and, when every member has answered,
    // hands the chosen move to the game, once per turn.
    void memberMoved(size_t index, bool fromEngine, const Move& move, const std::string& moveText,
                     double moveTime, int whiteClock, int blackClock, EngineComputingState state);
    void getMixResultsLocked(Move& move, std::string& moveText, Move& ponder);
    CompPlayer* memberScores(int engineId) const;

    RangeMap memberRanges;
    int32_t plyCount = 0;
    int32_t pieceCount = 0;
    MixType mixType = MixType::rangeByScores;
    // Guards the records' answers and the turn flag.
    mutable std::mutex recordMutex;
    std::vector<GroupEngineRecord> records;
    bool turnAnswered = false;
};

}  // namespace quorvel
