#pragma once
// The working analysis tree of the active project: loading, growth
// (automatic, by hand, from games and books), evaluation by the engine pool,
// and folding other trees in.
//
// Lock order: handoutMutex, then treeMutex.  Analysers are deleted only
// without treeMutex (their destructors take it).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysistree/tree/treebasic.h"
#include "engine/toolengines/enginewatch.h"
#include "game/base/timecontroller.h"

namespace quorvel {
class Analyser;
class BoardCore;
struct EngineLog;
struct BookMove;
struct BookPolyglotItem;
class EngineScore;
}

namespace dpa {

class VkaAnalyser;

class Tree : public TreeBasic {
public:
    using LogFunction = std::function<void(int, const quorvel::EngineLog&)>;

    explicit Tree(TreeRecord* record);
    ~Tree() override;

    void kickStart();
    void requestLoad(const std::string& path);
    void load() override;
    void flipResume();
    void stop();
    void stopAndDestroy();
    // What the engine that last left the evaluation did ("Engine NAME
    // crashed (signal 11)"); empty while none has.  An engine is restarted
    // once, out of the run at its second failure; the run ends when none
    // of the set is left.  Positions left without a score after maxTries
    // searches are told here too when the run ends.
    std::string engineFailure() const;

    void process_expand() override;
    int process_expand(Node* node, quorvel::BoardCore* board);
    void after_expand(bool propagate) override;
    bool expand_manually(Node* node, const std::vector<quorvel::MoveFull>& moves);
    // The user's "ignored" mark of a node (by key): the parents' scores,
    // order and best line follow at once, and a save is requested.  False
    // when the node is gone.
    bool setIgnored(uint64_t key, bool on);
    int expandByBoard(quorvel::BoardCore* board, int fromPly, int toPly, bool finish);
    // Book walks; keepGoing, when given, ends the walk at its next node once
    // cleared (the file expander's Stop).
    int expand(int minPly, int maxPly, std::function<std::vector<quorvel::BookPolyglotItem>(uint64_t)> probe,
               bool finish, const std::atomic<bool>* keepGoing = nullptr);
    int expand(int minPly, int maxPly, std::function<std::vector<quorvel::BookMove>(const quorvel::BoardCore*)> probe,
               bool finish, const std::atomic<bool>* keepGoing = nullptr);

    // Jobs holding the tree: it is not deleted while they run.
    std::atomic<int> pins{0};

    void process_evaluate() override;
    // Called by an analyser with its result, under treeMutex.
    void storeResult(Node* node, const quorvel::EngineScore& score, uint64_t timeMs);
    // The analyser's search ended without a result it could store (no
    // score, failed start, engine lost): the node may be handed out again.
    // failed: the engine gave no score or was lost; a node that fails
    // maxTries times is left alone until the next start.
    // engine: the one that failed, whose next search goes to another node.
    void _releaseNode(Node* node, bool failed = false, const std::string& engine = std::string());
    // An analyser goes while its node is computing: the engine is lost.
    void lostEngine(Node* node, uint64_t key, const std::string& engine);
    // Whether node (by address and key) is still a node of this tree.
    bool _isAlive(const Node* node, uint64_t key) const;
    quorvel::TimeControllerRecord timeControl() const;
    // Wakes the hand-out worker for an analyser that just became idle.
    void analyserIdle(VkaAnalyser* analyser);

    int importEval(Tree* other);
    int merge(Tree* other);
    int merge(Node* otherNode);

    // The engine set: (name, count) of the manager's engine and of each
    // chosen remote engine.
    static std::vector<std::pair<std::string, int>> engineSet();

    // The hook every analyser logs through; read under its lock, so that
    // clearing it stops the lines at once.
    static void setLogFunction(LogFunction f);
    static void forwardLog(int index, const quorvel::EngineLog& log);

    // Evaluations handed out and how long the hand-out waited (bench).
    struct HandoutStats {
        std::vector<int64_t> gapsUs;       // idle report -> "go" written
        std::vector<int64_t> resultLockUs; // treeMutex held per result
        // The parts of each gap: in the queue, waiting for the locks, in compute.
        std::vector<int64_t> queueUs, lockUs, computeUs;
    };
    HandoutStats takeHandoutStats();
    void noteResultLock(int64_t us);

protected:
    // One node needing a score for an idle analyser; the board gets its
    // position.  Nodes without legal moves are scored here.  Under treeMutex.
    // otherEngines: another engine of the set is running, so nodes this
    // engine lost last are left to it.
    Node* _nextNodeToEvaluate(quorvel::BoardCore* board, const std::string& engine, bool otherEngines);
    bool _needsScore(const Node* node) const;
    bool _scoreWithoutEngine(Node* node, quorvel::BoardCore* board);
    bool _handOut(VkaAnalyser* analyser, quorvel::BoardCore* board, bool otherEngines);
    static bool hasOtherEngine(const std::vector<VkaAnalyser*>& analysers, const VkaAnalyser* analyser);
    // True while a node waits for or is under an engine (under treeMutex).
    bool _evaluationPending();
    // State 6 done: 5 when expansion is automatic, else 4 and allEvaluated.
    void _endEvaluation();
    void handoutLoop();
    void startWorker();
    void stopWorker();
    using BookProbe = std::function<std::vector<quorvel::Move>(quorvel::BoardCore*, bool&, bool)>;
    int bookStep(int minPly, int maxPly, Node* node, const BookProbe& probe);
    int bookWalk(int minPly, int maxPly, const BookProbe& probe, bool finish, const std::atomic<bool>* keepGoing);
    // Takes failed engines out of the pool and counts them against the run;
    // true when every engine of the set is out (under handoutMutex).
    bool watchEngines();
    // The engine set without the engines out of the run (under handoutMutex).
    std::vector<std::pair<std::string, int>> runEngineSet() const;
    void noteEngineFailure(const quorvel::EngineFailure& failure);
    std::map<std::string, quorvel::EngineRunGuard> engineGuards;   // under handoutMutex
    std::set<std::string> failedEngines;                           // under handoutMutex
    mutable std::mutex failureMutex;
    std::string failureText;                                       // under failureMutex
    // Analysers of this tree in the pool (under handoutMutex).
    std::vector<VkaAnalyser*> ownAnalysers() const;
    static quorvel::Analyser* makeAnalyser(const std::string& name);

    std::mutex handoutMutex;
    quorvel::BoardCore* handoutBoard = nullptr;   // under handoutMutex
    std::thread worker;
    std::mutex queueMutex;
    std::condition_variable queueCv;
    std::deque<std::pair<VkaAnalyser*, std::chrono::steady_clock::time_point>> idleQueue;
    bool workerStop = false;
    uint32_t walkEpoch = 0;
    bool limitsDirty = false;
    void _ensureLimits();
    std::mutex statsLock;
    HandoutStats handoutStats;

public:
    // Ends searches whatever the engine does: a search in depth mode with no
    // line for silenceLimitMs, or past twice its move time plus a margin,
    // is told to stop; an engine that does not answer "stop" within
    // stopAnswerMs is given up (its node goes to another engine).
    static int64_t silenceLimitMs;
    static int64_t stopAnswerMs;
    static constexpr int maxTries = 3;

protected:
    static std::mutex logMutex;
    static LogFunction vkaLogFunction;
};

}  // namespace dpa
