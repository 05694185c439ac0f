// Whole-book operations of the Polyglot book: merging, building from
// several files, conversion into position books and tournament openings.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "book/polyglot/bookpolyglot.h"
#include "book/polyglot/polyglotvalues.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

#if __has_include("book/epd/bookepd.h")
#include "book/epd/bookepd.h"
// Set when the header is present, so convert() still builds without that kind of book and then
// returns null for it.
#define QVG_HAVE_BOOK_EPD 1
#endif
#if __has_include("book/pgn/bookpgn.h")
#include "book/pgn/bookpgn.h"
#include "core/report/report.h"
#define QVG_HAVE_BOOK_PGN 1
#endif

namespace quorvel {

namespace {

using polyglot::addLearn;
using polyglot::clampTop100;
using polyglot::clampWeight;
using polyglot::dropUnplayed;

// Locks the board for the read. The mutex is not recursive, so a caller must not already hold
// board->dataMutex.
uint64_t keyOf(const BoardCore* board)
{
    std::lock_guard<std::mutex> lock(board->dataMutex);
    return board->key();
}

int pliesOf(const BoardCore* board)
{
    std::lock_guard<std::mutex> lock(board->dataMutex);
    return static_cast<int>(board->histList.size());
}

// False means the move was refused. Callers then skip takeBack(), since there is nothing to undo.
bool quickMake(BoardCore* board, const Move& move)
{
    std::lock_guard<std::mutex> lock(board->dataMutex);
    return board->_quickCheckMake(move.from, move.dest, move.promotion, false);
}

FenMoves openingOf(const BoardCore* board)
{
    FenMoves opening;
    opening.variant = ChessVariant::unknown;
    opening.ecoText = board->getLastEcoString();
    std::lock_guard<std::mutex> lock(board->dataMutex);
    opening.hist = board->histList;
    return opening;
}

}  // namespace

// ---- merging ----

bool BookPolyglot::merge(const Book* other, BookMergeRule rule, int value)
{
    auto src = dynamic_cast<const BookPolyglot*>(other);
    if (!src) return false;
    // Taken first, so merging a book into itself cannot deadlock.
    const std::vector<BookPolyglotItem> theirs = src->items();
    // An empty source counts as success and leaves the entries and fileInSync untouched.
    if (theirs.empty()) return true;

    std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
    const std::vector<BookPolyglotItem>& ours = data;
    std::vector<BookPolyglotItem> out;
    out.reserve(ours.size() + theirs.size());
    size_t i = 0, j = 0;
    // Both arrays are sorted by key, so walking them side by side keeps the output sorted, which
    // binarySearch() depends on.
    while (i < ours.size() && j < theirs.size()) {
        uint64_t a = ours[i].key, b = theirs[j].key;
        if (a < b) {
            for (; i < ours.size() && ours[i].key == a; ++i) out.push_back(ours[i]);
        } else if (b < a) {
            // A key missing here is brought in whole under any rule, keep included.
            for (; j < theirs.size() && theirs[j].key == b; ++j) out.push_back(theirs[j]);
        } else {
            // The map is ordered by move code, so entries of a shared key come out in move order,
            // not by weight.
            std::map<uint16_t, BookPolyglotItem> table;
            // A move this book holds twice: the rule meets the first entry,
            // the others stay as they are.
            std::vector<BookPolyglotItem> repeats;
            for (; i < ours.size() && ours[i].key == a; ++i)
                if (!table.emplace(ours[i].move, ours[i]).second) repeats.push_back(ours[i]);
            for (; j < theirs.size() && theirs[j].key == b; ++j) {
                const auto& o = theirs[j];
                auto it = table.find(o.move);
                if (it == table.end()) {
                    // Under keep, a shared key gains no new moves. Under the other rules the move
                    // is inserted, and a second entry for it in the other book then meets the
                    // rule: with add, 30 and 40 become 70.
                    if (rule != BookMergeRule::keep) table.emplace(o.move, o);
                    continue;
                }
                auto& t = it->second;
                switch (rule) {
                case BookMergeRule::add:
                    // The sum is taken in 64 bits and then clamped: 65000 + 1000 is stored as
                    // 65535.
                    t.weight = clampWeight(int64_t(t.weight) + o.weight);
                    t.learn = addLearn(t.learn, o.learn);
                    break;
                case BookMergeRule::higher:
                    // On equal weights this book's entry stays, with its own learn count.
                    if (o.weight > t.weight) {
                        t.weight = o.weight;
                        t.learn = o.learn;
                    }
                    break;
                case BookMergeRule::keep:
                    break;
                case BookMergeRule::replace:
                    t = o;
                    break;
                case BookMergeRule::addValue:
                    // The other book's weight is ignored here; its entry just selects the move.
                    // Weight 30 with value -50 becomes 0.
                    t.weight = clampWeight(int64_t(t.weight) + value);
                    t.learn = 0;
                    break;
                }
            }
            for (const auto& kv : table) out.push_back(kv.second);
            out.insert(out.end(), repeats.begin(), repeats.end());
        }
    }
    // At least one of these two ranges is empty, because the loop ends when either side runs out.
    out.insert(out.end(), ours.begin() + static_cast<std::ptrdiff_t>(i), ours.end());
    out.insert(out.end(), theirs.begin() + static_cast<std::ptrdiff_t>(j), theirs.end());
    data.swap(out);
    // Entries have moved to new indexes, so writing one in place would hit the wrong spot in the
    // file.
    fileInSync = false;
    return true;
}

bool BookPolyglot::mergeMulti(ChessVariant v, const std::vector<std::string>& paths, BookMergeRule rule, int value)
{
    clear();
    for (const auto& p : paths) {
        // Every file goes through a book of its own: this book keeps its
        // path, so a later save() never overwrites one of the inputs.
        BookPolyglot part;
        part.variant = v;
        part.loadData(p);
        if (part.isEmpty()) continue;
        // The first file with entries is taken as it stands, without the rule. Later files are
        // merged into it, so the order of paths matters for keep and replace.
        if (isEmpty()) {
            auto taken = part.items();
            std::unique_lock<WriterFirstSharedMutex> lock(dataMutex);
            data.swap(taken);
            fileInSync = false;
        } else {
            merge(&part, rule, value);
        }
    }
    return true;
}

// ---- conversion ----

namespace {

// Depth-first walk over the moves whose positions are in the book. It plays on one shared board,
// so each make() is paired with a takeBack() before the next move is tried.
struct ConvertWalk {
    const BookPolyglot* book;
    Book* target;
    int maxPly, shortfall;
    bool unique;
    std::unordered_set<uint64_t> keys;
    const Book::Progress* progress;
    int32_t* visitCount;
    int32_t* addCount;

