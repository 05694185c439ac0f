// Appending single finished games, and keyed databases.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "core/board/boardcore.h"
#include "core/report/report.h"
#include "engine/player/player.h"
#include "game/base/timecontroller.h"
#include "game/model/game.h"
#include "gamedb/addgame.h"
#include "gamedb/exporter.h"
#include "gamedbtest.h"

using namespace gamedbtest;
using namespace quorvel;

namespace {

// Holds a game with its moves already on the board, so a test can pass game.get() to append(). The
// players are owned here and handed to the game as raw pointers, so this object has to outlive
// every use of the game.
struct FinishedGame {
    explicit FinishedGame(const std::string& moves, const std::string& whiteName = "Ann",
                          const std::string& blackName = "Ben", ChessVariant variant = ChessVariant::standard,
                          const std::string& fen = std::string())
        : white(new Human(whiteName)), black(new Human(blackName))
    {
        TimeControllerRecord tc;
        tc.timeController.setup(TimeControlMode::depth, 1, 0, 0, 0.5);
        game = std::make_unique<Game>(variant, GameType::tournament, 0, 7, white.get(), black.get(),
                                      tc, 0, 0, GameConfig(), GameCallback());
        BoardCore* board = game->getBoard();
        // The start position has to be set before the moves are read, because SAN is resolved
        // against the board. An empty fen gives the usual start position; the Chess960 test passes
        // its own.
        board->newGame(fen);
        PgnRecord record;
        record.moves = moves;
        // Nothing here checks how many moves were read. A test that depends on odd input should
        // look at histList itself, as the Chess960 one does for its 3 plies.
        board->fromMoveList(record, Notation::san, 0);
        // The result is set by hand, after the moves. That is why games whose move text ends
        // without a result are still stored as 1-0.
        board->result = Result(ResultType::win, ReasonType::noreason);
    }
    // The game holds pointers to both players, so it goes first. Reverse member order would do the
    // same today; the explicit reset keeps it true if the members are reordered.
    ~FinishedGame() { game.reset(); }
    std::unique_ptr<Player> white, black;
    std::unique_ptr<Game> game;
};

// The error messages reported while it lives, one a line.
class ReportedErrors {
public:
    ReportedErrors()
        : sink([this](quorvel::ReportKind kind, const std::string& line) {
              // The same lock guards text() and clear(), so a report arriving on another thread
              // cannot change the string while it is read or emptied.
              std::lock_guard<std::mutex> lock(mutex);
              // Other kinds of report are dropped. With no header before the first error, a test
              // can check that the text begins with a given message.
              if (kind == quorvel::ReportKind::error) lines += line + "\n";
          })
    {
    }
    std::string text()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    // Lets one test separate its steps: after clearing, text() holds just the errors of what
    // follows.
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }

private:
    std::mutex mutex;
    std::string lines;
    // Declared last on purpose: it is built after the mutex and the string and destroyed before
    // them, so the callback cannot run on members that are not there.
    quorvel::ScopedReportSink sink;
};

// Saves one game the way the program does and returns what addGame returns. The defaults mean no
// settings, no key, event "Ev" and an empty site; a missing file is created, an existing one
// continued.
bool append(const std::string& db, const Game* game, const QString& settings = "", const QString& key = QString(),
            const QString& event = "Ev", const QString& site = "")
{
    kelbo::ParaRecord para;
    // Read first, so that the path, key and variant set below stand whatever the settings string
    // sets.
    para.setupFromSettingsString(settings);
    para.outputPaths << QString::fromStdString(db);
    para.encryptKey = key;
    // As the save action and the game managers' hook do.
    para.chessVariant = game->getBoard()->variant;
    // A new object for each call: a second append has to find its next ID and its counts in the
    // file, not in memory left from the first.
    kelbo::AddGame appender;
    return appender.addGame(para, game, event, site);
}

}  // namespace

