/*
 * Carries out the work of a game board that needs no knowledge of how pieces move, and leaves move
 * making, FEN parsing and key computation to virtual methods. Short overloads of the text getters
 * fill in defaults, such as the board's move format, its counters or its last history record, and
 * pass on to fuller ones. A new game empties the history before the position is set, and then
 * replays any start moves through the checked make. Writes that arrive late for a played move go
 * through one shared lookup that confirms the record is still the same. Changes to the squares as
 * a whole end by rebuilding the position key.
 */
#include "core/board/boardcore.h"

#include "core/report/report.h"

#include <algorithm>

namespace quorvel {

// ---- BoardData ----

BoardData::BoardData(const BoardData& other)
    : variant(other.variant),
      side(other.side),
      status(other.status),
      result(other.result),
      repetitionThreshold(other.repetitionThreshold),
      quietCnt(other.quietCnt),
      startFullMove(other.startFullMove),
      hashKey(other.hashKey),
      startFen(other.startFen),
      pieces(other.pieces),
      histList(other.histList),
      gameComment(other.gameComment)
{
}

// The bound is the current size of pieces, so no square is valid while that list is empty.
bool BoardData::isPositionValid(int square) const
{
    return square >= 0 && square < static_cast<int>(pieces.size());
}

// Returns the stored key without recomputing it; _isHashKeyValid is the test that it still fits
// the squares.
uint64_t BoardData::key() const
{
    return hashKey;
}

void BoardData::clone(const BoardData* other)
{
    // The self test has to come before the lock, since locking the same non-recursive mutex twice
    // would be undefined and could hang.
    if (!other || other == this) return;
    // Both mutexes at once through the deadlock-avoiding lock: with a fixed
    // source-then-destination order two threads cloning two boards into each
    // other would each wait for the other forever.
    std::scoped_lock lock(other->dataMutex, dataMutex);
    _clone(other);
}

// Fields are copied one by one here and in the copy constructor, so a new BoardData field has to
// be added to both. The reading state kept in BoardCore, such as moveErrorCount, is not copied.
void BoardData::_clone(const BoardData* other)
{
    if (!other) return;
    if (other != this) {
        pieces = other->pieces;
        histList = other->histList;
    }
    side = other->side;
    status = other->status;
    result = other->result;
    variant = other->variant;
    repetitionThreshold = other->repetitionThreshold;
    quietCnt = other->quietCnt;
    startFullMove = other->startFullMove;
    hashKey = other->hashKey;
    startFen = other->startFen;
    gameComment = other->gameComment;
}

// ---- move texts: forwards ----

std::string BoardCore::toString(const MoveFull& move) const
{
    return toString(move, moveFormat);
}

std::string BoardCore::toString(const Move& move) const
{
    return toString(move, moveFormat);
}

std::string BoardCore::toString(const Hist& hist, Notation notation) const
{
    return toString(hist, notation, moveFormat);
}

// SAN and LAN are built from the record without the format; the other notations look only at
// hist.move and pass the format on.
std::string BoardCore::toString(const Hist& hist, Notation notation, const MoveFormat& format) const
{
    switch (notation) {
    case Notation::san:
        return toString_san(hist);
    case Notation::lan:
        return toString_lan(hist);
    case Notation::coordinate:
        return toString_coordinate(hist.move, format);
    default:
        return toString_traditional(hist.move, notation, format);
    }
}

std::string BoardCore::toString_coordinate(const MoveFull& move) const
{
    return toString_coordinate(move, moveFormat);
}

std::string BoardCore::toString_coordinate(const MoveFull& move, const MoveFormat& format) const
{
    return toString(move, format);
}

// The base version ignores the notation and gives the same text as the coordinate form.
std::string BoardCore::toString_traditional(const MoveFull& move, Notation, const MoveFormat& format) const
{
    return toString(move, format);
}

// Nothing is computed here: the text is whatever was stored in the record, and stays empty when
// none was.
std::string BoardCore::toString_san(const Hist& hist) const
{
    return hist.moveString;
}

std::string BoardCore::toString_lan(const Hist& hist) const
{
    return toString_lan(hist.move, variant);
}

// ---- FEN and EPD getters: forwards ----

std::string BoardCore::getFen(bool enpassantCheck, bool mirror) const
{
    return getFen(enpassantCheck, mirror, moveFormat);
}

std::string BoardCore::getFen(bool enpassantCheck, int halfMoves, int fullMoves, bool mirror) const
{
    return getFen(enpassantCheck, halfMoves, fullMoves, mirror, moveFormat);
}

std::string BoardCore::getFen(bool enpassantCheck, bool mirror, const MoveFormat& format) const
{
    // Black to move at the start shifts the full-move count by one ply.
    int s = 0;
    // The side to move is the second FEN field, so the search goes to the first space and past any
    // run of spaces. An empty start FEN leaves s at 0.
    if (!startFen.empty()) {
        auto p = startFen.find(' ');
        while (p != std::string::npos && p < startFen.size() && startFen[p] == ' ') p++;
        if (p != std::string::npos && p < startFen.size() && startFen[p] == 'b') s = 1;
    }
    // From a start at move 1 with Black to move, one ply gives 1 + (1 + 1) / 2 = 2; with White to
    // move it gives 1 + 1 / 2 = 1. Counting the plies of the shown line keeps side lines in the
    // history from raising the number.
    return getFen(enpassantCheck, quietCnt, startFullMove + (_linePlies() + s) / 2, mirror, format);
}

std::string BoardCore::getEPD(bool enpassantCheck, bool withOperations, bool mirror) const
{
    return getEPD(enpassantCheck, withOperations, mirror, moveFormat);
}

std::string BoardCore::getEPD(bool enpassantCheck, bool withOperations, const Hist& hist, bool mirror) const
{
    return getEPD(enpassantCheck, withOperations, hist, mirror, moveFormat);
}

std::string BoardCore::getEPD(bool enpassantCheck, bool withOperations, bool mirror, const MoveFormat& format) const
{
    // Without any history, a default record is passed on, so the fuller overload always gets a
    // valid reference.
    Hist last;
    if (!histList.empty()) last = histList.back();
    return getEPD(enpassantCheck, withOperations, last, mirror, format);
}

std::string BoardCore::getStartingFen() const
{
    return getStartingFen(moveFormat);
}

// The format is ignored and the stored text returned as it stands, which is empty for a game from
// the origin position.
std::string BoardCore::getStartingFen(const MoveFormat&) const
{
    return startFen;
}

// ---- starting a game ----

void BoardCore::_newGame(std::string fen)
{
    _newGame(std::move(fen), std::vector<Hist>(), false);
}

// startMoves must not be this board's own histList, which is emptied before the moves are read.
// The caller holds dataMutex or owns the board alone.
void BoardCore::_newGame(std::string fen, const std::vector<Hist>& startMoves, bool createSan)
{
    histList.clear();
    gameComment.clear();
    result.reset();
    _setFen(fen);
    // A refused start move is skipped; the next one is tried on the same position.
    for (const auto& hist : startMoves) {
        _checkMake(hist, createSan);
    }
}

void BoardCore::newGame(std::string fen)
{
    newGame(std::move(fen), std::vector<Hist>(), false);
}

// One lock covers the reset and the start moves together, so other locked callers never see a
// half-built game.
void BoardCore::newGame(std::string fen, const std::vector<Hist>& startMoves, bool createSan)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _newGame(std::move(fen), startMoves, createSan);
}

