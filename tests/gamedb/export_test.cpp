// Exporting: PGN text back out (pgn-extract reads it), games into a new
// database, EPD text, page copies of a connection; and the sequential reader.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <csignal>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sqlite3.h>

#include "gamedb/exporter.h"
#include "gamedb/sequentread.h"
#include "gamedbtest.h"

using namespace gamedbtest;

namespace {

std::string commentedPgn()
{
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += game("[Event \"Cup " + std::to_string(i % 3) + "\"]\n[Site \"Hall\"]\n[Date \"2020.02.??\"]\n"
                     "[Round \"" + std::to_string(i) + "\"]\n[White \"White " + std::to_string(i % 5) +
                     "\"]\n[Black \"Black " + std::to_string(i % 4) + "\"]\n[Result \"1/2-1/2\"]\n"
                     "[WhiteElo \"" + std::to_string(2000 + i) + "\"]",
                     "{Game " + std::to_string(i) + "} 1. e4 e5 2. Nf3 {develops} Nc6 3. Bb5 a6 4. Ba4 {keeps the pin " +
                     std::to_string(i) + "} Nf6 1/2-1/2");
    }
    return text;
}

std::multiset<std::string> commentsOf(const std::string& text)
{
    std::multiset<std::string> out;
    static const std::regex brace("\\{([^}]*)\\}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), brace); it != std::sregex_iterator(); ++it) {
        std::string c = (*it)[1];
        c.erase(0, c.find_first_not_of(" \n"));
        c.erase(c.find_last_not_of(" \n") + 1);
        out.insert(c);
    }
    return out;
}

struct Built {
    qvgtest::TempDir dir;
    std::string pgn = dir.file("in.pgn");
    std::string db = dir.file("in.kelbo.db3");
    explicit Built(const std::string& text, const QString& settings = "", const QString& key = QString())
    {
        writeFile(pgn, text);
        TestBuilder b;
        build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), settings, 2, key);
    }
};

// The whole database written to out as PGN, as the window's export does.
::testing::AssertionResult exportWholeToPgn(const std::string& db, const std::string& out)
{
    kelbo::Exporter exporter;
    if (!exporter.openKELBO(QString::fromStdString(db), QString()))
        return ::testing::AssertionFailure() << "cannot open " << db;
    exporter.isRunning = true;
    const bool written = exporter.exportToPGN(QString::fromStdString(out), nullptr);
    exporter.isRunning = false;
    if (!written) return ::testing::AssertionFailure() << "export to " << out << " failed";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Export, WholeDatabaseToPgnReadsBackTheSame)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    Built built(commentedPgn());
    const std::string out = built.dir.file("out.pgn");
    ASSERT_TRUE(exportWholeToPgn(built.db, out));
    // pgn-extract reads it without a word beyond its summary.
    RunResult r = run(extract, {"-o", "/dev/null", QString::fromStdString(out)});
    EXPECT_EQ(r.err.trimmed().split('\n').last().trimmed(), QString("40 games matched out of 40."));
    EXPECT_FALSE(r.err.contains("rror")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("arning")) << r.err.toStdString();
    EXPECT_EQ(pgnExtractUciGames(extract, out), pgnExtractUciGames(extract, built.pgn));
    EXPECT_EQ(commentsOf(readFile(out)), commentsOf(readFile(built.pgn)));
    const std::string text = readFile(out);
    EXPECT_NE(text.find("[Date \"2020.02.??\"]"), std::string::npos);
    EXPECT_NE(text.find("[Result \"1/2-1/2\"]"), std::string::npos);
    EXPECT_EQ(text.find("GID"), std::string::npos);

    // A filter of two IDs appends just those.
    const QSet<int> two{3, 7};
    kelbo::Exporter exporter;
    exporter.openKELBO(QString::fromStdString(built.db), QString());
    exporter.isRunning = true;
    const std::string few = built.dir.file("few.pgn");
    ASSERT_TRUE(exporter.exportToPGN(QString::fromStdString(few), &two));
    EXPECT_EQ(pgnExtractCount(extract, few), 2);
    EXPECT_FALSE(exporter.exportToPGN("/dev/full", nullptr));
}

