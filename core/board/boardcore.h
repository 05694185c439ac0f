#pragma once
// The abstract board of one game: squares, side to move, counters, key,
// start FEN, result and the whole history with its side lines.
//
// Locking: every board has its own non-recursive mutex. The public
// operations that start games, make, take back, generate or check moves,
// apply the rules and read whole games take it and call the underscore form.
// Code that already holds the mutex calls only underscore forms. Text
// getters, flip, comparisons, findKing, attackerCnt and the adjudication
// tests take no lock.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/obj.h"
#include "core/base/types.h"

namespace quorvel {

class BitboardBase;
class BoardCore;
struct MoveStringLevel;
class WordTexts;

// Sees every position of a game being read; true ends the reading.
using PositionCallback = std::function<bool(const BitboardBase*, const BoardCore*, const PgnRecord*)>;

class BoardData {
public:
    BoardData() = default;
    // Copies everything but the mutex, which stays the copy's own.
    BoardData(const BoardData& other);
    BoardData& operator=(const BoardData&) = delete;
    virtual ~BoardData() = default;

    virtual bool isPositionValid(int square) const;
    virtual uint64_t key() const;

    // Makes this board a copy of other with both boards locked.
    virtual void clone(const BoardData* other);
    // The copy itself; the caller holds both mutexes or owns both boards.
    virtual void _clone(const BoardData* other);

    ChessVariant variant = ChessVariant::standard;
    Side side = Side::none;
    int32_t status = 0;
    Result result;
    int32_t repetitionThreshold = 2;
    int32_t quietCnt = 0;
    int32_t startFullMove = 1;
    uint64_t hashKey = 0;
    std::string startFen;
    mutable std::mutex dataMutex;
    std::vector<Piece> pieces;
    std::vector<Hist> histList;
    std::string gameComment;
};

class BoardCore : public BoardData, public Obj {
public:
    using Obj::toString;

    // ---- virtual interface ----
    virtual bool isEgtbSize() const = 0;
    ~BoardCore() override = default;

    virtual int columnCount() const = 0;
    virtual int getColumn(int square) const = 0;
    virtual int getRank(int square) const = 0;

    virtual std::string toString(const Piece& piece) const = 0;
    virtual std::string toString(const MoveFull& move) const;
    virtual std::string toString(const Move& move) const;
    virtual std::string toString(const MoveFull& move, const MoveFormat& format) const = 0;
    virtual std::string toString(const Move& move, const MoveFormat& format) const = 0;
    virtual std::string toString(const Hist& hist, Notation notation) const;
    virtual std::string toString(const Hist& hist, Notation notation, const MoveFormat& format) const;
    virtual std::string toString_coordinate(const MoveFull& move) const;
    virtual std::string toString_coordinate(const MoveFull& move, const MoveFormat& format) const;
    virtual std::string toString_traditional(const MoveFull& move, Notation notation, const MoveFormat& format) const;
    virtual std::string toString_san(const Hist& hist) const;
    virtual std::string toString_lan(const Hist& hist) const;

    virtual void flip(FlipMode mode);
    virtual void flipPieceColors();

    virtual void createFullMoves(std::vector<MoveFull>& moves, MoveFull move) const = 0;
    virtual bool canLocatePiece(int type, Side side, int square) const = 0;
    virtual int attackerCnt() const;
    virtual bool isValidPromotion(int type) const = 0;
    virtual std::vector<Move> getTransitionList(Hist hist) const;
    virtual bool sameContent(BoardCore* other) const;
    virtual bool isValueSmaller(int type0, int type1) const = 0;
    virtual BitboardBase* posToBitboards() const = 0;

    virtual void _setFen(const std::string& fen) = 0;
    virtual void _setFenComplete() = 0;
    virtual bool isFenValid(const std::string& fen) const = 0;

    virtual std::string getFen(bool enpassantCheck, bool mirror) const;
    virtual std::string getFen(bool enpassantCheck, int halfMoves, int fullMoves, bool mirror) const;
    virtual std::string getEPD(bool enpassantCheck, bool withOperations, bool mirror) const;
    virtual std::string getEPD(bool enpassantCheck, bool withOperations, const Hist& hist, bool mirror) const;
    virtual std::string getFen(bool enpassantCheck, bool mirror, const MoveFormat& format) const;
    virtual std::string getFen(bool enpassantCheck, int halfMoves, int fullMoves, bool mirror,
                               const MoveFormat& format) const = 0;
    virtual std::string getEPD(bool enpassantCheck, bool withOperations, bool mirror, const MoveFormat& format) const;
    virtual std::string getEPD(bool enpassantCheck, bool withOperations, const Hist& hist, bool mirror,
                               const MoveFormat& format) const;

