// The position search over real database files: found games against
// pgn-extract's positions of the same games, EPD databases, reports,
// stopping, early results and the result-set SQL function.
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "common/testdata.h"
#include "gamedb/gamedbtest.h"
#include "gamedb/pql/pqlsearch.h"
#include "pqldb.h"
#include "pqlpositions.h"

using pqltest::MoveColumn;
using pqltest::Position;

namespace {

// A search that keeps what it reports.
class RecordingSearch : public kelbo::PqlSearch {
public:
    // The reporting hooks may be called off the test's thread, since StopKeepsTheIdsFound runs
    // searchPosition on a thread of its own. Each hook therefore takes the lock before it touches
    // the recorded data.
    void showMessage(const QString& text, MsgType type) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.emplace_back(text, type);
    }
    // Keeps the whole sequence of calls, not just the last state, so a test can demand that the
    // controls went off and on again exactly once.
    void controlsEnabled(bool enabled) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        controls.push_back(enabled);
    }
    void resultsChanged() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        changes++;
    }
    void dataSizeChanged(int count) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sizes.push_back(count);
    }
    QString lastMessage()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.empty() ? QString() : messages.back().first;
    }
    // With nothing recorded this gives info, which is neither success nor error, so a test that
    // expects either one fails when the search stayed silent.
    MsgType lastType()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.empty() ? MsgType::info : messages.back().second;
    }
    // Rows the result query shows on this thread's connection.
    int shownRows()
    {
        QSqlDatabase db = resultConnection();
        QSqlQuery q(db);
        // A failed query gives -1, which can never equal an expected row count. Returning 0 would
        // let a broken query pass for an empty result.
        if (!q.exec(resultQueryText())) return -1;
        int n = 0;
        while (q.next()) n++;
        return n;
    }

    // Guards the four fields below. The tests read those fields directly, without the lock, so
    // they must do so only when no search is running, for example after join().
    std::mutex mutex;
    std::vector<std::pair<QString, MsgType>> messages;
    std::vector<bool> controls;
    std::vector<int> sizes;
    int changes = 0;
};

using GameOracle = std::function<bool(const Position&)>;

// Works out the answer independently of the search: a game counts as soon as one of its positions
// satisfies the oracle. IDs are the index plus one, so games[10] is expected under ID 11; this
// relies on the database numbering its games from 1 in the order of the vector.
std::set<int> expectedGames(const std::vector<std::vector<Position>>& games, const GameOracle& oracle)
{
    std::set<int> ids;
    for (size_t g = 0; g < games.size(); g++) {
        for (const auto& p : games[g]) {
            if (oracle(p)) {
                ids.insert(static_cast<int>(g) + 1);
                break;
            }
        }
    }
    return ids;
}

// Tries the driver by opening an in-memory database through the same DbCore::openDB call that
// takes a path and a key, so no file is needed for the probe.
bool driverReady()
{
    QSqlDatabase db = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("probe"), ":memory:", "");
    const bool ok = db.isOpen();
    const QString name = db.connectionName();
    // Qt wants no QSqlDatabase copy left when a connection is removed, otherwise it warns that the
    // connection is still in use. That is why the name is saved first and the handle then
    // overwritten with an empty one.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test body would go on.
#define REQUIRE_DRIVER() \
    if (!driverReady()) GTEST_SKIP() << "the QSQLCIPHER driver is not built"

// Runs the same games once for each move column. The games and their positions are costly to make,
// so they are static and built once for the suite instead of once per test.
class PqlGameSearch : public ::testing::TestWithParam<MoveColumn> {
protected:
    static void SetUpTestSuite()
    {
        const std::string program = qvgtest::findProgram("pgn-extract");
        // Returning here leaves positions empty, which SetUp later takes as the sign to skip the
        // tests.
        if (program.empty()) return;
        // The seed is fixed, and mt19937 gives the same sequence for the same seed, so a failing
        // game keeps its ID from run to run.
        games = pqltest::randomGames(250, 7);
        qvgtest::TempDir dir;
        pqltest::writeFile(dir.file("games.pgn"), pqltest::toPgn(games));
        positions = pqltest::pgnExtractGames(program, dir.file("games.pgn"), dir.file("games.epd"));
    }
    void SetUp() override
    {
        REQUIRE_DRIVER();
        if (positions.empty()) GTEST_SKIP() << "pgn-extract not installed (bash scripts/install-deps)";
        // The oracle pairs positions[g] with games[g] by index alone. If pgn-extract dropped or
        // split a game, all later IDs would shift, so differing counts stop the test here.
        ASSERT_EQ(positions.size(), games.size());
    }

