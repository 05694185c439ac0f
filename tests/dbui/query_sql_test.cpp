// The SQL Query tab over real database files: samples per kind, runs and
// their reports, a data-changing statement run once per click, stopping a
// long statement, and exports read back by pgn-extract.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QTableView>

#include "dbui/query/sqlquerywidget.h"
#include "dbui/tables/dbtablemodel.h"
#include "pql/pqldb.h"
#include "queryfixture.h"
#include "tables_testdb.h"
#include "common/promptrecorder.h"

using querytest::queryWaitFor;

namespace {

// The SQL tab with the games it asked to show.
class SqlTabHarness : public querytest::QueryTabHarness<SqlQueryWidget> {
public:
    // The record is copied into shown while the signal runs, so a test can read it afterwards. The
    // tab is both sender and context, which ends the connection with it.
    SqlTabHarness()
    {
        QObject::connect(&tab, &SqlQueryWidget::signalShowGameWithSqlRecord, &tab,
                         [this](quorvel::ChessVariant, const QSqlRecord& record) { shown.push_back(record); });
    }
    // This two-argument open hides the base's, so the call inside has to be qualified to reach the
    // one that takes the query name.
    bool open(const std::string& path, const QString& key = QString())
    {
        return QueryTabHarness::open(path, "SqlQuery", key);
    }
    QString report() { return child<QPlainTextEdit>("runTextEdit")->toPlainText(); }
    QString summary() { return child<QLabel>("briefLabel2")->text(); }
    // Both halves are needed: the button is also enabled before a run, and the report reads
    // "Running the SQL query..." during one. Success and failure both begin with "Execution
    // finished", so either ends the wait.
    bool runDone() { return child<QPushButton>("execSqlBtn")->isEnabled() && report().startsWith("Execution finished"); }
    // Types the text, clicks Run and waits for the report.
    bool run(const QString& sql)
    {
        // Use this only for text that starts a statement. On a fresh tab, comments alone leave the
        // report empty and the wait runs out, which is why the test for that case clicks the
        // button itself.
        child<QPlainTextEdit>("sqlTextEdit")->setPlainText(sql);
        child<QPushButton>("execSqlBtn")->click();
        return queryWaitFor([this] { return runDone(); });
    }
    // Waits for the message an export ends with.
    bool exportEnded()
    {
        // The whole list is searched, not just the last message, so an ending left by an earlier
        // export satisfies the wait at once. Clear messages before a second export on the same
        // harness. Refusals such as "Error: Unknown file extension" do not end this wait.
        return queryWaitFor([this] {
            for (const auto& m : messages)
                if (m.first == "Exported successfully" || m.first == "Error: Can not export") return true;
            return false;
        });
    }
    int errorCount() const
    {
        int n = 0;
        for (const auto& m : messages) n += m.second == MsgType::error;
        return n;
    }

    std::vector<QSqlRecord> shown;
};

class QuerySqlTab : public querytest::QueryFixture {
protected:
    // The count matters only for the first call in a test: once games.kelbo.db3 exists, later
    // calls return that file whatever count they pass.
    std::string gameDb(int games = 12)
    {
        const std::string path = dir.file("games.kelbo.db3");
        // EXPECT is used because ASSERT cannot return from a function with a value. The path is
        // returned even when the build failed, and the test then fails at its own steps.
        if (!QFile::exists(QString::fromStdString(path))) { EXPECT_TRUE(querytest::queryBuildGameDb(dir, path, games, 7)); }
        return path;
    }
};

}  // namespace

