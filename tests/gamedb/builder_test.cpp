// Building game databases from PGN, checked with the sqlite3 shell and
// pgn-extract.
#include <cstdlib>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>

#include "common/filesizelimit.h"
#include "gamedb/exporter.h"
#include "gamedbtest.h"

using namespace gamedbtest;
using kelbo::Builder;

namespace {

const char* kGame1 =
    "[Event \"Club\"]\n[Site \"Town\"]\n[Date \"2021.??.??\"]\n[Round \"1\"]\n[White \"Alice\"]\n"
    "[Black \"Bob\"]\n[Result \"1-0\"]\n[WhiteElo \"2100\"]\n\n"
    "{Opening note} 1. e4 {best by test} e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n";

}  // namespace

TEST(Builder, SchemaCountsAndNames)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("in.pgn");
    writeFile(pgn, std::string(kGame1) +
                       game("[Event \"club\"]\n[White \"alice\"]\n[Black \"?\"]\n[Date \"2021.05\"]\n[Result \"*\"]",
                            "1. d4 d5 *") +
                       game("[Event \"Open\"]\n[White \"Carol\"]\n[Black \"\"]\n[Date \"????.??.??\"]\n"
                            "[Result \"1/2-1/2\"]\n[WhiteElo \"2300\"]",
                            "1. c4 c5 1/2-1/2"));
    const std::string db = dir.file("out.kelbo.db3");
    TestBuilder b;
    // One worker: names are spelt as met first, in file order.
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 1);
    ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
    EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT name FROM pragma_table_info('Games')").split('\n').join(","),
              "ID,EventID,SiteID,Date,Round,WhiteID,WhiteElo,BlackID,BlackElo,Result,TimeControl,ECO,PlyCount,FEN,"
              "Moves2");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "3");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'"), "3");
    // Names differing in case share the first spelling; "?" and "" are ID 1.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ID||':'||Name||':'||ifnull(Elo,'-') FROM Players ORDER BY ID")
                  .split('\n')
                  .join(","),
              "1::-,2:Alice:2100,3:Bob:-,4:Carol:2300");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ID||':'||Name FROM Events ORDER BY ID").split('\n').join(","),
              "1:,2:Club,3:Open");
    // Dates keep "?"; one separator is no date; "?" first is none.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ifnull(Date,'NULL') FROM Games g JOIN Players w ON w.ID=g.WhiteID "
                                      "ORDER BY w.ID, PlyCount DESC")
                  .split('\n')
                  .join(","),
              "2021-?" "?-?" "?,,NULL");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games WHERE Result IS NULL"), "1");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Ply||':'||Comment FROM Comments ORDER BY Ply").split('\n').join(","),
              "-1:Opening note,0:best by test");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='CommentCount'"), "2");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='PlayerCount'"), "4");
    EXPECT_TRUE(sqlite3Shell(shell, db, "SELECT ECO FROM Games WHERE PlyCount=6").startsWith("C6"));
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT length(Moves2) FROM Games WHERE PlyCount=6"), "12");
    // Nothing left beside the target.
    int files = 0;
    for (const auto& e : QDir(QString::fromStdString(dir.path())).entryList(QDir::Files)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

namespace {

// A big file of real games when QVG_BENCH_PGN names one (scripts/make-bench-pgn), and the shared data's games.
std::vector<std::string> bigPgnFiles()
{
    std::vector<std::string> files;
    if (const char* p = std::getenv("QVG_BENCH_PGN"); p && QFile::exists(p)) files.push_back(p);
    // Files pgn-extract reads whole (it refuses null moves; Chess960 is another job).
    for (const char* name : {"pgn/molinari-bordais-1979.pgn", "pgn/chessbase-empty-line.pgn", "pgn/utf8-bom.pgn"}) {
        const std::string p = qvgtest::dataPath(name);
        if (!p.empty()) files.push_back(p);
    }
    return files;
}

}  // namespace

// Rows and GameCount equal pgn-extract's count, the moves its coordinate
// moves and the comments its main lines' comments, whatever the worker count
// and the block size.
TEST(Builder, SameGamesAsPgnExtract)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const auto files = bigPgnFiles();
    if (files.empty()) GTEST_SKIP() << "no PGN file";
    qvgtest::TempDir dir;
    struct Case { int cpu; int64_t block; } cases[] = {{1, 0}, {8, 0}, {3, 4096}};
    for (const std::string& pgn : files) {
        const int expected = pgnExtractCount(extract, pgn);
        ASSERT_GT(expected, 0) << pgn;
        const auto uci = pgnExtractUciGames(extract, pgn);
        const auto comments = pgnExtractComments(extract, pgn);
        for (const auto& c : cases) {
            const std::string db = dir.file("games.kelbo.db3");
            TestBuilder b;
            if (c.block) b.blockSize = c.block;
            build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", c.cpu);
            ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
            const std::string label = pgn + " cpu " + std::to_string(c.cpu) + " block " + std::to_string(c.block);
            EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games").toInt(), expected) << label;
            EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'").toInt(), expected)
                << label;
            EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok") << label;
            EXPECT_EQ(databaseUciGames(QString::fromStdString(db)), uci) << label;
            EXPECT_EQ(databaseComments(shell, db), comments) << label;
        }
    }
}

namespace {

// A game whose move text is padded by comments to about `bytes` bytes.
std::string longGame(const std::string& event, size_t bytes)
{
    std::string moves = "1. e4 e5 2. Nf3 Nc6";
    int n = 0;
    while (moves.size() < bytes) moves += " {padding comment " + std::to_string(n++) + " of a long game}";
    moves += " 3. Bb5 a6 1-0";
    return game("[Event \"" + event + "\"]\n[White \"Long\"]\n[Black \"Game\"]\n[Result \"1-0\"]", moves);
}

}  // namespace

