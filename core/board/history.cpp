// A game's history: one vector holding the main line and every side line,
// each record stamped with its variation level and index. The squares always
// show the start position with the line of the last record applied; the
// operations here keep them so while moves are made, taken back and the board
// is moved between lines.
#include <algorithm>
#include <set>
#include <vector>

#include "core/board/boardcore.h"
#include "core/board/historyline.h"

namespace quorvel {

// Indexes (oldest first) of the records that come before a record stamped vr
// in its line, when that record would stand right after record `last`.
// A line is followed backwards: records of its own level and index belong to
// it; deeper records and other lines of the same level are passed over; the
// first record of a lower level is the move the line replaced: it does not
// belong, but its own line goes on from there. Once the first record of a line
// is met, only the replaced move can come next, whatever the indexes say.
std::vector<int> historyLineBefore(const std::vector<Hist>& histList, int last, VariationRec vr)
{
    std::vector<int> line;
    int level = vr.level, index = vr.index;
    bool seekReplaced = vr.flag != 0;
    for (int i = std::min(last, static_cast<int>(histList.size()) - 1); i >= 0; i--) {
        const auto& r = histList[static_cast<size_t>(i)].vr;
        if (r.level < level) {
            level = r.level;
            index = r.index;
            seekReplaced = r.flag != 0;
            continue;
        }
        if (!seekReplaced && r.level == level && r.index == index) {
            line.push_back(i);
            if (r.flag) seekReplaced = true;
        }
    }
    std::reverse(line.begin(), line.end());
    return line;
}

// The line that ends with record i, that record included.
std::vector<int> historyLineOf(const std::vector<Hist>& histList, int i)
{
    if (i < 0) return {};
    auto line = historyLineBefore(histList, i - 1, histList[static_cast<size_t>(i)].vr);
    line.push_back(i);
    return line;
}

std::vector<int> historyMainLine(const std::vector<Hist>& histList)
{
    std::vector<int> line;
    for (size_t i = 0; i < histList.size(); ++i) {
        if (histList[i].vr.level == 0) line.push_back(static_cast<int>(i));
    }
    return line;
}

bool historyIsMainLineUpTo(const std::vector<Hist>& histList, int i)
{
    const int last = std::min(i, static_cast<int>(histList.size()) - 1);
    for (int k = 0; k <= last; k++) {
        if (!histList[static_cast<size_t>(k)].vr.isMainLine()) return false;
    }
    return true;
}

namespace {

// Makes a recorded move on the board again without keeping the record that
// the make appends: the history stays as it was.
void replayOnBoard(BoardCore& board, Move move)
{
    auto count = board.histList.size();
    if (board._quickCheckMake(move.from, move.dest, move.promotion, false)
        && board.histList.size() > count) {
        board.histList.pop_back();
    }
}

// Takes a recorded move off the board; the record stays.
void takeBackOnBoard(BoardCore& board, const Hist& hist)
{
    board._takeBack(hist);
    board.side = xSide(board.side);
}

// historyLineBefore's walk, one record at a time.
struct LineWalk {
    int level, index;
    bool seekReplaced;

