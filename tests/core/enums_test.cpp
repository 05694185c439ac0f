/*
 * Pins down the texts and numbers of the basic enums and the conversions between them, along with
 * square names, piece letters and start positions. Most tests loop over a table whose index is the
 * enum's number, convert to text and back, then try values outside the range. Each conversion has
 * its own fallback and its own rule on letter case, so what holds for one does not carry over to
 * another.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/enums.h"
#include "core/base/types.h"

using namespace quorvel;

TEST(Enums, VariantTexts)
{
    const char* texts[] = {"xiangqi", "jeiqi", "standard", "chess960", "nocastling", "unknown"};
    for (int v = 0; v < 6; v++) {
        EXPECT_EQ(chessVariant2String(ChessVariant(v)), texts[v]);
        EXPECT_EQ(string2ChessVariant(texts[v]), ChessVariant(v));
    }
    // The fallbacks differ by direction: a number out of range gives xiangqi, but an unrecognised
    // text gives standard.
    EXPECT_EQ(chessVariant2String(ChessVariant(-1)), "xiangqi");
    EXPECT_EQ(chessVariant2String(ChessVariant(6)), "xiangqi");
}

TEST(Enums, VariantAliases)
{
    struct Case { const char* text; ChessVariant variant; };
    // Letter case is ignored, but otherwise the text must match a known spelling exactly. One
    // space in "fischer random" is accepted, two are not, and "jieqi" falls back to standard
    // because only "jeiqi" is known. The text "unknown" has its own value and does not fall back.
    const Case cases[] = {
        {"chess960", ChessVariant::chess960},
        {"Chess960", ChessVariant::chess960},
        {"chess 960", ChessVariant::chess960},
        {"CHESS 960", ChessVariant::chess960},
        {"fischerandom", ChessVariant::chess960},
        {"FischeRandom", ChessVariant::chess960},
        {"fische random", ChessVariant::chess960},
        {"Fische Random", ChessVariant::chess960},
        {"fischer random", ChessVariant::chess960},
        {"Fischer Random", ChessVariant::chess960},
        {"FischerRandom", ChessVariant::chess960},
        {"fischer  random", ChessVariant::standard},
        {"", ChessVariant::standard},
        {"jieqi", ChessVariant::standard},
        {"JEIQI", ChessVariant::jeiqi},
        {"unknown", ChessVariant::unknown},
        {"Standard", ChessVariant::standard},
        {"crazyhouse", ChessVariant::standard},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(string2ChessVariant(c.text), c.variant) << c.text;
    }
}

TEST(Enums, VariantFamiliesTitlesAndFens)
{
    EXPECT_EQ(chessVariant2PartlyTitle(ChessVariant::standard), "");
    EXPECT_EQ(chessVariant2PartlyTitle(ChessVariant::chess960), " - chess960");
    EXPECT_EQ(chessVariant2PartlyTitle(ChessVariant::xiangqi), " - xiangqi");
    for (int v = 0; v < 6; v++) {
        // The numbers 4 and 5, nocastling and unknown, belong to neither family, so a false from
        // one test does not imply the other.
        EXPECT_EQ(isChessFamily(ChessVariant(v)), v == 2 || v == 3);
        EXPECT_EQ(isXqFamily(ChessVariant(v)), v == 0 || v == 1);
    }
    // The chess texts end after the castling field, while the xiangqi and jeiqi ones carry all six
    // fields, so code that appends the rest must tell them apart.
    EXPECT_EQ(getOriginFen(ChessVariant::standard), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
    EXPECT_EQ(getOriginFen(ChessVariant::chess960), getOriginFen(ChessVariant::standard));
    EXPECT_EQ(getEmptyFen(ChessVariant::standard), "8/8/8/8/8/8/8/8 w KQkq");
    EXPECT_EQ(getOriginFen(ChessVariant::xiangqi),
              "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    EXPECT_EQ(getOriginFen(ChessVariant::jeiqi),
              "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w - - 0 1");
    EXPECT_EQ(getEmptyFen(ChessVariant::jeiqi), "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1");
}

TEST(Enums, Sides)
{
    EXPECT_EQ(side2String(Side::black, false), "black");
    EXPECT_EQ(side2String(Side::white, false), "white");
    EXPECT_EQ(side2String(Side::none, false), "none");
    EXPECT_EQ(side2String(Side::white, true), "w");
    EXPECT_EQ(side2String(Side(7), true), "n");
    EXPECT_EQ(side2String(Side(-1), false), "none");
    EXPECT_EQ(string2Side("White"), Side::white);
    EXPECT_EQ(string2Side("B"), Side::black);
    EXPECT_EQ(string2Side("n"), Side::none);
    EXPECT_EQ(string2Side("red"), Side::none);
    EXPECT_EQ(xSide(Side::white), Side::black);
    EXPECT_EQ(xSide(Side::black), Side::white);
    // Everything but white turns into white, so turning none twice gives black, not none.
    EXPECT_EQ(xSide(Side::none), Side::white);
}

TEST(Enums, Results)
{
    const char* longTexts[] = {"*", "1-0", "1/2-1/2", "0-1"};
    const char* shortTexts[] = {"*", "1-0", "0.5", "0-1"};
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(resultType2String(ResultType(r), false), longTexts[r]);
        EXPECT_EQ(resultType2String(ResultType(r), true), shortTexts[r]);
        EXPECT_EQ(string2ResultType(longTexts[r]), ResultType(r));
    }
    // The short form works one way only: a draw printed as "0.5" reads back as no result. Text
    // that will be parsed again needs the long form.
    EXPECT_EQ(string2ResultType("0.5"), ResultType::noresult);
    EXPECT_EQ(string2ResultType("1/2"), ResultType::noresult);
    EXPECT_EQ(resultType2String(ResultType(4), false), "*");
    EXPECT_EQ(resultType2String(ResultType(-1), true), "*");
}

TEST(Enums, AllNineteenReasons)
{
    // The order is that of the enum's numbers, so a reason inserted in the middle shifts every
    // text after it.
    const char* texts[19] = {
        "*", "mate", "stalemate", "repetition", "resign", "fifty moves", "insufficient material",
        "illegal move", "timeout", "adjudication by lengths", "adjudication by egtb",
        "adjudication by online egtb", "adjudication by engines' scores", "adjudication by human",
        "perpetual chase", "both perpetual chases", "extra comment", "crash", "abort"
    };
    for (int r = 0; r < 19; r++) {
        EXPECT_EQ(reasonType2String(ReasonType(r)), texts[r]);
        EXPECT_EQ(string2ReasonType(texts[r]), ReasonType(r)) << texts[r];
    }
    EXPECT_EQ(reasonType2String(ReasonType(-3)), "*");
    EXPECT_EQ(string2ReasonType(""), ReasonType::noreason);
    // Matching is case-sensitive, and any other non-empty text counts as a free comment; only ""
    // and "*" mean no reason.
    EXPECT_EQ(string2ReasonType("Mate"), ReasonType::extracomment);
    EXPECT_EQ(string2ReasonType("flag fell"), ReasonType::extracomment);
}

TEST(Enums, CommentTypesAndEvaluationSymbols)
{
    const char* infoTexts[] = {"none", "standard", "tcec", "enhancedpgn"};
    for (int t = 0; t < 4; t++) {
        EXPECT_EQ(commentComputerInfoType2String(CommentComputerInfoType(t)), infoTexts[t]);
        EXPECT_EQ(string2CommentComputerInfoType(infoTexts[t]), CommentComputerInfoType(t));
    }
    EXPECT_EQ(commentComputerInfoType2String(CommentComputerInfoType(9)), "none");
    // Unlike the variants, these names are case-sensitive, so "TCEC" falls back to standard
    // instead of selecting tcec.
    EXPECT_EQ(string2CommentComputerInfoType("TCEC"), CommentComputerInfoType::standard);
    EXPECT_EQ(string2CommentComputerInfoType(""), CommentComputerInfoType::standard);

    const char* symbols[] = {"??", "?", "?!", "!?", "!", "!!"};
    for (int m = 0; m < 6; m++) {
        EXPECT_EQ(moveEvaluationSymbol2String(MoveEvaluationSymbol(m)), symbols[m]);
        EXPECT_EQ(string2MoveEvaluationSymbol(symbols[m]), MoveEvaluationSymbol(m));
    }
    EXPECT_EQ(moveEvaluationSymbol2String(MoveEvaluationSymbol::none), "");
    EXPECT_EQ(moveEvaluationSymbol2String(MoveEvaluationSymbol(9)), "");
    EXPECT_EQ(string2MoveEvaluationSymbol("!!!"), MoveEvaluationSymbol::none);
    EXPECT_EQ(string2MoveEvaluationSymbol(""), MoveEvaluationSymbol::none);
}

TEST(Enums, GlobalsAtStart)
{
    // These are globals shared by the whole process, so this passes only if no test run earlier in
    // it leaves them changed.
    EXPECT_EQ(chessVariant, ChessVariant::standard);
    EXPECT_EQ(commentComputerInfoType, CommentComputerInfoType::standard);
}

TEST(Enums, PieceLettersAndNames)
{
    // The position of a letter is its piece type: k is 1, q is 2, up to p at 6, with the dot at 0
    // for no piece.
    EXPECT_STREQ(pieceTypeName, ".kqrbnp");
    const char letters[] = ".kqrbnp";
    for (int t = 0; t <= 6; t++) {
        EXPECT_EQ(chessPieceType2Char(t), letters[t]);
        EXPECT_EQ(chessCharactorToPieceType(letters[t]), t);
    }
    EXPECT_EQ(chessCharactorToPieceType('N'), KNIGHT);
    EXPECT_EQ(chessCharactorToPieceType('K'), KING);
    EXPECT_EQ(chessCharactorToPieceType('x'), 0);
    EXPECT_EQ(chessCharactorToPieceType('1'), 0);
    // A search with strchr would find the string's closing zero at index 7; the result must be 0
    // instead.
    EXPECT_EQ(chessCharactorToPieceType('\0'), 0);
    EXPECT_STREQ(pieceTypeFullNames[KNIGHT], "knight");
    EXPECT_STREQ(pieceTypeFullNames[0], "");
    EXPECT_STREQ(pieceTypeFullNames[7], "");
}

TEST(Enums, SquareTexts)
{
    EXPECT_EQ(chessCoordinateStringToPos("a8"), 0);
    EXPECT_EQ(chessCoordinateStringToPos("b8"), 1);
    EXPECT_EQ(chessCoordinateStringToPos("a7"), 8);
    EXPECT_EQ(chessCoordinateStringToPos("a1"), 56);
    EXPECT_EQ(chessCoordinateStringToPos("h1"), 63);
    // Squares count from a8 along each rank: e4 is four ranks down and four files in, 4 * 8 + 4 =
    // 36.
    EXPECT_EQ(chessCoordinateStringToPos("e4"), 36);
    // Only the first two characters are read, so text after the square does not make it fail.
    EXPECT_EQ(chessCoordinateStringToPos("e4xyz"), 36);
    EXPECT_EQ(chessCoordinateStringToPos("i4"), -1);
    EXPECT_EQ(chessCoordinateStringToPos("e9"), -1);
    EXPECT_EQ(chessCoordinateStringToPos("e0"), -1);
    EXPECT_EQ(chessCoordinateStringToPos("E4"), -1);
    EXPECT_EQ(chessCoordinateStringToPos("e"), -1);
    EXPECT_EQ(chessCoordinateStringToPos(""), -1);
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(chessCoordinateStringToPos(chessPosToCoordinateString(sq)), sq);
    }
    EXPECT_EQ(chessPosToCoordinateString(63), "h1");
    EXPECT_EQ(chessPosToCoordinateString(0), "a8");

    MoveFormat fromOne;
    fromOne.xqRankFromOne = true;
    // Xiangqi points run from 0 to 89, nine to a rank, from the far side. Point 89 is row 9,
    // column 8, so file i, with rank 0 or 1 depending on the flag. With ranks from one, a text can
    // be three characters long.
    EXPECT_EQ(xqPosToCoordinateString(0, moveFormat), "a9");
    EXPECT_EQ(xqPosToCoordinateString(0, fromOne), "a10");
    EXPECT_EQ(xqPosToCoordinateString(89, moveFormat), "i0");
    EXPECT_EQ(xqPosToCoordinateString(89, fromOne), "i1");
}

TEST(Enums, ToLower)
{
    // The byte 0xC4 is negative where char is signed, and tolower is undefined for such a value
    // unless it is cast to unsigned char first. It must come through unchanged.
    std::string s = "ChEsS 960 \xC4";
    toLower(s);
    EXPECT_EQ(s, "chess 960 \xC4");
}