// The move codes are replayed one after another from the start: a game's side
// lines stay out of them, and so do their comments, or the stored game is
// another one (or no game at all).
TEST(Builder, SideLinesStayOutOfTheMoveCodes)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("lines.pgn");
    writeFile(pgn, game("[Event \"Lines\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]",
                        "1. e4 {main a} e5 (1... c5 {side} 2. Nf3 (2. c3 d5) 2... d6) (1... e6) "
                        "2. Nf3 $1 {main b} Nc6 (2... d6 3. d4) 3. Bb5 *") +
                       game("[Event \"Lines\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]",
                            "1. d4 d5 2. c4 (2. Nf3 {last side}) *"));
    const std::string db = dir.file("lines.kelbo.db3");
    TestBuilder b;
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 1);
    ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
    EXPECT_EQ(databaseUciGames(QString::fromStdString(db)), pgnExtractUciGames(extract, pgn));
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT PlyCount||':'||length(Moves2) FROM Games ORDER BY ID").split('\n').join(","),
              "5:10,3:6");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Ply||':'||Comment FROM Comments ORDER BY ID").split('\n').join(","),
              "0:main a,2:main b");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='CommentCount'"), "2");
}

// Engine games comment every move: far more comments than the writer holds
// at once, and each still belongs to its game and ply, in text order.
TEST(Builder, EveryMoveCommentedStaysWithItsGameAndPly)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    const int games = 420, plies = 48;
    std::string text;
    for (int g = 1; g <= games; ++g) {
        std::string line = "{r" + std::to_string(g) + " start}";
        for (int p = 0; p < plies; ++p) {
            if (p % 2 == 0) line += " " + std::to_string(p / 2 + 1) + ".";
            line += std::string(" ") + moves[p % 4] + " {r" + std::to_string(g) + " p" + std::to_string(p) + "}";
            if (p % 4 == 3) line += "\n";
        }
        text += game("[Event \"E\"]\n[Round \"" + std::to_string(g) + "\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]",
                     line + " *");
    }
    const std::string pgn = dir.file("commented.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("commented.kelbo.db3");
    for (int cpu : {1, 3}) {
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", cpu);
        ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
        const QString all = QString::number(games * (plies + 1));
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Comments"), all) << cpu;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='CommentCount'"), all) << cpu;
        // Each comment names its game (by round) and ply.
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Comments c JOIN Games g ON g.ID = c.GameID WHERE "
                                          "c.Comment = 'r' || g.Round || CASE WHEN c.Ply < 0 THEN ' start' "
                                          "ELSE ' p' || c.Ply END"),
                  all)
            << cpu;
        // A game's comments lie together, in the order of its text.
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM (SELECT GameID FROM Comments GROUP BY GameID "
                                          "HAVING max(ID) - min(ID) + 1 != count(*))"),
                  "0")
            << cpu;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Comments c JOIN Comments n ON n.ID = c.ID + 1 "
                                          "AND n.GameID = c.GameID WHERE n.Ply != c.Ply + 1 AND n.Ply != -1"),
                  "0")
            << cpu;
        EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok") << cpu;
    }
}

// Rows go round with their comment buffers: games commenting every move, one
// move (a long Latin-1 text, converted) and none lie side by side. Each
// comment row still belongs to its own game and ply, and a game without
// comments keeps none of the game before it.
TEST(Builder, CommentsAmongGamesWithoutReachTheirGames)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    const std::string padding(40, 'x');
    const int games = 900;
    std::string text, counts;
    long all = 0;
    for (int g = 1; g <= games; ++g) {
        const int kind = g % 3;     // 0: none, 1: every move and the game, 2: one move
        const int plies = 4 + (g * 7) % 37;
        const int lone = g % plies;
        std::string line = kind == 1 ? "{r" + std::to_string(g) + " start}" : "";
        int n = kind == 1 ? 1 : 0;
        for (int p = 0; p < plies; ++p) {
            if (p % 2 == 0) line += " " + std::to_string(p / 2 + 1) + ".";
            line += std::string(" ") + moves[p % 4];
            const std::string note = "r" + std::to_string(g) + " p" + std::to_string(p);
            if (kind == 1) line += " {" + note + "}", ++n;
            if (kind == 2 && p == lone) line += " {" + note + " " + padding + " caf\xe9}", ++n;
            if (p % 4 == 3) line += "\n";
        }
        text += game("[Event \"E\"]\n[Round \"" + std::to_string(g) + "\"]\n[White \"W\"]\n[Black \"B\"]\n"
                     "[Result \"*\"]",
                     line + " *");
        counts += (counts.empty() ? "" : ",") + std::to_string(n);
        all += n;
    }
    const std::string pgn = dir.file("mixed.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("mixed.kelbo.db3");
    for (int cpu : {1, 4}) {
        TestBuilder b;
        b.blockSize = 16 * 1024;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", cpu);
        ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Comments").toLong(), all) << cpu;
        // Every game's own number of comments, in the file's order.
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT group_concat(n) FROM (SELECT count(c.ID) AS n FROM Games g "
                                          "LEFT JOIN Comments c ON c.GameID = g.ID GROUP BY g.ID ORDER BY g.ID)"),
                  QString::fromStdString(counts))
            << cpu;
        // Each comment names its game (by round) and ply, whole.
        EXPECT_EQ(sqlite3Shell(shell, db,
                               "SELECT count(*) FROM Comments c JOIN Games g ON g.ID = c.GameID WHERE c.Comment = "
                               "'r' || g.Round || CASE WHEN c.Ply < 0 THEN ' start' ELSE ' p' || c.Ply END || "
                               "CASE WHEN g.Round % 3 = 2 THEN ' ' || '" +
                                   QString::fromStdString(padding) + "' || ' caf' || char(233) ELSE '' END")
                      .toLong(),
                  all)
            << cpu;
        EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok") << cpu;
    }
}

