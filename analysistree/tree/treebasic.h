#pragma once
// The storage half of an analysis tree: the nodes by list and by hash key,
// the root, recomputation over the whole graph, the user's place in the
// tree, board replay, branch removal, the tree file, states, events,
// statistics, verification and EPD exchange.
//
// treeMutex guards the nodes, their links and scores.  It is not
// recursive: the underscore forms run under it, the plain forms take it.
// The event listener must not take it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysistree/tree/node.h"
#include "analysistree/tree/nodepool.h"
#include "core/base/jsonsavable.h"
#include "game/base/timemeasure.h"
#include "game/files/backupmng.h"

namespace quorvel {
class BoardCore;
class EngineScore;
}

namespace dpa {

class LoadWalks;
class TreeRecord;
struct ChildLimit;

enum class Event : int {
    nodeEvaluated = 0,
    nodesChanged = 1,
    stateChanged = 2,
    dataLoaded = 3,
    currentNodeChanged = 4,
    expandStuck = 5,
    allEvaluated = 6
};

enum class TreeError : int {
    unreachableNodes = 0,
    brokenHashKeys = 1,
    illegalMoves = 2
};

// EPD lines of positions by ascending key, one a key, each a view into
// text: a line per evaluated position of a million-node tree would be as
// many allocations, and as many small blocks for the heap to sort out later.
// A line is longer than a short string, so text's buffer moves with it.
struct EpdLines {
    std::string text;
    std::vector<std::pair<uint64_t, std::string_view>> lines;
};

// A flat copy of the nodes taken under the lock; written after it is let go.
struct TreeSnapshot {
    struct Item {
        StoredFields fields;
        uint32_t firstChild = 0;
        uint32_t childCount = 0;
    };
    std::vector<Item> nodes;
    std::vector<std::pair<uint32_t, uint32_t>> children;   // packed move, child index
    std::string engineName;
    int64_t elapsed = 0;
    uint64_t counters[6] = {0, 0, 0, 0, 0, 0};
    int idx = 0;
    std::string name, variant, fen;

    void write(std::ostream& out) const;
};

class TreeBasic : public quorvel::JsonSavable, public quorvel::TimeMeasure {
public:
    using Step = MoveNode;
    using HappenedCallback = std::function<void(Event)>;

    explicit TreeBasic(TreeRecord* record);
    ~TreeBasic() override;
    TreeBasic(const TreeBasic&) = delete;
    TreeBasic& operator=(const TreeBasic&) = delete;

    // ---- storage (under treeMutex) ----
    void append(Node* node);
    void reset();
    void clearVisitedFlags();
    bool isValid() const;
    Node* findNode(uint64_t key) const;
    size_t nodeCount() const { return nodeList.size(); }

    // ---- recomputation (under treeMutex) ----
    // Plies, subtree sizes, heights, the lower-ply marks and (with scores)
    // the propagated scores and limits, over the whole graph.
    void updateNodeInfo(bool propagate);
    void _limitNodes();
    void limitNodes();
    void limitNode(Node* node);
    void limitNodesForBook(int mode, int value);
    void setBestLine(Node* node, std::set<Node*> path);
    // The best line marked again from the root.
    void _updateBestLine();
    int limitFor(size_t childCount) const;
    ChildLimit childLimit() const;

    // ---- navigation (GUI thread; take treeMutex) ----
    bool moveFirst();
    bool moveForward(unsigned i);
    bool movePrev();
    // Views hold keys, not nodes: the child of the current node with that
    // key becomes current; false when it is no child (any more).
    bool moveForwardByKey(uint64_t key);
    // The board set to the node of that key; false when there is none.
    bool updateBoardByKey(quorvel::BoardCore* board, uint64_t key, bool withScores) const;
    bool setDisplaySequence(const Step& step);
    void updateShowBoard();
    bool getMoveSequence(Node* node, std::vector<Step>& sequence, std::set<uint64_t>& keySet) const;
    void updateBoard(quorvel::BoardCore* board, const std::vector<Step>& sequence, bool withScores) const;
    bool updateBoard(quorvel::BoardCore* board, Node* node, bool withScores) const;

    // ---- branches ----
    void branchInfo(Node* node, bool& includesRoot, uint64_t& nodeCount, uint64_t& evaluatedCount,
                    uint64_t& outerParents);
    unsigned removeBranch(Node* node);

    // ---- the tree file ----
    Json::Value createJsonForSaving() override;
    bool parseJsonAfterLoading(Json::Value& json) override;
    // Streams the file into the (emptied) node list; under treeMutex.
    // False when it cannot be read or the result is invalid.  With walks,
    // a big tree's recomputation runs beside the linking (_finishLoad).
    bool readTreeFile(const std::string& path, LoadWalks* walks = nullptr);
    // The recomputation after a load (updateNodeInfo(true), _limitNodes()):
    // from the walks over the file's arrays when they ran and every link
    // held, else by the node walks.  True when the walks' values served.
    bool _finishLoad(const LoadWalks& walks);
    // Fills s (under treeMutex), using the room it already has.
    void fillSnapshot(TreeSnapshot& s);
    void requestSave(int ticks);
    // Writes the tree file now; false when it could not be written.
    bool save();
    void updateEngineStats(const quorvel::EngineScore& score, uint64_t timeMs, uint64_t idleMs,
                           uint64_t crashes);