    static std::vector<pqltest::RandomGame> games;
    static std::vector<std::vector<Position>> positions;
};

std::vector<pqltest::RandomGame> PqlGameSearch::games;
std::vector<std::vector<Position>> PqlGameSearch::positions;

TEST_P(PqlGameSearch, FindsEveryMatchingGameOnce)
{
    qvgtest::TempDir dir;
    const std::string path = dir.file("games.kelbo.db3");
    ASSERT_TRUE(pqltest::makeGameDb(path, games, GetParam()));

    // Index 10 is the game with ID 11, which the check at the end of this test looks for. A last
    // position is wanted because a replay that stops one move early would miss it.
    const Position& last = positions[10].back();
    const Position& middle = positions[20][positions[20].size() / 2];
    // The fen queries are judged by keyText, not by the raw FEN: two positions that differ only in
    // an en passant square no pawn can use must count as the same.
    const std::string lastKey = last.keyText(), middleKey = middle.keyText();
    // The board field alone, up to the first space. The oracle for the braces query compares it
    // together with that space, so side to move, castling and en passant play no part in the
    // match.
    const std::string placement = last.fen.substr(0, last.fen.find(' '));
    struct Case {
        std::string query;
        GameOracle oracle;
    };
    const std::vector<Case> cases = {
        {"q = 3", [](const Position& p) { return p.count('q') == 3; }},
        {"// queens on both sides\nQ > 1 and q > 0", [](const Position& p) { return p.count('Q') > 1 && p.count('q') > 0; }},
        {"white < 4 or black[a-d] = 0", [](const Position& p) {
             // Position::file numbers the files from 0, so s <= 3 stands for files a to d.
             return p.count([](char c, int) { return Position::isWhite(c); }) < 4
                 || p.count([](char c, int s) { return Position::isBlack(c) && Position::file(s) <= 3; }) == 0; }},
        {"fen[" + last.fen + "]", [&](const Position& p) { return p.keyText() == lastKey; }},
        {"fen[" + middle.fen + ", " + last.fen + "]",
         [&](const Position& p) { return p.keyText() == lastKey || p.keyText() == middleKey; }},
        {"{" + placement + " =}", [&](const Position& p) { return p.fen.compare(0, placement.size() + 1, placement + " ") == 0; }},
    };
    for (const auto& c : cases) {
        // A new job for each query keeps the recorded messages, sizes and control changes of one
        // search out of the checks on the next.
        RecordingSearch job;
        ASSERT_TRUE(job.openDatabase(QString::fromStdString(path), ""));
        job.searchPosition(QString::fromStdString(c.query));
        const std::set<int> expected = expectedGames(positions, c.oracle);
        EXPECT_EQ(job.foundIds(), expected) << c.query;
        EXPECT_EQ(job.foundCnt.load(), static_cast<int64_t>(expected.size())) << c.query;
        // Every game has to be counted, also those without a match and those whose match came
        // early.
        EXPECT_EQ(job.processedGameCnt.load(), static_cast<int64_t>(games.size()));
        // Only the beginning is compared, because the speed that follows differs from run to run.
        EXPECT_TRUE(job.lastMessage().startsWith(
            QString("Completed searching. #results: %1, speed: ").arg(expected.size()))) << job.lastMessage().toStdString();
        EXPECT_EQ(job.lastType(), MsgType::success);
        EXPECT_EQ(job.sizes.back(), static_cast<int>(expected.size()));
        EXPECT_EQ(job.controls, (std::vector<bool>{false, true}));
        EXPECT_EQ(job.shownRows(), static_cast<int>(expected.size())) << c.query;
        EXPECT_FALSE(job.isRunning);
    }
    // A game whose last position alone matches is found.
    RecordingSearch job;
    ASSERT_TRUE(job.openDatabase(QString::fromStdString(path), ""));
    job.searchPosition(QString::fromStdString("fen[" + last.fen + "]"));
    EXPECT_TRUE(job.foundIds().count(11));
}

// All three columns hold the same games, so the expected IDs do not depend on the parameter; a
// difference points to the reading of that one column.
INSTANTIATE_TEST_SUITE_P(MoveColumns, PqlGameSearch,
                         ::testing::Values(MoveColumn::moves2, MoveColumn::moves1, MoveColumn::moves));

