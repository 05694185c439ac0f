/*
 * Collects what an engine reports about its search and hands out copies of it. A line goes through
 * addScore or addWorkingScore into EvalRecord::addScore, which merges it into the newest row,
 * overwrites that row or adds one in front; logScore then tells listeners once the locks are
 * released. JSON messages enter through parseExtJson and end in the same record. EvalRecord has no
 * lock of its own: CompPlayer reaches it with scoreMutex held, and takes workingScoreMutex or
 * boardMutex after it when it needs both. PV text becomes moves when a reader asks, not when it
 * arrives.
 */
#include "engine/player/compplayer.h"

#include <algorithm>

#include <json/json.h>

#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/report/report.h"

namespace quorvel {

// ---- EvalRecord ----

int EvalRecord::sortColumn = 0;
// Both statics are shared by every EvalRecord: an order chosen for one player also applies to the
// next lc_sort() of another.
bool EvalRecord::sortAscending = true;

// Leaves the sort order alone, since it belongs to no single record. Takes no lock, so a shared
// record needs its owner's.
void EvalRecord::clear()
{
    lc0FieldNames.clear();
    lc0FieldNameSet.clear();
    lastLcStats = LcStats();
    lastLcStats.id = -1;
    lcStatsList.clear();
    lc0RawMap.clear();
    scoreList.clear();
    specialValueMap.clear();
    stringList.clear();
    extJsonTableMap.clear();
    extJsonArrows.clear();
    extJsonBubbles.clear();
}

// Compares with the front row only. With depth 12, PV 2 in front, another line of depth 12, PV 1
// is not merged, even if a row for depth 12, PV 1 stands further down.
bool EvalRecord::mergedIntoNewest(const EngineScore& line)
{
    if (scoreList.empty()) return false;
    EngineScore& first = scoreList.front();
    if (first.depth != line.depth || first.multiPv != line.multiPv) return false;
    first.merge(line);
    return true;
}

// An empty newest line makes room for the new one.
bool EvalRecord::newestIsEmpty() const
{
    return !scoreList.empty() && scoreList.front().empty();
}

namespace {

// At most one move in the line's PV, read or still text.
bool pvOfOneMoveAtMost(const EngineScore& line)
{
    // Text still waiting to be read goes before pvText; the parsed moves are counted only when
    // both texts are empty.
    const std::string& text = line.pvTextToRead.empty() ? line.pvText : line.pvTextToRead;
    if (text.empty()) return line.pv.size() <= 1;
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t';
        // Counts the starts of words, so leading or doubled blanks add nothing. "e2e4 e7e5" stops
        // at the second e, when words reaches 2.
        if (!blank && !inWord && ++words > 1) return false;
        inWord = !blank;
    }
    return true;
}

}  // namespace

// Depths answered from the hash table come at once with the node count of
// the line before and a one-move PV: the deeper line takes that row rather
// than repeating the short PV under it.
bool EvalRecord::newestSuperseded(const EngineScore& line) const
{
    if (scoreList.empty()) return false;
    const EngineScore& first = scoreList.front();
    // Example: the front row has depth 20, 5000 nodes and a one-move PV; a line of depth 21 with
    // 5000 nodes for the same PV number and position takes its place. Equal counts of zero prove
    // nothing, hence nodes > 0, and the position key keeps a line of another position from
    // replacing this one.
    return line.nodes > 0 && first.nodes == line.nodes && first.multiPv == line.multiPv &&
           first.depth < line.depth && first.positionKey == line.positionKey && pvOfOneMoveAtMost(first);
}

void EvalRecord::addScore(const EngineScore& line)
{
    // Merging is tried first because it adds to the newest row, while the step below overwrites it
    // whole.
    if (mergedIntoNewest(line)) return;
    if (newestIsEmpty() || newestSuperseded(line)) {
        scoreList.front() = line;
        return;
    }
    scoreList.pushFront(line);
}

