#pragma once
// The board of standard chess: squares a8 = 0 .. h1 = 63, FEN reading and
// writing, castle rights, move generation in a fixed order, attack tests,
// making and taking back moves with the Polyglot position key.
//
// White pawns move toward lower square numbers. Column = square & 7 (0 is
// the a-file), row = square >> 3 (0 is the eighth rank).
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/board/boardcore.h"

namespace quorvel {

// The published Polyglot Random64 table: pieces from 0, castling from 768,
// en passant from 772, turn at 780.
extern const uint64_t polyglotRandom64[781];
constexpr int RandomCastle = 768;
constexpr int RandomEnPassant = 772;
constexpr int RandomTurn = 780;

// The largest FEN counters a board keeps: move numbers up to 2000, and a
// half-move clock up to the plies such a game can hold.
constexpr int kMaxFenMoveNumber = 2000;
constexpr int kMaxFenHalfMoves = 2 * kMaxFenMoveNumber;

// Why field `index` of a FEN (4 the half-move clock, 5 the move number) is a
// counter the board cannot keep, in words; empty when it keeps it. Other
// fields give nothing.
std::string fenCounterError(size_t index, std::string_view field);

class ChessBitboard;

class ChessBoard : public BoardCore {
public:
    // The base has forms of these that the overrides below would hide.
    using BoardCore::_make;
    using BoardCore::_takeBack;
    using BoardCore::_gen;
    using BoardCore::_checkMake;
    using BoardCore::_newGame;
    using BoardCore::toString;
    using BoardCore::getFen;
    using BoardCore::toString_coordinate;
    using BoardCore::decode1Byte;

    explicit ChessBoard(ChessVariant variant = ChessVariant::standard);
    // Copies every member but the mutex; the move error counter starts at 0.
    ChessBoard(const ChessBoard& other);
    ~ChessBoard() override = default;

    // ---- squares and coordinates ----
    int columnCount() const override { return 8; }
    int getColumn(int square) const override { return square & 7; }
    int getRank(int square) const override { return square >> 3; }
    int coordinateStringToPos(const std::string& text, const MoveFormat& format) const override;
    std::string posToCoordinateString(int square, const MoveFormat& format) const override;
    bool canLocatePiece(int type, Side side, int square) const override;
    static Move chessMoveFromCoordiateString(const std::string& text);

    // ---- copy ----
    void _clone(const BoardData* other) override;

    // ---- FEN ----
    void _setFen(const std::string& fen) override;
    void _setFenComplete() override;
    bool isFenValid(const std::string& fen) const override;
    static bool isChessFenValid(const std::string& fen);
    std::string getFen(bool enpassantCheck, int halfMoves, int fullMoves, bool mirror,
                       const MoveFormat& format) const override;
    bool canRivalCaptureEnpassant() const;

    // ---- Obj ----
    std::string toString() const override;
    bool isValid() const override;
    std::string positionError() const override;
    std::string fenTextError(const std::string& fen) const override;

    // ---- slots added by the chess board ----
    virtual bool _quickCheck_king(int from, int dest, bool checkBetween) const;
    virtual std::string piece2String(const Piece& piece, bool lowerCase) const;
    virtual Move moveFromString_castling(const std::string& text, Side side) const;
    virtual bool beAttacked(int square, Side attacker) const final;
    virtual void genPawn(std::vector<MoveFull>& moves, Side side, int square) const final;
    virtual void genKnight(std::vector<MoveFull>& moves, Side side, int square) const final;
    virtual void genRook(std::vector<MoveFull>& moves, Side side, int square, bool oneStep) const final;
    virtual void genBishop(std::vector<MoveFull>& moves, Side side, int square, bool oneStep) const final;
    virtual void gen_castling(std::vector<MoveFull>& moves, int kingSquare) const;
    virtual bool isValidCastleRights() const;
    virtual void setFenCastleRights_clear();
    virtual void setFenCastleRights(const std::string& text);
    virtual std::string getFenCastleRights() const;
    virtual void clearCastleRights(int square, Side side);