// Unlike newGame, this does not itself empty the history, the game comment or the result before
// calling _setFen.
void BoardCore::setFen(const std::string& fen)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _setFen(fen);
}

// ---- locked wrappers ----

bool BoardCore::checkMake(int from, int dest, int promotion)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return _checkMake(from, dest, promotion);
}

bool BoardCore::checkMake(const Hist& hist, bool createSan)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return _checkMake(hist, createSan);
}

void BoardCore::make(const MoveFull& move)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _make(move);
}

void BoardCore::takeBack()
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _takeBack();
}

int BoardCore::variationCount(int ply) const
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return _variationCount(ply);
}

void BoardCore::setupPlyCounters()
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _setupPlyCounters();
}

bool BoardCore::isHashKeyValid()
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return _isHashKeyValid();
}

// Hands out a copy made under the lock, so it stays usable when another thread changes the history
// afterwards. An index outside the list gives a default record, not an error.
Hist BoardCore::getHistAt(int index) const
{
    std::lock_guard<std::mutex> lock(dataMutex);
    if (index < 0 || index >= static_cast<int>(histList.size())) return Hist();
    return histList[static_cast<size_t>(index)];
}

namespace {

// ply counts from 1, so ply 3 looks at record 2. The caller must hold dataMutex for as long as it
// uses the pointer, because a growing history can move its records.
Hist* coachedRecord(std::vector<Hist>& records, int ply, const Move& move, uint64_t key)
{
    if (ply < 1 || ply > static_cast<int>(records.size())) return nullptr;
    Hist& record = records[static_cast<size_t>(ply - 1)];
    // The cast compares just the Move part and leaves out what MoveFull adds. The key is needed as
    // well, because the same move can be played at the same ply from a different position.
    if (static_cast<const Move&>(record.move) != move || record.hashKey != key) return nullptr;
    return &record;
}

}  // namespace