TEST(Export, CommentsStoredOutOfGameOrderAllReachTheirGames)
{
    // The comments are read in one pass in game order, whatever order their
    // rows have; the games picked by ID find theirs too.
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    Built built(commentedPgn());
    sqlite3Shell(shell, built.db,
                 "CREATE TABLE Kept AS SELECT GameID, Ply, Comment FROM Comments ORDER BY ID DESC;"
                 "DELETE FROM Comments;"
                 "INSERT INTO Comments (GameID, Ply, Comment) SELECT GameID, Ply, Comment FROM Kept;"
                 "DROP TABLE Kept;");
    ASSERT_EQ(sqlite3Shell(shell, built.db, "SELECT GameID FROM Comments ORDER BY ID LIMIT 1"), "40");
    const std::string out = built.dir.file("out.pgn");
    ASSERT_TRUE(exportWholeToPgn(built.db, out));
    EXPECT_EQ(commentsOf(readFile(out)), commentsOf(readFile(built.pgn)));

    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(QString::fromStdString(built.db), QString()));
    kelbo::Exporter picker;
    const std::string few = built.dir.file("few.pgn");
    ASSERT_TRUE(picker.kelbo2pgn(source, {3, 17, 40}, QString::fromStdString(few)));
    // Those three games' comments, as the table holds them.
    std::multiset<std::string> expected;
    const QString rows = sqlite3Shell(shell, built.db, "SELECT Comment FROM Comments WHERE GameID IN (3, 17, 40)");
    for (const QString& c : rows.split('\n', Qt::SkipEmptyParts)) expected.insert(c.trimmed().toStdString());
    EXPECT_EQ(expected.size(), 9u);
    EXPECT_EQ(commentsOf(readFile(few)), expected);
}

TEST(Export, FailedOrStoppedTextExportCutsTheFileBack)
{
    Built built(commentedPgn());
    const std::string out = built.dir.file("old.pgn");
    writeFile(out, "[Event \"kept\"]\n\n1. e4 *\n\n");
    const QByteArray before = fileHash(out);
    kelbo::Exporter exporter;
    ASSERT_TRUE(exporter.openKELBO(QString::fromStdString(built.db), QString()));
    // Stopped: a partial export is no export.
    exporter.isRunning = false;
    EXPECT_FALSE(exporter.exportToPGN(QString::fromStdString(out), nullptr));
    EXPECT_EQ(fileHash(out), before);
    // Failed on writing.
    exporter.isRunning = true;
    bool ok = true;
    {
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        auto handler = signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &small);
        ok = exporter.exportToPGN(QString::fromStdString(out), nullptr);
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, handler);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(fileHash(out), before);
}

TEST(Export, ThreeGamesIntoANewDatabase)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    Built built(commentedPgn());
    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(QString::fromStdString(built.db), QString()));
    kelbo::Exporter exporter;
    const std::string target = built.dir.file("three.kelbo.db3");
    // A ".pgn" inside a folder name does not make a text export.
    const std::string folder = built.dir.file("games.pgn");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string inFolder = folder + "/three.kelbo.db3";
    ASSERT_TRUE(exporter.kelbo2kelbo_pgn(source, "SELECT * FROM Games WHERE ID IN (2, 4, 9)",
                                         QString::fromStdString(inFolder), QString()));
    EXPECT_EQ(sqlite3Shell(shell, inFolder, "SELECT count(*) FROM Games"), "3");
    ASSERT_TRUE(exporter.kelbo2kelbo(source, {2, 4, 9}, QString::fromStdString(target), QString()));
    EXPECT_EQ(sqlite3Shell(shell, target, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3Shell(shell, target, "SELECT count(*) FROM Games"), "3");
    // Names and Elo survive; IDs are new.
    const QString q = "SELECT w.Name||':'||ifnull(w.Elo,'-')||':'||b.Name||':'||e.Name FROM Games g "
                      "JOIN Players w ON w.ID=g.WhiteID JOIN Players b ON b.ID=g.BlackID "
                      "JOIN Events e ON e.ID=g.EventID ORDER BY g.ID";
    QStringList expected;
    for (int id : {2, 4, 9}) {
        expected << sqlite3Shell(shell, built.db,
                                 "SELECT w.Name||':'||ifnull(w.Elo,'-')||':'||b.Name||':'||e.Name FROM Games g "
                                 "JOIN Players w ON w.ID=g.WhiteID JOIN Players b ON b.ID=g.BlackID "
                                 "JOIN Events e ON e.ID=g.EventID WHERE g.ID=" + QString::number(id));
    }
    EXPECT_EQ(sqlite3Shell(shell, target, q).split('\n'), expected);
    EXPECT_EQ(sqlite3Shell(shell, target, "SELECT count(*) FROM Comments"), "9");
    EXPECT_EQ(sqlite3Shell(shell, target, "SELECT Value FROM Info WHERE Name='GameCount'"), "3");
    EXPECT_EQ(sqlite3Shell(shell, target, "SELECT Value FROM Info WHERE Name='CommentCount'"), "9");
    EXPECT_EQ(sqlite3Shell(shell, target, "SELECT Value FROM Info WHERE Name='PlayerCount'"),
              sqlite3Shell(shell, target, "SELECT max(ID) FROM Players"));
    // The source itself is never a target.
    EXPECT_FALSE(exporter.kelbo2kelbo(source, {1}, QString::fromStdString(built.db), QString()));
    EXPECT_FALSE(exporter.kelbo2kelbo_pgn(source, "SELECT * FROM Games", QString::fromStdString(built.db), QString()));
    EXPECT_EQ(sqlite3Shell(shell, built.db, "SELECT count(*) FROM Games"), "40");
}