TEST(PqlSearch, ReplaysForTheDatabaseVariant)
{
    REQUIRE_DRIVER();
    qvgtest::TempDir dir;
    const std::string path = dir.file("v.kelbo.db3");
    const auto games = pqltest::randomGames(20, 3, 40);
    ASSERT_TRUE(pqltest::makeGameDb(path, games, MoveColumn::moves2));
    // chessVariant is a global of the whole program. It is kept here and put back after the
    // search, so that later tests do not run under xiangqi.
    const auto program = quorvel::chessVariant;
    quorvel::chessVariant = quorvel::ChessVariant::xiangqi;
    RecordingSearch job;
    ASSERT_TRUE(job.openDatabase(QString::fromStdString(path), ""));
    job.searchPosition("Q");
    quorvel::chessVariant = program;
    EXPECT_EQ(job.chessVariant, quorvel::ChessVariant::standard);
    // The start position already has a white queen, so the query must find all 20 games when they
    // are replayed as standard chess.
    EXPECT_EQ(job.foundIds().size(), games.size());
}

TEST(PqlSearch, EpdDatabase)
{
    REQUIRE_DRIVER();
    QVG_REQUIRE_DATA("epd/bratko-kopec.epd", suite);
    std::vector<std::string> epds;
    std::vector<Position> expectedPositions;
    std::ifstream in(suite);
    std::string line;
    while (std::getline(in, line)) {
        Position p;
        if (!pqltest::readPosition(line, p)) continue;
        // readPosition ends fen with " 0 1", which is 4 characters; cutting them off turns "... w
        // - - 0 1" into "... w - -".
        epds.push_back(p.fen.substr(0, p.fen.size() - 4));   // the four fields
        expectedPositions.push_back(p);
    }
    // The processed count of 26 checked below is these 24 positions plus the two unusable rows
    // added next, so another number of suite lines has to be noticed here.
    ASSERT_EQ(epds.size(), 24u);
    // Rows without text or with too short a text are counted, never tested.
    epds.push_back("");
    epds.push_back("8/8 w - -");
    qvgtest::TempDir dir;
    const std::string path = dir.file("suite.epd.db3");
    ASSERT_TRUE(pqltest::makeEpdDb(path, epds));

    struct Case {
        const char* query;
        GameOracle oracle;
    };
    const std::vector<Case> cases = {
        {"Q", [](const Position& p) { return p.count('Q') > 0; }},
        {"q = 0 or white > black", [](const Position& p) {
             return p.count('q') == 0
                 || p.count([](char c, int) { return Position::isWhite(c); })
                        > p.count([](char c, int) { return Position::isBlack(c); }); }},
        {"{Kg1 Pf2 Pg2 <}", [](const Position& p) {
             // With a8 = 0 and h1 = 63, g1 is 7 * 8 + 6 = 62, f2 is 6 * 8 + 5 = 53 and g2 is 54.
             return p.at[62] == 'K' && p.at[53] == 'P' && p.at[54] == 'P'; }},
    };
    for (const auto& c : cases) {
        RecordingSearch job;
        ASSERT_TRUE(job.openDatabase(QString::fromStdString(path), ""));
        job.searchPosition(c.query);
        std::set<int> expected;
        for (size_t i = 0; i < expectedPositions.size(); i++)
            if (c.oracle(expectedPositions[i])) expected.insert(static_cast<int>(i) + 1);
        // If the oracle matched nothing, a search that finds nothing at all would pass the
        // comparison below.
        EXPECT_FALSE(expected.empty()) << c.query;
        EXPECT_EQ(job.foundIds(), expected) << c.query;
        EXPECT_EQ(job.processedGameCnt.load(), 26);
        EXPECT_EQ(job.resultQueryText(), "SELECT * FROM EPD WHERE pqlInResultSet(EID)");
        EXPECT_EQ(job.shownRows(), static_cast<int>(expected.size()));
        EXPECT_EQ(job.controls, std::vector<bool>{true});   // usable all along
        EXPECT_TRUE(job.lastMessage().startsWith("Completed searching. #results: ")) << job.lastMessage().toStdString();
    }
}