TEST(Appender, CreatesThenContinues)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string db = dir.file("new.kelbo.db3");
    FinishedGame g("{Before} 1. e4 {king pawn} e5 2. Nf3 Nc6");
    ASSERT_TRUE(append(db, g.game.get()));
    EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
    // First row of a new file: ID 1, the result set by FinishedGame, and e4 e5 Nf3 Nc6 as 4 plies.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ID||':'||Result||':'||PlyCount FROM Games"), "1:1-0:4");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'"), "1");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='PlayerCount'"), "2");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='EventCount'"), "1");
    // The event is counted but the empty site is not, so a nameless site must not raise the count.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='SiteCount'"), "0");
    // Plies count from 0, so the comment after e4 has ply 0 and the one before the first move gets
    // -1.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Ply||':'||Comment FROM Comments ORDER BY Ply").split('\n').join(","),
              "-1:Before,0:king pawn");

    // A database built from PGN: IDs go on after the highest.
    const std::string pgn = dir.file("p.pgn");
    // The counts below follow from these two games. Players: the builder's empty entry, ann, Z and
    // Y make 4, and the append adds Ann and Ben for 6.
    writeFile(pgn, game("[Event \"Ev\"]\n[White \"ann\"]\n[Black \"Z\"]\n[Result \"*\"]", "1. d4 *") +
                       game("[Event \"X\"]\n[White \"Y\"]\n[Black \"Z\"]\n[Result \"*\"]", "1. c4 *"));
    const std::string built = dir.file("built.kelbo.db3");
    TestBuilder b;
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(built), "", 1);
    ASSERT_TRUE(append(built, g.game.get()));
    // The build gave IDs 1 and 2, so the appended game has to be 3.
    EXPECT_EQ(sqlite3Shell(shell, built, "SELECT max(ID) FROM Games"), "3");
    EXPECT_EQ(sqlite3Shell(shell, built, "SELECT Value FROM Info WHERE Name='GameCount'"), "3");
    // "Ann" is not "ann": names compare exactly here.
    EXPECT_EQ(sqlite3Shell(shell, built, "SELECT count(*) FROM Players"), "6");
    // The empty entry, Ev and X. The appended game's event "Ev" matches a stored name and reuses
    // its row.
    EXPECT_EQ(sqlite3Shell(shell, built, "SELECT count(*) FROM Events"), "3");

    // A count missing from Info is recounted.
    sqlite3Shell(shell, built, "DELETE FROM Info WHERE Name='GameCount'");
    // Three games are in the table when the count is gone, so the append must arrive at 4.
    // Starting from zero would give 1.
    ASSERT_TRUE(append(built, g.game.get()));
    EXPECT_EQ(sqlite3Shell(shell, built, "SELECT Value FROM Info WHERE Name='GameCount'"), "4");
}

// A game with side lines: the codes and the comments are those of its main
// line, or the stored game reads back as another one.
TEST(Appender, SideLinesStayOutOfTheMoveCodes)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string db = dir.file("lines.kelbo.db3");
    // Side lines are nested, follow one another and carry a comment of their own, so each way of
    // leaking into the main line is covered.
    FinishedGame g("1. e4 {main a} e5 (1... c5 {side} 2. Nf3 (2. c3 d5) 2... d6) (1... e6) 2. Nf3 {main b} Nc6");
    ASSERT_TRUE(append(db, g.game.get()));
    // The main line is e4 e5 Nf3 Nc6: 4 plies at 2 bytes of code each, hence 8. Any side-line move
    // would make both numbers larger.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT PlyCount||':'||length(Moves2) FROM Games"), "4:8");
    EXPECT_EQ(databaseUciGames(QString::fromStdString(db)), std::vector<std::string>{"e2e4 e7e5 g1f3 b8c6"});
    // "side" is missing because it belongs to a variation, and "main b" sits at ply 2, counted
    // along the main line alone.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Ply||':'||Comment FROM Comments ORDER BY Ply").split('\n').join(","),
              "0:main a,2:main b");
}

TEST(Appender, MovesTextOnly)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string db = dir.file("text.kelbo.db3");
    FinishedGame g("{Before} 1. e4 {king pawn} e5");
    ASSERT_TRUE(append(db, g.game.get(), "flag:1"));
    EXPECT_TRUE(sqlite3Shell(shell, db, "SELECT Moves FROM Games").contains("e4 {king pawn}"));
    // One row is expected. The king pawn comment already stands in the move text, so a second row
    // for it here would store it twice.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Ply||':'||Comment FROM Comments"), "-1:Before");
}