// Games copied by ID into a new database take their comments along in one
// read of the comment table, not one read a game: with a query a game, the
// steps SQLite runs grew with games times comments (the copy of the found
// games of a big database never ended). Counted in SQLite's own steps.
TEST(Export, GamesIntoANewDatabaseReadTheCommentsOnce)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    std::string text;
    for (int i = 0; i < 25; ++i) text += commentedPgn();
    Built built(text);
    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(QString::fromStdString(built.db), QString()));
    std::set<int> ids;
    for (int id = 1; id <= 1000; ++id) ids.insert(id);
    int64_t steps = 0;
    sqlite3_progress_handler(
        kelbo::DbCore::getHandle(source.mDb), 1000,
        [](void* count) {
            ++*static_cast<int64_t*>(count);
            return 0;
        },
        &steps);
    kelbo::Exporter exporter;
    const std::string target = built.dir.file("copy.kelbo.db3");
    ASSERT_TRUE(exporter.kelbo2kelbo(source, ids, QString::fromStdString(target), QString()));
    sqlite3_progress_handler(kelbo::DbCore::getHandle(source.mDb), 0, nullptr, nullptr);
    const QString comments = "SELECT GameID||':'||Ply||':'||Comment FROM Comments ORDER BY GameID, Ply";
    EXPECT_EQ(sqlite3Shell(shell, target, comments), sqlite3Shell(shell, built.db, comments));
    EXPECT_EQ(sqlite3Shell(shell, target, "SELECT count(*) FROM Comments"), "3000");
    // About a hundred steps a row read; a read a game takes thousands a game.
    EXPECT_LT(steps * 1000, 200 * (1000 + 3000)) << steps;
}

// Moves kept as text go out and come back as they were, however often: the
// blank lines between games are not part of a game's text (they grew by two
// a game on every round).
TEST(Export, MoveTextRoundsAgainUnchanged)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += game("[Event \"E" + std::to_string(i) + "\"]\n[Result \"*\"]", "1. e4 {note} e5 (1... c5) *\n\n\n");
    Built first(text, "flag:9");
    EXPECT_EQ(sqlite3Shell(shell, first.db, "SELECT DISTINCT quote(Moves) FROM Games"), "'1. e4 {note} e5 (1... c5) *'");
    const std::string once = first.dir.file("once.pgn");
    ASSERT_TRUE(exportWholeToPgn(first.db, once));
    Built second(readFile(once), "flag:9");
    const std::string twice = second.dir.file("twice.pgn");
    ASSERT_TRUE(exportWholeToPgn(second.db, twice));
    EXPECT_EQ(readFile(twice), readFile(once));
}

TEST(Export, InMemoryBuildSavedByBackup)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("m.pgn");
    writeFile(pgn, commentedPgn());
    TestBuilder b;
    build(b, {QString::fromStdString(pgn)}, "file::memory:", "", 2);
    ASSERT_TRUE(b.mDb.isOpen());
    // Pages are copied as they are: under a key the plain database would give
    // a file that opens neither with the key nor without.
    const QString keyed = QString::fromStdString(dir.file("keyed.kelbo.db3"));
    EXPECT_NE(kelbo::Exporter::backupDb(b.mDb, keyed, "k3y"), 0);
    EXPECT_FALSE(QFileInfo::exists(keyed));
    const std::string saved = dir.file("saved.kelbo.db3");
    EXPECT_EQ(kelbo::Exporter::backupDb(b.mDb, QString::fromStdString(saved)), 0);
    EXPECT_EQ(sqlite3Shell(shell, saved, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3Shell(shell, saved, "SELECT count(*) FROM Games"), "40");
    EXPECT_EQ(sqlite3Shell(shell, saved, "SELECT count(*) FROM Comments"), "120");
    // The copy's connection is gone: the file can be removed and rebuilt.
    EXPECT_TRUE(QFile::remove(QString::fromStdString(saved)));
}

