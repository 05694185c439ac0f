// Building the position tree of game databases made by the real builder,
// read back through the sqlite3 shell: the worked example, the edge cases,
// stops, failures and the node budget, each of which must leave the
// earlier table and its Info row as they were.
#include <gtest/gtest.h>

#include <memory>

#include <QSqlQuery>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "gamedb/threadrecord.h"
#include "gamedb/tree/idblob.h"
#include "treetest.h"

using namespace treetest;
using gamedbtest::game;

namespace {

// With makeDb's single worker the games get IDs 1, 2 and 3 in this order: a White win, a Black win
// and a draw. 1. e4 is shared by games 1 and 2, while 1. d4 belongs to game 3 alone.
const std::string kExample = game("[White \"a\"]\n[Black \"b\"]\n[Result \"1-0\"]", "1. e4 e5 1-0") +
                             game("[White \"a\"]\n[Black \"b\"]\n[Result \"0-1\"]", "1. e4 c5 0-1") +
                             game("[White \"a\"]\n[Black \"b\"]\n[Result \"1/2-1/2\"]", "1. d4 1/2-1/2");

// An EPD here is the first four FEN fields, without the move counters. The comparisons are on
// exact text, so kAfterE4 has "-" as its en passant field even though the pawn has just moved two
// squares.
const char* kStartEpd = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";

// Plays the moves on a fresh standard board and returns the opening code the board reports, so the
// expected value comes from the engine and isn't written into the test. Moves are four characters
// with one separator between them, which leaves no room for a promotion letter.
std::string ecoAfter(const std::string& moves)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    // The step of 5 skips the separator: "e2e4 e7e5" is read at 0 and 5. With "e2e4" the next
    // index is 5, and 5 + 4 > 4 ends the loop; a tail shorter than four characters is ignored.
    for (size_t i = 0; i + 4 <= moves.size(); i += 5) {
        const quorvel::Move m = board->moveFromString_coordinate(moves.substr(i, 4), quorvel::moveFormat_ucci);
        board->checkMake(m.from, m.dest, m.promotion);
    }
    return board->getLastEcoString();
}

}  // namespace

// Depth 2 over the three games gives two moves from the start position and two replies to 1. e4,
// so four nodes. Every column of every row is compared, along with the messages, the Info row and
// the index.
TEST(TreeBuild, WorkedExampleExactly)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    const std::string db = makeDb(dir, kExample);
    TestTree tree;
    ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 2));
    EXPECT_TRUE(tree.errors.isEmpty()) << tree.errors.join("\n").toStdString();
    EXPECT_EQ(tree.nodeCount.load(), 4);
    // Joining the messages checks their order as well as their text, and any additional message
    // would break the match.
    EXPECT_EQ(tree.messages.join("|"), "Saving the tree...|Finished saving the tree");
    EXPECT_EQ(tree.ends, 1);

    // hex() returns an empty string both for NULL and for a zero-length blob, so iif writes NULL
    // out as a word to keep the two apart.
    const QString rows = shell(sqlite3, db,
                               "SELECT ID||'|'||EPD||'|'||Move||'|'||ECO||'|'||Win||'|'||Draw||'|'||Loss||'|'||"
                               "iif(WinSet IS NULL,'NULL',hex(WinSet))||'|'||iif(DrawSet IS NULL,'NULL',hex(DrawSet))"
                               "||'|'||iif(LossSet IS NULL,'NULL',hex(LossSet)) FROM Tree ORDER BY ID");
    const QString eco = QString::fromStdString(ecoAfter("e2e4"));
    // Rows are numbered ply by ply, and by move text within a position. Counts are from White's
    // side whoever moves: c7c5 is Black's move in a game Black won, and it is a Loss. Sets hold
    // 32-bit little-endian game IDs, so game 3 is 03000000. Only e2e4, the move two games share,
    // carries an opening code.
    const QStringList want = {
        QString("1|%1|d2d4||0|1|0|NULL|03000000|NULL").arg(kStartEpd),
        QString("2|%1|e2e4|%2|1|0|1|01000000|NULL|02000000").arg(kStartEpd, eco),
        QString("3|%1|c7c5||0|0|1|NULL|NULL|02000000").arg(kAfterE4),
        QString("4|%1|e7e5||1|0|0|01000000|NULL|NULL").arg(kAfterE4),
    };
    EXPECT_EQ(rows.split('\n'), want);
    EXPECT_EQ(shell(sqlite3, db, "SELECT Value FROM Info WHERE Name='TreeNodeCount'"), "4");
    EXPECT_EQ(shell(sqlite3, db, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Tree'"),
              "idx_tree_epd");
}

