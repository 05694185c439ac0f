// EPD lines, EPD databases from EPD and PGN files.
#include <gtest/gtest.h>

#include <algorithm>

#include "gamedb/exporter.h"
#include "gamedb/pgnread.h"
#include "gamedbtest.h"

using namespace gamedbtest;
using kelbo::EPDOperation;
using kelbo::EPDRecord;
using kelbo::PGNRead;

namespace {
// The four position fields without move counters or a closing semicolon, so that a test can append
// operations directly.
const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Flattens a record into one string, the position first and then opcode:kind:operands for each
// operation, so that a whole parse is compared at once. An operation that was wrongly kept or
// dropped shows as an extra or a lacking part.
QString describe(const EPDRecord& r)
{
    QStringList parts{r.epd};
    for (const EPDOperation& op : r.operations) {
        // String operands are looked at first, then words. The "n" is what remains, so it would
        // also mark an operation that has neither, not just a number such as the -35 of "ce".
        const char* kind = !op.stringOperands.isEmpty() ? "s" : !op.wordOperands.isEmpty() ? "w" : "n";
        parts << op.opcode + ":" + kind + ":" + op.operandText();
    }
    return parts.join("|");
}
}  // namespace

TEST(EpdLine, Table)
{
    const QString start = kStart;
    // An empty second field means that the line must be refused, which shows as a record whose epd
    // stays empty. In the third case "noop" must leave no operation behind, so "bm" is followed
    // directly by "acd".
    struct Case { QString line; QString parsed; } cases[] = {
        {start + " bm e4; id \"Start pos\";", start + "|bm:w:e4|id:s:Start pos"},
        {start + " ce -35;", start + "|ce:n:-35"},
        {start + " bm e4 d4; noop; acd 12;", start + "|bm:w:e4 d4|acd:n:12"},
        {start + " bm e8=Q;", start + "|bm:w:e8Q"},
        {start + " c0 \"a; b\" \"c\";", start + "|c0:s:a; b c"},
        {start + " c0 \"say \\\"go\\\"; a\\\\b\";", start + "|c0:s:say \"go\"; a\\b"},   // escaped quote, backslash
        {start + " c0 \"C:\\dir\";", start + "|c0:s:C:\\dir"},                           // a lone backslash stays
        {start + " bm (e4); id \"x\";", start + "|id:s:x"},              // a bad operand drops its operation
        {"8/8/8/8 w - -", "8/8/8/8 w - -"},                               // four fields: the whole line
        {"8/8/8 w -", ""},                                                 // three fields: nothing
        {"k7/8/8/8 w - - bm a1;", ""},                                     // too short a position
        {" " + start + " bm e4;", ""}};                                    // starts with a blank
    for (const auto& c : cases) {
        // A new record for each case, so that nothing parsed from one line can show up in the
        // next.
        EPDRecord r;
        PGNRead::processALine_Epd(c.line, r);
        // Qt's == takes a null QString and an empty one as equal, so QString() matches the "" of
        // the refused lines.
        EXPECT_EQ(r.epd.isEmpty() ? QString() : describe(r), c.parsed) << c.line.toStdString();
    }
}

TEST(EpdLine, OperationText)
{
    EPDOperation c0;
    c0.opcode = "c0";
    c0.stringOperands << "first" << "second";
    EXPECT_EQ(c0.toEpdLineString(), QString("c0 \"first\" \"second\""));
    EPDOperation bm;
    bm.opcode = "bm";
    bm.wordOperands << "e4" << "d4";
    EXPECT_EQ(bm.toEpdLineString(), QString("bm e4 d4"));
    // An opcode without any operand gives no text at all, not the bare opcode.
    EPDOperation none;
    none.opcode = "x";
    EXPECT_EQ(none.toEpdLineString(), QString());
    // Written so that the line reads back as it was.
    EPDOperation quoted;
    // Quotes and backslashes get a backslash before them. The line break turns into a blank,
    // because a record has to stay on one line.
    quoted.opcode = "c0";
    quoted.stringOperands << "say \"go\"; a\\b" << "two\nlines";
    EXPECT_EQ(quoted.toEpdLineString(), QString("c0 \"say \\\"go\\\"; a\\\\b\" \"two lines\""));
    EPDOperation other;
    // Under this opcode operands are quoted when they need it: "a;b" must be, since a bare
    // semicolon would end the operation, while "plain" and "words" below go out bare. The operands
    // of c0 above are quoted even when they are single plain words.
    other.opcode = "note";
    other.stringOperands << "a;b";
    EXPECT_EQ(other.toEpdLineString(), QString("note \"a;b\""));
    other.stringOperands = QStringList{"plain", "words"};
    EXPECT_EQ(other.toEpdLineString(), QString("note plain words"));
}

