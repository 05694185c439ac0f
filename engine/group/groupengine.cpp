/*
 * Fans calls on the group out to a list of borrowed players and funnels their answers back into a
 * single move. attach() gives each member a receiver that ends in memberMoved(); go() empties the
 * records and starts the members; the answer that fills the last empty record settles the turn and
 * is passed on to the game's receiver. Answers arrive on the members' own threads, so recordMutex
 * covers the records and the turn flag. Forwarded calls work on a snapshot of the list with that
 * lock released; only settling a turn calls into members while holding it.
 */
#include "engine/group/groupengine.h"

#include <cstdlib>

#include "core/board/boardcore.h"
#include "engine/uci/uciengine.h"

namespace quorvel {

// The receiver keeps the raw group pointer and the member's position in the records, not this
// record, so attaching through a temporary copy works. The group has to outlive every callback
// that may still be running.
void GroupEngineRecord::attach(GroupEngine* group, size_t index, ChessVariant variant,
                               const GameTimeController* timeController, GameCallback* gameCallback)
{
    player->attach(variant, timeController,
                   [group, index](bool fromEngine, const Move& move, const std::string& moveText, double moveTime,
                                  int whiteClock, int blackClock, EngineComputingState state) {
                       group->memberMoved(index, fromEngine, move, moveText, moveTime, whiteClock, blackClock,
                                          state);
                   },
                   gameCallback);
}

GroupEngine::GroupEngine(const std::string& name_, const std::vector<Player*>& members) : Engine(name_)
{
    const int n = static_cast<int>(members.size());
    // Spreads the members' arrows 20 apart around zero: three members get -20, 0 and 20, four get
    // -40, -20, 0 and 20.
    int offset = -20 * (n / 2);
    for (auto member : members) {
        GroupEngineRecord record;
        record.player = member;
        records.push_back(record);
        if (auto engine = dynamic_cast<Engine*>(member)) engine->arrowOffset = offset;
        // Advances for players that are not engines too, so an offset depends on the position in
        // the list alone.
        offset += 20;
    }
}

GroupEngine::~GroupEngine()
{
    disconnect();
}

// Setting the protocol is what switches the rule on: memberMoved() consults mixType only under
// Protocol::mix and otherwise passes on the last answer as it came.
void GroupEngine::setMixType(MixType type)
{
    mixType = type;
    protocol = Protocol::mix;
}

// Returns a copy so that callers can call into members without holding recordMutex. The mutex is
// not recursive, and a member that answered from within such a call would deadlock in
// memberMoved().
std::vector<Player*> GroupEngine::getMembers() const
{
    std::lock_guard<std::mutex> guard(recordMutex);
    std::vector<Player*> members;
    for (const auto& r : records) members.push_back(r.player);
    return members;
}

// An answer that arrives after this finds its index out of range in memberMoved() and is dropped.
void GroupEngine::clearMembers()
{
    std::lock_guard<std::mutex> guard(recordMutex);
    records.clear();
}

Player* GroupEngine::getEngine(int id) const
{
    for (auto member : getMembers()) {
        if (member->hasIdNumber(id)) return member;
    }
    return nullptr;
}

// ---- queries ----

std::string GroupEngine::getName() const
{
    if (!name.empty()) return name;
    // Without a given name the text follows the current member count: "1 engine", "3 engines".
    const size_t n = getMembers().size();
    return std::to_string(n) + " engine" + (n > 1 ? "s" : "");
}

std::string GroupEngine::getDisplayName() const
{
    return getName();
}

// Relies on the order of the PlayerState values: whatever lies below ready means a member is not
// ready yet, and the first such member decides for the whole group.
PlayerState GroupEngine::getState() const
{
    const auto members = getMembers();
    if (members.empty()) return PlayerState::none;
    for (auto member : members) {
        const PlayerState s = member->getState();
        if (s < PlayerState::ready) return s;
    }
    // A member that has stopped can never answer, and the group moves only
    // once every member has: the group has stopped with it, whichever member
    // it is, so that the game ends instead of waiting for its move.
    PlayerState result = members.front()->getState();
    for (size_t i = 1; i < members.size(); ++i) {
        const PlayerState s = members[i]->getState();
        if (s != PlayerState::stopping && s != PlayerState::stopped) continue;
        // A stopping or stopped member replaces any earlier state, and among several of them the
        // lowest value wins. With the first member ready and the third stopped, the group reports
        // stopped.
        if (result < PlayerState::stopping || s < result) result = s;
    }
    return result;
}

BoardCore* GroupEngine::getBoard() const
{
    const auto members = getMembers();
    return members.empty() ? nullptr : members.front()->getBoard();
}

bool GroupEngine::hasIdNumber(int id) const
{
    return getEngine(id) != nullptr;
}

// Counts every record, including players that are not computer players, for which getEngineAt()
// returns null.
int GroupEngine::getEngineCount() const
{
    std::lock_guard<std::mutex> guard(recordMutex);
    return static_cast<int>(records.size());
}

CompPlayer* GroupEngine::getEngineAt(int index)
{
    std::lock_guard<std::mutex> guard(recordMutex);
    if (index < 0 || static_cast<size_t>(index) >= records.size()) return nullptr;
    return dynamic_cast<CompPlayer*>(records[index].player);
}

// An unknown id and a member without scores both end as null, because dynamic_cast passes null
// through. The score queries below turn that into zero, false or a default value.
CompPlayer* GroupEngine::memberScores(int engineId) const
{
    return dynamic_cast<CompPlayer*>(getEngine(engineId));
}

size_t GroupEngine::getEngineScoreListSize(int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getEngineScoreListSize(engineId) : 0;
}

std::vector<EngineScore> GroupEngine::getEngineScoreList(int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getEngineScoreList(engineId) : std::vector<EngineScore>();
}

EngineScore GroupEngine::getEngineScore(int index, int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getEngineScore(index, engineId) : EngineScore();
}

EngineScore GroupEngine::getEngineScoreAsSent(int index, int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getEngineScoreAsSent(index, engineId) : EngineScore();
}

bool GroupEngine::getNewestScore(int& score, bool& mating, int engineId) const
{
    auto member = memberScores(engineId);
    return member && member->getNewestScore(score, mating, engineId);
}

size_t GroupEngine::getLcStatsListSize(int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getLcStatsListSize(engineId) : 0;
}

std::vector<LcStats> GroupEngine::getLcStatsList(int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getLcStatsList(engineId) : std::vector<LcStats>();
}

LcStats GroupEngine::getLcStats(int index, int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getLcStats(index, engineId) : LcStats();
}

LcStats GroupEngine::getLastLcStats(int engineId) const
{
    auto member = memberScores(engineId);
    return member ? member->getLastLcStats(engineId) : LcStats();
}

const std::vector<std::string>& GroupEngine::protocolVector() const
{
    // Static because a reference is returned; the group speaks no protocol itself, so its tables
    // stay empty.
    static const std::vector<std::string> none;
    return none;
}

const Engine::CmdMap& GroupEngine::getEngineCmdMap() const
{
    static const CmdMap none;
    return none;
}

// Does nothing, since each member engine reads and parses its own output.
void GroupEngine::parseLine(int, const std::string&, const std::string&)
{
}

// ---- forwarding ----

namespace {

// Runs op on every member; true when any returned true.
template <typename Op>
bool anyMember(const std::vector<Player*>& members, Op op)
{
    bool any = false;
    for (auto member : members) {
        // Calls op before looking at the result and never stops early: a command must reach the
        // remaining members even when one has already accepted it.
        if (op(member)) any = true;
    }
    return any;
}

// Runs op on the members until one returns false.
template <typename Op>
bool everyMember(const std::vector<Player*>& members, Op op)
{
    for (auto member : members) {
        // Stopping early suits questions without side effects only; the members after the first
        // refusal are not asked. An empty list gives true.
        if (!op(member)) return false;
    }
    return true;
}

}  // namespace

void GroupEngine::setState(PlayerState s)
{
    for (auto member : getMembers()) member->setState(s);
}

void GroupEngine::resetScoreList()
{
    for (auto member : getMembers()) {
        if (auto comp = dynamic_cast<CompPlayer*>(member)) comp->resetScoreList();
    }
}

bool GroupEngine::kickStart()
{
    // Clears the old scores before the members start, so that lines from the new run are not
    // wiped.
    resetScoreList();
    return anyMember(getMembers(), [](Player* m) { return m->kickStart(); });
}

bool GroupEngine::stopThinking()
{
    resetScoreList();
    return anyMember(getMembers(), [](Player* m) { return m->stopThinking(); });
}

bool GroupEngine::quit()
{
    return anyMember(getMembers(), [](Player* m) { return m->quit(); });
}

bool GroupEngine::kill()
{
    return anyMember(getMembers(), [](Player* m) { return m->kill(); });
}

// Reaches only the members that are engines, and unlike stopThinking() leaves the score lists
// alone.
bool GroupEngine::stop()
{
    return anyMember(getMembers(), [](Player* m) {
        auto engine = dynamic_cast<Engine*>(m);
        return engine && engine->stop();
    });
}

bool GroupEngine::goPonder()
{
    return anyMember(getMembers(), [](Player* m) { return m->goPonder(); });
}

bool GroupEngine::sendPing()
{
    return anyMember(getMembers(), [](Player* m) {
        auto engine = dynamic_cast<Engine*>(m);
        return engine && engine->sendPing();
    });
}

bool GroupEngine::sendOption(const std::string& optionName, int value)
{
    return anyMember(getMembers(), [&](Player* m) {
        auto engine = dynamic_cast<Engine*>(m);
        return engine && engine->sendOption(optionName, value);
    });
}

bool GroupEngine::oppositeMadeMove(const Move& move, const std::string& moveText)
{
    return anyMember(getMembers(), [&](Player* m) { return m->oppositeMadeMove(move, moveText); });
}

// One attached member is enough here, whereas isSafeToDeattach() needs the consent of all.
bool GroupEngine::isAttached() const
{
    return anyMember(getMembers(), [](Player* m) { return m->isAttached(); });
}

void GroupEngine::newGame()
{
    for (auto member : getMembers()) member->newGame();
}

void GroupEngine::takeBack()
{
    for (auto member : getMembers()) member->takeBack();
}

void GroupEngine::moveNow()
{
    for (auto member : getMembers()) {
        if (auto engine = dynamic_cast<Engine*>(member)) engine->moveNow();
    }
}

void GroupEngine::prepareToDeattach()
{
    for (auto member : getMembers()) member->prepareToDeattach();
}

void GroupEngine::onMoveMade(const Move& move)
{
    for (auto member : getMembers()) member->onMoveMade(move);
}

void GroupEngine::setPurpose(PlayerPurpose p)
{
    for (auto member : getMembers()) member->setPurpose(p);
}

void GroupEngine::updateElapse(int elapse)
{
    for (auto member : getMembers()) member->updateElapse(elapse);
}

void GroupEngine::updateTimeLeft(int timeLeft)
{
    for (auto member : getMembers()) member->updateTimeLeft(timeLeft);
}

bool GroupEngine::updateVariant(ChessVariant v)
{
    bool changed = Player::updateVariant(v);
    // The call stands first in its own condition so that the members are updated even when the
    // group itself has already reported a change.
    if (anyMember(getMembers(), [v](Player* m) { return m->updateVariant(v); })) changed = true;
    return changed;
}

void GroupEngine::deattach()
{
    Player::deattach();
    for (auto member : getMembers()) member->deattach();
}

// Collects the members' fences now and runs them later, so the returned function needs neither the
// group nor its list. Take it before clearMembers(), or it waits for nobody. Do not run it while
// holding recordMutex, which memberMoved() takes.
std::function<void()> GroupEngine::callbackFence() const
{
    // The members' threads call back through this group.
    std::vector<std::function<void()>> fences;
    for (auto member : getMembers()) {
        if (auto engine = dynamic_cast<Engine*>(member)) fences.push_back(engine->callbackFence());
    }
    return [fences] {
        for (const auto& fence : fences) fence();
    };
}

bool GroupEngine::isSafeToDeattach() const
{
    return everyMember(getMembers(), [](Player* m) { return m->isSafeToDeattach(); });
}

bool GroupEngine::candoSyncTaskNow(SyncTask task)
{
    return everyMember(getMembers(), [task](Player* m) {
        auto engine = dynamic_cast<Engine*>(m);
        // Members that are not engines have no sync tasks and do not hold the others back.
        return !engine || engine->candoSyncTaskNow(task);
    });
}

bool GroupEngine::doSyncTask()
{
    bool all = true;
    for (auto member : getMembers()) {
        auto engine = dynamic_cast<Engine*>(member);
        // Each engine gets its call even after another has failed, which is why everyMember() is
        // not used.
        if (engine && !engine->doSyncTask()) all = false;
    }
    return all;
}

// ---- turns ----

void GroupEngine::attach(ChessVariant v, const GameTimeController* tc, MoveReceiver receiver, GameCallback* bundle)
{
    // The group takes the game's receiver before any member is attached, since a member's answer
    // is passed on through it.
    Player::attach(v, tc, std::move(receiver), bundle);
    std::vector<GroupEngineRecord> copy;
    {
        std::lock_guard<std::mutex> guard(recordMutex);
        copy = records;
    }
    // The index stays valid as an identity because records are only appended in the constructor
    // and cleared as a whole, never reordered.
    for (size_t i = 0; i < copy.size(); ++i) copy[i].attach(this, i, v, tc, bundle);
}

bool GroupEngine::go()
{
    resetScoreList();
    std::vector<Player*> members;
    {
        std::lock_guard<std::mutex> guard(recordMutex);
        // All answers are wiped in one locked step before any member starts. Wiping them one by
        // one between the starts could let a leftover move complete the turn, or erase the answer
        // of a quick member.
        for (auto& r : records) {
            r.move = Move::illegalMove;
            r.moveText.clear();
            members.push_back(r.player);
        }
        turnAnswered = false;
    }
    // Runs after the lock is released, because a member may answer at once and memberMoved() needs
    // the lock.
    return anyMember(members, [](Player* m) { return m->go(); });
}

// With three members, the first two answers are stored and return at the search for an empty
// record; the third finds none, sets turnAnswered and reports. The time, clocks and state passed
// on are those of this last answer, even when the rule picks another member's move.
void GroupEngine::memberMoved(size_t index, bool fromEngine, const Move& move, const std::string& moveText,
                              double moveTime, int whiteClock, int blackClock, EngineComputingState state)
{
    Move result = move, ponder = Move::illegalMove;
    std::string resultText;
    {
        // Members answer on their own threads: one lock makes the last
        // answer of a turn, and only that one, report to the game.
        std::lock_guard<std::mutex> guard(recordMutex);
        if (index >= records.size()) return;
        records[index].move = move;
        records[index].moveText = moveText;
        // A further answer in a settled turn still overwrites its record but is not reported
        // again.
        if (turnAnswered) return;
        for (const auto& r : records) {
            // illegalMove, set by go(), marks a record that has no answer yet.
            if (r.move == Move::illegalMove) return;
        }
        turnAnswered = true;
        resultText = records[index].moveText;

        Player* member = records[index].player;
        if (protocol == Protocol::mix) {
            if (BoardCore* board = member->getBoard()) {
                // Locks the board while recordMutex is held, so code holding a board's dataMutex
                // must not wait for recordMutex.
                std::lock_guard<std::mutex> boardGuard(board->dataMutex);
                // The board of the last member to answer stands for the common position; without a
                // board the earlier counts remain.
                plyCount = static_cast<int32_t>(board->histList.size());
                int32_t pieces = 0;
                for (const auto& piece : board->pieces) {
                    if (!piece.isEmpty()) ++pieces;
                }
                pieceCount = pieces;
            }
            getMixResultsLocked(result, resultText, ponder);
        } else if (auto uci = dynamic_cast<UciEngine*>(member)) {
            ponder = uci->getPonderMove();
        }
        for (auto& r : records) {
            // Shares the chosen ponder move with every UCI member. This has to follow the choice,
            // which reads each member's own ponder move.
            if (auto uci = dynamic_cast<UciEngine*>(r.player)) uci->setPonderMove(ponder);
        }
    }
    // Called outside the lock, so the game may start the next turn from within the receiver; go()
    // takes recordMutex again.
    auto receiver = copyMoveReceiver();
    if (receiver) receiver(fromEngine, result, resultText, moveTime, whiteClock, blackClock, state);
}

// Entry for callers that do not hold recordMutex; memberMoved() already does and uses the locked
// variant directly.
void GroupEngine::getMixResults(Move& move, std::string& moveText, Move& ponder)
{
    std::lock_guard<std::mutex> guard(recordMutex);
    getMixResultsLocked(move, moveText, ponder);
}

void GroupEngine::getMixResultsLocked(Move& move, std::string& moveText, Move& ponder)
{
    const int n = static_cast<int>(records.size());
    // Leaves the caller's values untouched, and keeps the modulo operations below from dividing by
    // zero.
    if (n == 0) return;

    auto latest = [this](int i) {
        auto comp = dynamic_cast<CompPlayer*>(records[i].player);
        return comp ? comp->getEngineScore(0, comp->getIdNumber()) : EngineScore();
    };
    auto ponderOf = [this](int i) {
        auto uci = dynamic_cast<UciEngine*>(records[i].player);
        return uci ? uci->getPonderMove() : Move::illegalMove;
    };
    // The first member whose range of this rule holds the value.
    auto inRange = [this, n](auto valueOf) {
        for (int i = 0; i < n; ++i) {
            auto it = memberRanges.find(records[i].player->getName());
            // Ranges are looked up by name, so members without one are passed over, and of two
            // members with the same name the earlier wins.
            if (it == memberRanges.end()) continue;
            const int64_t value = valueOf(i);
            // The lower bound belongs to the range, the upper does not: with ranges 0 to 10 and 10
            // to 40, the value 10 goes to the second member.
            if (it->second.first <= value && value < it->second.second) return i;
        }
        // No range fits, so the first member decides.
        return 0;
    };
    // Both plies of a full move give the same number: 20 and 21 plies both give 10.
    const int32_t moveNumber = plyCount / 2;

    int chosen = 0;
    switch (mixType) {
    case MixType::rangeByScores:
        // Each member is tested with its own score, while the next two rules test one common value
        // against every range.
        chosen = inRange([&](int i) { return static_cast<int64_t>(latest(i).score); });
        break;
    case MixType::rangeByMoveOrder:
        chosen = inRange([&](int) { return static_cast<int64_t>(moveNumber); });
        break;
    case MixType::rangeByPieceTotal:
        chosen = inRange([&](int) { return static_cast<int64_t>(pieceCount); });
        break;
    case MixType::random:
        chosen = std::rand() % n;
        break;
    case MixType::sequence:
        // Members take turns by full move: with three of them, move numbers 0, 1, 2, 3 choose
        // members 0, 1, 2, 0.
        chosen = moveNumber % n;
        break;
    case MixType::highestVote:
    case MixType::lowestVote: {
        struct Vote {
            Move move, ponder;
            int votes = 0;
        };
        std::map<std::string, Vote> votes;
        for (int i = 0; i < n; ++i) {
            auto it = votes.find(records[i].moveText);
            if (it == votes.end()) {
                // The first member to name a move supplies the Move and the ponder move for all
                // who vote for it; the text alone decides what counts as the same move.
                votes[records[i].moveText] = Vote{records[i].move, ponderOf(i), 1};
            } else {
                ++it->second.votes;
            }
        }
        const bool highest = mixType == MixType::highestVote;
        // Starting at 1 means the highest vote needs at least two members to agree; if all differ,
        // the caller's values, the last answer, stand. For e2e4, d2d4, e2e4 the highest vote gives
        // e2e4 and the lowest d2d4. Ties go to the text that sorts first, as the map is ordered by
        // it.
        int best = highest ? 1 : 10000;
        for (const auto& entry : votes) {
            if (highest ? entry.second.votes > best : entry.second.votes < best) {
                best = entry.second.votes;
                move = entry.second.move;
                moveText = entry.first;
                ponder = entry.second.ponder;
            }
        }
        // The results are already written, so the choice by index at the end must not overwrite
        // them.
        return;
    }
    case MixType::highestScore:
    case MixType::lowestScore: {
        const bool highest = mixType == MixType::highestScore;
        int64_t best = highest ? -100000000 : 100000000;
        for (int i = 0; i < n; ++i) {
            const int64_t score = latest(i).score;
            // Strict comparison leaves a tie with the earlier member: scores 30, 55, 55 choose the
            // second for highestScore.
            if (highest ? score > best : score < best) {
                best = score;
                chosen = i;
            }
        }
        break;
    }
    case MixType::highestDepth:
    case MixType::mostNodes: {
        int64_t best = 0;
        for (int i = 0; i < n; ++i) {
            const EngineScore line = latest(i);
            const int64_t value = mixType == MixType::highestDepth ? line.depth : line.nodes;
            // A value of zero never wins, so when no member has reported a depth or node count the
            // first member stays chosen.
            if (value > best) {
                best = value;
                chosen = i;
            }
        }
        break;
    }
    default:
        break;
    }
    // Move, text and ponder move come from the same member, so they belong together.
    move = records[chosen].move;
    moveText = records[chosen].moveText;
    ponder = ponderOf(chosen);
}

}  // namespace quorvel