    virtual uint64_t initHashKey() const = 0;

    virtual std::string getStartingFen() const;
    virtual std::string getStartingFen(const MoveFormat& format) const;

    virtual void _newGame(std::string fen);
    virtual void _newGame(std::string fen, const std::vector<Hist>& startMoves, bool createSan);

    virtual int charactorToPieceType(char c) const = 0;

    virtual bool isLegalMove(int from, int dest, int promotion);
    virtual bool _isLegalMove(int from, int dest, int promotion);

    virtual Move moveFromString_coordinate(const std::string& text, const MoveFormat& format) const;
    virtual Move moveFromString_san(const std::string& text, const MoveFormat& format) = 0;
    // The same on a word that lies in a larger text (the move-text reader's).
    virtual Move moveFromSan(const char* text, size_t size, const MoveFormat& format)
    {
        return moveFromString_san(std::string(text, size), format);
    }

    virtual Result rule();
    virtual Result ruleRepetition(int plies) = 0;
    virtual Result adjudicationDraw(bool oneSide, int minPly, int plyRange, int scoreRange) const;
    virtual Result adjudicationScoreResign(bool oneSide, int plyRange, int scoreLimit) const;
    virtual int getRawMaterialScore() const = 0;

    virtual void _gen(std::vector<MoveFull>& moves, Side side) const;
    virtual void _gen(std::vector<MoveFull>& moves, Side side, int pieceType) const = 0;
    virtual void _genLegalOnly(std::vector<MoveFull>& moves, Side side);
    virtual void _genLegal(std::vector<MoveFull>& moves, Side side, int from, int dest, int promotion);
    virtual bool _isIncheck(Side side) const = 0;
    // Whether side has a move that leaves its king out of check (rule()'s
    // test for mate and stalemate).
    virtual bool _canMove(Side side);
    // What makes the position one that no game can reach, empty when it is
    // sound; the readers refuse to read moves on such a start.
    virtual std::string positionError() const { return isValid() ? std::string() : "invalid position"; }
    // What in a FEN text the lenient reader would skip or read as something
    // else (a side "x" as black, an eight-square rank too long); empty when
    // every field reads as written. Counters may be left out.
    virtual std::string fenTextError(const std::string&) const { return std::string(); }
    virtual bool _checkMake(int from, int dest, int promotion) = 0;
    // _checkMake for a board whose position key is known to be right (the
    // readers test it once, not at every move).
    virtual bool _checkMakeKeyKnown(int from, int dest, int promotion) { return _checkMake(from, dest, promotion); }
    // Whether _checkMake would make the move; the board is left as it stands.
    virtual bool _checkLegal(int from, int dest, int promotion);
    // _checkLegal for a board whose position key is known to be right.
    virtual bool _checkLegalKeyKnown(int from, int dest, int promotion) { return _checkLegal(from, dest, promotion); }
    virtual bool _quickCheckMake(int from, int dest, int promotion, bool createSan) = 0;
    virtual bool _quickCheck_rook(int from, int dest, bool checkBetween) const;

    virtual bool fromMoveList(const PgnRecord& record, const std::vector<int8_t>& codes, int flags,
                              PositionCallback callback = nullptr);
    virtual bool fromMoveList(const PgnRecord& record, Notation notation, const MoveFormat& format, int flags,
                              PositionCallback callback = nullptr);
    virtual bool fromMoveList(const PgnRecord& record, Notation notation, int flags,
                              PositionCallback callback = nullptr);

    virtual std::vector<std::string> commentEcoString() = 0;
    virtual std::vector<std::string> _commentEcoString(const std::map<uint64_t, std::string>& ecoTable);
    virtual std::string getLastEcoString() const = 0;
    virtual std::string getLastFullEcoString() const = 0;

    virtual Result probeEgtb(int maxPieces, bool& failed) const = 0;
    virtual std::vector<MoveFull> probeEgtbAll() const = 0;