// A saved game's comments come out of a PGN export, and onto the window's
// board, once each, whatever columns keep its moves: the one before the
// first move is in the comment table even where the moves are text.
TEST(Appender, CommentsComeBackInAnExport)
{
    qvgtest::TempDir dir;
    // The three ways of keeping moves: 1 is the text, 4 the move codes, and 5 both at once, where
    // a comment could most easily come out twice.
    for (const char* settings : {"flag:1", "flag:5", "flag:4"}) {
        SCOPED_TRACE(settings);
        // Dropping the five characters of "flag:" leaves the number, so each setting gets a file
        // of its own, such as 5.kelbo.db3.
        const std::string db = dir.file(std::string(settings).substr(5) + ".kelbo.db3");
        FinishedGame g("{Before} 1. e4 {king pawn} e5 2. Nf3");
        ASSERT_TRUE(append(db, g.game.get(), settings));
        kelbo::Exporter exporter;
        ASSERT_TRUE(exporter.openKELBO(QString::fromStdString(db), QString()));
        exporter.isRunning = true;
        const std::string out = dir.file(std::string(settings).substr(5) + ".pgn");
        ASSERT_TRUE(exporter.exportToPGN(QString::fromStdString(out), nullptr));
        // And the game the window puts on the board.
        kelbo::DbRead reader;
        ASSERT_TRUE(reader.openKELBO(QString::fromStdString(db), QString()));
        kelbo::QueryGameRecord one(reader.mDb, reader.searchField, kelbo::DbType::kelbo, reader.queryString);
        quorvel::PgnRecord record;
        // The database was just created with one game, so its ID is 1.
        record.gameID = 1;
        const std::string shown = one.queryAndCreatePGNByGameID(record, ChessVariant::standard).toStdString();
        for (const std::string& text : {readFile(out), shown}) {
            for (const char* comment : {"{Before}", "{king pawn}"}) {
                const size_t at = text.find(comment);
                EXPECT_NE(at, std::string::npos) << comment << "\n" << text;
                // The second search starts one past the first hit, so npos means the comment
                // occurs once. If the first search found nothing, at + 1 wraps to 0 and this one
                // finds nothing either, leaving just the first check to fail.
                EXPECT_EQ(text.find(comment, at + 1), std::string::npos) << comment << "\n" << text;
            }
        }
    }
}

TEST(Appender, NonDatabaseAndWrongKeyLeftUnchanged)
{
    qvgtest::TempDir dir;
    FinishedGame g("1. e4 e5");
    const std::string text = dir.file("notes.kelbo.db3");
    writeFile(text, "these are notes, not a database\n");
    const QByteArray before = fileHash(text);
    // The failures go to the one message channel, so a windowed tournament
    // shows them in its error list.
    ReportedErrors reported;
    EXPECT_FALSE(append(text, g.game.get()));
    // rfind with position 0 is a "starts with" test: the message must open with the file's name,
    // not merely mention it.
    EXPECT_EQ(reported.text().rfind("Error: " + text + " is not a game database", 0), 0u) << reported.text();
    EXPECT_EQ(fileHash(text), before);

    const std::string keyed = dir.file("keyed.kelbo.db3");
    // The file does not exist yet, so this append creates it with the key that later ones must
    // match.
    ASSERT_TRUE(append(keyed, g.game.get(), "", "right-key-123"));
    const QByteArray keyedBefore = fileHash(keyed);
    reported.clear();
    EXPECT_FALSE(append(keyed, g.game.get(), "", "bad-key-456"));
    // No key at all is refused like a wrong one; a keyed file must not be taken for a new or plain
    // one.
    EXPECT_FALSE(append(keyed, g.game.get(), "", ""));
    const std::string keyErr = reported.text();
    EXPECT_NE(keyErr.find("its key is wrong"), std::string::npos) << keyErr;
    // Neither the right key nor the mistyped one may show up in a message. Searching for their
    // tails also catches a key printed in part.
    EXPECT_EQ(keyErr.find("key-123"), std::string::npos);
    EXPECT_EQ(keyErr.find("key-456"), std::string::npos);
    EXPECT_EQ(fileHash(keyed), keyedBefore);
    // Comes after the hash check because it changes the file. It shows that the refused tries did
    // not spoil it for the right key.
    EXPECT_TRUE(append(keyed, g.game.get(), "", "right-key-123"));
}