// A comment with a quote and a ";" went out of an EPD database as a line
// that read back as another opcode: the comment was cut and its end became
// a column of its own.
TEST(EpdDatabase, CommentsComeBackThroughAnEpdTextExport)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("q.pgn");
    // Each comment tries a different character: a semicolon between quotes, a lone backslash, and
    // a comment that is nothing but two quotes. They belong to the start position and to the
    // positions after e4 and e5, which makes three rows.
    writeFile(pgn, game("[Event \"E\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]",
                        "{he said \"go\"; then left} 1. e4 {back\\slash} e5 {\"\"} 1-0"));
    const std::string db = dir.file("q.epd.db3");
    TestBuilder b;
    b.paraRecord.inputPaths = QStringList{QString::fromStdString(pgn)};
    b.paraRecord.outputPaths = QStringList{QString::fromStdString(db)};
    b.isRunning = true;
    ASSERT_TRUE(b.createDb_EPD());
    b.isRunning = false;
    // ifnull turns a lost comment into "-", which can't be mistaken for an empty one, and the
    // order by EID lets the two databases be compared row by row.
    const QString comments = "SELECT ifnull(c0, '-') FROM EPD ORDER BY EID";
    const QString stored = sqlite3Shell(shell, db, comments);
    EXPECT_EQ(stored, "he said \"go\"; then left\nback\\slash\n\"\"");

    kelbo::DbRead source;
    source.mDb = kelbo::DbCore::openDB("commentsource", QString::fromStdString(db), QString());
    kelbo::Exporter exporter;
    const std::string text = dir.file("q.epd");
    ASSERT_TRUE(exporter.epd2epd_file(source, "SELECT * FROM EPD", QString::fromStdString(text), ""));
    // The handle has to be let go before removeDatabase, as Qt warns about a connection that is
    // still in use when it is removed.
    source.mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase("commentsource");

    const std::string again = dir.file("again.epd.db3");
    TestBuilder c;
    c.paraRecord.inputPaths = QStringList{QString::fromStdString(text)};
    c.paraRecord.outputPaths = QStringList{QString::fromStdString(again)};
    c.isRunning = true;
    ASSERT_TRUE(c.createDb_EPD());
    c.isRunning = false;
    EXPECT_EQ(sqlite3Shell(shell, again, comments), stored) << readFile(text);
    // A piece of a comment read as an opcode would show here as one more column, even if the c0
    // texts agreed.
    EXPECT_EQ(sqlite3Shell(shell, again, "SELECT group_concat(name) FROM pragma_table_info('EPD')"),
              "EID,EPD,hmvc,fmvn,c0");
}

namespace {
// Runs one EPD build on the given inputs and returns its result. The test calls createDb_EPD
// directly, so isRunning is raised before the call and lowered after it. The extra options are
// or-ed in, so flags already set in the builder stay set.
bool buildEpd(TestBuilder& b, const QStringList& inputs, const std::string& target, int32_t extraOptions = 0)
{
    b.paraRecord.inputPaths = inputs;
    b.paraRecord.outputPaths = QStringList{QString::fromStdString(target)};
    b.paraRecord.optionFlag |= extraOptions;
    b.paraRecord.cpu = 2;
    b.isRunning = true;
    const bool ok = b.createDb_EPD();
    b.isRunning = false;
    return ok;
}
}  // namespace

TEST(EpdDatabase, FromEpdFile)
{
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", epd);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string db = dir.file("bk.epd.db3");
    // A second file adds an opcode once; "EID" and "Bm" never become columns.
    const std::string extra = dir.file("extra.epd");
    // SQLite compares column names without regard to case, so "eid" would clash with the key
    // column EID, and "Bm" with bm.
    writeFile(extra, std::string(kStart) + " acd 20; eid 5; Bm e4; bm d4;\n");
    TestBuilder b;
    ASSERT_TRUE(buildEpd(b, {QString::fromStdString(epd), QString::fromStdString(extra)}, db));
    EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
    // The first file gives 24 rows and the extra line one more, which makes that line EID 25.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM EPD"), "25");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='EPDCount'"), "25");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='Type'"), "EPD");
    // Columns follow the order in which opcodes are first met: bm and id from the first file, then
    // acd from the second. The numeric operand gives acd the type INTEGER.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT name||':'||type FROM pragma_table_info('EPD')").split('\n').join(","),
              "EID:INTEGER,EPD:TEXT,bm:TEXT,id:TEXT,acd:INTEGER");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT bm||'/'||id FROM EPD WHERE EID=1"), "Qd1+/BK.01");
    // The d4 shows that the value came from "bm" and that the e4 of "Bm" did not get into the
    // column.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT acd||'/'||bm FROM EPD WHERE EID=25"), "20/d4");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM EPD WHERE acd IS NULL"), "24");
}