    // ---- generation and legality ----
    // The square of side's king, -1 without (a position with two kings of
    // one side, which no game reading accepts, gets one of them).
    int kingSquare(Side s) const
    {
        // Most looks find the king where it stood last: no call for those.
        if (s == Side::white || s == Side::black) {
            const int known = kingHint[static_cast<int>(s)].load(std::memory_order_relaxed);
            if (known >= 0 && known < 64) {
                const Piece& p = pieces[static_cast<size_t>(known)];
                if (p.type == KING && p.side == s) return known;
            }
        }
        return findKingSquare(s);
    }
    void _gen(std::vector<MoveFull>& moves, Side side, int pieceType) const override;
    bool _isIncheck(Side side) const override;
    bool _canMove(Side side) override;
    bool _checkMake(int from, int dest, int promotion) override;
    bool _quickCheckMake(int from, int dest, int promotion, bool createSan) override;
    bool _checkMakeKeyKnown(int from, int dest, int promotion) override;
    bool _checkLegalKeyKnown(int from, int dest, int promotion) override;
    bool _checkLegal(int from, int dest, int promotion) override;
    void gen_addMove(std::vector<MoveFull>& moves, int from, int dest, bool capturesOnly) const;
    // Squares, in generation order, of side's pieces of one type other than
    // the king that the generator moves onto dest (promotions not told
    // apart); at most 8, written to out.
    int reachingSquares(int pieceType, Side side, int dest, int out[8]) const;
    // Whether the generator's moves of a pawn (or of any other piece) onto
    // dest carry this promotion.
    static bool promotionFits(int pieceType, int dest, int promotion)
    {
        const int row = dest >> 3;
        if (pieceType == PAWN && (row == 0 || row == 7)) return promotion >= QUEEN && promotion <= KNIGHT;
        return promotion == 0;
    }
    // Whether a generated move leaves its side's king unattacked. Pins and
    // checks decide for every move but king moves and en passant, which are
    // tried on the board and taken back.
    bool moveKeepsKingSafe(const MoveFull& move);
    // Whether side has a legal move; stops at the first one.
    bool hasLegalMove(Side side);
    // Whether the last move made checks the side now to move (its king
    // stood unattacked before), remembered for the position.
    bool lastMoveGivesCheck();
    void gen_addPawnMove(std::vector<MoveFull>& moves, int from, int dest, bool capturesOnly) const;

    // ---- making moves and keys ----
    void _make(const MoveFull& move, Hist& hist) override;
    void _takeBack(const Hist& hist) override;
    uint64_t initHashKey() const override;
    uint64_t xorHashKey(int square) const override;
    uint64_t xorSideHashKey() const override;
    uint64_t hashKeyEnpassant(int square) const;
    int materials() const override;
    std::vector<Move> getTransitionList(Hist hist) const override;

    // ---- piece letters and coordinate texts ----
    std::string toString(const Piece& piece) const override;
    std::string toString(const MoveFull& move, const MoveFormat& format) const override;
    std::string toString(const Move& move, const MoveFormat& format) const override;
    std::string toString_traditional(const MoveFull& move, Notation notation, const MoveFormat& format) const override;
    int charactorToPieceType(char c) const override;
    char pieceType2Char(int type) const override;
    static std::string chessPiece2String(const Piece& piece, bool lowerCase);
    static std::string moveString_coordinate(const Move& move);

    // ---- SAN texts ----
    Move moveFromString_san(const std::string& text, const MoveFormat& format) override;
    Move moveFromSan(const char* text, size_t size, const MoveFormat& format) override;
    bool createSanStringForLastMove(const MoveFormat& format) override;
    void settleMateMark() override;
    bool createStringForLastMove(const std::vector<MoveFull>& moves);
    // The checked make's SAN writer, with the candidates it found before the move.
    bool writeSanForLastMove(const int* candidates, int count);
    static std::string hist2String(const HistBasic& hist, Notation notation);
    static std::vector<Move> coordinateString2Moves(const std::string& text);
    // Other pieces of the mover's type and side reaching dest (SAN qualifiers).
    std::vector<int> _attackByRook(int from, int dest, const Piece& piece) const;
    std::vector<int> _attackByBishop(int from, int dest, const Piece& piece) const;
    std::vector<int> _attackByQueen(int from, int dest, const Piece& piece) const;
    std::vector<int> _attackByKnight(int dest, const Piece& piece) const;
    std::vector<int> _attackByPawn(int from, int dest, const Piece& piece, const Piece& captured) const;

    // ---- game-end rules ----
    Result rule() override;
    Result ruleRepetition(int plies) override;
    int getRawMaterialScore() const override;

    // ---- ECO, database codes, tablebases, bitboards, exchange evaluation ----
    bool isEgtbSize() const override;
    void createFullMoves(std::vector<MoveFull>& moves, MoveFull move) const override;
    bool isValidPromotion(int type) const override;
    bool isValueSmaller(int type0, int type1) const override;
    BitboardBase* posToBitboards() const override;
    std::vector<std::string> commentEcoString() override;
    std::string getLastEcoString() const override;
    std::string getLastFullEcoString() const override;
    Result probeEgtb(int maxPieces, bool& failed) const override;
    std::vector<MoveFull> probeEgtbAll() const override;
    int move2i16(int from, int dest, int promotion, bool flag) const override;
    void i16ToMove(int code, int& from, int& dest, int& promotion, bool& flag) const override;
    uint16_t encode2Bytes(const Hist& hist) override;
    Move decode2Bytes(unsigned short code) override;
    std::pair<int, int> encode1Byte(MoveFull move) override;
    std::pair<Move, int> decode1Byte(const signed char* code) override;
    uint64_t getHashKeyForCheckingDuplicates(int ply) const override;
    std::string getEcoString(uint64_t key) override;
    int see(const Move& move) const override;
    // Best gain (never below 0) of side capturing a piece worth value on square.
    int see_capture(Side side, int square, int value, int* used) const;
    // Pieces of side attacking square, cheapest type first; used squares count as empty.
    std::vector<int> see_genAttack(Side side, int square, const int* used) const;