TEST(PqlSearch, ReportsFailures)
{
    REQUIRE_DRIVER();
    qvgtest::TempDir dir;
    const auto games = pqltest::randomGames(5, 1, 20);
    const std::string plain = dir.file("plain.kelbo.db3"), noMoves = dir.file("nomoves.kelbo.db3");
    // Both files hold the same games, but the second has no move column. It still opens, and the
    // error is expected only when a search is started.
    ASSERT_TRUE(pqltest::makeGameDb(plain, games, MoveColumn::moves2));
    ASSERT_TRUE(pqltest::makeGameDb(noMoves, games, MoveColumn::none));

    struct Case {
        std::string path;
        QString query;
        QString message;   // empty: no message at all
    };
    const std::vector<Case> cases = {
        {plain, "(Q + R", "Error: missing close bracket"},
        {plain, "Q R", "Error: input invalid"},
        {plain, "Q = 99999999999", "Error: wrong lexical"},
        {plain, "", ""},
        {plain, "  // only a comment\n// and another", ""},
        {noMoves, "Q", "Error: missing move field (Moves or Moves1 or Moves2) for searching"},
    };
    for (const auto& c : cases) {
        RecordingSearch job;
        ASSERT_TRUE(job.openDatabase(QString::fromStdString(c.path), ""));
        job.searchPosition(c.query);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(job.messages.empty()) << c.query.toStdString();
        } else {
            ASSERT_FALSE(job.messages.empty()) << c.query.toStdString();
            EXPECT_EQ(job.messages.front().first, c.message) << c.query.toStdString();
            EXPECT_EQ(job.messages.front().second, MsgType::error);
        }
        EXPECT_TRUE(job.foundIds().empty());
        // A count of zero shows that the query or the table was turned down before the first game
        // was processed.
        EXPECT_EQ(job.processedGameCnt.load(), 0);
    }
}