    // True when the position or a position below it was added.
    bool walk(BoardCore* board)
    {
        // Clearing working from outside ends the walk here and in the move loop; what was added so
        // far stays in the target.
        if (!book->working) return false;
        uint64_t key = keyOf(board);
        if (book->binarySearch(key) < 0) return false;
        ++*visitCount;
        int plies = pliesOf(board);
        if (plies >= maxPly) {
            // A position already reached by another move order still returns true, so the
            // positions above it do not count as dead ends.
            if (unique && keys.count(key)) return true;
            target->add(board);
            keys.insert(key);
            ++*addCount;
            if (*progress) (*progress)(0, *visitCount, *addCount);
            return true;
        }
        std::vector<MoveFull> moves;
        board->gen(moves, board->side);
        bool added = false;
        for (const auto& m : moves) {
            if (!book->working) return added;
            board->make(m);
            if (walk(board)) added = true;
            board->takeBack();
        }
        // The line left the book early. With maxPly 10 and shortfall 2, a line ending at ply 8 is
        // added and one ending at ply 7 is not. Returning true keeps its parents from being added
        // as well.
        if (!added && std::abs(plies - maxPly) <= shortfall) {
            target->add(board);
            return true;
        }
        return added;
    }
};

}  // namespace

void BookPolyglot::convertInto(Book* target, int maxPly, int shortfall, bool unique, Progress progress)
{
    // Must be set before the walk starts, since walk() returns at once while it is false.
    working = true;
    convertVisitCount = 0;
    convertAddCount = 0;
    if (target && maxPly > 0) {
        std::unique_ptr<BoardCore> board(createBoard(chessVariant));
        board->newGame(std::string());
        ConvertWalk w{this, target, maxPly, shortfall, unique, {}, &progress, &convertVisitCount, &convertAddCount};
        w.walk(board.get());
    }
    working = false;
}

// The caller owns the returned book. Null means an unsupported type or variant, a maxPly of 0 or
// less, or a book kind that is not built in.
Book* BookPolyglot::convert(BookType t, int maxPly, int shortfall, bool unique, Progress progress)
{
    if ((t != BookType::epd && t != BookType::pgn) || !isChessFamily(chessVariant) || maxPly <= 0) return nullptr;
    Book* target = nullptr;
#ifdef QVG_HAVE_BOOK_EPD
    if (t == BookType::epd) target = new BookEpd();
#endif
#ifdef QVG_HAVE_BOOK_PGN
    if (t == BookType::pgn) target = new BookPgn();
#endif
    if (!target) return nullptr;
    convertInto(target, maxPly, shortfall, unique, std::move(progress));
    return target;
}

// ---- tournament openings ----

std::vector<FenMoves> BookPolyglot::generateOpenings(unsigned long count, const BookParam& param) const
{
    std::vector<FenMoves> list;
    std::unique_ptr<BoardCore> board(createBoard(variant));
    board->newGame(std::string());
    const int top100 = clampTop100(param.top100);

    std::function<void()> expand = [&]() {
        int plies = pliesOf(board.get());
        bool expanded = false;
        // Positions up to ply 4 are expanded, so this first stage yields openings of at most 5
        // plies; a maxply of 0 sets no lower limit.
        if (plies <= 4 && (param.maxply == 0 || param.maxply > plies)) {
            auto entries = search(keyOf(board.get()));
            dropUnplayed(entries);
            int n = static_cast<int>(entries.size());
            // At least one move is tried: 7 entries at 50 percent give 3, while 3 entries at 20
            // percent give 0, raised to 1. The k < n test covers a position without entries.
            int e = std::max(1, n * top100 / 100);
            for (int k = 0; k < e && k < n; ++k) {
                if (!quickMake(board.get(), entries[k].getMove(board.get()))) continue;
                expanded = true;
                expand();
                board->takeBack();
            }
        }
        // A position from which no move was made is the end of an opening. The start position
        // itself is left out, so an empty book gives an empty list.
        if (!expanded && plies > 0) list.push_back(openingOf(board.get()));
    };
    expand();

    if (param.maxply > 5) {
        std::vector<FenMoves> walked;
        std::unordered_set<uint64_t> kept;
        int idlePasses = 0;
        // The count is tested between passes, so the result can exceed it. Five passes in a row
        // without a new position end the search when the book has too few lines.
        while (walked.size() < count && idlePasses < 5 && !list.empty()) {
            bool keptAny = false;
            for (const auto& opening : list) {
                board->newGame(std::string());
                for (const auto& h : opening.hist)
                    if (!quickMake(board.get(), h.move)) break;
                while (pliesOf(board.get()) < param.maxply) {
                    auto entries = search(keyOf(board.get()));
                    dropUnplayed(entries);
                    if (entries.empty()) break;
                    // Picks at random among the heaviest share: 10 entries at 30 percent choose
                    // from the first 3. A share of 0 or 1 takes the heaviest.
                    int a = static_cast<int>(entries.size()) * top100 / 100;
                    int idx = a > 1 ? std::rand() % a : 0;
                    if (!quickMake(board.get(), entries[idx].getMove(board.get()))) break;
                }
                int plies = pliesOf(board.get());
                uint64_t key = keyOf(board.get());
                // Walks may stop up to two plies short: with maxply 10, lengths 8 to 10 pass. The
                // key set rejects a final position already kept, even if reached by other moves.
                if (plies > 5 && plies >= param.maxply - 2 && kept.insert(key).second) {
                    walked.push_back(openingOf(board.get()));
                    keptAny = true;
                }
            }
            idlePasses = keptAny ? 0 : idlePasses + 1;
        }
        list.swap(walked);
    }
    report(ReportKind::info,
           "BookPolyglot generateOpenings sz: " + std::to_string(list.size()) + ", count: " + std::to_string(count));
    return list;
}

}  // namespace quorvel