TEST_F(QuerySqlTab, SamplesFollowTheKindOfDatabase)
{
    const std::string games = gameDb();
    const std::string epd = dir.file("positions.epd.db3");
    ASSERT_TRUE(pqltest::makeEpdDb(epd, {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"}));
    const std::string book = dir.file("book.zlv.db3");
    ASSERT_TRUE(querytest::queryExec(book, "CREATE TABLE Book (ID INTEGER PRIMARY KEY, EPD TEXT)"));
    const std::string other = dir.file("other.db3");
    ASSERT_TRUE(querytest::queryExec(other, "CREATE TABLE Notes (Text TEXT)"));

    // The item count includes the title at index 0, so 6 means five samples and 1 means the title
    // alone. An empty firstQuery means the query text is not compared.
    struct Case {
        std::string path;
        int items;
        QString firstName, firstQuery;
    } cases[] = {
        {games, 10, "Standard", QString()},
        {epd, 6, "A record by ID", "SELECT * FROM EPD WHERE EID = 12"},
        {book, 6, "A record by ID", "SELECT * FROM Book WHERE ID = 12"},
        {other, 1, QString(), QString()},
    };
    for (const Case& c : cases) {
        SqlTabHarness h;
        ASSERT_TRUE(h.open(c.path)) << c.path;
        auto box = h.child<QComboBox>("sampleComboBox");
        ASSERT_EQ(box->count(), c.items) << c.path;
        EXPECT_EQ(box->itemText(0), "-Select a sample query-");
        // With only the title in the box there is no item 1 to look at.
        if (c.items == 1) continue;
        EXPECT_EQ(box->itemText(1), c.firstName);
        if (!c.firstQuery.isEmpty()) { EXPECT_EQ(box->itemData(1).toString(), c.firstQuery); }
        if (c.path == epd) { EXPECT_EQ(box->itemText(4), "All records in table EPD"); }
    }
}

TEST_F(QuerySqlTab, PickingASampleFillsTheEditorAndTheBoxGoesBackToItsTitle)
{
    SqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb()));
    auto box = h.child<QComboBox>("sampleComboBox");
    // Pins what index 2 is, so a reordered sample list fails here and not in the text comparison
    // below.
    ASSERT_EQ(box->itemText(2), "A game by ID");
    box->setCurrentIndex(2);
    const QString q = h.main.reader.queryString;
    // The sample adds its WHERE straight after the reader's query, so the newline is what
    // separates the two. Other tests here build their statements by the same joining.
    ASSERT_TRUE(q.endsWith('\n'));
    EXPECT_EQ(h.child<QPlainTextEdit>("sqlTextEdit")->toPlainText(), q + "WHERE g.ID = 1");
    // The title may come back only after the pick has been handled, so the index is polled and not
    // read straight away.
    EXPECT_TRUE(queryWaitFor([box] { return box->currentIndex() == 0; }, 10000));
}

TEST_F(QuerySqlTab, ASelectReportsTheRowsItReturned)
{
    SqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb(12)));
    std::vector<int> sizes;
    // Connected before the run, so the first entry in sizes is the first size the run tells.
    QObject::connect(&h.tab, &SqlQueryWidget::signalDataSize, &h.tab, [&sizes](int n) { sizes.push_back(n); });
    EXPECT_EQ(h.tab.getRecordNumber(), 0);

    ASSERT_TRUE(h.run("// the players\nSELECT * FROM Players ORDER BY ID"));
    // The row count can become known after the report is in, so the model is asked before its
    // count is used in the expected texts.
    DbTableModel* model = h.tab.resultModel();
    // 24 named players and the builder's empty name.
    ASSERT_TRUE(queryWaitFor([model] { return model->isRowCountKnown(); }));
    EXPECT_GE(model->rowCount(), 24);
    const QString rows = QString::number(model->rowCount());
    // run() watches only the button and the report, so the summary label gets a wait of its own.
    EXPECT_TRUE(queryWaitFor([&] { return h.summary() == "User query, rows: " + rows; })) << h.summary().toStdString();
    EXPECT_TRUE(h.report().startsWith("Execution finished without errors.\nResult: " + rows + " rows returned in "))
        << h.report().toStdString();
    // The report repeats the statement without its leading comment: "// the players" is gone and
    // SELECT follows the blank line directly.
    EXPECT_TRUE(h.report().endsWith("\n\nSELECT * FROM Players ORDER BY ID")) << h.report().toStdString();
    EXPECT_FALSE(h.report().contains("-1")) << h.report().toStdString();
    EXPECT_EQ(h.errorCount(), 0);
    EXPECT_EQ(h.tab.getRecordNumber(), model->rowCount());
    ASSERT_FALSE(sizes.empty());
    // The run first tells a size of 0, before any count of its rows.
    EXPECT_EQ(sizes.front(), 0);

    h.tab.closeShowingQuery();
    EXPECT_EQ(h.tab.getRecordNumber(), 0);
}