void EvalRecord::addScore(EngineScore&& line)
{
    // The tests take the line by const reference, so it is still intact when one of the moves
    // below uses it up.
    if (mergedIntoNewest(line)) return;
    if (newestIsEmpty() || newestSuperseded(line)) {
        scoreList.front() = std::move(line);
        return;
    }
    scoreList.pushFront(std::move(line));
}

// Keeps one row per move and returns its index. The index holds until the next sort or reset of
// the list.
int EvalRecord::addLcStats(const LcStats& stats)
{
    lastLcStats = stats;
    for (size_t i = 0; i < lcStatsList.size(); ++i) {
        if (lcStatsList[i].move == stats.move) {
            lcStatsList[i] = stats;
            return static_cast<int>(i);
        }
    }
    lcStatsList.push_back(stats);
    return static_cast<int>(lcStatsList.size() - 1);
}

bool EvalRecord::addString(const std::string& text)
{
    if (std::find(stringList.begin(), stringList.end(), text) != stringList.end()) return false;
    // Drops the five oldest texts at once, so that a full list is not shifted for every new text:
    // 100 entries become 95, then 96 with the new one. The loop runs only with at least maxStrings
    // entries, so five are there to erase.
    while (stringList.size() >= maxStrings) {
        stringList.erase(stringList.begin(), stringList.begin() + 5);
    }
    stringList.push_back(text);
    return true;
}

void EvalRecord::lc_sort(int column, bool ascending)
{
    sortColumn = column;
    sortAscending = ascending;
    lc_sort();
}

// Applies the last chosen order again, for instance after rows were added.
void EvalRecord::lc_sort()
{
    const int column = sortColumn;
    const bool ascending = sortAscending;
    std::string field;
    // Column 0 is the move, so column c reads name c - 1. The upper bound is needed because the
    // column comes from the shared static and may have been chosen on a record with more fields.
    if (column > 0 && static_cast<size_t>(column) <= lc0FieldNames.size()) field = lc0FieldNames[column - 1];
    auto less = [&](const LcStats& a, const LcStats& b) {
        if (column == 0) {
            if (a.move.from != b.move.from) return a.move.from < b.move.from;
            return a.move.dest < b.move.dest;
        }
        auto ia = a.fields.find(field), ib = b.fields.find(field);
        const bool ha = ia != a.fields.end(), hb = ib != b.fields.end();
        if (ha != hb) return ha;            // a line with the field first
        // Neither row has the field: they count as equal, and the iterators must not be
        // dereferenced below.
        if (!ha) return false;
        return ia->second < ib->second;
    };
    // Descending order swaps the arguments instead of negating the result: a negated test would be
    // true for equal rows, which std::sort does not allow. The swap also puts rows without the
    // field first.
    if (ascending)
        std::sort(lcStatsList.begin(), lcStatsList.end(), less);
    else
        std::sort(lcStatsList.begin(), lcStatsList.end(), [&](const LcStats& a, const LcStats& b) { return less(b, a); });
}

bool EvalRecord::hasTbhits() const
{
    return std::any_of(scoreList.begin(), scoreList.end(), [](const EngineScore& s) { return s.tbhits > 0; });
}

bool EvalRecord::hasWDL() const
{
    return std::any_of(scoreList.begin(), scoreList.end(), [](const EngineScore& s) { return !s.wdlText.empty(); });
}

bool EvalRecord::hasMultiPV() const
{
    return std::any_of(scoreList.begin(), scoreList.end(), [](const EngineScore& s) { return s.multiPv > 1; });
}

bool EvalRecord::hasNNUE() const
{
    return std::any_of(scoreList.begin(), scoreList.end(), [](const EngineScore& s) { return s.nnuehits > 0; });
}

// Zero is a real value here and a negative number means not reported, unlike the tbhits and
// nnuehits tests, where zero counts as none.
bool EvalRecord::hasMovesLeft() const
{
    return std::any_of(scoreList.begin(), scoreList.end(), [](const EngineScore& s) { return s.movesLeft >= 0; });
}

// ---- CompPlayer ----

CompPlayer::~CompPlayer()
{
    // pvBoard is owned here and separate from board, which Player's destructor deletes.
    delete pvBoard;
}