TEST(Export, EpdRecordsToTextAndDatabase)
{
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", epd);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    TestBuilder b;
    b.paraRecord.inputPaths << QString::fromStdString(epd);
    b.paraRecord.outputPaths << QString::fromStdString(dir.file("bk.epd.db3"));
    b.isRunning = true;
    ASSERT_TRUE(b.createDb_EPD());
    kelbo::DbRead source;
    source.mDb = kelbo::DbCore::openDB("epdsource", QString::fromStdString(dir.file("bk.epd.db3")), QString());
    kelbo::Exporter exporter;
    const std::string text = dir.file("out.epd");
    ASSERT_TRUE(exporter.epd2epd_file(source, "SELECT * FROM EPD WHERE EID <= 3", QString::fromStdString(text), ""));
    const QStringList lines = QString::fromStdString(readFile(text)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString("1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - bm Qd1+; id \"BK.01\";"));
    ASSERT_TRUE(exporter.epd2epd_file(source, "SELECT * FROM EPD", QString::fromStdString(dir.file("copy.epd.db3")),
                                      ""));
    EXPECT_EQ(sqlite3Shell(shell, dir.file("copy.epd.db3"), "SELECT count(*) FROM EPD"), "24");
}

TEST(SequentialReader, FourKinds)
{
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", epd);
    Built built(commentedPgn());
    TestBuilder b;
    b.paraRecord.inputPaths << QString::fromStdString(epd);
    const std::string epdDb = built.dir.file("bk.epd.db3");
    b.paraRecord.outputPaths << QString::fromStdString(epdDb);
    b.isRunning = true;
    ASSERT_TRUE(b.createDb_EPD());
    struct Case { std::string path; int items; } cases[] = {
        {built.db, 40}, {built.pgn, 40}, {epdDb, 24}, {epd, 24}};
    for (const auto& c : cases) {
        kelbo::SequentRead reader;
        EXPECT_FALSE(reader.getNextGame());
        ASSERT_TRUE(reader.start(quorvel::ChessVariant::standard, QString::fromStdString(c.path), QString()))
            << c.path;
        int n = 0;
        while (reader.getNextGame()) {
            ++n;
            if (c.path == built.db || c.path == built.pgn) {
                EXPECT_EQ(reader.board->histList.size(), 8u) << c.path;
            }
        }
        EXPECT_EQ(n, c.items) << c.path;
        EXPECT_EQ(reader.itemCount, c.items) << c.path;
    }
    // EPD text as PGN: the one-position game, the count untouched.
    kelbo::SequentRead reader;
    ASSERT_TRUE(reader.start(quorvel::ChessVariant::standard, QString::fromStdString(epd), QString()));
    EXPECT_EQ(reader.getNextGameAsPGN(),
              QString("[Event \"Event\"]\n[White \"White\"]\n[Black \"Black\"][FEN "
                      "\"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -\"]\n\n*"));
    EXPECT_EQ(reader.itemCount, 0);
    kelbo::SequentRead none;
    EXPECT_FALSE(none.start(quorvel::ChessVariant::standard, "x.zlv.db3", QString()));
    EXPECT_FALSE(none.start(quorvel::ChessVariant::standard, QString::fromStdString(built.dir.file("a.txt")), ""));
    EXPECT_TRUE(none.getNextGameAsPGN().isEmpty());
    // A game database read as PGN text gives whole games.
    kelbo::SequentRead games;
    ASSERT_TRUE(games.start(quorvel::ChessVariant::standard, QString::fromStdString(built.db), QString()));
    const QString first = games.getNextGameAsPGN();
    EXPECT_TRUE(first.contains("[Event \"Cup ")) << first.toStdString();
    EXPECT_TRUE(first.contains("Nf6")) << first.toStdString();
}

