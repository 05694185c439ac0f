/*
 * Converts the game enums to and from the texts used for them, and board squares and pieces to and
 * from their characters. The tables are indexed by the enum's numeric value, so their order is
 * part of the format: a new value needs its entry at the same position, and the bounds in the
 * converters must grow with the table. Values out of range and unknown texts fall back to a
 * default instead of failing, and the two directions may fall back differently.
 */
#include "core/base/enums.h"

#include <cctype>
#include <cstring>

#include "core/base/types.h"

namespace quorvel {

const char* const variantStrings[6] = {
    "xiangqi", "jeiqi", "standard", "chess960", "nocastling", "unknown"
};

const char* const sideStrings[3] = { "black", "white", "none" };
const char* const shortSideStrings[3] = { "b", "w", "n" };

const char* const resultStrings[4] = { "*", "1-0", "1/2-1/2", "0-1" };
// Used for output alone: string2ResultType compares with the long forms, so "1/2-1/2" is read as a
// draw and "0.5" as no result.
const char* const resultStrings_short[4] = { "*", "1-0", "0.5", "0-1" };

const char* const reasonStrings[19] = {
    "*",
    "mate",
    "stalemate",
    "repetition",
    "resign",
    "fifty moves",
    "insufficient material",
    "illegal move",
    "timeout",
    "adjudication by lengths",
    "adjudication by egtb",
    "adjudication by online egtb",
    "adjudication by engines' scores",
    "adjudication by human",
    "perpetual chase",
    "both perpetual chases",
    "extra comment",
    "crash",
    "abort"
};

const char* const commentComputerInfoStrings[4] = { "none", "standard", "tcec", "enhancedpgn" };

const char* const moveEvaluationSymbolStrings[6] = { "??", "?", "?!", "!?", "!", "!!" };

// The position of a letter is the piece type: k is 1, q 2, r 3, b 4, n 5 and p 6, with the dot for
// no piece at 0.
const char* const pieceTypeName = ".kqrbnp";
const char* const pieceTypeFullNames[8] = { "", "king", "queen", "rook", "bishop", "knight", "pawn", "" };

// Indexed through fenIndex. The two boards of ten ranks carry move counters, while the chess ones
// stop after the castling rights.
const char* const originFens[4] = {
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
    "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"
};

// The boards of ten ranks keep both kings even when empty; the chess boards have no pieces at all.
const char* const emptyFens[4] = {
    "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1",
    "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1",
    "8/8/8/8/8/8/8/8 w KQkq",
    "8/8/8/8/8/8/8/8 w KQkq"
};

ChessVariant chessVariant = ChessVariant::standard;
// Atomic, so one thread can change the setting while others read it.
std::atomic<CommentComputerInfoType> commentComputerInfoType{CommentComputerInfoType::standard};

namespace {
// Index of a variant into the FEN tables; variants without a position of
// their own use the standard one.
int fenIndex(ChessVariant variant)
{
    auto v = static_cast<int>(variant);
    // By the order of variantStrings, nocastling is 4 and unknown is 5, so both get entry 2, the
    // standard position.
    return v >= 0 && v < 4 ? v : static_cast<int>(ChessVariant::standard);
}
}  // namespace

void toLower(std::string& text)
{
    for (auto& ch : text) {
        // The cast matters for bytes above 127: where char is signed they would be negative, which
        // std::tolower does not accept.
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
}

std::string chessVariant2String(ChessVariant variant)
{
    auto v = static_cast<int>(variant);
    // A value out of range gives "xiangqi", entry 0, whereas an unknown text is read back as
    // standard.
    return variantStrings[v >= 0 && v < 6 ? v : 0];
}

// Case does not matter, as the text is a lowered copy. The literal "unknown" gives its own
// variant; unmatched text gives standard.
ChessVariant string2ChessVariant(std::string text)
{
    toLower(text);
    for (int i = 0; i < 6; i++) {
        if (text == variantStrings[i]) return static_cast<ChessVariant>(i);
    }
    // Other spellings of the same variant that are accepted on reading; writing gives "chess960".
    if (text == "chess 960" || text == "fischerandom" || text == "fische random" || text == "fischer random" ||
        text == "fischerrandom") {
        return ChessVariant::chess960;
    }
    return ChessVariant::standard;
}

std::string chessVariant2PartlyTitle(ChessVariant variant)
{
    if (variant == ChessVariant::standard) return std::string();
    return " - " + chessVariant2String(variant);
}

bool isChessFamily(ChessVariant variant)
{
    // The nocastling variant is in neither this family nor the xiangqi one.
    return variant == ChessVariant::standard || variant == ChessVariant::chess960;
}

bool isXqFamily(ChessVariant variant)
{
    return variant == ChessVariant::xiangqi || variant == ChessVariant::jeiqi;
}

std::string getOriginFen(ChessVariant variant)
{
    return originFens[fenIndex(variant)];
}

std::string getEmptyFen(ChessVariant variant)
{
    return emptyFens[fenIndex(variant)];
}

std::string side2String(Side side, bool shortForm)
{
    auto s = static_cast<int>(side);
    // Anything but black (0) and white (1) is written as "none" or "n".
    if (s != 0 && s != 1) s = 2;
    return shortForm ? shortSideStrings[s] : sideStrings[s];
}

Side string2Side(std::string text)
{
    toLower(text);
    for (int i = 0; i < 3; i++) {
        // Long and short forms are both read, so "White", "white" and "W" all give index 1.
        if (text == sideStrings[i] || text == shortSideStrings[i]) return static_cast<Side>(i);
    }
    return Side::none;
}

std::string resultType2String(ResultType result, bool shortForm)
{
    auto r = static_cast<int>(result);
    if (r < 0 || r > 3) r = 0;
    return shortForm ? resultStrings_short[r] : resultStrings[r];
}

ResultType string2ResultType(const std::string& text)
{
    for (int i = 0; i < 4; i++) {
        if (text == resultStrings[i]) return static_cast<ResultType>(i);
    }
    return ResultType::noresult;
}

std::string reasonType2String(ReasonType reason)
{
    auto r = static_cast<int>(reason);
    if (r < 0 || r > 18) r = 0;
    return reasonStrings[r];
}

ReasonType string2ReasonType(const std::string& text)
{
    for (int i = 0; i < 19; i++) {
        if (text == reasonStrings[i]) return static_cast<ReasonType>(i);
    }
    // Text that matches no entry is taken as a free comment, and empty text as no reason. The
    // comparison is case-sensitive, so "Timeout" counts as a comment.
    return text.empty() ? ReasonType::noreason : ReasonType::extracomment;
}

std::string commentComputerInfoType2String(CommentComputerInfoType type)
{
    auto t = static_cast<int>(type);
    // A bad number is written as "none", but an unknown text is read as standard.
    if (t < 0 || t > 3) t = 0;
    return commentComputerInfoStrings[t];
}

CommentComputerInfoType string2CommentComputerInfoType(const std::string& text)
{
    for (int i = 0; i < 4; i++) {
        if (text == commentComputerInfoStrings[i]) return static_cast<CommentComputerInfoType>(i);
    }
    return CommentComputerInfoType::standard;
}

std::string moveEvaluationSymbol2String(MoveEvaluationSymbol mes)
{
    auto m = static_cast<int>(mes);
    if (m < 0 || m > 5) return std::string();
    return moveEvaluationSymbolStrings[m];
}

MoveEvaluationSymbol string2MoveEvaluationSymbol(const std::string& text)
{
    for (int i = 0; i < 6; i++) {
        if (text == moveEvaluationSymbolStrings[i]) return static_cast<MoveEvaluationSymbol>(i);
    }
    return MoveEvaluationSymbol::none;
}

namespace {
// Glyph numbers by symbol: blunder, mistake, dubious, interesting, good, brilliant.
constexpr int kSymbolNags[6] = {4, 2, 6, 5, 1, 3};
}  // namespace

int moveEvaluationSymbol2Nag(MoveEvaluationSymbol mes)
{
    const auto m = static_cast<int>(mes);
    // 0 stands for no glyph here. For example "?!" is entry 2 and gives 6, and
    // nag2MoveEvaluationSymbol finds 6 at entry 2 again.
    return m < 0 || m > 5 ? 0 : kSymbolNags[m];
}

MoveEvaluationSymbol nag2MoveEvaluationSymbol(int nag)
{
    for (int i = 0; i < 6; i++)
        if (kSymbolNags[i] == nag) return static_cast<MoveEvaluationSymbol>(i);
    return MoveEvaluationSymbol::none;
}

char chessPieceType2Char(int type)
{
    if (type < 0 || type > 6) return '.';
    return pieceTypeName[type];
}

int chessCharactorToPieceType(char c)
{
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // strchr also finds the terminating zero, which would give 7, a type that does not exist.
    if (c == 0) return 0;
    auto p = std::strchr(pieceTypeName, c);
    return p ? static_cast<int>(p - pieceTypeName) : 0;
}

// Squares count from a8 = 0 along the ranks to h1 = 63: "e4" gives 4 + (8 - 4) * 8 = 36.
// Characters after the second are ignored, so "e4q" also gives 36; capital files give -1.
int chessCoordinateStringToPos(const std::string& text)
{
    if (text.size() < 2) return -1;
    auto file = text[0], rank = text[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
    return (file - 'a') + ('8' - rank) * 8;
}

// Writes two characters without a terminating zero and returns the position after them. A square
// off the board writes nothing and returns out unchanged, which chessPosToCoordinateString turns
// into an empty string.
char* writeChessCoordinate(int square, char* out)
{
    if (square < 0 || square > 63) return out;
    *out++ = static_cast<char>('a' + square % 8);
    *out++ = static_cast<char>('8' - square / 8);
    return out;
}

std::string chessPosToCoordinateString(int square)
{
    char text[2];
    return std::string(text, writeChessCoordinate(square, text));
}

std::string xqPosToCoordinateString(int square, const MoveFormat& format)
{
    if (square < 0) return std::string();
    std::string s(1, static_cast<char>('a' + square % 9));
    // Square 0 is the top left corner of a board nine files wide: it gives "a9", or "a10" when
    // ranks count from one. Square 85 is 9 * 9 + 4 and gives "e0" or "e1".
    s += std::to_string((format.xqRankFromOne ? 10 : 9) - square / 9);
    return s;
}

}  // namespace quorvel