TEST(Builder, AwkwardGamesArrive)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    std::string text;
    text += game("[Event \"Esc\"]\n[White \"Say \\\"Hi\\\" \\\\o/\"]\n[Black \"B\"]\n[Result \"0-1\"]", "1. d4 d5 0-1");
    text += game("[Event \"Same line\"] [White \"Left\"][Black \"Right\"]\n[Round2 \"x\"]\n[Result \"1-0\"]",
                 "1. c4 e5 1-0");
    text += game("[White \"No Event\"]\n[Black \"Here\"]\n[Result \"*\"]", "1. Nf3 *");
    text += game("[Event\"No blank\"]\n[White\"Tight\"]\n[Black \"Bo\"]\n[Result\"*\"]", "1. Nc3 Nf6 2. Nf3 *");
    // A backslash right before the closing quote, unescaped.
    text += game("[Event \"Path\"]\n[Site \"C:\\Games\\\"]\n[White \"P\"]\n[Black \"Q\"]\n[Result \"*\"]", "1. b3 *");
    text += game("[Event \"Utf\"]\n[White \"J\xc3\xb6rg M\xc3\xbcller\"]\n[Black \"Bo\"]\n[Result \"*\"]", "1. e4 *");
    text += game("[Event \"Latin\"]\n[White \"Fran\xe7ois\"]\n[Black \"Bo\"]\n[Result \"*\"]", "1. e3 *");
    const size_t before = text.size();
    text += longGame("Long one", 20 * 1024);
    text += game("[Event \"After\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]", "1. g3 *");
    text += longGame("Long last", 20 * 1024);
    const std::string pgn = dir.file("awkward.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("awkward.kelbo.db3");
    // A block ends inside the first long game; the second ends the file.
    for (int64_t block : {int64_t(0), static_cast<int64_t>(before + 5000), int64_t(1000)}) {
        TestBuilder b;
        if (block) b.blockSize = block;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 2);
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "10") << block;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Sites WHERE Name = 'C:\\Games\\'"), "1") << block;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games WHERE PlyCount = 3"), "1") << block;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games WHERE PlyCount = 6"), "2") << block;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Players WHERE Name = 'Say \"Hi\" \\o/'"), "1");
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Players WHERE Name IN ('Left','Right','No Event','Tight')"),
                  "4");
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Players WHERE Name = 'J\xc3\xb6rg M\xc3\xbcller'"), "1");
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Players WHERE Name = 'Fran\xc3\xa7ois'"), "1");
    }
}

// Games of a file with CR line ends (old Mac) arrive whole, also across a
// block end; a game without a Result tag keeps the result its moves end with
// (one whose tag says "*" keeps the tag, an empty tag is none).
TEST(Builder, CrLineEndsAndResultsAfterTheMovesArrive)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += "[Event \"Mac " + std::to_string(i) + "\"]\r[White \"W\"]\r[Black \"B\"]\r[Result \"1-0\"]\r\r"
                "1. e4 e5 ; a note\r% escaped 2. d4\r2. Nf3 {a\rb} Nc6 1-0\r\r";
    text += game("[Event \"No result tag\"]\n[White \"W\"]\n[Black \"B\"]", "1. d4 d5 2. c4 0-1 {resigns}");
    text += game("[Event \"Open\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]", "1. c4 1/2-1/2");
    text += game("[Event \"Empty\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"\"]", "1. g3 g6 1-0");
    const std::string pgn = dir.file("mac.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("mac.kelbo.db3");
    for (int64_t block : {int64_t(0), int64_t(100)}) {
        SCOPED_TRACE(block);
        TestBuilder b;
        if (block) b.blockSize = block;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 2);
        EXPECT_EQ(b.errorCount(), 0);
        EXPECT_EQ(sqlite3Shell(shell, db,
                               "SELECT group_concat(PlyCount || ' ' || ifnull(Result, '-'), ',') FROM "
                               "(SELECT PlyCount, Result FROM Games ORDER BY ID)"),
                  "4 1-0,4 1-0,4 1-0,3 0-1,1 -,2 1-0");
    }
}

// A game with tags and no move text at all (not even its result) is a game
// of its own, in the middle of the file or cut off at its end: its tags were
// taken into the next game's (one value of each kept) or lost.
TEST(Builder, GamesWithoutMoveTextKeepTheirTags)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string text = "[Event \"A\"]\n[White \"WA\"]\n[Black \"BA\"]\n[Result \"*\"]\n\n" +
                             game("[Event \"B\"]\n[White \"WB\"]\n[Black \"BB\"]\n[Result \"1-0\"]", "1. e4 1-0") +
                             "[Event \"C\"]\n[White \"WC\"]\n[Black \"BC\"]\n[Result \"*\"]\n\n" +
                             game("[Event \"D\"]\n[White \"WD\"]\n[Black \"BD\"]\n[Result \"0-1\"]", "1. d4 0-1") +
                             "[Event \"E\"]\n[White \"WE\"]\n[Bla";
    const std::string pgn = dir.file("headers.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("headers.kelbo.db3");
    for (int64_t block : {int64_t(0), int64_t(40)}) {
        SCOPED_TRACE(block);
        TestBuilder b;
        if (block) b.blockSize = block;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 2);
        EXPECT_EQ(b.unkeptSummary(), "");
        EXPECT_EQ(sqlite3Shell(shell, db,
                               "SELECT group_concat(e.Name || ' ' || w.Name || ' ' || g.PlyCount, ',') FROM "
                               "(SELECT * FROM Games ORDER BY ID) g JOIN Events e ON e.ID = g.EventID "
                               "JOIN Players w ON w.ID = g.WhiteID"),
                  "A WA 0,B WB 1,C WC 0,D WD 1,E WE 0");
    }
}