TEST(Appender, ReadOnlyFileIsAnError)
{
    qvgtest::TempDir dir;
    FinishedGame g("1. e4 e5");
    const std::string db = dir.file("ro.kelbo.db3");
    ASSERT_TRUE(append(db, g.game.get()));
    QFile::setPermissions(QString::fromStdString(db), QFile::ReadOwner);
    // Tries whether the mode has any effect, since root may write regardless. Append is needed
    // here: WriteOnly alone would truncate the database if the open succeeded.
    if (QFile(QString::fromStdString(db)).open(QIODevice::WriteOnly | QIODevice::Append)) {
        QFile::setPermissions(QString::fromStdString(db), QFile::ReadOwner | QFile::WriteOwner);
        GTEST_SKIP() << "file modes do not bind this user";
    }
    const QByteArray before = fileHash(db);
    ReportedErrors reported;
    EXPECT_FALSE(append(db, g.game.get()));
    EXPECT_NE(reported.text().find("Error: cannot add the game to " + db), std::string::npos) << reported.text();
    EXPECT_EQ(fileHash(db), before);
    QFile::setPermissions(QString::fromStdString(db), QFile::ReadOwner | QFile::WriteOwner);
}

TEST(Keys, KeyedBuildOpensWithItsKeyOnly)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipherShell);
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += game("[Event \"K\"]\n[White \"W" + std::to_string(i) + "\"]\n[Result \"*\"]", "1. e4 {c} e5 *");
    const std::string pgn = dir.file("k.pgn");
    writeFile(pgn, text);
    const std::string db = dir.file("k.kelbo.db3");
    TestBuilder b;
    // The quote in the key is deliberate: it has to be escaped wherever the key is put into SQL.
    // The shell commands below write it doubled, as 'it''s'.
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 4, "it's");
    ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
    // No plain header; the peers: sqlite3 cannot read it, sqlcipher can with the key.
    EXPECT_NE(readFile(db).substr(0, 15), "SQLite format 3");
    // The shell's error text is not fixed, so it is enough that the answer is not the real count.
    EXPECT_NE(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "30");
    EXPECT_EQ(run(cipherShell, {"-batch", QString::fromStdString(db)},
                  "PRAGMA key = 'it''s';\nSELECT count(*) FROM Games;\nPRAGMA integrity_check;\n")
                  .out.trimmed()
                  .split('\n')
                  .join(","),
              "30,ok");
    // Everything up to the comparison further down only reads or is refused, so the bytes must be
    // the same afterwards.
    const QByteArray before = fileHash(db);
    {
        kelbo::DbRead wrong;
        // The right key without its quote: it would open the file if the quote were dropped when
        // the key was set.
        EXPECT_FALSE(wrong.openKELBO(QString::fromStdString(db), "its"));
        kelbo::DbRead none;
        EXPECT_FALSE(none.openKELBO(QString::fromStdString(db), ""));
    }
    {
        kelbo::DbRead reader;
        ASSERT_TRUE(reader.openKELBO(QString::fromStdString(db), "it's"));
        // A second key for the open file is refused and changes nothing.
        kelbo::DbRead other;
        EXPECT_FALSE(other.openKELBO(QString::fromStdString(db), "another"));
        // A clone reads it; so do the export's workers, each on its connection.
        kelbo::Exporter exporter;
        // Cloning comes first because the table information below is read through exporter.mDb,
        // the connection it sets up.
        reader.cloneData(&exporter, "exporter");
        exporter.fieldSet.clear();
        exporter.extractGameTableInfo(exporter.mDb);
        // The cloned connection is already open with its key, but each worker opens its own and
        // needs the key again.
        exporter.dbKey = "it's";
        exporter.dbType = kelbo::DbType::kelbo;
        exporter.paraRecord.cpu = 4;
        exporter.isRunning = true;
        const std::string out = dir.file("k.pgn.out.pgn");
        ASSERT_TRUE(exporter.exportToPGN(QString::fromStdString(out), nullptr));
        exporter.isRunning = false;
        // Exactly 30 of each: with four workers, a lost game would lower the counts and one
        // written twice would raise them.
        EXPECT_EQ(QString::fromStdString(readFile(out)).count("[Event \"K\"]"), 30);
        EXPECT_EQ(QString::fromStdString(readFile(out)).count("{c}"), 30);
    }
    EXPECT_EQ(fileHash(db), before);
    EXPECT_EQ(run(cipherShell, {"-batch", QString::fromStdString(db)},
                  "PRAGMA key = 'it''s';\nSELECT count(*) FROM Games;\n")
                  .out.trimmed(),
              "30");
}

