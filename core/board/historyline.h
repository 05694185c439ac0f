#pragma once
// Reading the history vector as a tree of lines (shared by the history and
// rules code of the board; not part of the board's interface).
#include <vector>

#include "core/base/types.h"

namespace quorvel {

// Indexes, oldest first, of the records before a record stamped vr in its
// line, when that record would stand right after record `last`.
std::vector<int> historyLineBefore(const std::vector<Hist>& histList, int last, VariationRec vr);

// The line that ends with record i, that record included (empty for i < 0).
std::vector<int> historyLineOf(const std::vector<Hist>& histList, int i);

// Indexes, oldest first, of the main line's records: the side lines stand
// between them in the vector.
std::vector<int> historyMainLine(const std::vector<Hist>& histList);

// Whether records 0..i all belong to the main line: the line of record i is
// then simply those records, and no list of them need be built.
bool historyIsMainLineUpTo(const std::vector<Hist>& histList, int i);

}  // namespace quorvel