TEST(Builder, NewTagMidFileBecomesColumn)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 300; ++i) {
        std::string tags = "[Event \"E" + std::to_string(i % 7) + "\"]\n[White \"W" + std::to_string(i) +
                           "\"]\n[Black \"B\"]\n[Result \"1-0\"]";
        if (i >= 150) tags += "\n[Annotator \"Ann" + std::to_string(i) + "\"]\n[EventDate \"2020.01.??\"]";
        text += game(tags, "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0");
    }
    const std::string pgn = dir.file("tags.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("tags.kelbo.db3");
    TestBuilder b;
    b.blockSize = 4096;
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:12", 4);
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "300");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games WHERE Annotator LIKE 'Ann%'"), "150");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT DISTINCT EventDate FROM Games WHERE EventDate IS NOT NULL"),
              "2020-01-?" "?");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Players"), "302");
    EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
}

// A game whose Variant tag names another variant, one the program knows or
// not (Crazyhouse, Three-check), is an error, not a game of chess; the names
// the variant goes by are its own.
TEST(Builder, GamesOfAnotherVariantAreErrors)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string setUp = "\n[SetUp \"1\"]\n[FEN \"nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1\"]";
    auto g = [](const std::string& event, const std::string& variant, const std::string& more, const char* moves) {
        return game("[Event \"" + event + "\"]\n[Variant \"" + variant + "\"]" + more + "\n[Result \"*\"]", moves);
    };
    const std::string text = g("a", "Standard", "", "1. e4 *") + g("b", "chess", "", "1. d4 *") +
                             g("c", "From Position", "\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]", "1. e4 *") +
                             g("d", "Three-check", "", "1. e4 *") + g("e", "Crazyhouse", "", "1. e4 *") +
                             g("f", "Fischer Random", setUp, "1. Ne3 *") + g("g", "Chess960", setUp, "1. Ne3 *") +
                             g("h", "fischerandom", setUp, "1. Ne3 *") + g("i", "Atomic", setUp, "1. Ne3 *");
    const std::string pgn = dir.file("variants.pgn");
    writeFile(pgn, text);
    const struct {
        quorvel::ChessVariant variant;
        const char* stored;
        std::vector<uint64_t> errors;
    } cases[] = {
        {quorvel::ChessVariant::standard, "a|b|c", {4, 5, 6, 7, 8, 9}},
        {quorvel::ChessVariant::chess960, "f|g|h", {1, 2, 3, 4, 5, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(quorvel::chessVariant2String(c.variant));
        const std::string db = dir.file(quorvel::chessVariant2String(c.variant) + ".kelbo.db3");
        TestBuilder b;
        b.paraRecord.chessVariant = c.variant;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 2);
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT group_concat(n, '|') FROM (SELECT e.Name AS n FROM Games g "
                                          "JOIN Events e ON e.ID = g.EventID ORDER BY g.ID)"),
                  QString(c.stored));
        std::vector<uint64_t> numbers;
        for (const auto& e : b.errorGames()) {
            numbers.push_back(e.game);
            EXPECT_EQ(e.why, "the game is of another variant") << e.game;
        }
        EXPECT_EQ(numbers, c.errors);
    }
}

TEST(Builder, DamagedPgnIsCountedAndTheRestStored)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    std::string text = game("[Event \"ok\"]\n[Result \"*\"]", "1. e4 e5 *");
    text += game("[Event \"bad variant\"]\n[Variant \"chess960\"]\n[Result \"*\"]", "1. e4 *");
    text += game("[Event \"bad move\"]\n[Result \"*\"]", "1. e4 Ke7 2. Qxx9 *");
    text += "[Event \"broken tag\n1. d4 {never closed\n";
    text += game("[Event \"ok too\"]\n[Result \"*\"]", "1. d4 d5 *");
    const std::string pgn = dir.file("damaged.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("damaged.kelbo.db3");
    TestBuilder b;
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:260", 2);   // moves2 + discarderr
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "3");
    EXPECT_EQ(b.errorCount(), 2);
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'"), "3");
}