    // ---- states and events ----
    virtual void tickWork();
    bool isComputing() const { return state > 4; }
    bool isDataLoaded() const { return state > 3; }
    bool isSafeToDelete() const { return state == 7; }
    int getElapsedTimeInSecond() const;
    void logHappend(Event event);
    void setHappenedCallback(HappenedCallback callback);

    // ---- verification, statistics, EPD, whole-tree tools ----
    void process_verify();
    std::map<TreeError, uint64_t> verify(const std::function<void(Node*)>& callback);
    std::map<int, uint64_t> stats();
    EpdLines createEPDMap();
    // lines: one a key (a node has one key, so no node is read twice).
    unsigned importEPD(const std::vector<std::pair<uint64_t, std::string_view>>& lines, bool overwrite);
    unsigned resetAllScores(bool all);
    void expandToPly(int ply);
    bool _expand_fully(Node* node);
    std::map<int, int> correlate(const quorvel::BoardCore* board);

    virtual void after_expand(bool propagate) = 0;
    virtual void load() = 0;
    virtual void process_expand() = 0;
    virtual void process_evaluate() = 0;

    // The root node of the record's position (no lock, empty list).
    Node* createRoot();
    // Gives the node every legal move of its position that leads to a
    // position not yet linked; under treeMutex.  Number of links made.
    int expandAllMoves(Node* node, quorvel::BoardCore* board, bool lowerPly);

    TreeRecord* record;
    std::atomic<int> state{0};
    std::atomic<int> elapsedSeconds{0};   // the tick loads it, the GUI shows it
    bool hasWdlData = false;
    quorvel::BoardCore* workBoard = nullptr;
    quorvel::BoardCore* showBoard = nullptr;
    std::string engineName;
    std::string maxBranchingFen, longestLinePgn;
    std::vector<Step> displaySequence;
    Node* currentNode = nullptr;
    mutable std::mutex treeMutex;
    std::mutex statsMutex;
    HappenedCallback happenedCallback;
    std::function<void()> savedCallback;
    std::vector<Node*> nodeList;
    uint32_t maxPly = 0;
    uint64_t engineHits = 0, engineNodes = 0, engineDepths = 0, engineTime = 0, engineIdle = 0,
             engineCrashes = 0;
    Node* root = nullptr;
    std::atomic<uint8_t> loadError{0};
    // The last verification's counts: written under treeMutex and
    // errorsMutex, read by the GUI under errorsMutex alone (a verification
    // may hold treeMutex for a second).
    std::map<TreeError, uint64_t> errors;
    std::map<TreeError, uint64_t> verificationErrors() const;
    std::atomic<bool> running{true};
    quorvel::BackupMng backupMng;
    std::atomic<int> saveCountdown{-1};
    std::unordered_map<uint64_t, Node*, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       nodepool::Allocator<std::pair<const uint64_t, Node*>>>
        nodeIndex;
    // Raised by every deletion of nodes: views drop nodes of an older one.
    std::atomic<uint64_t> generation{0};
    // Whether the last save failed (the old file then stays).
    std::atomic<bool> lastSaveFailed{false};
    // Milliseconds the last save held treeMutex.
    std::atomic<int64_t> lastSaveLockMs{0};
    // The status line's counts over the nodes not ignored and within the
    // limits, kept by every change of a score, a child list or those marks
    // (under treeMutex): a refresh reads them instead of the whole list.
    struct StatusCounts {
        uint64_t leaves = 0;
        uint64_t evaluatedLeaves = 0;
        uint64_t evaluated = 0;   // leaves and inner nodes
    };
    StatusCounts statusCounts;
    // A node's share added (sign 1) or taken away (-1); the whole list.
    void _countNode(const Node* node, int sign);
    void _recount();
    // The evaluation resumes from here: nodes before it need no engine or
    // have one.  Moved back by everything that makes a node need a score.
    size_t evalCursor = 0;
    // Nodes marked `computing`.
    size_t computingCount = 0;
    // Searches of a node that ended without a score, this run, and the
    // engine of the last one.
    struct Failures {
        int count = 0;
        std::string lastEngine;
    };
    std::unordered_map<const Node*, Failures> failures;
    void _resetEvalCursor();

protected:
    void _updateShowBoard();
    void _moveFirst();
    // Replays a path onto board without the tree's lock (the caller has it).
    bool _replay(quorvel::BoardCore* board, Node* node, bool withScores) const;
    std::map<TreeError, uint64_t> _verifyWalk(const std::function<void(Node*)>& callback,
                                              const std::function<void(Node*)>& onEnter);
    void _deleteAll();
    // Breadth-first distance from the root by node index (the list numbered
    // first); UINT32_MAX when unreachable.
    std::vector<uint32_t> _levels();

    std::mutex eventMutex;
    std::mutex saveMutex;
    mutable std::mutex errorsMutex;
    void _setErrors(std::map<TreeError, uint64_t> found);
    // Set by a failed load: the next save first keeps the file as ".broken".
    bool keepBrokenFile = false;
};

}  // namespace dpa