// This and the four tests below lock and forward. scoreMutex is not recursive, so code that
// already holds it must ask evalRecord directly, as getSpecialString does for NNUE.
bool CompPlayer::engineScoreList_hasTbhits() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.hasTbhits();
}

bool CompPlayer::engineScoreList_hasWDL() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.hasWDL();
}

bool CompPlayer::engineScoreList_hasMultiPV() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.hasMultiPV();
}

bool CompPlayer::engineScoreList_hasNNUE() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.hasNNUE();
}

bool CompPlayer::engineScoreList_hasMovesLeft() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.hasMovesLeft();
}

// False without a board. The JSON helpers call this with the score lock held, so code holding
// boardMutex must not go on to take scoreMutex.
bool CompPlayer::boardIsChessFamily() const
{
    std::lock_guard<std::recursive_mutex> guard(boardMutex);
    return board && isChessFamily(board->variant);
}

// Works on a copy of the working line and takes the score and board locks one after the other,
// never together. Parts the engine did not report are left out.
std::string CompPlayer::getSpecialString(Notation notation, const MoveFormat& format) const
{
    const EngineScore line = getWorkingScore();
    std::string text;
    auto add = [&](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };

    // hashfull comes in thousandths: 437 prints as 43%, the rest being cut off. A negative value
    // means it was not sent.
    if (line.hashfull >= 0) add("hashfull: " + std::to_string(line.hashfull / 10) + "%");
    if (line.ponderHitRate >= 0) {
        add("ponderhits: " + std::to_string(line.ponderHitRate) + "%");
        if (line.ponderingMove.isValid() && boardIsChessFamily()) {
            Hist hist;
            hist.move = line.ponderingMove;
            hist.moveString = line.ponderingMoveString;
            std::lock_guard<std::recursive_mutex> guard(boardMutex);
            // The board is tested again because boardIsChessFamily has released the lock since,
            // and updateVariant may have deleted the board in between.
            const std::string moveText = board ? board->toString(hist, notation, format) : std::string();
            if (!moveText.empty()) text += ", pondering move: " + moveText;
        }
    }
    bool nnue;
    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        for (const auto& entry : evalRecord.specialValueMap) add(entry.first + ": " + entry.second);
        // Taken while the score lock is still held. It looks at the stored lines, while the number
        // printed below is the working line's own.
        nnue = evalRecord.hasNNUE();
    }
    if (line.hasWDL()) {
        add("wdl: " + std::to_string(line.win) + " " + std::to_string(line.draw) + " " + std::to_string(line.loss));
    }
    if (nnue) add("nnue: " + std::to_string(line.nnuehits));
    if (line.hasMovesLeft()) add("movesleft: " + std::to_string(line.movesLeft));
    if (!line.currMoveText.empty()) {
        const Piece& p = line.currMove.piece;
        // Either no piece at all (no side and EMPTY) or a black or white piece of type 1 to 8. A
        // move with any other piece is not given to the board for its text.
        const bool pieceOk = (p.side == Side::none && p.type == EMPTY)
            || ((p.side == Side::black || p.side == Side::white) && p.type >= 1 && p.type <= 8);
        // The engine's own text stays when the move cannot be written by the board.
        std::string moveText = line.currMoveText;
        std::lock_guard<std::recursive_mutex> guard(boardMutex);
        if (line.currMove.isValid() && pieceOk && isChessFamily(variant) && board) {
            Hist hist;
            hist.move = line.currMove;
            hist.moveString = line.currMoveString;
            moveText = board->toString(hist, notation, format);
        }
        add("currmove: " + moveText);
    }
    return text;
}

// The unnamed engine id is ignored here and in the getters below: this class stands for one
// engine, as getEngineCount says.
size_t CompPlayer::getEngineScoreListSize(int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.scoreList.size();
}

std::vector<EngineScore> CompPlayer::getEngineScoreList(int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    readStoredPvs();
    return evalRecord.scoreList.toVector();
}

