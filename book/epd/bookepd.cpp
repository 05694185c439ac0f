/*
 * Keeps start positions as plain text lines and checks them on a board only when an opening is
 * asked for. Loading, merging and adding change the lines under the exclusive lock; readers copy
 * what they need under the shared lock and do board or file work afterwards. The shuffled clone is
 * a separate snapshot that changes only when createRandomClone runs. The mutex is not recursive,
 * so no method that locks it may be called while it is held.
 */
#include "book/epd/bookepd.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <unordered_set>

#include "core/base/durablefile.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"

namespace quorvel {

bool writeBookFileSafely(const std::string& path, const std::string& text)
{
    if (path.empty()) return false;
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    // A short write clears ok. The flush and close below stand before "&& ok" so that they run
    // even after a failure and the file handle is not leaked.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = replaceFileDurably(tmp, path);
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

std::vector<size_t> randomBookOrder(size_t n)
{
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // The remainder lies in 0 .. 2147483646. Zero is replaced because a multiplicative generator
    // would stay at zero. Two calls within one clock tick give the same order.
    auto seed = static_cast<std::minstd_rand::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count() % 2147483647);
    if (seed == 0) seed = 1;
    std::minstd_rand gen(seed);
    std::shuffle(order.begin(), order.end(), gen);
    return order;
}

BookEpd::BookEpd() : Book(BookType::epd) {}

BookEpd::BookEpd(const std::vector<std::string>& lines_) : Book(BookType::epd), lines(lines_) {}

bool BookEpd::isEmpty() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return lines.empty();
}

int64_t BookEpd::size() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return static_cast<int64_t>(lines.size());
}

std::vector<std::string> BookEpd::getLines() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return lines;
}

std::vector<std::string> BookEpd::getRandomLines() const
{
    std::shared_lock<std::shared_mutex> lock(dataMutex);
    return randomLines;
}

void BookEpd::loadData(const std::string& path_)
{
    // A path already loaded is not read again, even if its file had no lines, because loaded is
    // set in that case too.
    if (path_ == path && loaded) return;
    path = path_;
    std::vector<std::string> read;
    for (auto& line : readTextFileToArray(path_)) {
        // An empty line is no position: kept, it would become the start
        // position in a tournament's openings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) read.push_back(std::move(line));
    }
    if (read.empty()) report(ReportKind::error, "Error: book empty. Cannot load book " + path_);
    {
        std::unique_lock<std::shared_mutex> lock(dataMutex);
        // The old lines end up in read, which is freed after the lock is released.
        lines.swap(read);
    }
    loaded = true;
}

// Lines added later are missing from the clone until the next call.
void BookEpd::createRandomClone()
{
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    std::vector<std::string> clone;
    clone.reserve(lines.size());
    for (size_t i : randomBookOrder(lines.size())) clone.push_back(lines[i]);
    randomLines.swap(clone);
}

// Each loadData replaces the lines, so they are gathered outside and swapped in at the end. Files
// holding a, b and b, c give a, b, c. What the book held before is dropped unless its path is
// among those given; an empty list of paths changes nothing.
void BookEpd::mergeMulti(const std::vector<std::string>& paths)
{
    if (paths.empty()) return;
    std::vector<std::string> collected;
    std::unordered_set<std::string> seen;
    for (const auto& p : paths) {
        loadData(p);
        for (auto& line : getLines())
            if (seen.insert(line).second) collected.push_back(line);
    }
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    lines.swap(collected);
}

void BookEpd::addFen(const std::string& text)
{
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    lines.push_back(text);
}

bool BookEpd::add(BoardCore* board)
{
    if (!board) return false;
    std::string epd;
    {
        // The board lock ends before the list lock is taken; the two are never held together, so
        // their order cannot cause a deadlock.
        std::lock_guard<std::mutex> boardLock(board->dataMutex);
        epd = board->getEPD(false, false, false);
    }
    std::unique_lock<std::shared_mutex> lock(dataMutex);
    // Duplicates are found by exact text in a linear search, so each add costs time in proportion
    // to the book.
    if (std::find(lines.begin(), lines.end(), epd) != lines.end()) return false;
    lines.push_back(epd);
    return true;
}

bool BookEpd::getOpeningLine(ChessVariant v, std::string& fen, std::vector<Hist>& hist, const BookParam&, int index,
                             bool useClone) const
{
    // Cleared first, so a false return leaves both empty. hist stays empty on success too, as a
    // line holds a position without moves.
    fen.clear();
    hist.clear();
    std::string line;
    {
        std::shared_lock<std::shared_mutex> lock(dataMutex);
        const auto& list = useClone ? randomLines : lines;
        if (list.empty()) return false;
        if (index < 0) index = std::rand();
        // Reduced by the size of the list read: the clone may be older
        // (shorter or longer) than the lines.
        line = list[static_cast<size_t>(index) % list.size()];
    }
    if (line.empty()) return false;
    std::unique_ptr<BoardCore> board(createBoard(v));
    board->setFen(line);
    if (!board->positionError().empty()) return false;
    fen = board->getFen(false, false);
    return true;
}

std::vector<FenMoves> BookEpd::generateOpenings(unsigned long count, const BookParam&) const
{
    std::vector<FenMoves> list;
    // A line no game can start from (a note, a broken or illegal position)
    // must not become a tournament's start position.
    std::unique_ptr<BoardCore> board(createBoard(variant));
    int leftOut = 0;
    for (const auto& line : getLines()) {
        // The first test lets a count of 0 still give one opening. Lines after the stop are not
        // examined and so not counted in leftOut.
        if (!list.empty() && list.size() >= count) break;
        if (board) board->setFen(line);
        if (line.empty() || (board && !board->positionError().empty())) {
            ++leftOut;
            continue;
        }
        FenMoves fm;
        // An unknown variant makes FenMoves::setup parse with the program's current chessVariant.
        fm.variant = ChessVariant::unknown;
        fm.fen = line;
        list.push_back(std::move(fm));
    }
    if (leftOut)
        report(ReportKind::warning, "Warning: book " + path + ": " + std::to_string(leftOut)
                                        + " lines left out, they are no legal position");
    report(ReportKind::info, "BookEpd generateOpenings sz: " + std::to_string(list.size()));
    return list;
}

bool BookEpd::save()
{
    std::string text;
    {
        std::shared_lock<std::shared_mutex> lock(dataMutex);
        // Returning here keeps an empty book from replacing its file with an empty one.
        if (lines.empty()) return false;
        for (const auto& line : lines) {
            text += line;
            text += '\n';
        }
    }
    return writeBookFileSafely(path, text);
}

}  // namespace quorvel