TEST(TreeBuild, EdgeCasesOfGamesAndBlobs)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    // "*" and an unknown result are draws; a game without moves leaves no
    // root; a FEN start is a root of its own; a move of one game is written
    // without rows below it.
    const std::string text =
        game("[Result \"*\"]", "1. e4 e5 2. Nf3 *") + game("[Result \"1-0\"]", "1. e4 e5 2. Nf3 1-0") +
        game("[Result \"1-0\"]", "1-0") +
        game("[Result \"0-1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[SetUp \"1\"]", "1. e4 Kd7 0-1") +
        game("[Result \"0-1\"]", "1. c4 e5 0-1");
    const std::string db = makeDb(dir, text);
    TestTree tree;
    ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 3));
    // After 1. e4 the position also begins with "4k3/", so a count of 1 shows that the reply Kd7
    // got no row: only one game reached it.
    EXPECT_EQ(shell(sqlite3, db, "SELECT count(DISTINCT EPD) FROM Tree WHERE EPD LIKE '4k3/%'"), "1");
    // Roots: the standard start (c2c4, e2e4) and the FEN start (e2e4).
    EXPECT_EQ(shell(sqlite3, db, "SELECT Move||':'||Win||Draw||Loss FROM Tree WHERE EPD='" + QString(kStartEpd) +
                                     "' ORDER BY ID")
                  .split('\n')
                  .join(","),
              "c2c4:001,e2e4:110");
    // The pattern has no wildcard, so it matches the whole EPD. The row count of 1 means a single
    // move leaves this root, and the FEN's "0 1" counters are not part of the stored position.
    EXPECT_EQ(shell(sqlite3, db, "SELECT count(*) FROM Tree WHERE EPD LIKE '4k3/8/8/8/8/8/4P3/4K3 w - -'"), "1");
    // c2c4 was played once: no row below it.
    EXPECT_EQ(shell(sqlite3, db, "SELECT count(*) FROM Tree WHERE Move='e7e5' AND Loss=1"), "0");
    // These three rows are the path games 1 and 2 share, one row per ply. Game 1 ended in "*" and
    // supplies the draw, game 2 supplies the win.
    EXPECT_EQ(shell(sqlite3, db, "SELECT Move FROM Tree WHERE Draw=1 AND Win=1 ORDER BY ID").split('\n').join(","),
              "e2e4,e7e5,g1f3");
    // Blobs of 4k bytes hold k IDs; empty sets are NULL, never zero-length.
    EXPECT_EQ(shell(sqlite3, db, "SELECT count(*) FROM Tree WHERE length(WinSet) != 4*Win OR length(DrawSet) "
                                 "!= 4*Draw OR length(LossSet) != 4*Loss"),
              "0");
    // length(NULL) is NULL, and so is a comparison with it, so the size query above passes over
    // missing sets. IS NULL gives 0 or 1 instead: a row with Win=2 and no WinSet yields 0 != 1 and
    // is counted here.
    EXPECT_EQ(shell(sqlite3, db, "SELECT count(*) FROM Tree WHERE length(WinSet)=0 OR length(DrawSet)=0 OR "
                                 "length(LossSet)=0 OR (Win=0) != (WinSet IS NULL) OR (Loss=0) != (LossSet IS NULL)"),
              "0");
    EXPECT_EQ(shell(sqlite3, db, "SELECT Value FROM Info WHERE Name='TreeNodeCount'"),
              shell(sqlite3, db, "SELECT count(*) FROM Tree"));
}