TEST(PqlSearch, StopKeepsTheIdsFound)
{
    REQUIRE_DRIVER();
    qvgtest::TempDir dir;
    const std::string path = dir.file("big.kelbo.db3");
    // The search has to last long enough to be interrupted. Short games of at most 30 plies are
    // quick to make, and the copying below supplies the bulk.
    ASSERT_TRUE(pqltest::makeGameDb(path, pqltest::randomGames(1000, 5, 30), MoveColumn::moves2));
    {
        // 1000 games doubled ten times.
        pqltest::ScratchDb s(path);
        ASSERT_TRUE(s.ok());
        // Each pass copies the whole table into itself: 1000 * 2^10 = 1,024,000 games. The first
        // value is NULL in place of the old ID, so a copy does not carry the ID of its source.
        for (int i = 0; i < 10; i++) {
            ASSERT_TRUE(s.exec("INSERT INTO Games SELECT NULL, EventID, SiteID, WhiteID, BlackID, Result, PlyCount, "
                               "FEN, Moves2 FROM Games")) << s.error.toStdString();
        }
        // Rows added by plain SQL do not touch the stored game count, so it is set by hand to
        // match the table.
        ASSERT_TRUE(s.exec("UPDATE Info SET Value = '1024000' WHERE Name = 'GameCount'"));
    }
    RecordingSearch job;
    ASSERT_TRUE(job.openDatabase(QString::fromStdString(path), ""));
    // searchPosition returns only when the search has ended, so it needs its own thread for this
    // one to be able to stop it.
    std::thread search([&] { job.searchPosition("q = 0"); });
    // Stopped once it has found something, however slow the machine is.
    for (int i = 0; i < 6000 && !(job.isRunning && !job.foundIds().empty()); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This call does two things: it tells whether the job was idle, and it makes a running search
    // stop. Nothing else in the test asks the search to end, yet the message below must be the
    // aborted one.
    const bool wasIdle = job.couldCloseDown();
    // The thread must be joined before the checks, both because they read sizes without the lock
    // and because the closing message comes at the end of the search.
    search.join();
    EXPECT_FALSE(wasIdle);
    EXPECT_EQ(job.lastMessage(), "Searching aborted!");
    EXPECT_EQ(job.lastType(), MsgType::error);
    EXPECT_LT(job.processedGameCnt.load(), 1024000);
    EXPECT_FALSE(job.foundIds().empty());
    EXPECT_EQ(job.sizes.back(), static_cast<int>(job.foundIds().size()));
    EXPECT_TRUE(job.couldCloseDown());
}

TEST(PqlSearch, EarlyResultsAreShownOnce)
{
    struct Case {
        kelbo::DbType type;
        int total;
        int64_t processed;   // when the finds come
        int finds;
        int snapshotAt;      // 0: none
    };
    // Both limits are tested from each side. 200 of 1000 games processed shows nothing yet while
    // 210 does, and when the progress rule does not apply it is the 201st ID, not the 200th, that
    // brings the results up.
    const std::vector<Case> cases = {
        {kelbo::DbType::kelbo, 1000, 100, 150, 0},    // 10 %: too early
        {kelbo::DbType::kelbo, 1000, 200, 150, 0},    // 20 %
        {kelbo::DbType::kelbo, 1000, 210, 150, 1},    // 21 %: the first find
        {kelbo::DbType::kelbo, 1000, 0, 250, 201},    // more than 200 IDs
        {kelbo::DbType::epdDb, 100, 30, 5, 1},
        {kelbo::DbType::zlv, 0, 1, 3, 1},             // a book has no total
        {kelbo::DbType::none, 10, 10, 150, 0},
        {kelbo::DbType::none, 10, 10, 300, 201},
    };
    for (const auto& c : cases) {
        RecordingSearch job;
        job.dbType = c.type;
        // Both totals are set so that the row works for game and EPD databases alike, whichever of
        // the two the type makes the job look at.
        job.gameCnt = job.epdCnt = c.total;
        job.processedGameCnt = c.processed;
        int changedAt = 0;
        // The IDs are handed in directly, without a database or a running search, so the progress
        // stays at the value set above while the finds arrive.
        for (int id = 1; id <= c.finds; id++) {
            job.foundId(id);
            if (job.changes && !changedAt) changedAt = id;
        }
        EXPECT_EQ(changedAt, c.snapshotAt) << static_cast<int>(c.type) << " " << c.processed;
        EXPECT_LE(job.changes, 1);
        EXPECT_EQ(job.foundIds().size(), static_cast<size_t>(c.finds));
        // The shown rows are the snapshot while there is one.
        EXPECT_EQ(job.inResultSet(c.finds), c.snapshotAt == 0 || c.snapshotAt == c.finds);
        EXPECT_TRUE(job.inResultSet(1));
    }
}

TEST(PqlSearch, ResultFunctionBelongsToItsJob)
{
    RecordingSearch a, b;
    a.dbType = b.dbType = kelbo::DbType::none;
    a.foundId(1);
    a.foundId(3);
    b.foundId(2);
    sqlite3* da = nullptr;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &da), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_TRUE(a.registerInResultSet(da));
    ASSERT_TRUE(b.registerInResultSet(db));
    // Runs one statement and gives its first row with a space after each column, such as "1 0 1 ".
    // When the step fails the text is empty and the message goes to error, fetched before the
    // statement is finalized.
    auto ask = [](sqlite3* h, const char* sql, std::string* error = nullptr) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return std::string("prepare failed");
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); i++) {
                const unsigned char* t = sqlite3_column_text(st, i);
                out += t ? reinterpret_cast<const char*>(t) : "NULL";
                out += ' ';
            }
        } else if (error) {
            *error = sqlite3_errmsg(h);
        }
        // Must happen before the handles are closed, because sqlite3_close refuses a connection
        // that still has open statements.
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(ask(da, "SELECT pqlInResultSet(1), pqlInResultSet(2), pqlInResultSet(3)"), "1 0 1 ");
    // The same SQL on the other connection gives the opposite answers, so each connection asks the
    // job registered on it and not some shared set.
    EXPECT_EQ(ask(db, "SELECT pqlInResultSet(1), pqlInResultSet(2), pqlInResultSet(3)"), "0 1 0 ");
    // 4294967297 is 2^32 + 1. Cut down to 32 bits it would become 1, which is in the set of a, so
    // the 0 shows that the whole number is compared.
    EXPECT_EQ(ask(da, "SELECT pqlInResultSet(), pqlInResultSet(1, 2), pqlInResultSet(4294967297)"), "NULL NULL 0 ");
    std::string error;
    // A text argument is an error when the statement runs, unlike a wrong number of arguments,
    // which gives NULL.
    EXPECT_EQ(ask(da, "SELECT pqlInResultSet('1')", &error), "");
    EXPECT_EQ(error, "invalid argument");
    sqlite3_close(da);
    sqlite3_close(db);
    EXPECT_FALSE(a.registerInResultSet(static_cast<sqlite3*>(nullptr)));
}