    virtual std::string toMoveListString(Notation notation, int movesPerLine, bool numbersAndComments,
                                         CommentComputerInfoType infoType, bool pawnUnit, int whiteView) const;
    virtual std::string toMoveListString(Notation notation, const MoveFormat& format, int movesPerLine,
                                         bool numbersAndComments, CommentComputerInfoType infoType,
                                         bool pawnUnit, int whiteView) const;
    // The move-list text of any list of history records; startPly is the
    // ply of the position before the first record (_startPly of its board),
    // so a game set up at a later move or with Black to move keeps its numbers.
    static std::string toMoveListString(const std::vector<Hist>& records, ChessVariant variant, Notation notation,
                                        const MoveFormat& format, int movesPerLine, bool numbersAndComments,
                                        CommentComputerInfoType infoType, bool pawnUnit, int whiteView,
                                        int startPly = 0);
    virtual std::string toSimplePgn() const;
    virtual std::string toPgn(const PgnRecord* record) const;

    virtual int move2i16(int from, int dest, int promotion, bool flag) const = 0;
    virtual void i16ToMove(int code, int& from, int& dest, int& promotion, bool& flag) const = 0;

    virtual char pieceType2Char(int type) const = 0;

    virtual int coordinateStringToPos(const std::string& text, const MoveFormat& format) const = 0;
    virtual std::string posToCoordinateString(int square, const MoveFormat& format) const = 0;

    virtual void _make(const MoveFull& move);
    virtual void _takeBack();
    virtual void _make(const MoveFull& move, Hist& hist) = 0;
    virtual void _takeBack(const Hist& hist) = 0;

    virtual int findKing(Side side) const;

    virtual uint16_t encode2Bytes(const Hist& hist) = 0;
    virtual Move decode2Bytes(unsigned short code) = 0;
    // The code and its length in bytes (1 or 2).
    virtual std::pair<int, int> encode1Byte(MoveFull move) = 0;
    // The move and the number of bytes its code used.
    virtual std::pair<Move, int> decode1Byte(const signed char* code) = 0;
    // As above with only `available` bytes left at code: a code that would
    // end past them fails (from 64, 0 bytes used), nothing beyond is read.
    std::pair<Move, int> decode1Byte(const signed char* code, size_t available);
    virtual uint64_t getHashKeyForCheckingDuplicates(int ply) const = 0;

    virtual std::string getEcoString(uint64_t key) = 0;
    virtual int see(const Move& move) const = 0;
    virtual int materials() const = 0;
    virtual bool createSanStringForLastMove(const MoveFormat& format) = 0;
    // Gives the checking move marked "+" under sanMateLater its "#" when the
    // side to move has no legal move; the board must show the position right
    // after that move. Nothing waits afterwards.
    virtual void settleMateMark() { mateMarkPending = -1; }
    virtual uint64_t xorHashKey(int square) const = 0;
    virtual uint64_t xorSideHashKey() const = 0;

    virtual bool _fromMoveList(const PgnRecord& record, Notation notation, MoveFormat format, int flags,
                               PositionCallback callback, int firstWordIndex,
                               const std::vector<MoveStringLevel>& moveWords,
                               WordTexts& commentTexts, const WordTexts& symbolTexts, WordTexts& leadTexts);

    // ---- locked public operations ----
    void newGame(std::string fen);
    void newGame(std::string fen, const std::vector<Hist>& startMoves, bool createSan);
    void setFen(const std::string& fen);
    bool checkMake(int from, int dest, int promotion);
    bool checkMake(const Hist& hist, bool createSan);
    bool checkMake(const Move& move, const VariationRec& vr, bool createSan);
    void make(const MoveFull& move);
    void takeBack();
    int variationCount(int ply) const;
    void setupPlyCounters();
    bool isHashKeyValid();
    Hist getHistAt(int index) const;
    // The coach's writes into record ply - 1, each made only while that
    // record still holds `move` played from the position `key` (a take-back
    // and another move since leave it alone); false when nothing was written.
    // Null scores are kept as they are.
    bool setCoachOutcome(int ply, const Move& move, uint64_t key, int32_t verdict,
                         const EngineScore* best = nullptr, const EngineScore* played = nullptr);
    // The verdict, with both scores dropped.
    bool clearCoachOutcome(int ply, const Move& move, uint64_t key, int32_t verdict);
    bool addBookHit(int ply, const Move& move, uint64_t key);
    void gen(std::vector<MoveFull>& moves, Side side) const;
    void genLegalOnly(std::vector<MoveFull>& moves, Side side);
    void genLegal(std::vector<MoveFull>& moves, Side side, int from, int dest, int promotion);
    bool isIncheck(Side side) const;
    std::vector<HistBasic> parsePv(const std::string& pvText, bool coordinateOnly, const MoveFormat& format);
    // Whether parsePv would read at least one move; the board is left as it
    // stands. keyKnown: the caller has tested the board's key since the board
    // last changed other than by making and taking back moves.
    bool pvStartsLegal(const std::string& pvText, bool coordinateOnly, const MoveFormat& format,
                       bool keyKnown = false);

