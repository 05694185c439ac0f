#pragma once
// The first pieces of a text cut at single blanks, without copies.
#include <cstddef>
#include <string_view>

namespace quorvel {

// The first (at most `wanted`) pieces of text between single blanks, each
// trimmed of white space, empty ones dropped (as splitString(text, ' ')
// cuts them), as views into text; returns how many were found.
size_t leadingPieces(std::string_view text, std::string_view* pieces, size_t wanted);

}  // namespace quorvel