TEST(PqlSearch, ExportsTheFoundGames)
{
    REQUIRE_DRIVER();
    QVG_REQUIRE_PROGRAM("pgn-extract", program);
    qvgtest::TempDir dir;
    const std::string path = dir.file("games.kelbo.db3");
    ASSERT_TRUE(pqltest::makeGameDb(path, pqltest::randomGames(120, 11), MoveColumn::moves2));
    RecordingSearch job;
    ASSERT_TRUE(job.openDatabase(QString::fromStdString(path), ""));
    job.searchPosition("q > 0 and Q > 1");
    const auto found = job.foundIds();
    // With some games found but not all 120, an export that writes nothing or simply copies
    // everything cannot pass.
    ASSERT_GT(found.size(), 2u);
    ASSERT_LT(found.size(), 120u);

    // PGN (the ending in any case): pgn-extract reads the same number of games,
    // each reaching a position the query holds for.
    const std::string pgn = dir.file("found.PGN");
    EXPECT_TRUE(job.saveAs(QString::fromStdString(pgn), ""));
    EXPECT_EQ(job.lastMessage(), "Export completed");
    EXPECT_EQ(job.lastType(), MsgType::success);
    const auto games = pqltest::pgnExtractGames(program, pgn, dir.file("found.epd"));
    EXPECT_EQ(games.size(), found.size());
    for (const auto& g : games) {
        bool holds = false;
        for (const auto& p : g) holds = holds || (p.count('q') > 0 && p.count('Q') > 1);
        EXPECT_TRUE(holds);
    }

    // A new database of the found games.
    const std::string copy = dir.file("found.kelbo.db3");
    EXPECT_TRUE(job.saveAs(QString::fromStdString(copy), ""));
    EXPECT_EQ(job.lastMessage(), "Export completed");
    {
        // The block ends the life of this connection and its query before the next job opens the
        // same file.
        pqltest::ScratchDb s(copy);
        ASSERT_TRUE(s.ok());
        QSqlQuery q(s.db);
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM Games") && q.next());
        EXPECT_EQ(q.value(0).toInt(), static_cast<int>(found.size()));
    }
    RecordingSearch again;
    ASSERT_TRUE(again.openDatabase(QString::fromStdString(copy), ""));
    // The copy holds nothing but matches, so the same query must find every game in it again.
    again.searchPosition("q > 0 and Q > 1");
    EXPECT_EQ(again.foundIds().size(), found.size());

    struct Case {
        std::string path;
        QString message;
    };
    for (const auto& c : std::vector<Case>{{dir.file("found.txt"), "Error: cannot export"},
                                           {dir.file("found.epd"), "Error: cannot export"},
                                           {"", "Error: cannot export, data empty"}}) {
        EXPECT_FALSE(job.saveAs(QString::fromStdString(c.path), ""));
        EXPECT_EQ(job.lastMessage(), c.message) << c.path;
        EXPECT_EQ(job.lastType(), MsgType::error);
    }
    // This job has a database open but never searched, so there is no result to export even though
    // the path is a valid one.
    RecordingSearch none;
    ASSERT_TRUE(none.openDatabase(QString::fromStdString(path), ""));
    EXPECT_FALSE(none.saveAs(QString::fromStdString(dir.file("none.pgn")), ""));
    EXPECT_EQ(none.lastMessage(), "Error: cannot export, data empty");
}

TEST(PqlSearch, TrimComments)
{
    // A comment takes its line break with it, but the space before it stays: "Q // white
    // queens\r\nand q" becomes "Q and q". In the last case both breaks, "\n\r", go with the first
    // comment and "//x\n" follows, leaving "Q R".
    const std::vector<std::pair<QString, QString>> cases = {
        {"Q = 3", "Q = 3"},
        {"  // Three Black Queens\nq = 3 ", "q = 3"},
        {"// a\n// b\n", ""},
        {"// only", ""},
        {"Q // white queens\r\nand q", "Q and q"},
        {"Q //\n\r//x\nR", "Q R"},
    };
    for (const auto& c : cases) {
        // trimComments changes its argument, so it works on a copy and the original remains for
        // the failure message.
        QString text = c.first;
        kelbo::trimComments(text);
        EXPECT_EQ(text, c.second) << c.first.toStdString();
    }
}

}  // namespace

