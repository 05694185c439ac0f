#pragma once
// The recomputation after a big tree file is read: plies, subtree sizes,
// heights, marks, scores and child order, found over the reader's flat
// arrays on a thread of its own while the reader links the nodes.  Walking
// a million nodes spread over the heap takes hundreds of milliseconds; the
// arrays are read in order and fit in a few dozen megabytes.  The values
// are those of the node walks (TreeBasic::updateNodeInfo(true), then
// _limitNodes()) on a freshly read tree, which stay for everything else.
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace dpa {

class Node;
struct StoredFields;

// How many children of a node are within the record's limit (the "top"
// moves, or that percent of them), at least one.
struct ChildLimit {
    int top = 1;
    int topMode = 0;
    int of(size_t childCount) const;
};

class LoadWalks {
public:
    using Link = std::pair<uint32_t, uint32_t>;   // packed move, child index

    // Smaller trees are left to the node walks: they take no longer than
    // starting a thread.  Tests lower it.
    static size_t minNodes;

    LoadWalks() = default;
    ~LoadWalks();
    LoadWalks(const LoadWalks&) = delete;
    LoadWalks& operator=(const LoadWalks&) = delete;

    // What the reader keeps of each node, in list order.
    void reserve(size_t nodes) { stored.reserve(nodes); }
    void addNode(const StoredFields& fields);
    size_t nodeCount() const { return stored.size(); }
    // Starts the walks over node i's links, links[first[i] .. first[i + 1])
    // (the last node's up to the end); both stay as they are until join().
    // expandingMode 0 sets no limits.
    void start(const std::vector<Link>& links, const std::vector<uint32_t>& first, ChildLimit limit,
               int expandingMode);
    void join();
    // Writes the results into the nodes read, linked in the file's order;
    // false, leaving them untouched, when the walks did not run or found a
    // link out of range.  The caller recounts the status line's counts.
    bool applyTo(const std::vector<Node*>& nodes, uint32_t& maxPly) const;

private:
    struct Stored {
        int32_t oScore;
        uint8_t oWdl[3];
        uint8_t closed;
    };
    // Sixteen bytes a node: a million of them are alive beside the nodes.
    struct Result {
        int32_t score;
        uint32_t subtreeCnt;
        uint16_t ply;
        uint16_t height;
        uint8_t wdl[3];
        uint8_t marks;   // of Mark
    };
    enum Mark : uint8_t {
        outOfLimit = 1,
        visited = 2,
        lowerPlyChild = 4,
        unreachable = 8,
        bestLine = 16,
        reordered = 32   // the children were sorted by score
    };
    static uint16_t nodeFlags(uint8_t marks);

    void run();
    bool linksInRange() const;
    size_t begin(uint32_t node) const { return (*first)[node]; }
    size_t end(uint32_t node) const;
    uint32_t child(size_t link) const { return (*links)[link].second; }
    // The k-th child of node in the order the walks left it.
    uint32_t childAt(uint32_t node, size_t k) const { return child(begin(node) + order[begin(node) + k]); }

    void levels(std::vector<uint32_t>& level, std::vector<uint32_t>& queue) const;
    void subtreeSizes(std::vector<uint8_t>& seen);
    void heightAndLowerPly(uint32_t node);
    void propagate(uint32_t node);
    void markBestLine(std::vector<uint8_t>& seen);
    void markLimits(std::vector<uint8_t>& seen);

    std::vector<Stored> stored;
    const std::vector<Link>* links = nullptr;
    const std::vector<uint32_t>* first = nullptr;
    ChildLimit limit;
    int expandingMode = 0;
    std::thread worker;
    bool started = false;
    bool ok = false;
    bool anyScore = false;
    uint32_t maxLevel = 0;
    std::vector<Result> results;
    // Per link, the offset within its node's links of the child at that
    // place: the file's order until a node's children are sorted.
    std::vector<uint32_t> order;
};

}  // namespace dpa