// Games the builder cannot take whole are errors with their numbers: an
// unreadable FEN, a position no game reaches (it could not be replayed, so
// it is not stored), and a NUL byte that cuts a tag value or the moves (the
// text is stored as read, cut).
TEST(Builder, UnreadableAndImpossibleGamesAreErrorsWithTheirNumbers)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string nul(1, '\0');
    auto fenGame = [](const std::string& event, const std::string& fen, const std::string& moves) {
        return game("[Event \"" + event + "\"]\n[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n[Result \"*\"]", moves);
    };
    std::string text = game("[Event \"ok\"]\n[Result \"*\"]", "1. e4 e5 *");
    text += fenGame("short fen", "8/8 w", "1. e4 *");
    text += fenGame("not a fen", "this is no position at all", "1. e4 *");
    text += fenGame("nine kings", "kkkkkkkkk/8/8/8/8/8/8/K7 w - - 0 1", "1. Kb1 *");
    text += fenGame("pawn on rank 1", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "1. Kd1 *");
    text += fenGame("in check, not to move", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "1. Kh1 *");
    text += fenGame("good fen", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "1. O-O Kd7 *");
    text += game("[Event \"Cut" + nul + "here\"]\n[Result \"*\"]", "1. d4 d5 *");
    text += game("[Event \"cut moves\"]\n[Result \"*\"]", "1. c4 e5 " + nul + " 2. Nc3 Nf6 *");
    text += game("[Event \"ok too\"]\n[Result \"*\"]", "1. Nf3 d5 *");
    // Castling files of chess960 in a database of chess: its moves could not be replayed.
    text += fenGame("shredder", "nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w GDgd - 0 1", "1. Ne3 Ne6 2. O-O *");
    const std::string pgn = dir.file("faults.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("faults.kelbo.db3");
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:4", workers);   // moves2
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT group_concat(n, '|') FROM (SELECT e.Name AS n FROM Games g "
                                          "JOIN Events e ON e.ID = g.EventID ORDER BY g.ID)"),
                  "ok|good fen|Cut|cut moves|ok too");
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT PlyCount FROM Games WHERE FEN LIKE '4k3%'"), "2");
        EXPECT_EQ(b.errorCount(), 8);
        std::vector<uint64_t> numbers;
        for (const auto& e : b.errorGames()) numbers.push_back(e.game);
        EXPECT_EQ(numbers, (std::vector<uint64_t>{2, 3, 4, 5, 6, 8, 9, 11}));
        const auto errors = b.errorGames();
        ASSERT_EQ(errors.size(), 8u);
        EXPECT_EQ(errors[0].why, "the FEN tag cannot be read");
        EXPECT_EQ(errors[3].why, "the FEN tag holds an impossible position");
        EXPECT_EQ(errors[5].why, "a NUL byte cut a tag value or the move text");
        EXPECT_EQ(errors[7].why, "the FEN tag holds an impossible position");
        EXPECT_EQ(b.errorSummary(), "errors: 8 (games 2, 3, 4, 5, 6, 8, 9, 11)");
    }
}

// A game whose moves stop at one that cannot be read or made is stored as
// far as it was read; stored only as move codes it lost the rest, and the
// build names it with the move; the move text keeps it all; "discarderr"
// drops it.
TEST(Builder, GamesCutAtABadMoveAreErrorsWithTheMove)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    auto g = [](const char* event, const std::string& moves) {
        return game(std::string("[Event \"") + event + "\"]\n[Result \"*\"]", moves);
    };
    const std::string text = g("ok", "1. e4 e5 *") + g("illegal", "1. e4 e5 2. Ke3 Nc6 *") +
                             g("side line", "1. d4 (1. e4 e5 2. Qh8) 1... d5 2. c4 *") + g("cut", "1. c4 e5 2. Nf") +
                             g("ok too", "1. Nf3 d5 *");
    const std::string pgn = dir.file("moves.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("moves.kelbo.db3");
    const struct {
        const char* settings;
        const char* plies;   // of the games stored, in order
        std::vector<uint64_t> errors;
    } cases[] = {
        {"flag:4", "2,2,1,2,2", {2, 3, 4}},
        {"flag:2", "2,2,1,2,2", {2, 3, 4}},
        {"flag:5", "2,2,1,2,2", {}},
        {"flag:260", "2,2", {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), c.settings, 2);
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT group_concat(PlyCount) FROM (SELECT PlyCount FROM Games ORDER BY ID)"),
                  QString(c.plies));
        std::vector<uint64_t> numbers;
        for (const auto& e : b.errorGames()) numbers.push_back(e.game);
        EXPECT_EQ(numbers, c.errors);
    }
    TestBuilder b;
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:4", 1);
    const auto errors = b.errorGames();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].why, "unknown move Ke3: the moves from there on were not kept");
    EXPECT_EQ(errors[1].why, "unknown move Qh8: the moves from there on were not kept");
    EXPECT_EQ(errors[2].why, "unknown move Nf: the moves from there on were not kept");
    EXPECT_EQ(b.errorSummary(), "errors: 3 (games 2, 3, 4)");
}

// An input file that cannot be read is named, not passed over as a file of
// no games; the files around it are built.
TEST(Builder, AnInputThatCannotBeReadIsNamed)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string good = dir.file("good.pgn");
    writeFile(good, game("[Event \"E\"]\n[Result \"*\"]", "1. e4 e5 *"));
    const std::string folder = dir.file("folder.pgn");
    QDir().mkpath(QString::fromStdString(folder));
    const QStringList inputs{QString::fromStdString(good), QString::fromStdString(dir.file("missing.pgn")),
                             QString::fromStdString(folder), QString::fromStdString(good)};
    const std::string db = dir.file("out.kelbo.db3");
    TestBuilder b;
    build(b, inputs, QString::fromStdString(db), "flag:4", 2);
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "2");
    EXPECT_EQ(b.errorSummary(), "files not read: missing.pgn, folder.pgn");
    // The next build of the same object names only its own.
    build(b, {QString::fromStdString(good)}, QString::fromStdString(db), "flag:4", 2);
    EXPECT_EQ(b.errorSummary(), "");

    // The same for a position database, from EPD and PGN files.
    const std::string epd = dir.file("good.epd");
    writeFile(epd, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - bm e5; id \"one\";\n");
    TestBuilder e;
    e.paraRecord.inputPaths = QStringList{QString::fromStdString(epd), QString::fromStdString(dir.file("missing.epd")),
                                          QString::fromStdString(dir.file("missing.pgn"))};
    e.paraRecord.outputPaths = QStringList{QString::fromStdString(dir.file("out.epd.db3"))};
    e.paraRecord.cpu = 2;
    e.isRunning = true;
    EXPECT_TRUE(e.createDb_EPD());
    EXPECT_EQ(sqlite3Shell(shell, dir.file("out.epd.db3"), "SELECT count(*) FROM EPD"), "1");
    EXPECT_EQ(e.errorSummary(), "files not read: missing.epd, missing.pgn");
}

