#pragma once
// One position of an analysis tree.  Positions are found by hash key, so a
// node can have many parents and the graph can hold cycles (repetitions).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "analysistree/tree/nodepool.h"
#include "core/base/move.h"

namespace dpa {

class Node;

constexpr int ScoreNull = 123456;
constexpr uint16_t PlyUnknown = 10000;

// The small lists of a node: from the node pool while they are small.
template <class T>
using NodeVector = std::vector<T, nodepool::Allocator<T>>;

struct MoveNode {
    MoveNode() = default;
    MoveNode(const quorvel::MoveFull& move_, Node* node_) : move(move_), node(node_) {}

    std::string toString() const;

    quorvel::MoveFull move;
    Node* node = nullptr;
};

struct LoadedChild {
    quorvel::MoveFull move;
    uint32_t idx = 0;
};

// A whole number of a tree file: magnitude and sign.
struct FileNumber {
    uint64_t mag = 0;
    bool neg = false;
};

// The values a tree file keeps of a node: the numbers of "v", checked.
struct StoredFields {
    uint64_t hashKey = 0;
    int32_t oScore = ScoreNull;
    uint16_t flags = 0;
    uint8_t oWdl[3] = {0, 0, 0};
    uint16_t depth = 0;
    uint32_t elapsed = 0;
    uint64_t nodes = 0;

    // From the numbers of "v"; false when one is out of its range.  Missing
    // ones keep their defaults, extra ones are ignored.
    bool fromNumbers(const FileNumber* values, size_t count);
};

class Node {
public:
    enum Flag : uint16_t {
        closed = 0x0001,
        storedMask = 0x000F,        // the marks a tree file keeps
        outOfLimit = 0x0010,
        expanded = 0x0020,
        computing = 0x0040,
        visited = 0x0080,
        reached = 0x0100,
        expandable = 0x0200,
        lowerPlyChild = 0x0400,
        unreachable = 0x0800,
        bestLine = 0x1000,
        bookExcluded = 0x4000
    };

    Node() = default;

    // From the shared node pool (analysistree/tree/nodepool.h).
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    void insertChild(const quorvel::MoveFull& move, Node* child);
    // Parents stay sorted by address, without duplicates.
    void insertParent(Node* parent);
    void removeParent(Node* parent);
    bool hasParent(const Node* parent) const;
    unsigned childrenSize() const { return static_cast<unsigned>(children.size()); }
    bool hasChild(const Node* child) const;

    void setOScore(int value, bool isMate);
    void resetScores();
    bool isScoreNull() const { return score == ScoreNull; }
    bool isClosed() const { return flags & closed; }
    bool hasWDL() const;
    bool isValid() const { return hashKey != 0; }
    bool isSmaller(const Node* other, bool useOwn) const;
    bool has(Flag f) const { return flags & f; }
    void set(Flag f) { flags = static_cast<uint16_t>(flags | f); }
    void clear(Flag f) { flags = static_cast<uint16_t>(flags & ~f); }

    bool propagateScoreFromChildren(bool sort);
    // Recomputes the parents towards the root; the caller holds the tree's
    // lock and has cleared `visited` on every node, or passes a fresh
    // non-zero epoch, which marks by walkEpoch instead.  newlyScored, when
    // given, counts the parents that got their first score and are neither
    // ignored nor out of the limits (the status line's counts).
    void propagateScore(bool sort, uint32_t epoch = 0, uint64_t* newlyScored = nullptr);
    void sortChildrenByScores();

    bool flag_canVisit();
    // Walks are iterative: a file may hold a chain of a million nodes.
    void visitSubNodes();
    uint32_t updateNodeInfo();

    unsigned childrenSizeForTree() const;
    MoveNode childAtForTree(unsigned i) const;

    static Node* load(const Json::Value& v);
    Json::Value saveToJson() const;
    void setStored(const StoredFields& fields);
    StoredFields stored() const;
    std::string toEPDString() const;

    static std::string toString(int score, bool pawnUnit);
    std::string scoreString() const { return scoreString(score); }
    static std::string scoreString(int score);
    std::string getWDLString(bool flip) const;
    std::string computingString_standard(bool pawnUnit, bool flip, int precision) const;

    static uint32_t packMove(const quorvel::MoveFull& move);
    // False when a square, the promotion or the piece type is out of range.
    static bool unpackMove(uint64_t packed, quorvel::MoveFull& move);
    // A mate distance n as a stored score (n <= 0: the side to move is mated).
    static int mateScore(int n) { return n > 0 ? 100000 - n : -100000 - n; }
    // An engine's score the tree can hold as it means it: centipawns below
    // the mate band (|s| > 99000), mates within it.
    static bool isSoundEngineScore(int value, bool isMate)
    {
        return isMate ? value > -1000 && value < 1000 : value > -99000 && value < 99000;
    }

    uint32_t idx = 0;
    int32_t score = ScoreNull;
    int32_t oScore = ScoreNull;
    uint8_t wdl[3] = {0, 0, 0};
    uint8_t oWdl[3] = {0, 0, 0};
    uint64_t hashKey = 0;
    uint64_t nodes = 0;
    uint16_t flags = 0;
    uint16_t ply = 0;
    uint16_t depth = 0;
    uint16_t height = 0;
    uint32_t subtreeCnt = 0;
    uint32_t elapsed = 0;
    int32_t layoutX = 0, layoutY = 0;
    uint32_t walkEpoch = 0;         // the hand-out's walk marks, by epoch
    NodeVector<Node*> parents;
    NodeVector<MoveNode> children;
    std::vector<LoadedChild> loadedChildren;
};

// Child order: scored children ascending, unscored last.
inline bool childBefore(const MoveNode& a, const MoveNode& b)
{
    return a.node->score != ScoreNull && (b.node->score == ScoreNull || a.node->score < b.node->score);
}

}  // namespace dpa