TEST_F(QuerySqlTab, AFailingStatementGivesTheErrorReportAndOneMessage)
{
    SqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb()));
    ASSERT_TRUE(h.run("SELECT * FROM NoSuchTable"));
    EXPECT_TRUE(h.report().startsWith("Execution finished with errors.\nError: ")) << h.report().toStdString();
    EXPECT_TRUE(h.report().contains("no such table")) << h.report().toStdString();
    EXPECT_EQ(h.summary(), QString());
    // The failure is told once as a message, besides standing in the report.
    EXPECT_EQ(h.errorCount(), 1);
    EXPECT_TRUE(h.child<QPlainTextEdit>("sqlTextEdit")->isEnabled());
}

TEST_F(QuerySqlTab, ATextOfCommentsOnlyStartsNothing)
{
    SqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb()));
    h.child<QPlainTextEdit>("sqlTextEdit")->setPlainText("  // nothing here\n// nor here  ");
    // These checks need no wait. A click that starts a run disables the button and changes the
    // report before it returns, so an enabled button and an empty report show that nothing began.
    h.child<QPushButton>("execSqlBtn")->click();
    EXPECT_EQ(h.report(), QString());
    EXPECT_TRUE(h.child<QPushButton>("execSqlBtn")->isEnabled());
    EXPECT_TRUE(h.tab.lastRunText().isEmpty());
}

TEST_F(QuerySqlTab, AnUpdateRunsOncePerClick)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string db = gameDb();
    // Hits holds a single row whose n counts updated Players rows. SQLite triggers fire per row,
    // and they fire even when the new value equals the old, so a hidden second run of the same
    // UPDATE would show as 2 and not 1.
    ASSERT_TRUE(querytest::queryExec(db, "CREATE TABLE Hits (n INTEGER)"));
    ASSERT_TRUE(querytest::queryExec(db, "INSERT INTO Hits VALUES (0)"));
    ASSERT_TRUE(querytest::queryExec(
        db, "CREATE TRIGGER CountPlayerUpdates AFTER UPDATE ON Players BEGIN UPDATE Hits SET n = n + 1; END"));

    SqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    ASSERT_TRUE(h.run("UPDATE Players SET Elo = 2100 WHERE Name = 'White 1'"));
    EXPECT_TRUE(h.report().startsWith("Execution finished without errors.\nResult: 1 rows changed in "))
        << h.report().toStdString();
    EXPECT_EQ(h.summary(), "User statement, rows changed: 1");
    // Read by the sqlite3 program and not through the tab, so the change has to be committed to
    // the file to be seen.
    EXPECT_EQ(gamedbtest::sqlite3Shell(shell, db, "SELECT n FROM Hits"), "1");
    // A header click does not run it again.
    h.tab.resultModel()->sort(0, Qt::DescendingOrder);
    // Waits for the model to come to rest, since a rerun caused by the sort could otherwise raise
    // the counter after it was read.
    ASSERT_TRUE(queryWaitFor([&h] { return !h.tab.resultModel()->isBusy(); }));
    EXPECT_EQ(gamedbtest::sqlite3Shell(shell, db, "SELECT n FROM Hits"), "1");

    ASSERT_TRUE(h.run("UPDATE Players SET Elo = 2200 WHERE Name = 'White 1'"));
    EXPECT_EQ(gamedbtest::sqlite3Shell(shell, db, "SELECT n FROM Hits"), "2");
    EXPECT_EQ(gamedbtest::sqlite3Shell(shell, db, "SELECT Elo FROM Players WHERE Name = 'White 1'"), "2200");
}

