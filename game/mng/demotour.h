#pragma once
// The pairings of the demo tournament: every engine meets every other one
// twice in a row, once with each colour.
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// (White, Black) pairs in play order; one name plays itself, none gives none.
std::vector<std::pair<std::string, std::string>> demoTourPairings(const std::vector<std::string>& names);

}  // namespace quorvel