TEST(EpdDatabase, FromPgnAsPgnExtractPositions)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("g.pgn");
    // The first game has 10 half moves and so 11 positions, the second has 4 and so 5, which gives
    // the 16 rows expected below.
    writeFile(pgn, game("[Event \"E\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]",
                        "{start} 1. e4 e5 2. Nf3 {knight} Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1-0") +
                       game("[Event \"F\"]\n[White \"C\"]\n[Black \"D\"]\n[Result \"0-1\"]",
                            "1. f3 e5 2. g4 Qh4# 0-1"));
    const std::string db = dir.file("g.epd.db3");
    TestBuilder b;
    ASSERT_TRUE(buildEpd(b, {QString::fromStdString(pgn)}, db));
    // n + 1 rows a game, the placement and side as pgn-extract writes them.
    RunResult r = run(extract, {"-Wepd", "-s", QString::fromStdString(pgn)});
    QStringList expected;
    // Sections 0 to 2 are the placement, the side to move and the castling rights; the fields
    // after them are left out of the comparison.
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) expected << line.section(' ', 0, 2);
    QStringList stored = sqlite3Shell(shell, db, "SELECT EPD FROM EPD").split('\n');
    for (QString& s : stored) s = s.section(' ', 0, 2);
    // The query has no ORDER BY, so both lists are sorted and the test compares which positions
    // are stored, not their order.
    expected.sort();
    stored.sort();
    EXPECT_EQ(stored.size(), 16);
    EXPECT_EQ(stored, expected);
    // The move number goes up after Black's move and the half move clock starts again at a pawn
    // move: e4 gives 1:0, e5 gives 2:0, then Nf3 gives 2:1 and Nc6 gives 3:2.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT fmvn||':'||hmvc||':'||ifnull(c0,'') FROM EPD ORDER BY EID LIMIT 5")
                  .split('\n')
                  .join(","),
              "1:0:start,1:0:,2:0:,2:1:knight,3:2:");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='EPDCount'"), "16");

    // With "remove" a position met twice is stored once.
    const std::string twice = dir.file("twice.pgn");
    writeFile(twice, readFile(pgn) + readFile(pgn));
    TestBuilder again;
    ASSERT_TRUE(buildEpd(again, {QString::fromStdString(twice)}, dir.file("once.epd.db3"), kelbo::opt_remove));
    // Two copies hold 32 positions, of which 16 remain once the second copy is dropped. Both games
    // begin from the same start position, so one more goes and 15 are left.
    EXPECT_EQ(sqlite3Shell(shell, dir.file("once.epd.db3"), "SELECT count(*) FROM EPD"), "15");
}

// The positions of a game are those of its main line, whatever side lines
// it holds (at the first move, nested, after the last); the build says it
// left the side lines out. An input of neither kind is named as not read.
// Games are numbered over the job's files.
TEST(EpdDatabase, FromPgnTheMainLinesPositions)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("lines.pgn");
    // The main line has 5 half moves and so 6 positions; with the 5 of the second game that makes
    // 11, the EID limit used below.
    writeFile(pgn, game("[Event \"E\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]",
                        "1. e4 (1. d4 d5) 1... e5 (1... c5 2. Nf3 (2. c3 d5) 2... d6) 2. Nf3 Nc6 3. Bb5 (3. Bc4) *") +
                       game("[Event \"F\"]\n[White \"C\"]\n[Black \"D\"]\n[Result \"0-1\"]", "1. f3 e5 2. g4 Qh4# 0-1"));
    // A move that cannot be made ends the game's positions, and is named.
    const std::string bad = dir.file("bad.pgn");
    // The king on e1 can't reach e3 in one move, so the start position and those after e4 and e5
    // are kept, 3 rows on top of the 11.
    writeFile(bad, game("[Event \"G\"]\n[Result \"*\"]", "1. e4 e5 2. Ke3 Nc6 *"));
    const std::string other = dir.file("notes.txt");
    writeFile(other, "not a game\n");
    const std::string db = dir.file("lines.epd.db3");
    TestBuilder b;
    ASSERT_TRUE(buildEpd(b, {QString::fromStdString(pgn), QString::fromStdString(other), QString::fromStdString(bad)}, db));
    RunResult r = run(extract, {"-Wepd", "-s", QString::fromStdString(pgn)});
    QStringList expected;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) expected << line.section(' ', 0, 2);
    QStringList stored = sqlite3Shell(shell, db, "SELECT EPD FROM EPD WHERE EID <= 11 ORDER BY EID").split('\n');
    for (QString& p : stored) p = p.section(' ', 0, 2);
    EXPECT_EQ(stored.size(), 11);
    // Not sorted this time: rows 1 to 11 must follow the order of the games and moves in the file.
    EXPECT_EQ(stored, expected);
    // The summary counts games, not lines: all four side lines, the nested one included, are in
    // the first game.
    EXPECT_EQ(b.unkeptSummary(), "side lines not kept (1 game)");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM EPD"), "14");
    // The first file holds games 1 and 2 and the text file adds none, so the game in bad.pgn is
    // number 3.
    EXPECT_EQ(b.errorSummary(), "errors: 1 (game 3), files not read: notes.txt");
    // ASSERT stops the test here on a wrong size, since the next line reads element 0.
    ASSERT_EQ(b.errorGames().size(), 1u);
    EXPECT_EQ(b.errorGames()[0].why, "unknown move Ke3: the positions from there on were not kept");
}
