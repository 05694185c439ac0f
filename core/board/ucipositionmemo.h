#pragma once
// The UCI "position" command of the line last sent, kept with the moves it
// names: before the next search the game has usually only added a move or
// two, so only those are written out again.
#include <cstring>
#include <string>
#include <vector>

#include "core/board/boardcore.h"
#include "core/board/historyline.h"
#include "core/text/ucipositiontext.h"

namespace quorvel {

class UciPositionMemo {
public:
    // Equal to board.getUciPositionString(extraMove, format); no lock is
    // taken.
    std::string positionOf(const BoardCore& board, const Move& extraMove, const MoveFormat& format)
    {
        const std::vector<Hist>& hist = board.histList;
        // A line that leaves the main line is rare: it is written in full.
        if (!historyIsMainLineUpTo(hist, static_cast<int>(hist.size()) - 1)) {
            forget();
            return board.getUciPositionString(extraMove, format);
        }
        if (!fits(board, format)) {
            forget();
            variant = board.variant;
            startFen = board.startFen;
            textFormat = format;
            valid = true;
        }
        // A move's text is made from its squares and promotion alone.
        for (size_t i = moves.size(); i < hist.size(); ++i) {
            movesText += ' ';
            movesText += board.toString_coordinate(hist[i].move, format);
            moves.push_back(hist[i].move);
        }

        std::string s;
        s.reserve(startFen.size() + 32 + movesText.size());
        beginUciPosition(s, startFen, !hist.empty() || isUciExtraMove(extraMove));
        s += movesText;
        endUciPosition(s, board, extraMove, format);
        return s;
    }

private:
    // Whether the kept moves begin the board's line, from the same start and
    // written the same way.
    bool fits(const BoardCore& board, const MoveFormat& format) const
    {
        if (!valid || board.variant != variant || board.startFen != startFen || moves.size() > board.histList.size()
            || format.xqLetterSet != textFormat.xqLetterSet || format.xqRankFromOne != textFormat.xqRankFromOne
            || std::memcmp(format.signs, textFormat.signs, sizeof format.signs) != 0) {
            return false;
        }
        for (size_t i = 0; i < moves.size(); ++i) {
            if (!(moves[i] == static_cast<const Move&>(board.histList[i].move))) return false;
        }
        return true;
    }

    void forget()
    {
        moves.clear();
        movesText.clear();
        valid = false;
    }

    bool valid = false;
    ChessVariant variant = ChessVariant::standard;
    std::string startFen;
    MoveFormat textFormat;
    std::vector<Move> moves;
    std::string movesText;      // " e2e4 e7e5 ..." for moves
};

}  // namespace quorvel