// A search SQLite cannot finish (a damaged page midway) ends with an error
// naming the file, never as a completed search with fewer results.
TEST(PqlSearch, ADamagedPageMidwayIsAnErrorNotACompletedSearch)
{
    REQUIRE_DRIVER();
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string games = dir.file("games.kelbo.db3"), epd = dir.file("positions.epd.db3");
    ASSERT_TRUE(pqltest::makeGameDb(games, pqltest::randomGames(400, 7, 120), MoveColumn::moves2));
    std::vector<std::string> epds;
    // Thousands of rows spread the table over many pages, so a leaf in the middle has readable
    // rows before it. The number at the end makes each text different while the board stays the
    // same.
    for (int i = 0; i < 3000; ++i) epds.push_back("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - hmvc " +
                                                  std::to_string(i));
    ASSERT_TRUE(pqltest::makeEpdDb(epd, epds));

    const struct {
        std::string path;
        QString table;
    } cases[] = {{games, "Games"}, {epd, "EPD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(gamedbtest::wipeMiddleLeafPage(shell, c.path, c.table));
        RecordingSearch job;
        ASSERT_TRUE(job.openDatabase(QString::fromStdString(c.path), ""));
        job.searchPosition("K");
        EXPECT_GT(job.processedGameCnt.load(), 0) << "the damage is past the first rows";
        EXPECT_EQ(job.lastType(), MsgType::error);
        EXPECT_TRUE(job.lastMessage().startsWith("Error: cannot read all records of " + QString::fromStdString(c.path)))
            << job.lastMessage().toStdString();
        // The reason must come from SQLite itself, whose text for a corrupt file says that the
        // database disk image is malformed.
        EXPECT_TRUE(job.lastMessage().contains("malformed")) << job.lastMessage().toStdString();
        // Looks through all messages, since a completion report sent before the error would not
        // show in lastMessage.
        for (const auto& m : job.messages) EXPECT_FALSE(m.first.startsWith("Completed")) << m.first.toStdString();
    }
}

TEST(PqlSearch, AMissingFileOpensNothingAndMakesNoFile)
{
    REQUIRE_DRIVER();
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("gone.kelbo.db3"));
    RecordingSearch job;
    EXPECT_FALSE(job.openDatabase(path, ""));
    // SQLite by default creates a file that does not exist when it opens it, so a refused open
    // alone would not prove that the folder was left untouched.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Positions of a game's side lines are not the game's: a search over the
// move text finds what one over the move codes of the same games finds.
TEST(PqlSearch, SideLinesOfTheMoveTextAreNotSearched)
{
    REQUIRE_DRIVER();
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("lines.pgn");
    // The main lines decide the answers. P[d4] is reached in game 1 only in a side line but in
    // game 2 in play, so only game 2 may be found; Q[h5], P[b4] and p[c5] occur in side lines
    // alone, and N[c3] is in the main line of game 3.
    gamedbtest::writeFile(pgn, gamedbtest::game("[Event \"E\"]\n[Result \"*\"]", "1. e4 (1. d4 d5) 1... e5 2. Nf3 (2. Qh5) 2... Nc6 *") +
                                   gamedbtest::game("[Event \"E\"]\n[Result \"*\"]", "1. d4 d5 *") +
                                   gamedbtest::game("[Event \"E\"]\n[Result \"*\"]", "1. c4 e5 (1... c5 2. Nc3 (2. b4) 2... Nc6) 2. Nc3 *"));
    for (const char* query : {"P[d4]", "Q[h5]", "P[b4]", "p[c5]", "N[c3]"}) {
        std::vector<std::set<int>> found;
        for (const char* settings : {"flag:4", "flag:1"}) {
            // "flag:" has five characters, so substr(5) leaves the digit and the two databases get
            // the names 4.kelbo.db3 and 1.kelbo.db3.
            const std::string db = dir.file(std::string(settings).substr(5) + ".kelbo.db3");
            gamedbtest::TestBuilder b;
            gamedbtest::build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), settings, 1);
            RecordingSearch job;
            ASSERT_TRUE(job.openDatabase(QString::fromStdString(db), ""));
            job.searchPosition(query);
            const auto ids = job.foundIds();
            found.emplace_back(ids.begin(), ids.end());
        }
        // The two databases are compared with each other, not with a fixed list of IDs; found[0]
        // belongs to flag:4 and found[1] to flag:1, in loop order.
        EXPECT_EQ(found[1], found[0]) << query;
    }
}