    explicit LineWalk(VariationRec vr) : level(vr.level), index(vr.index), seekReplaced(vr.flag != 0) {}
    // Whether the record stamped r, next on the way back, belongs to the line.
    bool take(const VariationRec& r)
    {
        if (r.level < level) {
            level = r.level;
            index = r.index;
            seekReplaced = r.flag != 0;
            return false;
        }
        if (seekReplaced || r.level != level || r.index != index) return false;
        if (r.flag) seekReplaced = true;
        return true;
    }
    bool operator==(const LineWalk& o) const
    {
        return level == o.level && index == o.index && seekReplaced == o.seekReplaced;
    }
};

// Where the line of record last (historyLineOf) and the line a record
// stamped vr would continue after last (historyLineBefore) part: the records
// of only the first into ofLast, of only the second into ofNext, newest first.
// Both are walked back together and only until the walks meet: from there on
// they take the same records, so a switch of lines costs the lines' own
// lengths, not the whole history's.
void linesApart(const std::vector<Hist>& histList, int last, VariationRec vr, std::vector<int>& ofLast,
                std::vector<int>& ofNext)
{
    ofLast.clear();
    ofNext.clear();
    if (last < 0) return;
    LineWalk a(histList[static_cast<size_t>(last)].vr), b(vr);
    ofLast.push_back(last);
    if (b.take(histList[static_cast<size_t>(last)].vr)) ofNext.push_back(last);
    for (int i = last - 1; i >= 0 && !(a == b); --i) {
        const VariationRec& r = histList[static_cast<size_t>(i)].vr;
        if (a.take(r)) ofLast.push_back(i);
        if (b.take(r)) ofNext.push_back(i);
    }
    // Records both took before the walks met are common too.
    while (!ofLast.empty() && !ofNext.empty() && ofLast.back() == ofNext.back()) {
        ofLast.pop_back();
        ofNext.pop_back();
    }
}

// The board shows a line with the records of takeBack at its end; make it
// show the line with those of replay there instead (both newest first).
void moveBoardBetweenLines(BoardCore& board, const std::vector<int>& takeBack, const std::vector<int>& replay)
{
    for (int i : takeBack) takeBackOnBoard(board, board.histList[static_cast<size_t>(i)]);
    for (size_t k = replay.size(); k > 0; k--) {
        replayOnBoard(board, board.histList[static_cast<size_t>(replay[k - 1])].move);
    }
}

// The board shows the line of the last record; make it show the line a
// record stamped vr would continue, or (back) the other way round.
void moveBoardForStamp(BoardCore& board, VariationRec vr, bool back)
{
    if (board.histList.empty()) return;
    // Kept for the next switch: a reading switches lines often.
    thread_local std::vector<int> ofLast, ofNext;
    linesApart(board.histList, static_cast<int>(board.histList.size()) - 1, vr, ofLast, ofNext);
    if (back) moveBoardBetweenLines(board, ofNext, ofLast);
    else moveBoardBetweenLines(board, ofLast, ofNext);
}

// Shared by both make forms; the public form below holds the mutex.
bool makeAtStamp(BoardCore& board, Move move, VariationRec vr, bool createSan)
{
    int level = 0, index = 0;
    if (!board.histList.empty()) {
        level = board.histList.back().vr.level;
        index = board.histList.back().vr.index;
    }
    bool adjusted = level != vr.level || index != vr.index;
    if (adjusted) board._adjustBoardToMoveLevel(vr);

    auto count = board.histList.size();
    if (board._quickCheckMake(move.from, move.dest, move.promotion, createSan)
        && board.histList.size() > count) {
        board.histList.back().vr = vr;
        return true;
    }
    // Refused: bring the board back to the line of the last record, so the
    // squares and the history stay in step for the next move.
    if (adjusted) moveBoardForStamp(board, vr, true);
    return false;
}

}  // namespace

void BoardCore::_make(const MoveFull& move)
{
    // The move continues the line of the last record.
    VariationRec vr;
    if (!histList.empty()) {
        vr = histList.back().vr;
        vr.flag = 0;
    }
    // Built in place: a record is large.
    histList.emplace_back();
    Hist& hist = histList.back();
    _make(move, hist);
    hist.vr = vr;
    side = xSide(side);
    hashKey ^= xorSideHashKey();
}

void BoardCore::_takeBack()
{
    if (histList.empty()) return;
    // Undone where it lies: moving the whole record out costs more than the
    // undo (a PV read takes back every move it made).
    _takeBack(histList.back());
    const VariationRec vr = histList.back().vr;
    histList.pop_back();
    side = xSide(side);

    if (histList.empty()) return;
    const auto& prev = histList.back();
    if (prev.vr.level == vr.level && prev.vr.index == vr.index) return;
    if (prev.vr.level < vr.level) {
        // The removed move began a side line that had replaced prev's move.
        replayOnBoard(*this, prev.move);
    } else {
        _adjustBoardToMoveBackLevel(vr);
    }
}

bool BoardCore::_checkMake(const Hist& hist, bool createSan)
{
    if (!makeAtStamp(*this, hist.move, hist.vr, createSan)) return false;

    auto& last = histList.back();
    last.vr = hist.vr;
    last.comment = hist.comment;
    last.leadComment = hist.leadComment;
    last.engineScores = hist.engineScores;
    last.commentAsRead = hist.commentAsRead;
    last.mes = hist.mes;
    last.mesAt = hist.mesAt;
    last.nags = hist.nags;
    if (last.moveString.empty()) last.moveString = hist.moveString;
    return true;
}

bool BoardCore::checkMake(const Move& move, const VariationRec& vr, bool createSan)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return makeAtStamp(*this, move, vr, createSan);
}

