#include "app/entry/onlineadjudication.h"

#include <cstdlib>
#include <memory>

#include "book/online/bookol.h"
#include "core/board/boardcore.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "uikit/settings/settings.h"

quorvel::BookOL* cloudDbBook = nullptr;
quorvel::BookOL* explorerBook = nullptr;

namespace {

// Tablebase scores of the online books lie in 20000 - dtz and 30000 - dtm;
// engine evaluations and game counts stay far below.
constexpr int tablebaseBand = 10000;
constexpr int tablebaseMaxPieces = 7;

int pieceCount(const quorvel::BoardCore* board)
{
    int n = 0;
    for (const auto& piece : board->pieces) {
        if (!piece.isEmpty()) n++;
    }
    return n;
}

}  // namespace

quorvel::Result adjudicationResult(const quorvel::BoardCore* board, bool explorerRule,
                                   const std::vector<quorvel::BookMove>& moves)
{
    using quorvel::ResultType;
    quorvel::Result result;
    if (!board || moves.empty() || board->result.result != ResultType::noresult) return result;

    const int score = moves.front().hist.move.value;
    const bool whiteToMove = board->side == quorvel::Side::white;
    if (std::abs(score) >= tablebaseBand) {
        // Rule A: a positive score wins for the side to move; rule B for the other side.
        const bool sideToMoveWins = explorerRule ? score < 0 : score > 0;
        const bool whiteWins = sideToMoveWins == whiteToMove;
        result.result = whiteWins ? ResultType::win : ResultType::loss;
    } else if (score == 0 && explorerRule && pieceCount(board) <= tablebaseMaxPieces) {
        result.result = ResultType::draw;
    } else {
        return result;
    }
    result.reason = quorvel::ReasonType::adjudication_onlineegtb;
    return result;
}

void adjudicationOnline(quorvel::BoardCore* board, int mode, int timeout, AdjudicationDone done)
{
    quorvel::BookOL* book = mode == 0 ? nullptr : mode == 1 ? cloudDbBook : explorerBook;
    if (!book || !board) {
        if (done) done(quorvel::Result());
        return;
    }
    book->probe(board, timeout, gameMng.bookMng.getBookParam(), adjudicationAnswer(board, mode != 1, done));
}

std::function<void(quorvel::Move, const std::vector<quorvel::BookMove>&)> adjudicationAnswer(
    const quorvel::BoardCore* board, bool explorerRule, AdjudicationDone done)
{
    // The answer may come later: it is judged on a copy of the position.
    std::shared_ptr<quorvel::BoardCore> copy(board ? quorvel::Game::cloneBoardFrom(board) : nullptr);
    return [copy, explorerRule, done](quorvel::Move, const std::vector<quorvel::BookMove>& moves) {
        if (done) done(adjudicationResult(copy.get(), explorerRule, moves));
    };
}

void installOnlineAdjudication()
{
    tourMng.gameCallback.adjudicateOnlineFunc = [](quorvel::BoardCore* board,
                                                   std::function<void(quorvel::Result)> done) {
        // On the tournament's thread: the settings are read from their copy.
        const Settings::ThreadCopies settings = Settings::threadCopies();
        const int mode = settings.tour_adjudicationServer;
        const int timeout = settings.tour_adjudicationTimeout;
        adjudicationOnline(board, mode, timeout, std::move(done));
    };
}