    // ---- operations without a lock ----
    // A start position that no game can reach, or a start FEN text that does
    // not read as written, fails the reading with its reason.
    bool refuseImpossibleStart(const std::string& fenText);
    MoveFull createFullMove(int from, int dest, int promotion) const;
    bool _isHashKeyValid();
    void _clear();
    void setupPieceIndexes();
    bool fromOriginPosition() const { return startFen.empty(); }
    bool equalMoveLists(const BoardCore* other, bool prefixOnly) const;
    // Leaf positions depth plies below this one (ply: distance from the root).
    // No lock: the board must not be shared while it runs; left as it was.
    uint64_t perft(int depth, int ply);

    // History and variations.
    bool _checkMake(const Hist& hist, bool createSan);
    void _adjustBoardToMoveLevel(const VariationRec& vr);
    void _adjustBoardToMoveBackLevel(const VariationRec& vr);
    void _insertHist(const Hist& hist, int index);
    int _removeHistList(int index, int count);
    int _variationCount(int ply) const;
    // The plies played before the start position: 2 x (its full-move number
    // - 1), one more with Black to move.
    int _startPly() const;
    // The plies of the line the squares show: the records of the last
    // record's line, not the side lines beside it.
    int _linePlies() const;
    void _setupPlyCounters();

    std::vector<HistBasic> _parsePv(const std::string& pvText, bool coordinateOnly, const MoveFormat& format);
    bool _pvStartsLegal(const std::string& pvText, bool coordinateOnly, const MoveFormat& format,
                        bool keyKnown = false);
    // The move a PV word names on this board, from == dest when none.
    Move pvWordMove(const std::string& word, bool coordinateOnly, const MoveFormat& format);
    static void _parseComment(const std::string& comment, Hist& hist);
    // The style _parseComment reads a comment in.
    static CommentComputerInfoType commentStyle(const std::string& comment);
    static void _parseComment_tcec(const std::string& comment, Hist& hist);
    static void _parseComment_standard(const std::string& comment, Hist& hist);

    static std::string toString_lan(const MoveFull& move, ChessVariant variant);

    // The UCI "position" command of the current line; extraMove (the move to
    // ponder on) is appended when it is a move.
    std::string getUciPositionString(const Move& extraMove, const MoveFormat& format) const;
    // EPD text from an opcode map whose "epd" entry holds the four FEN fields.
    static std::string EPDMap2String(const std::map<std::string, std::string>& map);
    // The variants a FEN can belong to; empty when none.
    static std::set<ChessVariant> detectVariantFromFENString(const std::string& fen);

    // Move words and moves the last move-list reading could not use.
    int32_t moveErrorCount = 0;
    // True while a reading runs on a start with one king of each side, which
    // its makes keep: king moves need not look for a second king.
    bool readingOneKingEach = false;
    // True while a reading runs: the SAN writer marks a checking move "+" and
    // leaves the mate test to settleMateMark, which the reader calls only where
    // no next move made from that position has shown the side can move.
    bool sanMateLater = false;
    // The record whose "+" waits for that test, -1 for none.
    int64_t mateMarkPending = -1;
    // Why the last reading failed, empty when it did not, and where: the
    // byte offset in the move text (the code offset for byte codes), -1 for
    // a start position that was refused.
    std::string moveErrorReason;
    int64_t moveErrorPosition = -1;

protected:
    // The moves rule() looks through, kept between calls under dataMutex:
    // a fresh list per call costs an allocation per ply of a game.
    std::vector<MoveFull> ruleMoves;

    BoardCore() = default;
    // Copies like BoardData; the error counter starts again at 0.
    BoardCore(const BoardCore& other) : BoardData(other), Obj(other) {}
};

}  // namespace quorvel