// The seven-tag roster goes out with every game: an unknown value, which a
// build keeps as none, is the "?" most files give it; a value is as read.
TEST(Export, EveryGameHasTheSevenTagRoster)
{
    const std::string text =
        game("[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n[Black \"?\"]\n"
             "[Result \"*\"]", "1. e4 *") +
        game("[Event \"\"]\n[White \"\"]\n[Black \"B\"]\n[Result \"1-0\"]", "1. d4 1-0") +
        game("[Event \"E\"]\n[Site \"S\"]\n[Date \"2020.01.02\"]\n[Round \"3\"]\n[White \"W\"]\n[Black \"B\"]\n"
             "[Result \"0-1\"]", "1. c4 0-1");
    for (const char* settings : {"", "flag:13"}) {
        SCOPED_TRACE(settings);
        Built built(text, settings);
        const std::string out = built.dir.file("out.pgn");
        ASSERT_TRUE(exportWholeToPgn(built.db, out));
        std::vector<std::string> headers;
        std::istringstream in(readFile(out));
        std::string header;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("[ECO ", 0) == 0 || line.rfind("[PlyCount ", 0) == 0) continue;
            if (!line.empty() && line[0] == '[') header += line + "\n";
            else if (!header.empty()) headers.push_back(std::move(header)), header.clear();
        }
        const std::string unknown = "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n";
        EXPECT_EQ(headers, (std::vector<std::string>{
                               unknown + "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n",
                               unknown + "[White \"?\"]\n[Black \"B\"]\n[Result \"1-0\"]\n",
                               "[Event \"E\"]\n[Site \"S\"]\n[Date \"2020.01.02\"]\n[Round \"3\"]\n[White \"W\"]\n"
                               "[Black \"B\"]\n[Result \"0-1\"]\n"}));
    }
}

// A PGN file read one game at a time gives every game whole whatever its
// line ends: LF, CR LF, or CR alone as old Mac files have them.
TEST(SequentialReader, EveryKindOfLineEnd)
{
    qvgtest::TempDir dir;
    const std::string text = commentedPgn();
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end[1] ? "CR LF" : end[0] == '\r' ? "CR" : "LF");
        std::string converted;
        for (char c : text) converted += c == '\n' ? std::string(end) : std::string(1, c);
        const std::string path = dir.file("games.pgn");
        writeFile(path, converted);
        kelbo::SequentRead reader;
        ASSERT_TRUE(reader.start(quorvel::ChessVariant::standard, QString::fromStdString(path), QString()));
        int n = 0;
        while (reader.getNextGame()) {
            EXPECT_EQ(reader.board->histList.size(), 8u) << n;
            EXPECT_EQ(reader.board->result.result, quorvel::string2ResultType("1/2-1/2")) << n;
            ++n;
        }
        EXPECT_EQ(n, 40);
    }
}

// A PGN game with side lines, read one game at a time, is its main line:
// the side lines stand between its moves in the parsed list, and the board
// stopped at the first of them. The same games built into a database give
// the same moves.
TEST(SequentialReader, APgnGameIsItsWholeMainLine)
{
    const std::string mainLine = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6";
    const std::string text =
        game("[Event \"a\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]",
             "1. e4 {King's pawn} e5 2. Nf3 (2. Bc4 {Bishop} Nf6 (2... Bc5 3. Qh5) 3. d3) 2... Nc6 $1 "
             "3. Bb5 a6 (3... Nf6 4. O-O) 4. Ba4 Nf6 (4... d6) *") +
        game("[Event \"b\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]",
             "1. e4 (1. d4 d5) (1. c4) 1... e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 (4... b5 5. Bb3) *");
    Built built(text);
    for (const std::string& path : {built.pgn, built.db}) {
        SCOPED_TRACE(path);
        kelbo::SequentRead reader;
        ASSERT_TRUE(reader.start(quorvel::ChessVariant::standard, QString::fromStdString(path), QString()));
        int n = 0;
        while (reader.getNextGame()) {
            std::string moves;
            for (const quorvel::Hist& h : reader.board->histList) {
                if (!moves.empty()) moves += " ";
                moves += h.move.toCoordinateString(quorvel::ChessVariant::standard, quorvel::moveFormat, false);
                EXPECT_TRUE(h.vr.isMainLine());
            }
            EXPECT_EQ(moves, mainLine) << "game " << n;
            ++n;
        }
        EXPECT_EQ(n, 2);
    }
}

