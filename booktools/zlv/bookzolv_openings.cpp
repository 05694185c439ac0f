// Openings drawn from a ZLV book: one random line for a game, the list of
// lines a tournament plays.
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>

#include "book/base/bookrandom.h"
#include "booktools/zlv/bookzolv.h"
#include "booktools/zlv/zlvformat.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/lockedreads.h"

using quorvel::BoardCore;
using quorvel::BookParam;
using quorvel::FenMoves;
using quorvel::Move;

namespace {

// Reads the text under the board's lock and hands back a copy, so the book search that follows
// works on the string and not on the board.
std::string zlvEpdOf(const BoardCore* board)
{
    std::string epd;
    quorvel::withBoardLocked(board, [&epd](const BoardCore& b) { epd = zolv::positionText(&b); });
    return epd;
}

// Makes a book row's move without its SAN text.
bool zlvQuickMake(BoardCore* board, const QString& text)
{
    const Move move = board->moveFromString_coordinate(text.toStdString(), quorvel::moveFormat_ucci);
    bool made = false;
    quorvel::withBoardLocked(board, [&move, &made](BoardCore& b) {
        made = b._quickCheckMake(move.from, move.dest, move.promotion, false);
    });
    // False means the move was not made, so there is nothing for the caller to take back.
    return made;
}

// The line carries its own history, because generateOpenings goes on changing the one board it
// walks with.
FenMoves zlvOpeningOf(const BoardCore* board)
{
    FenMoves opening;
    opening.variant = quorvel::ChessVariant::unknown;
    opening.ecoText = board->getLastEcoString();
    opening.hist = quorvel::historyCopy(board);
    return opening;
}

// The first count * top100 / 100 rows, at least one and at most all.
size_t zlvTopRows(size_t count, int top100)
{
    // 7 rows at top100 30 give 210 / 100 = 2; 3 rows at 20 give 0, raised to 1; 7 rows at 150 give
    // 10, cut to 7. The cut comes last, so a count of 0 stays 0.
    const int64_t k = static_cast<int64_t>(count) * std::max(0, top100) / 100;
    return static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(k, 1), static_cast<int64_t>(count)));
}

}  // namespace

// A random index among the first top100 percent of count rows. For a count of 0 it returns 0,
// which indexes nothing, so callers check for an empty list first.
size_t BookZOLV::pickIndex(size_t count, int top100)
{
    if (count == 0) return 0;
    const int64_t share = static_cast<int64_t>(count) * top100;
    size_t index = 0;
    // 10 rows at 35 give a share of 350, so the remainder by 3 picks row 0, 1 or 2. Below 100 the
    // divisor would be 0, hence the test, and row 0 is taken.
    if (share >= 100) index = quorvel::bookRandom() % static_cast<uint32_t>(share / 100);
    return std::min(index, count - 1);
}

// False means another variant or no board, with fen and hists left untouched. A book without a row
// for the start still gives true, with an empty line.
bool BookZOLV::getOpeningLine(quorvel::ChessVariant lineVariant, std::string& fen, std::vector<quorvel::Hist>& hists,
                              const BookParam& param, int, bool) const
{
    if (lineVariant != variant) return false;
    std::unique_ptr<BoardCore> board(quorvel::createBoard(lineVariant));
    if (!board) return false;
    board->newGame(std::string());
    fen.clear();
    hists.clear();
    // A line that comes back to one of its positions ends before doing so
    // (whole games are added, repetitions too).
    std::unordered_set<uint64_t> seen{quorvel::keyAndPlies(board.get()).key};
    // A negative maxply sets no limit, and 0 gives an empty line. Without a limit the walk still
    // ends, at a missing row, a refused move or a repeated position.
    while (param.maxply < 0 || static_cast<int>(hists.size()) < param.maxply) {
        const auto records = search(zlvEpdOf(board.get()), param, true, true);
        if (records.empty()) break;
        const auto& r = records[pickIndex(records.size(), param.top100)];
        const Move move = board->moveFromString_coordinate(r.move.toStdString(), quorvel::moveFormat_ucci);
        if (!board->checkMake(move.from, move.dest, move.promotion)) break;
        // Tested before the move is recorded, so the repeating move stays out of hists.
        if (!seen.insert(quorvel::keyAndPlies(board.get()).key).second) break;
        hists.push_back(quorvel::lastRecord(board.get()));
    }
    return true;
}