EngineScore CompPlayer::getEngineScore(int index, int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    // The list may have been reset since the caller asked for its size, so an index out of range
    // gives a default line instead of failing. Index 0 is the newest.
    if (index < 0 || static_cast<size_t>(index) >= evalRecord.scoreList.size()) return EngineScore();
    // A reference, so that the moves read stay in the list and the next call does not read them
    // again.
    EngineScore& line = evalRecord.scoreList[index];
    line.readPv();
    return line;
}

// Leaves unread PV text pending. A line that another getter has already read comes back with its
// moves.
EngineScore CompPlayer::getEngineScoreAsSent(int index, int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    if (index < 0 || static_cast<size_t>(index) >= evalRecord.scoreList.size()) return EngineScore();
    return evalRecord.scoreList[index];
}

// On false, score and mating keep the values the caller gave them.
bool CompPlayer::getNewestScore(int& score, bool& mating, int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    if (evalRecord.scoreList.empty()) return false;
    const EngineScore& line = evalRecord.scoreList.front();
    if (!line.hasScore()) return false;
    score = line.score;
    mating = line.mating;
    return true;
}

size_t CompPlayer::getLcStatsListSize(int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.lcStatsList.size();
}

std::vector<LcStats> CompPlayer::getLcStatsList(int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.lcStatsList;
}

LcStats CompPlayer::getLcStats(int index, int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    if (index < 0 || static_cast<size_t>(index) >= evalRecord.lcStatsList.size()) {
        // The row for an index out of range: its move is set to zeros explicitly rather than left
        // to the default.
        LcStats empty;
        empty.move = Move(0, 0, 0);
        return empty;
    }
    return evalRecord.lcStatsList[index];
}

// The row reported last, whatever its place after sorting. resetScoreList does not clear it.
LcStats CompPlayer::getLastLcStats(int) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.lastLcStats;
}

size_t CompPlayer::getLcStatsFieldNameSize() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.lc0FieldNames.size();
}

// Counts from 0, while lc_sort counts fields from 1: the name at index 2 belongs to column 3.
std::string CompPlayer::getLcStatsFieldName(size_t index) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return index < evalRecord.lc0FieldNames.size() ? evalRecord.lc0FieldNames[index] : std::string();
}

// Clears less than EvalRecord::clear: field names, strings, special values and the last statistics
// row stay.
void CompPlayer::resetScoreList()
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    evalRecord.scoreList.clear();
    evalRecord.lcStatsList.clear();
    evalRecord.lc0RawMap.clear();
    evalRecord.extJsonTableMap.clear();
    evalRecord.extJsonArrows.clear();
    evalRecord.extJsonBubbles.clear();
    // Taken while the score lock is still held, so addWorkingScore cannot store the old working
    // line into the list just emptied.
    std::lock_guard<std::mutex> working(workingScoreMutex);
    workingScore.reset();
}

// Lines without a positive depth are dropped without notice to listeners. Otherwise the caller's
// line itself gets this player's id.
void CompPlayer::addScore(EngineScore& line, bool notify)
{
    if (line.depth <= 0) return;
    line.id = idNumber;
    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        evalRecord.addScore(line);
    }
    // Called after the score lock is released: a listener that reads the scores back takes that
    // lock itself and would otherwise block on it.
    if (notify) logScore(EngineScoreType::newLine, -1);
}

// The caller must treat the line as used up, though one that is dropped for its depth or merged is
// not moved from.
void CompPlayer::addScore(EngineScore&& line, bool notify)
{
    if (line.depth <= 0) return;
    line.id = idNumber;
    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        evalRecord.addScore(std::move(line));
    }
    if (notify) logScore(EngineScoreType::newLine, -1);
}

void CompPlayer::addWorkingScore(bool notify)
{
    // Carries the outcome out of the locked block, since listeners are told only after both locks
    // are gone.
    bool stored;
    {
        // The order of resetScoreList: the score lock, then the working line's.
        std::lock_guard<std::mutex> guard(scoreMutex);
        std::lock_guard<std::mutex> working(workingScoreMutex);
        stored = storeWorkingScore();
    }
    if (stored && notify) logScore(EngineScoreType::newLine, -1);
}