// Calls the merge and the save directly instead of going through createTree, so the test itself
// has to set the depth and the running flag that buildTree would otherwise set.
TEST(TreeBuild, RepeatedGameCountsOncePerEdgeAndDepthOne)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    const std::string db = makeDb(dir, kExample);
    TestTree tree;
    ASSERT_TRUE(tree.openKELBO(QString::fromStdString(db), QString()));
    tree.paraRecord.plyDepth = 1;
    tree.isRunning = true;
    // The same game handed to the merge three times.
    kelbo::ThreadRecord t;
    t.initForBoards(quorvel::ChessVariant::standard);
    quorvel::PgnRecord record;
    // No game in the database has ID 7; the merge takes the ID from the record, and it comes back
    // as 07000000 in the set.
    record.gameID = 7;
    record.result = "1-0";
    t.board->newGame("");
    const quorvel::Move e4 = t.board->moveFromString_coordinate("e2e4", quorvel::moveFormat_ucci);
    ASSERT_TRUE(t.board->checkMake(e4.from, e4.dest, e4.promotion));
    // The return value is 1 on the repeats too, so it doesn't tell a new game from one already
    // merged. The saved row does: Win stays 1 and the set holds a single 7.
    for (int i = 0; i < 3; i++) EXPECT_EQ(tree.processAGameWithAThread_extractedBoard(&t, record), 1);
    ASSERT_TRUE(tree.saveTree());
    EXPECT_EQ(shell(sqlite3, db, "SELECT Move||':'||Win||':'||hex(WinSet)||':'||ECO FROM Tree"), "e2e4:1:07000000:");
}

// Builds the same database twice with different cpu settings and expects identical rows, IDs,
// schema and Info row. The same job object is used for both, so nothing kept from the first build
// may reach the second.
TEST(TreeBuild, TwoBuildsAndAllCoresGiveOneTable)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    std::string text;
    const char* lines[] = {"1. e4 e5 2. Nf3 Nc6 3. Bb5", "1. e4 c5 2. Nf3 d6 3. d4", "1. d4 d5 2. c4 e6",
                           "1. e4 e5 2. Nf3 Nf6", "1. d4 Nf6 2. c4 g6"};
    const char* results[] = {"1-0", "0-1", "1/2-1/2", "*"};
    // Five lines and four results have no common factor, so 20 games cover each pairing once and
    // 40 cover it twice.
    for (int i = 0; i < 40; i++)
        text += game(std::string("[Result \"") + results[i % 4] + "\"]", std::string(lines[i % 5]) + " " + results[i % 4]);
    const std::string db = makeDb(dir, text);
    TestTree tree;
    ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 5, 0));
    const QByteArray first = treeChecksum(sqlite3, db);
    ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 5, 1));
    EXPECT_EQ(treeChecksum(sqlite3, db), first);
    EXPECT_EQ(shell(sqlite3, db, "SELECT Win+Draw+Loss FROM Tree WHERE Move='e2e4'"), "24");
}

TEST(TreeBuild, NoMoveColumnChangesNothing)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    const std::string db = makeDb(dir, kExample);
    TestTree tree;
    ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 2));
    const QByteArray before = treeChecksum(sqlite3, db);
    shell(sqlite3, db, "ALTER TABLE Games DROP COLUMN Moves2");
    TestTree second;
    // openKELBO returns false here but leaves the connection open, so buildTree goes on to
    // createTree and the failure comes from there. It comes before any message or final printStats
    // call, unlike a stopped build, which reports its end once.
    EXPECT_FALSE(buildTree(second, QString::fromStdString(db), 2));
    EXPECT_TRUE(second.messages.isEmpty());
    EXPECT_EQ(second.ends, 0);
    EXPECT_EQ(treeChecksum(sqlite3, db), before);
}