void BoardCore::_adjustBoardToMoveLevel(const VariationRec& vr)
{
    // Where a record stamped vr would continue from, against what is shown now.
    moveBoardForStamp(*this, vr, false);
}

void BoardCore::_adjustBoardToMoveBackLevel(const VariationRec& vr)
{
    // The board shows the line of the removed record (stamped vr) without it;
    // bring it to the line of the new last record. Comparing the two lines
    // also covers a removed side line whose previous record lies in a deeper
    // line than its own.
    moveBoardForStamp(*this, vr, true);
}

void BoardCore::_insertHist(const Hist& hist, int index)
{
    if (index < 0) return;
    if (index < static_cast<int>(histList.size())) {
        histList.insert(histList.begin() + index, hist);
    } else {
        Hist copy = hist;   // hist may live in this very history
        _checkMake(copy, true);
    }
}

int BoardCore::_removeHistList(int index, int count)
{
    if (count <= 0 || index < 0 || index >= static_cast<int>(histList.size())) return 0;
    int removed = std::min(count, static_cast<int>(histList.size()) - index);
    histList.erase(histList.begin() + index, histList.begin() + index + removed);
    return removed;
}

int BoardCore::_variationCount(int ply) const
{
    if (ply <= 0 || ply >= static_cast<int>(histList.size())) return 0;
    int level = histList[static_cast<size_t>(ply)].vr.level;
    std::set<int> indexes;
    for (size_t i = static_cast<size_t>(ply) + 1; i < histList.size(); i++) {
        const auto& vr = histList[i].vr;
        if (vr.level <= level) break;
        if (vr.level == level + 1) indexes.insert(vr.index);
    }
    return static_cast<int>(indexes.size());
}

int BoardCore::_startPly() const
{
    // The side field follows the placement: " b" elsewhere may be an
    // en-passant square ("b6").
    const size_t blank = startFen.find(' ');
    const bool black = blank != std::string::npos && startFen.compare(blank + 1, 1, "b") == 0;
    return 2 * std::max(1, static_cast<int>(startFullMove)) - 2 + (black ? 1 : 0);
}

int BoardCore::_linePlies() const
{
    const int last = static_cast<int>(histList.size()) - 1;
    if (historyIsMainLineUpTo(histList, last)) return last + 1;
    return static_cast<int>(historyLineOf(histList, last).size());
}

void BoardCore::_setupPlyCounters()
{
    const int base = _startPly();

    std::vector<int> counter(256, 0);
    counter[0] = base;
    int level = 0, index = 0;
    for (auto& r : histList) {
        if (r.vr.level == level && r.vr.index != index) {
            // Another side line of the same move.
            if (level > 0) counter[static_cast<size_t>(level)] = counter[static_cast<size_t>(level - 1)] - 1;
            index = r.vr.index;
        } else if (r.vr.level > level) {
            counter[r.vr.level] = counter[static_cast<size_t>(level)] - 1;
            level = r.vr.level;
            index = r.vr.index;
        } else if (r.vr.level < level) {
            level = r.vr.level;
            index = r.vr.index;
        }
        r.plyCounter = counter[static_cast<size_t>(level)]++;
    }
}

}  // namespace quorvel
