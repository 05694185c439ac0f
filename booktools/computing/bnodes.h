#pragma once
// One node of an engine-computed tree and the header of its resume file:
// the node is exactly its 16-byte record in that file.
#include <cstdint>

namespace computedbook {

// A node's score when it has none.
constexpr int32_t noScore = 0x0FFFFFFF;
constexpr uint16_t fileMagic = 0x573E;
constexpr int headerSize = 64;
constexpr int maxPlyLimit = 99;

// Bits of BNodes::flags; they only grow.
enum NodeFlag : uint8_t { flagRequested = 1, flagScored = 2, flagExpanded = 4 };

// 0: evaluate from the root and expand the good nodes only; 1: the full
// tree to the maximum ply, leaves evaluated.
enum Method : uint8_t { methodForward = 0, methodFullTree = 1 };

}  // namespace computedbook

struct BNodes {
    // Centipawns for the side that made the node's move; noScore when none.
    int32_t score = computedbook::noScore;
    int32_t parent = -1;    // -1: a move of the start position
    uint8_t flags = 0;
    // Method 0: the node's ply (1 for a move of the start position);
    // method 1: the plies still generated below the node (0: a leaf).
    int8_t ply = 0;
    int8_t from = 0;
    int8_t dest = 0;
    int8_t promotion = 0;
    uint8_t reserved[3] = {0, 0, 0};

    bool hasScore() const { return score != computedbook::noScore; }
};
static_assert(sizeof(BNodes) == 16, "a node is its 16-byte file record");

namespace computedbook {

// The first 12 bytes of the resume file's header.
struct RunHeader {
    uint16_t magic = fileMagic;
    uint8_t method = methodForward;
    uint8_t maxPly = 1;
    int32_t threshold = 0;
    int32_t nodeCount = 0;
};

}  // namespace computedbook
