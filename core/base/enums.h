#pragma once
// Enumerations of the chess core and their texts. Every text here is part of
// the program's vocabulary (PGN, JSON files, engine protocols): keep them exact.
#include <atomic>
#include <cstdint>
#include <string>

namespace quorvel {

struct MoveFormat;

enum class ChessVariant : int32_t {
    xiangqi = 0,
    jeiqi = 1,
    standard = 2,
    chess960 = 3,
    nocastling = 4,
    unknown = 5
};

enum class Side : int32_t {
    black = 0,
    white = 1,
    none = 2
};

enum class ResultType : int32_t {
    noresult = 0,
    win = 1,    // white wins
    draw = 2,
    loss = 3    // black wins
};

enum class ReasonType : int32_t {
    noreason = 0,
    mate = 1,
    stalemate = 2,
    repetition = 3,
    resign = 4,
    fiftymoves = 5,
    insufficientmaterial = 6,
    illegalmove = 7,
    timeout = 8,
    adjudication_length = 9,
    adjudication_egtb = 10,
    adjudication_onlineegtb = 11,
    adjudication_score = 12,
    adjudication_human = 13,
    perpetualchase = 14,
    bothperpetualchase = 15,
    extracomment = 16,
    crash = 17,
    abort = 18
};

enum class CommentComputerInfoType : int32_t {
    none = 0,
    standard = 1,
    tcec = 2,
    enhancedpgn = 3
};

enum class MoveEvaluationSymbol : int32_t {
    blunder = 0,       // ??
    mistake = 1,       // ?
    dubious = 2,       // ?!
    interesting = 3,   // !?
    good = 4,          // !
    brilliant = 5,     // !!
    none = 6
};

// Piece types (plain ints: they index tables and go into move codes).
enum PieceType : int32_t {
    EMPTY = 0,
    KING = 1,
    QUEEN = 2,
    ROOK = 3,
    BISHOP = 4,
    KNIGHT = 5,
    PAWN = 6
};

extern const char* const variantStrings[6];
extern const char* const sideStrings[3];
extern const char* const shortSideStrings[3];
extern const char* const resultStrings[4];
extern const char* const resultStrings_short[4];
extern const char* const reasonStrings[19];
extern const char* const commentComputerInfoStrings[4];
extern const char* const moveEvaluationSymbolStrings[6];
extern const char* const pieceTypeName;          // ".kqrbnp"
extern const char* const pieceTypeFullNames[8];
extern const char* const originFens[4];
extern const char* const emptyFens[4];

// Settings of the core, changed only by the user interface.
extern ChessVariant chessVariant;
// Written by the interface, read by game and tournament threads: a reader
// loads it once for each text it makes, so one text has one format.
extern std::atomic<CommentComputerInfoType> commentComputerInfoType;

std::string chessVariant2String(ChessVariant variant);
ChessVariant string2ChessVariant(std::string text);
std::string chessVariant2PartlyTitle(ChessVariant variant);
bool isChessFamily(ChessVariant variant);
bool isXqFamily(ChessVariant variant);
std::string getOriginFen(ChessVariant variant);
std::string getEmptyFen(ChessVariant variant);

std::string side2String(Side side, bool shortForm);
Side string2Side(std::string text);
// White becomes black, anything else white.
inline Side xSide(Side side) { return side == Side::white ? Side::black : Side::white; }
// Index of a side in per-side pairs: black 0, white (and anything else) 1.
inline int sideIndex(Side side) { return side == Side::black ? 0 : 1; }

std::string resultType2String(ResultType result, bool shortForm);
ResultType string2ResultType(const std::string& text);

std::string reasonType2String(ReasonType reason);
ReasonType string2ReasonType(const std::string& text);

std::string commentComputerInfoType2String(CommentComputerInfoType type);
CommentComputerInfoType string2CommentComputerInfoType(const std::string& text);

std::string moveEvaluationSymbol2String(MoveEvaluationSymbol mes);
MoveEvaluationSymbol string2MoveEvaluationSymbol(const std::string& text);
// The glyph number of a move symbol ("!" is $1 ... "?!" $6), 0 for none; and back.
int moveEvaluationSymbol2Nag(MoveEvaluationSymbol mes);
MoveEvaluationSymbol nag2MoveEvaluationSymbol(int nag);

char chessPieceType2Char(int type);
int chessCharactorToPieceType(char c);
int chessCoordinateStringToPos(const std::string& text);
std::string chessPosToCoordinateString(int square);
// Writes a square's two letters at out and returns their end; nothing for a
// square off the board.
char* writeChessCoordinate(int square, char* out);
std::string xqPosToCoordinateString(int square, const MoveFormat& format);

void toLower(std::string& text);

}  // namespace quorvel
