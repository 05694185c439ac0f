/*
 * Cuts the text in one forward pass, storing views that stay usable only as long as its characters
 * do.
 */
#include "core/base/leadingpieces.h"

namespace quorvel {

size_t leadingPieces(std::string_view text, std::string_view* pieces, size_t wanted)
{
    auto isBlank = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    size_t found = 0;
    size_t p = 0;
    while (p < text.size() && found < wanted) {
        size_t stop = text.find(' ', p);
        if (stop == std::string_view::npos) stop = text.size();
        size_t first = p, last = stop;
        while (first < last && isBlank(text[first])) ++first;
        while (last > first && isBlank(text[last - 1])) --last;
        // In "a  b" the second search stops where it starts, so that empty piece takes no slot.
        if (last > first) pieces[found++] = text.substr(first, last - first);
        p = stop + 1;
    }
    return found;
}

}  // namespace quorvel