// The verdict and the scores are written under one lock, so a reader using getHistAt sees them
// together. The verdict is replaced on every match, even when both scores are null.
bool BoardCore::setCoachOutcome(int ply, const Move& move, uint64_t key, int32_t verdict, const EngineScore* best,
                                const EngineScore* played)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    Hist* record = coachedRecord(histList, ply, move, key);
    if (!record) return false;
    record->coachVerdict = verdict;
    if (best) record->coach.editBestScore() = *best;
    if (played) record->coach.editMoveScore() = *played;
    return true;
}

bool BoardCore::clearCoachOutcome(int ply, const Move& move, uint64_t key, int32_t verdict)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    Hist* record = coachedRecord(histList, ply, move, key);
    if (!record) return false;
    record->coachVerdict = verdict;
    // Replacing the whole object drops both scores at once, which null arguments to
    // setCoachOutcome cannot do.
    record->coach = CoachScores();
    return true;
}

// Every accepted call adds one, so repeating it for the same move counts again.
bool BoardCore::addBookHit(int ply, const Move& move, uint64_t key)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    Hist* record = coachedRecord(histList, ply, move, key);
    if (!record) return false;
    ++record->bookHitCount;
    return true;
}

bool BoardCore::isLegalMove(int from, int dest, int promotion)
{
    // Equal or negative squares are turned away before the lock is taken; the upper bound is left
    // to _isLegalMove.
    if (from == dest || from < 0 || dest < 0) return false;
    std::lock_guard<std::mutex> lock(dataMutex);
    return _isLegalMove(from, dest, promotion);
}

void BoardCore::gen(std::vector<MoveFull>& moves, Side side) const
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _gen(moves, side);
}

void BoardCore::genLegalOnly(std::vector<MoveFull>& moves, Side side)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _genLegalOnly(moves, side);
}

void BoardCore::genLegal(std::vector<MoveFull>& moves, Side side, int from, int dest, int promotion)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    _genLegal(moves, side, from, dest, promotion);
}

bool BoardCore::isIncheck(Side side) const
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return _isIncheck(side);
}

std::vector<HistBasic> BoardCore::parsePv(const std::string& pvText, bool coordinateOnly, const MoveFormat& format)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return _parsePv(pvText, coordinateOnly, format);
}

bool BoardCore::pvStartsLegal(const std::string& pvText, bool coordinateOnly, const MoveFormat& format,
                              bool keyKnown)
{
    std::lock_guard<std::mutex> lock(dataMutex);
    return _pvStartsLegal(pvText, coordinateOnly, format, keyKnown);
}

// Plays the move for real and takes it back, so the board changes for a moment and the caller must
// hold the mutex. No take-back follows a refusal, so _checkMake must leave the board untouched
// when it returns false.
bool BoardCore::_checkLegal(int from, int dest, int promotion)
{
    if (!_checkMake(from, dest, promotion)) return false;
    _takeBack();
    return true;
}

void BoardCore::_gen(std::vector<MoveFull>& moves, Side side) const
{
    _gen(moves, side, -1);
}

// ---- operations without a lock ----

MoveFull BoardCore::createFullMove(int from, int dest, int promotion) const
{
    // A from square outside the board keeps the empty default Piece instead of reading past the
    // list. Neither dest nor the legality of the move is tested.
    MoveFull move(from, dest, promotion, Piece(), 0);
    if (isPositionValid(from)) move.piece = pieces[static_cast<size_t>(from)];
    return move;
}

// Recomputes the key from scratch and compares. A mismatch is reported and returned as false, but
// the stored key is not corrected.
bool BoardCore::_isHashKeyValid()
{
    auto k = initHashKey();
    if (k == hashKey) return true;
    report(ReportKind::info,
           "BoardCore::isHashKeyValid, hashKey:" + std::to_string(hashKey) + ", hk: " + std::to_string(k));
    printOut("BoardCore::isHashKeyValid, INVALID");
    return false;
}

// Empties the squares only; the key, side to move, counters and history keep their old values
// until the caller sets them.
void BoardCore::_clear()
{
    for (auto& piece : pieces) {
        piece.type = EMPTY;
        piece.side = Side::none;
    }
}