std::vector<FenMoves> BookZOLV::generateOpenings(unsigned long count, const BookParam& param) const
{
    std::vector<FenMoves> lines;
    std::unique_ptr<BoardCore> board(quorvel::createBoard(variant));
    if (!board) return lines;
    board->newGame(std::string());

    // Every book line of up to five plies, following the best rows.
    std::function<void()> expand = [&]() {
        const int plies = quorvel::plyCount(board.get());
        // A position at ply 4 is the last one expanded, which gives the fifth ply. Here a maxply
        // of 0 means no limit of its own, unlike in getOpeningLine.
        if (plies <= 4 && (param.maxply == 0 || plies < param.maxply)) {
            const auto records = search(zlvEpdOf(board.get()), param, true, true);
            if (!records.empty()) {
                const size_t k = zlvTopRows(records.size(), param.top100);
                for (size_t i = 0; i < k; ++i) {
                    // Skipped before takeBack(), which would otherwise undo the move that led to
                    // this position.
                    if (!zlvQuickMake(board.get(), records[i].move)) continue;
                    expand();
                    board->takeBack();
                }
                return;
            }
        }
        // Reached at the depth limit or where the book has no rows. The start position alone is no
        // line.
        if (plies > 0) lines.push_back(zlvOpeningOf(board.get()));
    };
    expand();
    // Also the way out for a maxply of 0. The count is not applied to these short lines.
    if (param.maxply <= 5) return lines;

    // Longer lines: each short one walked on at random, a final position
    // taken once.
    std::vector<FenMoves> result;
    std::unordered_set<uint64_t> finals;
    int idlePasses = 0;
    while (idlePasses < 5) {
        const size_t before = result.size();
        for (const auto& opening : lines) {
            board->newGame(std::string());
            // The board is shared by all walks, so each one starts from a new game and replays its
            // short line first.
            quorvel::withBoardLocked(board.get(), [&opening](BoardCore& b) {
                for (const auto& h : opening.hist)
                    if (!b._quickCheckMake(h.move.from, h.move.dest, h.move.promotion, false)) break;
            });
            while (quorvel::plyCount(board.get()) < param.maxply) {
                const auto records = search(zlvEpdOf(board.get()), param, true, true);
                if (records.empty()) break;
                // 10 rows at 25 give k = 2 and a random row 0 or 1; 3 rows give 0, where a
                // remainder would divide by zero, so row 0 is taken.
                const int64_t k = static_cast<int64_t>(records.size()) * param.top100 / 100;
                const size_t index =
                    k > 1 ? std::min<size_t>(quorvel::bookRandom() % static_cast<uint32_t>(k), records.size() - 1)
                          : 0;
                if (!zlvQuickMake(board.get(), records[index].move)) break;
            }
            const auto now = quorvel::keyAndPlies(board.get());
            // With maxply 20, lines of 18 to 20 plies are kept. The key is inserted last, so a
            // walk that ended too short does not use up its final position.
            if (now.plies >= 6 && param.maxply - now.plies <= 2 && finals.insert(now.key).second)
                result.push_back(zlvOpeningOf(board.get()));
        }
        // Checked after a whole pass over the short lines, so the result can hold more than count.
        if (result.size() >= count) break;
        // Five passes in a row without a new line end the search, also when there are no short
        // lines at all; one new line sets the tally back to 0.
        idlePasses = result.size() == before ? idlePasses + 1 : 0;
    }
    return result;
}