    // ---- square tables and bitboard patterns (tables filled by staticInit) ----
    static void staticInit();
    static std::string bitboard2string(uint64_t set);
    // Appends every shifted placement of patterns[0]; empty list: std::out_of_range.
    static void pattern_shift(std::vector<BitboardBase*>& patterns);
    static bool pattern_shift_up(ChessBitboard* record);
    static bool pattern_shift_down(ChessBitboard* record);
    static bool pattern_shift_left(ChessBitboard* record);
    static bool pattern_shift_right(ChessBitboard* record);
    static uint64_t _posToBitboard[64];
    static uint64_t bb_edge_left, bb_edge_right, bb_edge_top, bb_edge_bottom;
    // By board square: bits 0-7 the first square of its +9 diagonal, bits 8-15 of its -7 diagonal.
    static std::vector<int32_t> diagonalStarts;

    // ---- members of the chess board ----
    int32_t enpassant = 0;              // square passed by the last double push, -1 none
    int8_t castleRights[2] = {0, 0};    // by Side: 1 queen side, 2 king side
    int32_t kingColumn = 4;
    int32_t queenRookColumn = 0;
    int32_t kingRookColumn = 7;

    static constexpr int8_t CastleQueenSide = 1;
    static constexpr int8_t CastleKingSide = 2;

    // The Polyglot piece entry of a piece standing on a square (0 for none).
    static uint64_t pieceKey(const Piece& p, int square)
    {
        auto type = static_cast<unsigned>(p.type - 1), side = static_cast<unsigned>(p.side);
        if (type > 5u || side > 1u) return 0;
        return polyglotRandom64[64 * (2 * (5 - type) + side) + (square ^ 56)];
    }

protected:
    // The moves of side's piece on square, appended in _gen's order.
    void genPiece(std::vector<MoveFull>& moves, Side side, int square) const;
    // kingSquare's search of the whole board; remembers what it finds.
    int findKingSquare(Side s) const;

    // Where each side's king stood when last looked for, by Side; checked
    // before it is trusted, so any change of the squares only costs a search.
    // Relaxed atomics: unlocked readers (text getters) may look for a king too.
    mutable std::atomic<int> kingHint[2] = {{-1}, {-1}};

    // The squares the SAN reader found reaching a destination, kept for the
    // checked make of that move on the same position (same key and ply count).
    struct ReachSeen {
        uint64_t key = 0;
        size_t plies = 0;
        int type = 0, dest = -1, count = 0;
        int squares[8] = {0};
    } reachSeen;

    // Whether the side to move stood in check, found by the make that led
    // to the position (same key and ply count): the next move's pin test
    // looks along one line only when it did not, and the SAN writer's check
    // mark needs no second look.
    struct CheckSeen {
        uint64_t key = 0;
        size_t plies = 0;
        bool inCheck = false;
    } checkSeen;
    bool checkKnown() const { return checkSeen.plies == histList.size() && checkSeen.key == hashKey && checkSeen.plies; }

    // Pins and checks of a move of the piece on from (not a king) to dest,
    // not en passant, on the board as it stands.
    bool leavesKingSafe(int from, int dest) const;
    // Makes the move unless it leaves the mover's king attacked.
    bool makeIfKingSafe(int from, int dest, int promotion);
    // Whether the move leaves the mover's king unattacked; the board is left
    // as it stands.
    bool keepsKingSafe(int from, int dest);
    // Whether the piece on from (of the side to move) has a generated move to
    // dest with this promotion; the other pieces of its kind reaching dest go
    // to others.
    bool reachesForMake(int from, int dest, int promotion, int others[8], int& count) const;
    // Whether a king's move from to dest leaves it unattacked.
    bool kingStepSafe(int from, int dest);
    // The squares where a move of side other than by its king on king can
    // answer a check (the checker's, those between, the en-passant square
    // behind a checking pawn), written to out: -1 when side is not in check,
    // 0 in a double check.
    int checkAnswerSquares(Side side, int king, int out[8]) const;
    // Whether the king on from has a generated move to dest.
    bool kingReaches(int from, int dest) const;
    // The SAN reader on a word without its marks; eq is its first '=' if any.
    Move sanFromKept(const char* s, size_t size, const char* eq);
    // The SAN reader's king moves, castling included, as generated.
    Move kingFromSan(int dest, int promotion, int rowHint, int fileHint);
    // True when a pawn of the side that did not just double-step stands
    // beside the pawn that passed `square` (no legality considered).
    bool enpassantCapturerNextTo(int square) const;
    // A king move that castles (two files on the chess board, onto an own
    // rook on the Chess960 board) is checked against the rights, the path
    // and attacked squares the way castling generation checks them.
    bool castlingAllowed(int from, int dest) const;
};

}  // namespace quorvel