// Numbers each side's pieces from 0 in square order: pieces of one side on squares 3, 10 and 40
// get 0, 1 and 2. Empty squares keep their old idx.
void BoardCore::setupPieceIndexes()
{
    int count[3] = {0, 0, 0};
    for (auto& piece : pieces) {
        if (piece.type == EMPTY) continue;
        auto s = static_cast<int>(piece.side);
        // Any side value outside 0-2 shares the last counter, so the array is never indexed out of
        // bounds.
        if (s < 0 || s > 2) s = 2;
        piece.idx = count[s]++;
    }
}

// With prefixOnly the shorter list decides, so an empty history matches any other. Start positions
// are not compared here.
bool BoardCore::equalMoveLists(const BoardCore* other, bool prefixOnly) const
{
    if (!other) return false;
    if (histList.size() != other->histList.size() && !prefixOnly) return false;
    auto n = std::min(histList.size(), other->histList.size());
    for (size_t i = 0; i < n; i++) {
        if (static_cast<const Move&>(histList[i].move) != static_cast<const Move&>(other->histList[i].move)) {
            return false;
        }
    }
    return true;
}

// Compares the variant, start FEN text and moves rather than the squares, and ignores comments and
// scores. The cheap tests come first, and neither board is locked.
bool BoardCore::sameContent(BoardCore* other) const
{
    if (!other || other->variant != variant) return false;
    if (histList.size() != other->histList.size()) return false;
    if (getStartingFen(moveFormat) != other->getStartingFen(moveFormat)) return false;
    return equalMoveLists(other, false);
}

void BoardCore::flip(FlipMode mode)
{
    if (mode != FlipMode::horizontal && mode != FlipMode::vertical && mode != FlipMode::rotate) return;

    auto n = static_cast<int>(pieces.size());
    auto c = columnCount();
    if (c <= 0 || n <= 0) return;
    auto r = n / c;

    auto swapColour = [](Piece& piece) {
        if (piece.type != EMPTY) piece.side = xSide(piece.side);
    };

    // Mirrors the columns within each row: with 8 columns, column 0 trades with 7 and 3 with 4.
    // Colours and the side to move stay.
    if (mode == FlipMode::horizontal) {
        for (int row = 0; row < r; row++) {
            for (int k = 0; k < c / 2; k++) {
                std::swap(pieces[static_cast<size_t>(row * c + k)], pieces[static_cast<size_t>(row * c + c - 1 - k)]);
            }
        }
    } else {
        // Stops halfway, because a full pass would swap each pair back again.
        for (int j = 0; j < n / 2; j++) {
            // On an 8x8 board, square 10 (row 1, column 2) pairs with 6 * 8 + 2 = 50 for vertical
            // and with 63 - 10 = 53 for rotate.
            auto k = mode == FlipMode::vertical ? (r - 1 - j / c) * c + j % c : n - 1 - j;
            auto& a = pieces[static_cast<size_t>(j)];
            auto& b = pieces[static_cast<size_t>(k)];
            std::swap(a, b);
            // The references name squares, not pieces, so after the swap both exchanged pieces
            // change colour.
            swapColour(a);
            swapColour(b);
        }
        // The turn changes along with the colours, so the same pieces are still the ones to move.
        side = xSide(side);
    }
    // Rebuilt in full, since nearly every square may have changed. The history and start FEN are
    // not touched here.
    hashKey = initHashKey();
}

// Pieces stay on their squares and only change owner; the turn changes too, and the key has to
// follow both.
void BoardCore::flipPieceColors()
{
    for (auto& piece : pieces) {
        if (piece.type != EMPTY) piece.side = xSide(piece.side);
    }
    side = xSide(side);
    hashKey = initHashKey();
}

// The base list holds just the move itself, reduced to from, dest and promotion.
std::vector<Move> BoardCore::getTransitionList(Hist hist) const
{
    return { Move(hist.move.from, hist.move.dest, hist.move.promotion) };
}

// Counts both sides together, pawns included and kings left out: the usual chess start position
// gives 30.
int BoardCore::attackerCnt() const
{
    int cnt = 0;
    for (const auto& piece : pieces) {
        if (piece.type != EMPTY && piece.type != KING) cnt++;
    }
    return cnt;
}

// Returns the lowest-numbered square when a side has several kings, and -1 when it has none, so
// test the result before using it as an index.
int BoardCore::findKing(Side side) const
{
    for (int sq = 0; sq < static_cast<int>(pieces.size()); sq++) {
        const auto& piece = pieces[static_cast<size_t>(sq)];
        if (piece.type == KING && piece.side == side) return sq;
    }
    return -1;
}

}  // namespace quorvel
