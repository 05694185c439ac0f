#pragma once
// The UCI "position" command of the line last sent, kept with the moves it
// names: before the next search the game has usually only added a move or
// two, or a tool has gone to a neighbouring line, so only the moves after
// the common beginning are written out again.
#include <algorithm>
#include <cstddef>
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
        if (!sameStart(board, format)) {
            forget();
            variant = board.variant;
            startFen = board.startFen;
            textFormat = format;
            valid = true;
        }
        // The kept moves the board's line begins with stay; a line that
        // differs from the last one in its last moves writes only those.
        size_t kept = 0;
        const size_t common = std::min(moves.size(), hist.size());
        while (kept < common && moves[kept] == static_cast<const Move&>(hist[kept].move)) ++kept;
        moves.resize(kept);
        textEnds.resize(kept);
        movesText.resize(kept ? textEnds.back() : 0);
        // A move's text is made from its squares and promotion alone.
        for (size_t i = kept; i < hist.size(); ++i) {
            movesText += ' ';
            movesText += board.toString_coordinate(hist[i].move, format);
            moves.push_back(hist[i].move);
            textEnds.push_back(movesText.size());
        }

        std::string s;
        s.reserve(startFen.size() + 32 + movesText.size());
        beginUciPosition(s, startFen, !hist.empty() || isUciExtraMove(extraMove));
        s += movesText;
        endUciPosition(s, board, extraMove, format);
        return s;
    }

private:
    // Whether the kept moves are of the board's start, written the same way.
    bool sameStart(const BoardCore& board, const MoveFormat& format) const
    {
        return valid && board.variant == variant && board.startFen == startFen &&
               format.xqLetterSet == textFormat.xqLetterSet && format.xqRankFromOne == textFormat.xqRankFromOne &&
               std::memcmp(format.signs, textFormat.signs, sizeof format.signs) == 0;
    }

    void forget()
    {
        moves.clear();
        textEnds.clear();
        movesText.clear();
        valid = false;
    }

    bool valid = false;
    ChessVariant variant = ChessVariant::standard;
    std::string startFen;
    MoveFormat textFormat;
    std::vector<Move> moves;
    // Where each move's text ends in movesText.
    std::vector<size_t> textEnds;
    std::string movesText;      // " e2e4 e7e5 ..." for moves
};

}  // namespace quorvel