// A target that is busy, damaged or another program's: the game is refused
// with the file's name and the reason, and the file stays as it was.
TEST(Appender, BusyDamagedOrForeignTargetIsRefusedAndKept)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    FinishedGame g("1. e4 e5 2. Nf3 Nc6");
    const std::string good = dir.file("good.kelbo.db3");
    // Forty games with different event names make the file larger than its header and first
    // entries, so that cutting it in half loses real content.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(append(good, g.game.get(), "", QString(), "Event " + QString::number(i)));
    // The bytes most cases start from. Half of them is a file broken off in the middle; the first
    // 100 are just SQLite's file header, with no tables behind it.
    const std::string whole = readFile(good);

    struct Case {
        const char* name;
        // Puts the target at the given path before the hash is taken, so whatever it does counts
        // as the file's original state.
        std::function<void(const std::string&)> make;
        // Null means no lock. An exclusive lock keeps readers out too, while an immediate one
        // stops just other writers (outside WAL mode), so the two refusals come at different steps
        // with different reasons.
        const char* lock;  // held by another writer while appending
        const char* reason;
    } cases[] = {
        {"exclusive.kelbo.db3", [&](const std::string& p) { writeFile(p, whole); }, "BEGIN EXCLUSIVE",
         "is in use by another program"},
        {"reserved.kelbo.db3", [&](const std::string& p) { writeFile(p, whole); }, "BEGIN IMMEDIATE",
         "database is locked"},
        {"half.kelbo.db3", [&](const std::string& p) { writeFile(p, whole.substr(0, whole.size() / 2)); }, nullptr,
         "is damaged"},
        {"header.kelbo.db3", [&](const std::string& p) { writeFile(p, whole.substr(0, 100)); }, nullptr,
         "malformed"},
        {"foreign.kelbo.db3",
         [&](const std::string& p) {
             // It does have a table named Games, but with other columns, so the table's name alone
             // must not be enough to accept a file.
             sqlite3Shell(shell, p, "CREATE TABLE Games (Title TEXT, Score INT); INSERT INTO Games VALUES ('a', 1)");
         },
         nullptr, "is not a game database"},
        {"noinfo.kelbo.db3",
         [&](const std::string& p) {
             writeFile(p, whole);
             sqlite3Shell(shell, p, "DROP TABLE Info");
         },
         nullptr, "no such table: Info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        c.make(path);
        const QByteArray before = fileHash(path);
        ReportedErrors reported;
        {
            // Lives in the inner block, so the other program's lock is released before the file is
            // hashed again.
            std::unique_ptr<ShellLock> lock;
            if (c.lock) {
                lock = std::make_unique<ShellLock>(shell, path, c.lock);
                // Without the lock the append would simply succeed, and the failure would wrongly
                // point at the appender.
                ASSERT_TRUE(lock->held);
            }
            EXPECT_FALSE(append(path, g.game.get()));
        }
        const std::string said = reported.text();
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(fileHash(path), before);
    }
}