bool CompPlayer::storeWorkingScore()
{
    if (workingScore.depth <= 0) return false;
    workingScore.id = idNumber;
    // The list gets a copy, so the working line keeps its contents for the engine's next update.
    evalRecord.addScore(workingScore);
    return true;
}

int CompPlayer::addLcStats(const LcStats& stats)
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    const int index = evalRecord.addLcStats(stats);
    // A high-water mark that resetScoreList does not lower: after 20 rows, a reset and 5 new rows
    // it still says 20.
    mostStatsLines = std::max<int32_t>(mostStatsLines, static_cast<int32_t>(evalRecord.lcStatsList.size()));
    return index;
}

bool CompPlayer::addString(const std::string& text)
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.addString(text);
}

// Returns a copy, as the getters below do, so the caller can walk it while the engine adds more.
std::vector<std::string> CompPlayer::getStringList() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.stringList;
}

size_t CompPlayer::getStringListSize() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.stringList.size();
}

std::map<std::string, std::string> CompPlayer::getSpecialValueMap() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.specialValueMap;
}

size_t CompPlayer::getSpecialValueMapSize() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.specialValueMap.size();
}

size_t CompPlayer::getExtJsonMapSize() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.extJsonTableMap.size();
}

std::map<std::string, ExtJsonTable> CompPlayer::getExtJsonTableMap() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.extJsonTableMap;
}

std::vector<Move> CompPlayer::getExtJsonArrows() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.extJsonArrows;
}

std::vector<ExtJsonBubble> CompPlayer::getExtJsonBubbles() const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    return evalRecord.extJsonBubbles;
}

// PV texts are read first, so the copy has its moves ready. Only this player's lock is held;
// guarding the target record is up to the caller.
void CompPlayer::cloneEvalRecordTo(EvalRecord& record) const
{
    std::lock_guard<std::mutex> guard(scoreMutex);
    readStoredPvs();
    record = evalRecord;
}

void CompPlayer::readStoredPvs() const
{
    for (auto& line : evalRecord.scoreList) line.readPv();
}

// The caller holds workingScoreMutex, as getWorkingScore does; pvMutex is taken after it. The line
// changes although the method is const.
void CompPlayer::readWorkingPv() const
{
    EngineScore& line = workingScore;
    if (!line.hasPvToRead()) return;
    {
        std::lock_guard<std::mutex> pv(pvMutex);
        // pvBoard may have moved on since the text came in. It is used only when variant and
        // position key both match; a key of zero matches nothing.
        if (pvBoard && pvBoard->variant == line.pvVariant && line.positionKey != 0 &&
            pvBoard->key() == line.positionKey) {
            // Parsing may leave the PV's moves on the board, so they are taken back to the count
            // noted here. With 60 records before and 72 after, 12 moves are undone.
            const size_t plies = pvBoard->histList.size();
            auto moves = pvBoard->parsePv(line.pvTextToRead, true, MoveFormat());
            while (pvBoard->histList.size() > plies) pvBoard->takeBack();
            // Cleared even when no move could be read, so the same text is not tried again on each
            // call; line.pv then keeps its earlier moves.
            line.pvTextToRead.clear();
            if (!moves.empty()) line.pv = std::move(moves);
            return;
        }
    }
    line.readPv();
}

void CompPlayer::statsList_sort(int column, bool ascending)
{
    // Does not wait: when another thread holds the score lock the request is dropped, and the
    // stored sort order stays as it was.
    std::unique_lock<std::mutex> guard(scoreMutex, std::try_to_lock);
    if (!guard.owns_lock()) return;
    // Equal to the number of names is allowed because column 0 is the move: three names give
    // columns 0 to 3.
    if (column < 0 || static_cast<size_t>(column) > evalRecord.lc0FieldNames.size()) return;
    evalRecord.lc_sort(column, ascending);
}

