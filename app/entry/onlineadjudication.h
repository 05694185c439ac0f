#pragma once
// Tournament games decided by an online tablebase: the cloud position
// database (rule A: a score is the side to move's) or the opening explorer's
// tablebase service (rule B: a score is the opponent's, after the move).
#include <functional>
#include <vector>

#include "book/base/booktypes.h"
#include "core/base/types.h"

namespace quorvel {
class BoardCore;
class BookOL;
}  // namespace quorvel

// The two online books the adjudication asks; created by the program's entry
// outside recover mode, null otherwise.
extern quorvel::BookOL* cloudDbBook;
extern quorvel::BookOL* explorerBook;

using AdjudicationDone = std::function<void(quorvel::Result)>;

// mode 0: none, 1: the cloud database, other: the explorer's tablebase.
// done is called once: at once for mode 0 or a missing book, else with the
// book's answer.
void adjudicationOnline(quorvel::BoardCore* board, int mode, int timeout, AdjudicationDone done);

// The result an answer implies.  Only tablebase answers decide: a score of
// magnitude 10000 or more is a win, a zero score a draw only from the
// tablebase service (at most 7 pieces); everything else is no result.
quorvel::Result adjudicationResult(const quorvel::BoardCore* board, bool explorerRule,
                                   const std::vector<quorvel::BookMove>& moves);

// The online book's answer handler that judges the answer for board (a copy
// is kept) and hands the result to done.
std::function<void(quorvel::Move, const std::vector<quorvel::BookMove>&)> adjudicationAnswer(
    const quorvel::BoardCore* board, bool explorerRule, AdjudicationDone done);

// Fills tourMng's online-adjudication hook with the settings' server and time-out.
void installOnlineAdjudication();