// The tree holds the games' main lines whichever column keeps their moves:
// over the move text the side lines were read as moves of the game, one
// after another.
TEST(TreeBuild, SideLinesOfTheMoveTextStayOut)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    const std::string first =
        game("[Event \"E\"]\n[Result \"1-0\"]", "1. e4 (1. d4 d5) 1... e5 (1... c5 2. Nf3 (2. c3)) 2. Nf3 Nc6 (2... d6) 1-0");
    const std::string second =
        game("[Event \"E\"]\n[Result \"0-1\"]", "1. d4 d5 2. c4 (2. Nf3 Nf6) 2... e6 (2... c6 3. Nc3) 0-1");
    // Each twice: a move of one game only has no rows below it.
    const std::string text = first + first + second + second;
    const std::string pgn = dir.file("lines.pgn");
    gamedbtest::writeFile(pgn, text);
    // Rows are ordered by position and move, and IDs are left out, so the two databases are
    // compared by content alone.
    const QString rows = "SELECT EPD||':'||Move||':'||Win||Draw||Loss FROM Tree ORDER BY EPD, Move";
    QStringList trees;
    for (const char* settings : {"flag:4", "flag:1"}) {
        SCOPED_TRACE(settings);
        // "flag:" is five characters long, so substr(5) leaves "4" or "1" and each setting gets
        // its own database from the same PGN.
        const std::string db = dir.file(std::string(settings).substr(5) + ".kelbo.db3");
        gamedbtest::TestBuilder b;
        gamedbtest::build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), settings, 1);
        TestTree tree;
        ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 6));
        trees << shell(sqlite3, db, rows);
    }
    EXPECT_EQ(trees[1], trees[0]);
    // Two main lines of four plies each, with no position in common after the start, give 4 + 4 =
    // 8 rows. A side move such as c7c5 or d7d6 would add to that.
    EXPECT_EQ(trees[0].split('\n').size(), 8);
}

// Each way a build can end early keeps the earlier tree, says why, and the
// next build still works.
TEST(TreeBuild, StopsFailuresAndBudgetKeepTheEarlierTree)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    std::string text;
    // Odd games play e4 e5 Nf3 and even ones d4 d5 c4, 15 games each. Depth 2 therefore gives 4
    // rows, and depth 3 would give 6.
    for (int i = 0; i < 30; i++) text += game("[Result \"1-0\"]", i % 2 ? "1. e4 e5 2. Nf3 1-0" : "1. d4 d5 2. c4 1-0");
    const std::string db = makeDb(dir, text);
    {
        TestTree tree;
        ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 2));
    }
    const QByteArray before = treeChecksum(sqlite3, db);
    ASSERT_EQ(shell(sqlite3, db, "SELECT Value FROM Info WHERE Name='TreeNodeCount'"), "4");

    // arrange runs on a new job before the build and installs the hook or limit that makes it
    // fail. message only has to be a part of the reported text, so the ply number after "at ply "
    // is left open.
    struct Case {
        const char* name;
        std::function<void(TestTree&)> arrange;
        QString path;
        const char* message;
    };
    const QString file = QString::fromStdString(db);
    const std::vector<Case> cases = {
        {"stop while reading",
         [](TestTree& t) {
             // The reader reports after each game it hands out.
             t.onProgress = [&t, calls = 0]() mutable {
                 // The counter lives inside the lambda, which is why it is mutable. The fifth of
                 // 30 games is early enough for the stop to fall in the middle of reading.
                 if (++calls == 5) t.isRunning = false;
             };
         },
         file, "Tree creation stopped; the earlier tree is kept"},
        {"stop while saving",
         [](TestTree& t) { t.onMessage = [&t](const QString& m) { if (m == "Saving the tree...") t.isRunning = false; }; },
         file, "Tree creation stopped; the earlier tree is kept"},
        {"read-only file", [](TestTree&) {}, "file:" + file + "?mode=ro", "Error: Can't drop Tree table. "},
        {"node budget", [](TestTree& t) { t.nodeBudget = 3; }, file,
         "Error: the tree is too big at ply "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTree tree;
        c.arrange(tree);
        // The earlier tree has depth 2 and this attempt asks for 3, so a table replaced in spite
        // of the failure would have other rows and change the checksum.
        EXPECT_FALSE(buildTree(tree, c.path, 3));
        EXPECT_TRUE(tree.messages.filter(c.message).size() == 1) << tree.messages.join("\n").toStdString();
        EXPECT_FALSE(tree.messages.contains("Finished saving the tree"));
        EXPECT_EQ(tree.ends, 1);
        EXPECT_EQ(treeChecksum(sqlite3, db), before);
    }
    // The earlier tree was never dropped, and a new build replaces it.
    TestTree again;
    ASSERT_TRUE(buildTree(again, file, 3));
    EXPECT_EQ(shell(sqlite3, db, "SELECT Value FROM Info WHERE Name='TreeNodeCount'"),
              shell(sqlite3, db, "SELECT count(*) FROM Tree"));
    EXPECT_NE(treeChecksum(sqlite3, db), before);
}