// The whole database goes out by game ID, the seven standard tags first and
// in their order, and a game without an Elo gets no Elo tag.
TEST(Export, GamesGoOutByIdWithTheirOwnTagsInOrder)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    std::string text;
    for (int i = 0; i < 60; ++i) {
        std::string tags = "[Event \"Cup\"]\n[Site \"Hall\"]\n[Date \"2020.02.03\"]\n[Round \"" + std::to_string(i) +
                           "\"]\n[White \"W" + std::to_string(i % 7) + "\"]\n[Black \"B" + std::to_string(i % 5) +
                           "\"]\n[Result \"*\"]\n[ECO \"C20\"]";
        if (i % 2) tags += "\n[WhiteElo \"" + std::to_string(2000 + i) + "\"]";
        text += game(tags, "1. e4 e5 *");
    }
    Built built(text);
    const std::string out = built.dir.file("out.pgn");
    ASSERT_TRUE(exportWholeToPgn(built.db, out));

    // The round each ID holds, as the database has it (the sqlite3 shell reads it).
    std::vector<std::string> rounds;
    for (const QString& r : sqlite3Shell(shell, built.db, "SELECT Round FROM Games ORDER BY ID").split('\n'))
        rounds.push_back(r.trimmed().toStdString());
    ASSERT_EQ(rounds.size(), 60u);

    const std::string written = readFile(out);
    std::vector<std::string> writtenRounds;
    static const std::regex round("\\[Round \"([^\"]*)\"\\]");
    for (auto it = std::sregex_iterator(written.begin(), written.end(), round); it != std::sregex_iterator(); ++it)
        writtenRounds.push_back((*it)[1]);
    EXPECT_EQ(writtenRounds, rounds);
    EXPECT_EQ(written.find("Elo \"0\""), std::string::npos);
    EXPECT_EQ(written.find("BlackElo"), std::string::npos);
    EXPECT_NE(written.find("[WhiteElo \"2001\"]"), std::string::npos);
    // Each header: the roster in order, then the rest.
    static const std::regex header("\\[Event \"Cup\"\\]\n\\[Site \"Hall\"\\]\n\\[Date \"2020\\.02\\.03\"\\]\n"
                                   "\\[Round \"[0-9]+\"\\]\n\\[White \"W[0-9]\"\\]\n\\[Black \"B[0-9]\"\\]\n"
                                   "\\[Result \"\\*\"\\]\n(\\[WhiteElo \"[0-9]+\"\\]\n)?\\[ECO \"C20\"\\]\n");
    EXPECT_EQ(std::distance(std::sregex_iterator(written.begin(), written.end(), header), std::sregex_iterator()), 60)
        << written.substr(0, 600);
}

namespace {

// A database whose Games table has one leaf page in the middle wiped: it
// opens and its first rows read, and a full read fails on that page.
struct DamagedInTheMiddle {
    explicit DamagedInTheMiddle(const std::string& shell)
        : built(manyGames()), damaged(wipeMiddleLeafPage(shell, built.db, "Games"))
    {
    }
    static std::string manyGames()
    {
        std::string text;
        for (int i = 0; i < 2400; ++i)
            text += game("[Event \"E\"]\n[White \"W" + std::to_string(i % 7) + "\"]\n[Black \"B\"]\n[Result \"1-0\"]\n"
                         "[Annotator \"" + std::string(200, 'a' + i % 26) + "\"]",
                         "1. e4 e5 2. Nf3 Nc6 1-0");
        return text;
    }
    Built built;
    bool damaged;
};

class CountingReader : public kelbo::DbRead {
public:
    void processAGame(const quorvel::PgnRecord&, const std::vector<int8_t>&) override { ++games; }
    std::atomic<int> games{0};
};

}  // namespace