// The statements that damage a file on purpose are refused with their
// reason as the statement's error, and the file stays sound.
TEST_F(QuerySqlTab, StatementsThatDamageTheFileAreRefused)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string db = gameDb();
    SqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    const char* const refused[] = {"PRAGMA writable_schema=ON", "PRAGMA writable_schema = 1",
                                   "PRAGMA schema_version = 999", "PRAGMA journal_mode=OFF"};
    for (const char* sql : refused) {
        ASSERT_TRUE(h.run(sql)) << sql;
        EXPECT_TRUE(h.report().startsWith("Execution finished with errors.\nError: ")) << sql << h.report().toStdString();
        EXPECT_TRUE(h.report().contains("is refused")) << sql << h.report().toStdString();
    }
    ASSERT_TRUE(h.run("UPDATE sqlite_master SET sql = 'CREATE TABLE x(y)' WHERE name = 'Players'"));
    EXPECT_TRUE(h.report().startsWith("Execution finished with errors.")) << h.report().toStdString();
    // Reading a pragma stays allowed.
    ASSERT_TRUE(h.run("PRAGMA writable_schema"));
    EXPECT_TRUE(h.report().startsWith("Execution finished without errors.")) << h.report().toStdString();
    h.tab.closeShowingQuery();
    EXPECT_EQ(gamedbtest::sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
}

// ATTACH reaches another file only once the user, asked with its name,
// agrees; a file that does not exist is not made.
TEST_F(QuerySqlTab, AttachAsksNamingTheFileAndMakesNone)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string db = gameDb();
    const std::string other = dir.file("other.db3");
    ASSERT_TRUE(querytest::queryExec(other, "CREATE TABLE Notes (Text TEXT)"));
    ASSERT_TRUE(querytest::queryExec(other, "INSERT INTO Notes VALUES ('kept')"));
    const std::string missing = dir.file("missing.db3");
    SqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    qvgtest::PromptRecorder prompts;

    // SQLite by itself would create a missing file on ATTACH. Here the statement fails before the
    // user is asked, so no prompt is recorded either.
    ASSERT_TRUE(h.run(QString::fromStdString("ATTACH '" + missing + "' AS m")));
    EXPECT_TRUE(h.report().contains("no such file")) << h.report().toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
    EXPECT_TRUE(prompts.seen.empty());

    // The file name is an expression, so there is no quoted name in the text to put to the user.
    // It is refused without a prompt, as the count of 1 below confirms.
    ASSERT_TRUE(h.run("ATTACH ('x' || '.db3') AS m"));
    EXPECT_TRUE(h.report().contains("in quotes")) << h.report().toStdString();

    prompts.answerYes = false;
    ASSERT_TRUE(h.run(QString::fromStdString("ATTACH DATABASE '" + other + "' AS o")));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_TRUE(prompts.seen[0].text.contains(QFileInfo(QString::fromStdString(other)).fileName()))
        << prompts.seen[0].text.toStdString();
    EXPECT_TRUE(h.report().contains("was not run")) << h.report().toStdString();
    // Proves that the declined ATTACH left no schema named o: the DELETE fails, and the row is
    // still there at the end.
    ASSERT_TRUE(h.run("DELETE FROM o.Notes"));
    EXPECT_TRUE(h.report().startsWith("Execution finished with errors.")) << h.report().toStdString();

    prompts.answerYes = true;
    // The alias o can be used again only because the declined statement never took it. SQLite
    // reports an error for a name already in use.
    ASSERT_TRUE(h.run(QString::fromStdString("ATTACH DATABASE '" + other + "' AS o")));
    EXPECT_TRUE(h.report().startsWith("Execution finished without errors.")) << h.report().toStdString();
    // The attachment outlasts the run that made it, so a later statement can read through it.
    ASSERT_TRUE(h.run("SELECT Text FROM o.Notes"));
    EXPECT_TRUE(h.report().startsWith("Execution finished without errors.")) << h.report().toStdString();
    // One consent is one file: a second ATTACH asks again.
    prompts.answerYes = false;
    ASSERT_TRUE(h.run(QString::fromStdString("ATTACH '" + other + "' AS p")));
    // One prompt was declined, one agreed to and one declined again, which makes 3. The missing
    // file and the computed name added none.
    EXPECT_EQ(prompts.seen.size(), 3u);
    h.tab.closeShowingQuery();
    EXPECT_EQ(gamedbtest::sqlite3Shell(shell, other, "SELECT Text FROM Notes"), "kept");
}