TEST(TreeBuild, ConnectionNamesAreTheirOwn)
{
    qvgtest::TempDir dir;
    const std::string db = makeDb(dir, kExample);
    // A connection another job holds under the old fixed name stays usable.
    QSqlDatabase other = kelbo::DbCore::openDB("tree", QString::fromStdString(db), QString());
    ASSERT_TRUE(other.isOpen());
    TestTree a, b;
    ASSERT_TRUE(buildTree(a, QString::fromStdString(db), 2));
    ASSERT_TRUE(buildTree(b, QString::fromStdString(db), 2));
    EXPECT_NE(a.mDb.connectionName(), b.mDb.connectionName());
    EXPECT_NE(a.mDb.connectionName(), "tree");
    QSqlQuery q(other);
    ASSERT_TRUE(q.exec("SELECT count(*) FROM Tree") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    // The query has to let go of the connection first, then the handle is closed and cleared. Qt
    // warns that a connection is still in use if removeDatabase is called while either one refers
    // to it.
    q = QSqlQuery();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("tree");
}

TEST(TreeBuild, IdBlobsRoundTrip)
{
    const int32_t ids[] = {1, -2, 70000, 2147483647};
    const QByteArray blob = kelbo::idsToBlob(ids, 4);
    // IDs are stored as 32-bit two's complement, low byte first: 70000 is 0x00011170 and becomes
    // 70110100, and -2 becomes feffffff.
    EXPECT_EQ(blob.toHex(), "01000000feffffff7011010" "0ffffff7f");
    std::vector<int32_t> back;
    // 15 bytes hold three whole IDs and three bytes of a fourth; the incomplete one is dropped.
    kelbo::appendIdsFromBlob(back, blob.left(15));
    EXPECT_EQ(back, (std::vector<int32_t>{1, -2, 70000}));
    EXPECT_TRUE(kelbo::idBlobValue(ids, 0).isNull());
    // The union is sorted by signed value and keeps one copy of 70000, which is in both blobs. The
    // three-byte blob is too short for an ID and adds nothing; its length is passed explicitly
    // because it contains zero bytes.
    EXPECT_EQ(kelbo::idUnion({blob, kelbo::idsToBlob(ids + 2, 1), QByteArray("\x05\0\0", 3)}),
              (std::vector<int32_t>{-2, 1, 70000, 2147483647}));
}

// A read of the games that SQLite ends early on a damaged page fails the
// build with SQLite's reason, and the earlier tree stays.
TEST(TreeBuild, ADamagedPageMidwayFailsWithItsReasonAndKeepsTheEarlierTree)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    qvgtest::TempDir dir;
    std::string text;
    // The 200-character annotator makes each record large, so that Games spreads over many pages
    // and has a middle leaf page to wipe.
    for (int i = 0; i < 2400; i++)
        text += game("[Result \"1-0\"]\n[Annotator \"" + std::string(200, 'a' + i % 26) + "\"]",
                     i % 2 ? "1. e4 e5 2. Nf3 1-0" : "1. d4 d5 2. c4 1-0");
    const std::string db = makeDb(dir, text);
    {
        TestTree tree;
        ASSERT_TRUE(buildTree(tree, QString::fromStdString(db), 2));
    }
    const QByteArray before = treeChecksum(sqlite3, db);
    // Only a page of Games is wiped, and only after the first build. Table Tree can still be read,
    // so its checksum can be compared at the end.
    ASSERT_TRUE(gamedbtest::wipeMiddleLeafPage(sqlite3, db, "Games"));
    TestTree tree;
    EXPECT_FALSE(buildTree(tree, QString::fromStdString(db), 3));
    EXPECT_EQ(tree.messages.filter("Error: Can't read the games. database disk image is malformed").size(), 1)
        << tree.messages.join("\n").toStdString();
    EXPECT_FALSE(tree.messages.contains("Finished saving the tree"));
    EXPECT_EQ(treeChecksum(sqlite3, db), before);
}
