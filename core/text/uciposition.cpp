// The UCI "position" command of a board's current line.
#include "core/board/boardcore.h"
#include "core/board/historyline.h"

namespace quorvel {

std::string BoardCore::getUciPositionString(const Move& extraMove, const MoveFormat& format) const
{
    std::string s = startFen.empty() ? "position startpos" : "position fen " + startFen;

    if (!histList.empty()) {
        // Only the line of the last record: side lines it passes and moves
        // replaced by it stay out.
        s += " moves";
        for (auto i : historyLineOf(histList, static_cast<int>(histList.size()) - 1)) {
            s += " " + toString_coordinate(histList[static_cast<size_t>(i)].move, format);
        }
    }

    if (extraMove.from != extraMove.dest && extraMove.from >= 0 && extraMove.dest >= 0) {
        if (histList.empty()) s += " moves";
        s += " " + toString(extraMove, format);
    }
    return s;
}

}  // namespace quorvel