TEST_F(QuerySqlTab, StopDuringALongStatementGivesTheInterruptedReport)
{
    SqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb()));
    // Counting a billion generated rows gives no row until the end, so the stop has to interrupt
    // the statement in the middle of its work and not between two rows.
    h.child<QPlainTextEdit>("sqlTextEdit")
        ->setPlainText("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                       "SELECT count(*) FROM c");
    h.child<QPushButton>("execSqlBtn")->click();
    // Checked before any events are processed: the click itself disables the button. run() relies
    // on this, as an earlier run's report would otherwise end its wait at once.
    EXPECT_FALSE(h.child<QPushButton>("execSqlBtn")->isEnabled());
    EXPECT_EQ(h.report(), "Running the SQL query...");
    ASSERT_TRUE(h.tab.isRunning.load());
    // Stopping before the model is busy could hit a run that had not reached the database yet,
    // which would be a different case.
    ASSERT_TRUE(queryWaitFor([&h] { return h.tab.resultModel()->isBusy(); }, 30000));
    // The container's stop button clears the tab's running flag.
    h.tab.isRunning = false;
    ASSERT_TRUE(queryWaitFor([&h] { return h.runDone(); }, 60000)) << h.report().toStdString();
    EXPECT_TRUE(h.report().startsWith("Execution finished with errors.\nError: ")) << h.report().toStdString();
    EXPECT_TRUE(h.report().contains("Query stopped")) << h.report().toStdString();
    EXPECT_EQ(h.summary(), QString());
    EXPECT_TRUE(h.tab.couldCloseDown());
}

TEST_F(QuerySqlTab, ExportsTheGamesOfTheLastRunAndRefusesWhatItCannot)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    SqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb()));

    // Nothing run yet.
    h.tab.saveAs(QString::fromStdString(dir.file("none.pgn")), QString());
    // This refusal is told before saveAs returns, so no wait is needed. It also stays in messages,
    // which is why they are cleared before the real export below.
    EXPECT_EQ(h.lastMessage(), "Error: Can not export");

    ASSERT_TRUE(h.run(h.main.reader.queryString + "WHERE g.ID = 1"));
    h.tab.saveAs(QString::fromStdString(dir.file("games.txt")), QString());
    EXPECT_EQ(h.lastMessage(), "Error: Unknown file extension");

    // The upper-case extension is deliberate: PGN has to be taken like pgn.
    const std::string out = dir.file("one.PGN");
    h.messages.clear();
    h.tab.saveAs(QString::fromStdString(out), QString());
    ASSERT_TRUE(h.exportEnded());
    EXPECT_EQ(h.lastMessage(), "Exported successfully");
    EXPECT_EQ(gamedbtest::pgnExtractCount(extract, out), 1);
    EXPECT_TRUE(gamedbtest::readFile(out).find("[White \"White 1\"]") != std::string::npos);

    // The export goes by the last run, so this query replaces the game query above. It does not
    // read Games, and the export is refused before a file is made.
    ASSERT_TRUE(h.run("SELECT * FROM Players"));
    h.tab.saveAs(QString::fromStdString(dir.file("players.pgn")), QString());
    EXPECT_EQ(h.lastMessage(), "Error: Query string is empty or doesn't contain Games table");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("players.pgn"))));
}

// Games of an encrypted database exported into a new database are keyed
// as their source is, and its stored key is stored for the new file too.
TEST_F(QuerySqlTab, AKeyedDatabasesExportIsKeyedAndItsKeyStored)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipher);
    // The blank and the single quotes make the key break any statement that puts it between quotes
    // without escaping it.
    const QString key = "s3cret 'k'";
    const std::string db = dir.file("keyed.kelbo.db3");
    ASSERT_TRUE(querytest::queryBuildGameDb(dir, db, 12, 7, 60, key));
    // The export can store a key for the new file only if the source has one stored, so this comes
    // before the tab is opened.
    settings->storeEncryptKey(QString::fromStdString(db), key);
    SqlTabHarness h;
    ASSERT_TRUE(h.open(db, key));
    // IDs 1 to 5 of the 12 games match, which gives the count of 5 read back below.
    ASSERT_TRUE(h.run(h.main.reader.queryString + "WHERE g.ID <= 5"));
    const QString out = QString::fromStdString(dir.file("five.kelbo.db3"));
    h.tab.saveAs(out, QString());
    ASSERT_TRUE(h.exportEnded());
    EXPECT_EQ(h.lastMessage(), "Exported successfully");
    // The shell is given the source's key, so a file keyed with another one could not be counted.
    EXPECT_EQ(tablestest::shell(cipher, out, "SELECT count(*) FROM Games", key).out, "5");
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this text in its first 16 bytes, while an encrypted one does
    // not.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3")) << "written in clear";
    // The key may be stored after the success message, so the settings are polled.
    ASSERT_TRUE(queryWaitFor([&] { return settings->getEncryptKey(out) == key; }));
}

