#pragma once
// The analysis panel's status line: the counts the tree keeps, read under
// its lock (a try-lock: a busy tree keeps the old text), and the texts made
// of them.
#include <cstdint>

#include <QString>

namespace dpa {
class TreeBasic;
}

namespace dpastatus {

struct Counts {
    uint64_t nodes = 0;
    uint64_t leaves = 0;
    uint64_t evaluatedLeaves = 0;
    uint64_t evaluated = 0;   // leaves and inner nodes
    uint32_t maxPly = 0;
};

// False while another thread holds the tree.
bool count(const dpa::TreeBasic* tree, Counts& counts);
// "3 NPM", "36 NPH", "25 kNPS" ... of evaluated nodes in seconds.
QString speedText(uint64_t evaluated, int64_t seconds);
// The line of a tree in that state (1 and 3 show "Loading...").
QString statusText(int state, const Counts& counts, int64_t seconds);

}  // namespace dpastatus