// Tags the database has no column for are lost to it: the build says which;
// with new tags accepted as columns nothing is lost and nothing is said.
TEST(Builder, TagsWithoutAColumnAreNamed)
{
    qvgtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[GameDuration \"00:0" +
                         std::to_string(i % 10) + ":10\"]\n[Opening \"Queen's pawn\"]",
                     "1. d4 d5 1-0");
    }
    const std::string pgn = dir.file("tags.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("tags.kelbo.db3");
    const struct {
        const char* settings;
        QStringList unkept;
    } cases[] = {{"flag:4", {"GameDuration", "Opening"}}, {"flag:12", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), c.settings, 3);
        EXPECT_EQ(b.unkeptTags(), c.unkept);
        EXPECT_EQ(b.unkeptTagSummary(),
                  c.unkept.isEmpty() ? QString() : QStringLiteral("tags not kept: GameDuration, Opening"));
    }
}

// What the chosen columns cannot keep is said, not dropped unseen: the move
// codes hold the main line without its symbols, a column one value of a tag
// given twice; the move text keeps both, and a value given twice alike loses
// nothing.
TEST(Builder, WhatTheColumnsCannotKeepIsNamed)
{
    qvgtest::TempDir dir;
    const std::string text =
        game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]\n[Date \"2021.01.02\"]\n"
             "[Date \"2021.01.02\"]\n[Round \"1\"]\n[Round \"2\"]",
             "(1. d4) 1. e4 e5 (1... c5 2. Nf3 (2. c3)) 2. Nf3 *") +
        game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]", "1. e4! e5 $14 2. Nf3 *") +
        game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]", "1. e4 $1 e5 2. Nf3 (2. Nc3) *") +
        game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]", "1. e4 {plain} e5 *");
    const std::string pgn = dir.file("lines.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("lines.kelbo.db3");
    const struct {
        const char* settings;
        const char* said;
    } cases[] = {
        {"flag:4", "tags given twice in a game, one value kept: Round, side lines not kept (2 games), "
                   "annotation symbols not kept (2 games)"},
        {"flag:2", "tags given twice in a game, one value kept: Round, side lines not kept (2 games), "
                   "annotation symbols not kept (2 games)"},
        {"flag:1", "tags given twice in a game, one value kept: Round"},
        {"flag:5", "tags given twice in a game, one value kept: Round"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), c.settings, 3);
        ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
        EXPECT_EQ(b.unkeptSummary(), c.said);
        EXPECT_EQ(b.unkeptTagSummary(), "");
    }
    // The same object's next build says only its own.
    writeFile(pgn, game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]", "1. e4 e5 *"));
    TestBuilder b;
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:4", 2);
    writeFile(pgn, text);
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:4", 2);
    writeFile(pgn, game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]", "1. e4 e5 *"));
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:4", 2);
    EXPECT_EQ(b.unkeptSummary(), "");
}

// A tag named in lower case is a tag, not the start of the moves: the game
// keeps its moves (in codes and as text) and the game after it is whole. A
// name that differs from a column only in case cannot be a column of its own
// (SQLite names ignore case): the build names it as not kept; another such
// name becomes a column with new tags accepted.
TEST(Builder, TagsNamedInLowerCaseKeepTheirGamesMoves)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string text =
        game("[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[eco \"C20\"]\n[source \"club\"]",
             "1. e4 e5 2. Nf3 1-0") +
        game("[Event \"F\"]\n[White \"X\"]\n[Black \"Y\"]\n[Result \"*\"]", "1. d4 *");
    const std::string pgn = dir.file("lower.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("lower.kelbo.db3");
    const struct {
        const char* settings;
        const char* plies;      // of the two games, by ID
        const char* moves;      // the first game's text column, when kept
        QStringList unkept;
        const char* source;     // the first game's "source" column, when there is one
    } cases[] = {
        {"flag:4", "3\n1", nullptr, {"eco", "source"}, nullptr},
        {"flag:5", "3\n1", "1. e4 e5 2. Nf3 1-0", {"eco", "source"}, nullptr},
        {"flag:12", "3\n1", nullptr, {"eco"}, "club"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), c.settings, 2);
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT PlyCount FROM Games ORDER BY ID"), c.plies);
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games WHERE length(Moves2) = 2 * PlyCount"), "2");
        if (c.moves) {
            EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Moves FROM Games WHERE ID = 1").trimmed(), QString(c.moves));
        }
        if (c.source) {
            EXPECT_EQ(sqlite3Shell(shell, db, "SELECT source FROM Games WHERE ID = 1"), QString(c.source));
        }
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ECO FROM Games ORDER BY ID"), "C40\nA40");
        EXPECT_EQ(b.unkeptTags(), c.unkept);
    }
}

TEST(Builder, StopKeepsWhatWasStored)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 50; ++i) text += game("[Event \"E\"]\n[Result \"*\"]", "1. e4 e5 *");
    for (const char* name : {"a.pgn", "b.pgn", "c.pgn"}) writeFile(dir.file(name), text);
    struct StopAfterFirst : TestBuilder {
        void showProgress(long long, long long, bool finished) override
        {
            if (finished && fileCnt == 2) isRunning = false;
        }
    } b;
    const std::string db = dir.file("stop.kelbo.db3");
    build(b, {QString::fromStdString(dir.file("a.pgn")), QString::fromStdString(dir.file("b.pgn")),
              QString::fromStdString(dir.file("c.pgn"))},
          QString::fromStdString(db), "", 2);
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "100");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'"), "100");
}

