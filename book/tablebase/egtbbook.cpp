/*
 * Turns the tablebase ranking of a board into book moves for display. probe fetches the game's
 * board through the access hooks, has listMoves build the list and stores it in the game's probe
 * map; its own answer is Move::illegalMove on every path. listMoves tries the moves on a clone, so
 * the caller's board is not played on.
 */
#include "book/tablebase/egtbbook.h"

#include <memory>
#include <mutex>

#include "book/syzygy/syzygytablebase.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace quorvel {

EgtbBook::EgtbBook() : Book(BookType::egtb)
{
    name = "Syzygy egtb";
    path = "local";
    variant = ChessVariant::standard;
    loadState = 1;
    mode = true;
    white = true;
    black = true;
}

bool EgtbBook::isWorkable(Side, int pieceCount) const
{
    // With no tables registered TB_LARGEST is 0, which refuses any position with pieces on it.
    return Tablebase::SyzygyTablebase::TB_LARGEST >= pieceCount;
}

std::vector<BookMove> EgtbBook::listMoves(const BoardCore* board) const
{
    std::vector<BookMove> result;
    if (!board) return result;
    auto ranked = board->probeEgtbAll();
    if (ranked.empty()) return result;
    std::unique_ptr<BoardCore> copy(cloneBoardFrom(board));
    if (!copy) return result;
    uint64_t key;
    {
        std::lock_guard<std::mutex> lock(copy->dataMutex);
        // Read before any move is made, so every entry carries the key of the position it is
        // played from.
        key = copy->key();
    }
    for (const auto& m : ranked) {
        if (m.from == m.dest || m.from < 0 || m.dest < 0) continue;
        if (!copy->checkMake(m.from, m.dest, m.promotion)) continue;
        BookMove bm;
        {
            std::lock_guard<std::mutex> lock(copy->dataMutex);
            bm.hist = copy->histList.back();
        }
        bm.hist.move.value = m.value;
        bm.flag = true;
        // The fields the Polyglot book sets, given defined values here too.
        bm.bookId = bookId;
        bm.index = -1;
        bm.key = key;
        result.push_back(std::move(bm));
        // Without this the next ranked move would be tried from the wrong position.
        copy->takeBack();
    }
    return result;
}

Move EgtbBook::probe(Game* game, bool random, const BookParam&)
{
    auto a = gameAccess();
    if (!game || !a) return Move::illegalMove;
    // Cleared before the checks below, so an early return leaves no list from an earlier position.
    if (a->probeMapClear) a->probeMapClear(game, this);
    BoardCore* board = a->board ? a->board(game) : nullptr;
    if (!board || board->variant != variant || !mode || random) return Move::illegalMove;
    auto moves = listMoves(board);
    if (moves.empty()) return Move::illegalMove;
    if (a->probeMapSet) a->probeMapSet(game, this, moves);
    return Move::illegalMove;
}

void EgtbBook::probe(Game* game, bool random, const BookParam&, MoveAnswer done)
{
    BookParam own(20, 10, 1, 0, -1);
    Move move = probe(game, random, own);
    if (done) done(move);
}

}  // namespace quorvel
