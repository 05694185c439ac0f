#pragma once
// Drawing the index and the id number of a new game: both managers look
// their games up by either, so a number one of their games holds already is
// drawn again.
#include <functional>

namespace quorvel {

// `draw` gives the candidates (std::rand when empty).
int freeGameIndex(const std::function<int()>& draw = {});
int freeGameIdNumber(const std::function<int()>& draw = {});

}  // namespace quorvel
