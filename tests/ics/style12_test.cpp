// Style-12 board lines read field by field into a position, its clocks,
// players and last move; faulty fields and handles refused. Stockfish reads
// the position back.
#include <QProcess>

#include <gtest/gtest.h>

#include "common/testdata.h"
#include "ics/core/style12.h"

namespace {

// Each test feeds a server line to parseStyle12 and looks at the board it returns or the fault it
// reports. The good line below is the starting point, and withField swaps single fields of it, so
// a test shows what one field does while the others stay valid. Field 0 is the <12> mark, 1 to 8
// are the ranks from the eighth down, 9 is the side to move, 17 and 18 are the players. The last
// test sends the FEN to a Stockfish process and compares it with the one printed back.
const char* const e4Line =
    "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 7 Tester Rival 1 2 "
    "12 39 39 119000 122000 1 P/e2-e4 (0:06) e4 0 0 0";

// Fields of e4Line changed: position -> text.
QString withField(int position, const QString& text)
{
    // Positions count from 0 and must lie within the line's 33 fields. An empty text leaves two
    // blanks side by side, so the later fields keep their positions.
    QStringList fields = QString(e4Line).split(' ');
    fields[position] = text;
    return fields.join(' ');
}

TEST(Style12, TheFieldsOfABoardLine)
{
    // Starts at a fault, so the check for none shows that a good line resets it.
    Style12Fault fault = Style12Fault::badField;
    const auto board = parseStyle12(e4Line, &fault);
    ASSERT_TRUE(board);
    EXPECT_EQ(fault, Style12Fault::none);
    // Field 10 is 4, counted from the a-file, which makes it e; with black to move the square is
    // e3.
    EXPECT_EQ(board->fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(board->gameNumber, 7);
    EXPECT_EQ(board->white, "Tester");
    EXPECT_EQ(board->black, "Rival");
    EXPECT_TRUE(board->userPlays());
    EXPECT_EQ(board->baseMinutes, 2);
    EXPECT_EQ(board->incrementSeconds, 12);
    EXPECT_EQ(board->whiteMs, 119000);
    EXPECT_EQ(board->blackMs, 122000);
    bool san = true;
    EXPECT_EQ(board->moveText(&san), "e2e4");
    EXPECT_FALSE(san);

    // Field 11 is the first castling right and the replace clears the other three; with none left
    // the FEN needs a "-".
    const auto noRights = parseStyle12(withField(11, "0").replace(" 1 1 1 0 7 ", " 0 0 0 0 7 "));
    ASSERT_TRUE(noRights);
    EXPECT_NE(noRights->fen.find(" b - e3 "), std::string::npos) << noRights->fen;
    const auto noPassant = parseStyle12(withField(10, "-1"));
    ASSERT_TRUE(noPassant);
    EXPECT_EQ(noPassant->fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_FALSE(parseStyle12(withField(19, "0"))->userPlays());
    EXPECT_FALSE(parseStyle12(withField(19, "2"))->userPlays());
    EXPECT_TRUE(parseStyle12(withField(19, "-1"))->userPlays());
}

TEST(Style12, MovesAsTheServerWritesThem)
{
    bool san = false;
    EXPECT_EQ(parseStyle12(withField(27, "P/e7-e8=Q"))->moveText(&san), "e7e8=Q");
    // o-o-o names no squares, so the text comes from field 29 and san turns true.
    EXPECT_EQ(parseStyle12(withField(29, "O-O-O").replace("P/e2-e4", "o-o-o"))->moveText(&san), "O-O-O");
    EXPECT_TRUE(san);
    // "none" in field 29 gives an empty text although field 27 still holds P/e2-e4.
    EXPECT_EQ(parseStyle12(withField(29, "none"))->moveText(&san), "");
}

TEST(Style12, FaultyLinesAreNotUsed)
{
    struct Case {
        QString line;
        Style12Fault fault;
    };
    // "<13> x" is short as well, yet notBoard is expected: a wrong mark counts before the length.
    const Case cases[] = {
        {QString(e4Line).mid(0, 60), Style12Fault::tooShort},
        {QString(e4Line).replace("<12> ", "<12>"), Style12Fault::notBoard},
        {"<13> x", Style12Fault::notBoard},
        {withField(1, "rnbqkbn"), Style12Fault::badField},        // a rank of seven squares
        {withField(3, "---x----"), Style12Fault::badField},
        {withField(9, "b"), Style12Fault::badField},
        {withField(11, "2"), Style12Fault::badField},
        {withField(10, "9"), Style12Fault::badField},
        {withField(24, "lots"), Style12Fault::badField},
        {withField(16, ""), Style12Fault::badField},
        {withField(17, "rm::Stockfish"), Style12Fault::badHandle},
        {withField(18, "<b>Rival</b>"), Style12Fault::badHandle},
        {withField(17, QString(31, 'a')), Style12Fault::badHandle},
        {withField(17, QString::fromLatin1("J\xfc:rgen")), Style12Fault::badHandle},
        {withField(8, "RNBQKKNR"), Style12Fault::invalidPosition},   // two white kings
    };
    for (const Case& c : cases) {
        // Set back for each line, so a fault left from the case before cannot pass for this one.
        Style12Fault fault = Style12Fault::none;
        EXPECT_FALSE(parseStyle12(c.line, &fault)) << qPrintable(c.line);
        EXPECT_EQ(fault, c.fault) << qPrintable(c.line);
    }
    EXPECT_TRUE(parseStyle12(withField(17, "Guest_A-9")));
    // Letters beyond ASCII, as a Latin-1 server writes them.
    EXPECT_TRUE(parseStyle12(withField(18, QString::fromLatin1("J\xfcrgen"))));
}

TEST(Style12, StockfishReadsThePosition)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    const auto board = parseStyle12(e4Line);
    ASSERT_TRUE(board);
    QProcess engine;
    engine.start(QString::fromStdString(stockfish), QStringList());
    ASSERT_TRUE(engine.waitForStarted(10000));
    // "d" prints the board with its FEN, and "quit" ends the process, which the wait below depends
    // on.
    engine.write(("position fen " + board->fen + "\nd\nquit\n").c_str());
    ASSERT_TRUE(engine.waitForFinished(20000));
    const QString out = QString::fromUtf8(engine.readAllStandardOutput());
    const int at = out.indexOf("Fen: ");
    ASSERT_GE(at, 0) << qPrintable(out);
    // Stockfish writes "-" for an en-passant square no pawn can take on.
    QStringList theirs = out.mid(at + 5).section('\n', 0, 0).trimmed().split(' ');
    QStringList ours = QString::fromStdString(board->fen).split(' ');
    ASSERT_EQ(theirs.size(), 6);
    ASSERT_EQ(ours.size(), 6);
    // No black pawn stands beside e4, so Stockfish has "-" where the board has e3; the other five
    // fields must agree.
    theirs.removeAt(3);
    ours.removeAt(3);
    EXPECT_EQ(theirs, ours);
}

}  // namespace