// A read that SQLite stops on a damaged page is a failure, not a shorter
// database: a partial export or read is never reported as done.
TEST(Export, ADamagedPageMidwayFailsTheReadAndTheExports)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    DamagedInTheMiddle bad(shell);
    ASSERT_TRUE(bad.damaged);
    const QString db = QString::fromStdString(bad.built.db);

    CountingReader reader;
    reader.isRunning = true;
    EXPECT_FALSE(reader.readKELBO(db, QString(), "SELECT * FROM Games"));
    EXPECT_GT(reader.games.load(), 0) << "the damage is past the first rows";
    EXPECT_NE(reader.query.lastError().text().toLower().indexOf("malformed"), -1)
        << reader.query.lastError().text().toStdString();

    const std::string out = bad.built.dir.file("old.pgn");
    writeFile(out, "[Event \"kept\"]\n\n1. e4 *\n\n");
    const QByteArray before = fileHash(out);
    kelbo::Exporter exporter;
    ASSERT_TRUE(exporter.openKELBO(db, QString()));
    exporter.isRunning = true;
    EXPECT_FALSE(exporter.exportToPGN(QString::fromStdString(out), nullptr));
    EXPECT_EQ(fileHash(out), before);

    // By a query's IDs, and all games at once (ID 0) past the ID list.
    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(db, QString()));
    using Export = std::function<bool(kelbo::Exporter&, const QString&)>;
    const struct {
        const char* target;
        Export run;
    } cases[] = {
        {"byquery.pgn",
         [&](kelbo::Exporter& e, const QString& p) {
             return e.kelbo2kelbo_pgn(source, "SELECT g.ID GID FROM Games g", p, QString());
         }},
        {"byquery.kelbo.db3",
         [&](kelbo::Exporter& e, const QString& p) {
             return e.kelbo2kelbo_pgn(source, "SELECT g.ID GID FROM Games g", p, QString());
         }},
        {"all.pgn", [&](kelbo::Exporter& e, const QString& p) { return e.kelbo2pgn(source, {0}, p); }},
        {"all.kelbo.db3",
         [&](kelbo::Exporter& e, const QString& p) { return e.kelbo2kelbo(source, {0}, p, QString()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        kelbo::Exporter picker;
        picker.isRunning = true;
        const QString path = QString::fromStdString(bad.built.dir.file(c.target));
        EXPECT_FALSE(c.run(picker, path));
        EXPECT_EQ(QFileInfo(path).size(), 0) << "no partial copy is left";
    }
}

// A game whose name IDs are NULL, or lead to no name, is still a game: it is
// read and exported with the names it has, not dropped by the joins.
TEST(Export, GamesWithoutANameRowAreKept)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    Built built(commentedPgn());
    sqlite3Shell(shell, built.db,
                 "UPDATE Games SET WhiteID = NULL WHERE ID = 3; UPDATE Games SET SiteID = 999 WHERE ID = 5;"
                 "UPDATE Games SET EventID = NULL, BlackID = 998 WHERE ID = 7;");
    const std::string out = built.dir.file("out.pgn");
    ASSERT_TRUE(exportWholeToPgn(built.db, out));
    EXPECT_EQ(pgnExtractCount(extract, out), 40);

    kelbo::DbRead source;
    ASSERT_TRUE(source.openKELBO(QString::fromStdString(built.db), QString()));
    kelbo::Exporter picker;
    picker.isRunning = true;
    const std::string few = built.dir.file("few.pgn");
    ASSERT_TRUE(picker.kelbo2kelbo_pgn(source, source.queryString, QString::fromStdString(few), QString()));
    EXPECT_EQ(pgnExtractCount(extract, few), 40);
}

// Readers never make the file they read: a missing path, or a file deleted
// while it is open, leaves no empty database behind.
TEST(Readers, AMissingFileIsNotMade)
{
    qvgtest::TempDir dir;
    using Open = std::function<bool(const QString&)>;
    const struct {
        const char* name;
        Open open;
    } cases[] = {
        {"games.kelbo.db3", [](const QString& p) { return kelbo::DbRead().openKELBO(p, QString()); }},
        {"seq.kelbo.db3",
         [](const QString& p) { return kelbo::SequentRead().start(quorvel::ChessVariant::standard, p, QString()); }},
        {"seq.epd.db3",
         [](const QString& p) { return kelbo::SequentRead().start(quorvel::ChessVariant::standard, p, QString()); }},
        {"variant.kelbo.db3",
         [](const QString& p) {
             return kelbo::DbCore::detectVariant(p, QString()) != quorvel::chessVariant;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromStdString(dir.file(c.name));
        EXPECT_FALSE(c.open(path));
        EXPECT_FALSE(QFileInfo::exists(path));
    }

    // Deleted while open: a thread's own connection finds no file.
    Built built(commentedPgn());
    kelbo::DbRead reader;
    ASSERT_TRUE(reader.openKELBO(QString::fromStdString(built.db), QString()));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(built.db)));
    bool opened = true;
    std::thread([&] { opened = reader.currentDB().isOpen(); }).join();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(built.db)));
}