TEST(Builder, FailedBuildLeavesOldTarget)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("in.pgn");
    writeFile(pgn, kGame1);
    const std::string db = dir.file("keep.kelbo.db3");
    writeFile(db, "old content");
    const QByteArray before = fileHash(db);
    // Nothing can be created in a folder that does not exist...
    {
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(dir.file("missing/x.kelbo.db3")));
        EXPECT_FALSE(b.errors.isEmpty());
    }
    // ...nor in a read-only folder (root ignores modes: only when they bite).
    const std::string ro = dir.file("ro");
    QDir().mkpath(QString::fromStdString(ro));
    QFile::setPermissions(QString::fromStdString(ro), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFile(QString::fromStdString(ro + "/probe")).open(QIODevice::WriteOnly)) {
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(ro + "/x.kelbo.db3"));
        EXPECT_FALSE(b.errors.isEmpty());
    }
    QFile::setPermissions(QString::fromStdString(ro), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A build that runs out of pages fails and the old file stays.
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += game("[Event \"E" + std::to_string(i) + "\"]\n[White \"W" + std::to_string(i) + "\"]\n[Result \"*\"]",
                    "1. e4 e5 2. Nf3 Nc6 {a comment that takes some room in the file} *");
    writeFile(pgn, big);
    TestBuilder b;
    {
        // A full disk: files of this process may not grow beyond 64 KiB.
        qvgtest::FileSizeLimit limit(64 * 1024);
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db));
    }
    EXPECT_FALSE(b.errors.isEmpty());
    EXPECT_EQ(fileHash(db), before);
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList({"*.tmp"}, QDir::Files).size(), 0);
}

// Rows go round between the workers and the writer: a game with few tags
// and short moves after one with many tags and long moves keeps nothing of
// the other, whatever the worker count.
TEST(Builder, ReusedRowsKeepNothingOfTheGameBefore)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("in.pgn");
    std::string text;
    std::string longMoves = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O";
    const int pairs = 1500;
    for (int i = 0; i < pairs; ++i) {
        text += game("[Event \"Full\"]\n[Site \"Here\"]\n[Round \"" + std::to_string(i) +
                         "\"]\n[White \"W" + std::to_string(i % 7) + "\"]\n[Black \"B\"]\n[Result \"1-0\"]\n"
                         "[WhiteElo \"2100\"]\n[BlackElo \"2000\"]\n[ECO \"C88\"]\n[TimeControl \"60+1\"]",
                     longMoves + " {a comment} 1-0");
        text += game("[Event \"Bare\"]\n[White \"X\"]\n[Black \"Y\"]\n[Result \"*\"]", "1. d4 d5 *");
    }
    writeFile(pgn, text);
    for (int cpu : {1, 4}) {
        const std::string db = dir.file("out" + std::to_string(cpu) + ".kelbo.db3");
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "flag:5", cpu);
        ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
        const std::string label = "cpu " + std::to_string(cpu);
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games").toInt(), 2 * pairs) << label;
        const QString bare = "FROM Games g JOIN Events e ON e.ID = g.EventID WHERE e.Name = 'Bare'";
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) " + bare).toInt(), pairs) << label;
        EXPECT_EQ(sqlite3Shell(shell, db,
                               "SELECT count(*) " + bare +
                                   " AND g.Round IS NULL AND g.WhiteElo IS NULL AND g.BlackElo IS NULL AND "
                                   "g.TimeControl IS NULL AND g.SiteID = 1 AND trim(g.Moves, char(10)) = '1. d4 d5 *' AND "
                                   "g.PlyCount = 2 AND length(g.Moves2) = 4")
                      .toInt(),
                  pairs)
            << label;
        EXPECT_EQ(sqlite3Shell(shell, db,
                               "SELECT count(*) FROM Games g JOIN Events e ON e.ID = g.EventID WHERE e.Name = "
                               "'Full' AND trim(g.Moves, char(10)) = '" +
                                   QString::fromStdString(longMoves) +
                                   " {a comment} 1-0' AND g.ECO = 'C88' AND length(g.Moves2) = 32")
                      .toInt(),
                  pairs)
            << label;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Comments").toInt(), pairs) << label;
        EXPECT_EQ(sqlite3Shell(shell, db,
                               "SELECT count(*) FROM Comments c JOIN Games g ON g.ID = c.GameID JOIN Events e ON "
                               "e.ID = g.EventID WHERE e.Name = 'Full' AND c.Ply = 15 AND c.Comment = 'a comment'")
                      .toInt(),
                  pairs)
            << label;
    }
}

namespace {

// Everything a build stores of its games, by ID: a game's tags, names, moves
// and comments, and the name tables themselves.
QString databaseById(const std::string& shell, const std::string& db)
{
    return sqlite3Shell(shell, db,
                        "SELECT g.ID, g.Round, e.Name, w.Name, b.Name, ifnull(g.WhiteElo, '-'), g.PlyCount, "
                        "hex(g.Moves2) FROM Games g JOIN Events e ON e.ID = g.EventID "
                        "JOIN Players w ON w.ID = g.WhiteID JOIN Players b ON b.ID = g.BlackID ORDER BY g.ID;"
                        "SELECT 'P', ID, Name, ifnull(Elo, '-') FROM Players ORDER BY ID;"
                        "SELECT 'E', ID, Name FROM Events ORDER BY ID;"
                        "SELECT 'C', ID, GameID, Ply, Comment FROM Comments ORDER BY ID;");
}

}  // namespace

