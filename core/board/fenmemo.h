#pragma once
// The FEN of the position last asked for, kept while the board stands there:
// an engine sends many lines on one position.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/board/boardcore.h"

namespace quorvel {

class FenMemo {
public:
    // board.getFen(false, false) into fen. The board's key must fit its
    // squares (the key stands for the position); no lock is taken.
    void fenOf(const BoardCore& board, std::string& fen)
    {
        Stamp now;
        now.variant = board.variant;
        now.side = board.side;
        now.key = board.hashKey;
        now.plies = board.histList.size();
        now.quietCnt = board.quietCnt;
        now.startFullMove = board.startFullMove;
        if (!board.histList.empty()) {
            const Hist& last = board.histList.back();
            now.lastMove = last.move;
            now.lastKey = last.hashKey;
        }
        now.format = moveFormat;
        if (!valid || !(now == stamp) || board.startFen != startFen) {
            text = board.getFen(false, false);
            stamp = now;
            startFen = board.startFen;
            valid = true;
        }
        fen = text;
    }

private:
    struct Stamp {
        ChessVariant variant = ChessVariant::standard;
        Side side = Side::none;
        uint64_t key = 0, lastKey = 0;
        size_t plies = 0;
        int32_t quietCnt = 0, startFullMove = 0;
        Move lastMove;
        MoveFormat format;
        bool operator==(const Stamp& o) const
        {
            return variant == o.variant && side == o.side && key == o.key && lastKey == o.lastKey &&
                   plies == o.plies && quietCnt == o.quietCnt && startFullMove == o.startFullMove &&
                   lastMove == o.lastMove && format.xqLetterSet == o.format.xqLetterSet &&
                   format.xqRankFromOne == o.format.xqRankFromOne &&
                   std::memcmp(format.signs, o.format.signs, sizeof format.signs) == 0;
        }
    };
    bool valid = false;
    Stamp stamp;
    std::string startFen;
    std::string text;
};

}  // namespace quorvel