TEST_F(QuerySqlTab, ASelectedRowAfterASortShowsThatRowsGame)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string db = gameDb(12);
    SqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    ASSERT_TRUE(h.run(h.main.reader.queryString));
    DbTableModel* model = h.tab.resultModel();
    const int white = model->record().indexOf("White");
    ASSERT_GE(white, 0);
    bool sorted = false;
    // Connected before the sort is asked for, so its end cannot be missed.
    QObject::connect(model, &DbTableModel::sortDone, &h.tab, [&sorted](int, Qt::SortOrder) { sorted = true; });
    model->sort(white, Qt::DescendingOrder);
    ASSERT_TRUE(queryWaitFor([&sorted] { return sorted; }));
    // The end of the sort does not mean that row 0 has been read, and the selection needs its
    // record.
    ASSERT_TRUE(queryWaitFor([model] { return model->isRowLoaded(0); }));

    auto view = h.child<QTableView>("queryTableView");
    view->selectRow(0);
    // One selected row asks for one game; a second entry would mean the signal was sent twice.
    ASSERT_EQ(h.shown.size(), 1u);
    // "White 9" sorts last among "White 1" .. "White 12".
    const QString top = gamedbtest::sqlite3Shell(
        shell, db, "SELECT g.ID FROM Games g JOIN Players w ON WhiteID = w.ID ORDER BY w.Name DESC, g.ID DESC LIMIT 1");
    EXPECT_EQ(h.shown[0].value("GID").toString(), top);
    EXPECT_EQ(h.shown[0].value("White").toString(), "White 9");
}

// VACUUM, which SQLite runs through a database it attaches for itself,
// rebuilds the file; VACUUM INTO, which would make a file, is still not run.
TEST_F(QuerySqlTab, VacuumRebuildsTheFileAndVacuumIntoMakesNone)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    const std::string db = gameDb(40);
    const std::string copy = dir.file("copy.db3");
    SqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    // The ok column drives every check in the loop: the report, the number of errors and whether
    // the free pages are gone. The @ is replaced by the path of the copy.
    const struct {
        const char* sql;
        bool ok;
    } cases[] = {
        {"VACUUM", true},
        {"vacuum main;", true},
        {"VACUUM INTO '@'", false},
    };
    for (const auto& c : cases) {
        const QString sql = QString(c.sql).replace("@", QString::fromStdString(copy));
        SCOPED_TRACE(sql.toStdString());
        // Pages left free by rows gone.
        gamedbtest::sqlite3Shell(shell, db,
                                 "CREATE TABLE IF NOT EXISTS Pad (x BLOB); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                 "SELECT n + 1 FROM c WHERE n < 50) INSERT INTO Pad SELECT randomblob(4000) FROM c; "
                                 "DELETE FROM Pad;");
        // Without free pages the later check for 0 would prove nothing. Each round writes and
        // deletes 50 blobs of 4000 bytes, about 200 kB, because the VACUUM of the round before has
        // taken the earlier free pages away.
        ASSERT_NE(gamedbtest::sqlite3Shell(shell, db, "PRAGMA freelist_count"), "0");
        // errorCount() adds up all messages kept, so each case has to start with none.
        h.messages.clear();
        ASSERT_TRUE(h.run(sql));
        EXPECT_EQ(h.report().startsWith("Execution finished without errors."), c.ok) << h.report().toStdString();
        EXPECT_EQ(h.errorCount(), c.ok ? 0 : 1);
        // A rebuild leaves no free pages. For the refused VACUUM INTO they must still be there, so
        // the comparison is false just as ok is.
        EXPECT_EQ(gamedbtest::sqlite3Shell(shell, db, "PRAGMA freelist_count") == "0", c.ok);
        EXPECT_EQ(gamedbtest::sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(copy)));
    }
}