// Workers finish games in any order: short and long games mixed, a few
// dropped. The IDs are still the file's order, the same with one worker or
// eight, and so are the names' IDs and the Elo a player keeps (that of his
// first game in the file that is kept).
TEST(Builder, GameIdsFollowTheFileWhateverTheWorkers)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string longMoves =
        "1. e4 {a} e5 {b} 2. Nf3 {c} Nc6 {d} 3. Bb5 {e} a6 {f} 4. Ba4 {g} Nf6 {h} 5. O-O {i} Be7 {j} 6. Re1 {k} "
        "b5 {l} 7. Bb3 {m} d6 {n} 8. c3 {o} O-O {p} 9. h3 {q} Nb8 {r} 10. d4 {s} Nbd7 {t}";
    const int games = 5000;
    std::string text;
    int dropped = 0;
    for (int i = 1; i <= games; ++i) {
        std::string tags = "[Event \"E" + std::to_string(i % 13) + "\"]\n[Round \"" + std::to_string(i) +
                           "\"]\n[White \"P" + std::to_string(i % 211) + "\"]\n[Black \"Q" + std::to_string(i % 7) +
                           "\"]\n[WhiteElo \"" + std::to_string(1000 + i) + "\"]\n[Result \"*\"]";
        if (i % 97 == 0) {
            tags += "\n[Variant \"chess960\"]";
            ++dropped;
        }
        text += game(tags, (i % 3 ? "1. d4 d5 *" : longMoves + " *"));
    }
    const std::string pgn = dir.file("order.pgn");
    writeFile(pgn, text);
    QString first;
    for (int cpu : {1, 2, 8}) {
        const std::string db = dir.file("order" + std::to_string(cpu) + ".kelbo.db3");
        TestBuilder b;
        b.blockSize = 64 * 1024;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", cpu);
        ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
        const std::string label = "cpu " + std::to_string(cpu);
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games").toInt(), games - dropped) << label;
        // ID n is the nth game kept: round n plus the dropped games before it.
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games WHERE CAST(Round AS INTEGER) != "
                                          "ID + (ID - 1) / 96"),
                  "0")
            << label;
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Players WHERE Name LIKE 'P%' AND "
                                          "Elo != 1000 + CAST(substr(Name, 2) AS INTEGER) + "
                                          "(CAST(substr(Name, 2) AS INTEGER) % 97 = 0) * 211"),
                  "0")
            << label;
        const QString all = databaseById(shell, db);
        if (first.isEmpty()) first = all;
        else EXPECT_TRUE(all == first) << label << " differs from one worker's build";
    }
}

// The window's build, moves as text into memory: what it stores, saved to a
// file, is what the same build into a file stores, with the writer's rows
// emptied and handed back to the workers game after game (some games with
// tags, Elo and longer moves, others bare, so a reused row must lose them).
TEST(Builder, InMemoryBuildStoresWhatAFileBuildStores)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    std::string text;
    for (int i = 1; i <= 4000; ++i) {
        if (i % 3 == 0) {
            text += game("[Event \"Bare\"]\n[White \"X\"]\n[Black \"Y\"]\n[Result \"*\"]", "1. d4 d5 *");
            continue;
        }
        text += game("[Event \"E" + std::to_string(i % 13) + "\"]\n[Site \"S" + std::to_string(i % 5) +
                         "\"]\n[Round \"" + std::to_string(i) + "\"]\n[White \"P" + std::to_string(i % 211) +
                         "\"]\n[Black \"Q" + std::to_string(i % 7) + "\"]\n[WhiteElo \"" + std::to_string(1000 + i) +
                         "\"]\n[ECO \"C88\"]\n[Result \"1-0\"]",
                     "1. e4 {a" + std::to_string(i) + "} e5 2. Nf3 Nc6 3. Bb5 {pin} a6 4. Ba4 Nf6 5. O-O Be7 1-0");
    }
    const std::string pgn = dir.file("in.pgn");
    writeFile(pgn, text);
    const QString textMoves = "flag:" + QString::number(kelbo::opt_moves);
    auto dump = [&shell](const std::string& db) {
        return sqlite3Shell(shell, db,
                            "SELECT g.ID, g.Round, e.Name, s.Name, w.Name, b.Name, ifnull(g.WhiteElo, '-'), "
                            "ifnull(g.ECO, '-'), g.PlyCount, g.Moves FROM Games g JOIN Events e ON e.ID = g.EventID "
                            "JOIN Sites s ON s.ID = g.SiteID JOIN Players w ON w.ID = g.WhiteID "
                            "JOIN Players b ON b.ID = g.BlackID ORDER BY g.ID;"
                            "SELECT 'P', ID, Name, ifnull(Elo, '-') FROM Players ORDER BY ID;"
                            "SELECT 'I', Name, Value FROM Info ORDER BY Name;");
    };
    const std::string file = dir.file("file.kelbo.db3");
    {
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(file), textMoves, 4);
        ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
    }
    const std::string saved = dir.file("memory.kelbo.db3");
    {
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, "file::memory:", textMoves, 4);
        ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
        ASSERT_TRUE(b.mDb.isOpen());
        ASSERT_EQ(kelbo::Exporter::backupDb(b.mDb, QString::fromStdString(saved)), 0);
    }
    EXPECT_EQ(sqlite3Shell(shell, saved, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3Shell(shell, saved, "SELECT count(*) FROM Games"), "4000");
    EXPECT_EQ(sqlite3Shell(shell, saved, "SELECT count(*) FROM Games g JOIN Events e ON e.ID = g.EventID WHERE "
                                         "e.Name = 'Bare' AND (g.Round IS NOT NULL OR g.WhiteElo IS NOT NULL OR "
                                         "g.ECO IS NOT NULL OR g.SiteID != 1)"),
              "0");
    const QString all = dump(saved);
    // Moves kept only as text are not counted: no PlyCount tag, no count.
    EXPECT_TRUE(all.contains("\n3998|3998|E7|S3|P200|Q1|4998|C88||1. e4 {a3998} e5 2. Nf3") && all.contains("\nP|"))
        << all.left(400).toStdString();
    EXPECT_TRUE(all == dump(file)) << "the build into memory differs from the one into a file";
}