namespace {

// What pgn-extract reads in a PGN file, in its own normal form, without the
// lines named (tags a build adds of its own).
std::string pgnExtractReading(const std::string& exe, const std::string& path, const QStringList& options,
                              const QStringList& droppedTags = {})
{
    RunResult r = run(exe, QStringList{"-s", "-w", "10000"} + options + QStringList{QString::fromStdString(path)});
    QStringList kept;
    for (const QString& line : r.out.split('\n')) {
        bool dropped = false;
        for (const QString& tag : droppedTags) dropped = dropped || line.startsWith("[" + tag + " \"");
        if (!dropped) kept << line;
    }
    return kept.join('\n').toStdString();
}

// Empty when the texts are the same, else their first differing lines.
std::string firstDifference(const std::string& got, const std::string& wanted)
{
    std::istringstream a(got), b(wanted);
    std::string x, y;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB) return std::string();
        if (moreA != moreB || x != y)
            return "line " + std::to_string(line) + ": got '" + (moreA ? x : "(end)") + "', wanted '" +
                   (moreB ? y : "(end)") + "'";
    }
}

}  // namespace

// Games built into a database and exported again are the games read, in the
// file's order: with the moves kept as text all of it (side lines, glyphs,
// comments before the first move, games set up with Black to move), and no
// ply count is made up for them; with the moves as codes the main line and
// its comments, with the opening and ply count the build works out; with
// both, all of it again. Tags of their own keep the file's order. Whole or
// by ID.
TEST(Export, GamesComeBackAsReadThroughTheDatabase)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    std::string text;
    auto head = [](int round, const std::string& more) {
        return "[Event \"Odd " + std::to_string(round % 3) + "\"]\n[Site \"Hall\"]\n[Date \"2020.??.??\"]\n[Round \"" +
               std::to_string(round) + "\"]\n[White \"Say \\\"Hi\\\" \\\\o/\"]\n[Black \"B" + std::to_string(round) +
               "\"]\n[Result \"*\"]" + more;
    };
    const char* const moves[] = {
        "{before the first move} 1. e4! $0 {a comment} e5 $255 (1... c5 $14 2. Nf3 (2. c3 d5) 2... d6) ({Or} 1... e6?!) {after the lines} "
        "2. Nf3 {last} *",
        "12... e5 13. Nf3 Nc6 *",
        "1. a8=R Kg6 2. b8=N Kf5 *",
        "*",
        "1. d4 d5 2. c4 $2 e6 3. Nc3 Nf6 *",
    };
    const char* const heads[] = {
        "\n[Annotator \"A \\\"q\\\"\"]",
        "\n[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 12\"]",
        "\n[SetUp \"1\"]\n[FEN \"8/PP5k/8/8/8/8/8/5K2 w - - 0 1\"]",
        "",
        "\n[TimeControl \"40/7200:3600\"]\n[Zeta \"z\"]\n[Alpha \"a\"]",
    };
    for (int i = 0; i < 200; ++i) text += game(head(i, heads[i % 5]), moves[i % 5]);

    const struct {
        const char* settings;
        QStringList inputOptions;   // what of the input the database keeps
        QStringList addedTags;      // what the build adds of its own
    } cases[] = {
        {"flag:9", {}, {}},
        {"flag:12", {"--novars", "--nonags"}, {"ECO", "PlyCount"}},
        // The text kept beside the codes is the game that goes out.
        {"flag:13", {}, {"ECO", "PlyCount"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Built built(text, c.settings);
        const std::string out = built.dir.file("out.pgn");
        ASSERT_TRUE(exportWholeToPgn(built.db, out));
        const std::string wanted = pgnExtractReading(extract, built.pgn, c.inputOptions);
        EXPECT_GT(wanted.size(), 20000u);
        EXPECT_EQ(firstDifference(pgnExtractReading(extract, out, {}, c.addedTags), wanted), "");
        if (c.addedTags.isEmpty()) {
            EXPECT_EQ(readFile(out).find("PlyCount"), std::string::npos);
        }
        // Games by ID the same.
        kelbo::DbRead source;
        ASSERT_TRUE(source.openKELBO(QString::fromStdString(built.db), QString()));
        std::set<int> ids;
        for (int id = 1; id <= 200; ++id) ids.insert(id);
        kelbo::Exporter exporter;
        const std::string byId = built.dir.file("byid.pgn");
        ASSERT_TRUE(exporter.kelbo2pgn(source, ids, QString::fromStdString(byId)));
        EXPECT_EQ(firstDifference(pgnExtractReading(extract, byId, {}, c.addedTags), wanted), "");
    }
}