// A target that cannot be made or is no file: the game is refused naming the
// target and why, and nothing is left behind.
TEST(Appender, ATargetThatCannotBeMadeIsNamed)
{
    qvgtest::TempDir dir;
    FinishedGame g("1. e4 e5");
    // A folder with the usual database ending, so its name gives no reason to refuse it.
    const std::string folder = dir.file("folder.kelbo.db3");
    QDir().mkpath(QString::fromStdString(folder));
    const struct {
        std::string target;
        const char* reason;
    } cases[] = {
        {dir.file("missing/games.kelbo.db3"), "cannot create database"},
        {folder, "is not a game database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ReportedErrors reported;
        EXPECT_FALSE(append(c.target, g.game.get()));
        const std::string said = reported.text();
        EXPECT_NE(said.find(c.target), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        // Holds for both targets: the missing one stays missing and the folder stays a folder.
        EXPECT_FALSE(QFileInfo(QString::fromStdString(c.target)).isFile());
    }
    // The parent folder must not be created on the way to the failure either.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("missing"))));
}

// A folder that cannot be written: SQLite cannot make the journal beside a
// database there, nor a new database. Both are refused naming the file.
TEST(Appender, AReadOnlyFolderIsAnError)
{
    qvgtest::TempDir dir;
    FinishedGame g("1. e4 e5");
    const QString folder = QString::fromStdString(dir.file("shut"));
    QDir().mkpath(folder);
    const std::string existing = dir.file("shut/games.kelbo.db3");
    // Has to be made while the folder can still be written.
    ASSERT_TRUE(append(existing, g.game.get()));
    // Execute permission stays, or the files inside could not be reached and the refusal would
    // have another cause than the missing write permission.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // The temporary QFile closes at the end of the statement. If the open worked, the empty probe
    // file is left behind, so the skip branch removes it.
    const bool binds = !QFile(folder + "/probe").open(QIODevice::WriteOnly);
    if (!binds) {
        QFile::remove(folder + "/probe");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "file modes do not bind this user";
    }
    const QByteArray before = fileHash(existing);
    const struct {
        std::string target;
        const char* said;
    } cases[] = {
        {existing, "Error: cannot add the game to "},
        {dir.file("shut/new.kelbo.db3"), "Error: cannot create database "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ReportedErrors reported;
        EXPECT_FALSE(append(c.target, g.game.get()));
        EXPECT_NE(reported.text().find(c.said + c.target), std::string::npos) << reported.text();
    }
    EXPECT_EQ(fileHash(existing), before);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("shut/new.kelbo.db3"))));
    // Entries can be deleted only from a folder that is writable, so the mode is restored before
    // the temporary directory goes.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Move codes are read back with the database's variant: a Chess960 game with
// its castling saved into a standard database came back without moves, and a
// standard game in a Chess960 one lost all but its first moves, both told
// as saved.
TEST(Appender, AGameOfAnotherVariantIsRefusedAndTheFileKept)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    // King on f1 and rooks on a1 and h1, a setup in which castling cannot be written as the
    // standard king move from e1.
    const std::string fen = "r4k1r/pppppppp/8/8/8/8/PPPPPPPP/R4K1R w KQkq - 0 1";
    FinishedGame standard("1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O");
    FinishedGame c960("1. O-O O-O-O 2. Rfe1", "Ann", "Ben", ChessVariant::chess960, fen);
    // Makes sure both castlings and the rook move were read. With a shorter game the later
    // comparison would fail for a reason unrelated to the appender.
    ASSERT_EQ(c960.game->getBoard()->histList.size(), 3u);
    const struct {
        const char* file;
        // The game appended first; the file is created with its variant. The other one is then
        // tried against it.
        const FinishedGame& own;
        const FinishedGame& other;
        const char* said;
        // Coordinate moves expected on reading back. Castling differs by variant: e1g1 in the
        // standard game, but king to its own rook in Chess960, so f1h1 and f8a8.
        std::string ownMoves;
    } cases[] = {
        {"std.kelbo.db3", standard, c960, "it is a chess960 game and the database holds standard games",
         "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1"},
        {"c960.kelbo.db3", c960, standard, "it is a standard game and the database holds chess960 games",
         "f1h1 f8a8 f1e1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string db = dir.file(c.file);
        ASSERT_TRUE(append(db, c.own.game.get()));
        const QByteArray before = fileHash(db);
        ReportedErrors reported;
        EXPECT_FALSE(append(db, c.other.game.get()));
        EXPECT_NE(reported.text().find("Error: cannot add the game to " + db + ": " + c.said), std::string::npos)
            << reported.text();
        EXPECT_EQ(fileHash(db), before);
        // A game of the file's own variant goes in and comes back whole.
        ASSERT_TRUE(append(db, c.own.game.get()));
        // Two, not three: the refused game between the accepted ones must not have been counted.
        EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'"), "2");
        EXPECT_EQ(databaseUciGames(QString::fromStdString(db)), (std::vector<std::string>{c.ownMoves, c.ownMoves}));
    }
}
