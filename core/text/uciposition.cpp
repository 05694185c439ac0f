// The UCI "position" command of a board's current line.
#include "core/board/boardcore.h"
#include "core/board/historyline.h"
#include "core/text/ucipositiontext.h"

namespace quorvel {

std::string BoardCore::getUciPositionString(const Move& extraMove, const MoveFormat& format) const
{
    const int last = static_cast<int>(histList.size()) - 1;

    // Sent before every search: built in one buffer of the right size.
    std::string s;
    s.reserve(startFen.size() + 24 + 6 * (histList.size() + 1));
    beginUciPosition(s, startFen, !histList.empty() || isUciExtraMove(extraMove));

    // Only the line of the last record: side lines it passes and moves
    // replaced by it stay out.
    auto add = [&](int i) {
        s += ' ';
        s += toString_coordinate(histList[static_cast<size_t>(i)].move, format);
    };
    if (historyIsMainLineUpTo(histList, last)) {
        for (int i = 0; i <= last; i++) add(i);
    } else {
        for (int i : historyLineOf(histList, last)) add(i);
    }

    endUciPosition(s, *this, extraMove, format);
    return s;
}

}  // namespace quorvel