// Holds the score lock for the whole message, so readers do not see half of it, and the arrow and
// bubble helpers rely on that. Text that does not parse is ignored without a report.
void CompPlayer::parseExtJson(const std::string& text)
{
    if (text.empty()) return;
    std::lock_guard<std::mutex> guard(scoreMutex);
    try {
        Json::Value obj;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &obj, &errors)) return;

        const std::string tableName = ExtJsonTable::getTableName(obj);
        if (!tableName.empty()) {
            // Parses into a copy of the stored table: if parse throws, the table in the map is
            // unchanged. Arrows and bubbles stored before a later exception do stay.
            ExtJsonTable table;
            auto it = evalRecord.extJsonTableMap.find(tableName);
            if (it != evalRecord.extJsonTableMap.end()) table = it->second;
            table.parse(obj);
            if (!table.header.empty() || !table.rows.empty()) evalRecord.extJsonTableMap[tableName] = table;
        }
        // isMember may be asked of an object only; a top-level array or number would make jsoncpp
        // raise an error. "arrow" and "bubble" each take a single value or an array of them.
        if (obj.isObject() && obj.isMember("arrow")) {
            const Json::Value& v = obj["arrow"];
            if (v.isArray()) {
                for (const auto& e : v) parseExtJsonArrow(e);
            } else {
                parseExtJsonArrow(v);
            }
        }
        if (obj.isObject() && obj.isMember("bubble")) {
            const Json::Value& v = obj["bubble"];
            if (v.isArray()) {
                for (const auto& e : v) parseExtJsonBubble(e);
            } else {
                parseExtJsonBubble(v);
            }
        }
    } catch (const Json::Exception& e) {
        report(ReportKind::error,
               std::string("Error: CompPlayer::parseExtJson Exception when parsing json from stream - ") + e.what());
    }
}

// The caller holds the score lock. A value that is no string, or gives no valid move, is skipped,
// and an arrow already listed is not added twice.
void CompPlayer::parseExtJsonArrow(const Json::Value& value)
{
    if (!value.isString() || !boardIsChessFamily()) return;
    const Move move = ChessBoard::chessMoveFromCoordiateString(value.asString());
    if (!move.isValid()) return;
    auto& arrows = evalRecord.extJsonArrows;
    if (std::find(arrows.begin(), arrows.end(), move) == arrows.end()) arrows.push_back(move);
}

// The caller holds the score lock. A single "value" is wrapped, so 5 and [5] give the same bubble.
void CompPlayer::parseExtJsonBubble(const Json::Value& value)
{
    if (!value.isObject() || !value.isMember("value")) return;
    ExtJsonBubble bubble;
    const Json::Value& v = value["value"];
    if (v.isArray()) {
        for (const auto& e : v) bubble.values.push_back(e);
    } else {
        bubble.values.push_back(v);
    }
    if (!boardIsChessFamily()) return;
    // "move" goes before "cell" when both are present, and a bad "move" drops the bubble instead
    // of falling back to "cell".
    if (value.isMember("move")) {
        const Json::Value& m = value["move"];
        if (!m.isString()) return;
        const Move move = ChessBoard::chessMoveFromCoordiateString(m.asString());
        if (!move.isValid()) return;
        bubble.from = move.from;
        bubble.square = move.dest;
    } else if (value.isMember("cell")) {
        const Json::Value& c = value["cell"];
        if (!c.isString()) return;
        bubble.square = chessCoordinateStringToPos(c.asString());
        bubble.from = -1;
    }
    // With neither "move" nor "cell" the square is still -1 and the bubble is dropped here, as is
    // one whose value array is empty.
    if (bubble.square < 0 || bubble.values.empty()) return;
    auto& bubbles = evalRecord.extJsonBubbles;
    // Equality includes the values, so one square can hold several bubbles with different
    // contents.
    if (std::find(bubbles.begin(), bubbles.end(), bubble) == bubbles.end()) bubbles.push_back(bubble);
}

void CompPlayer::logScore(EngineScoreType scoreType, int value)
{
    // Keeps deattach on another thread waiting until the listener returns. After a deattach the
    // bundle is null and the notification is dropped.
    CallbackUse bundle(*this);
    if (bundle) bundle->engineScore(bundle->ownerGame, idNumber, scoreType, value);
}

}  // namespace quorvel
