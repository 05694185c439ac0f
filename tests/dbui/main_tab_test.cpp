// The Main tab: opening and building databases, keys, the selector, the
// row report and saving as PGN or as a copy, checked with the shells.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cellcounter.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "dbui/main/dbmainwidget.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/releasegate.h"
#include "gamedb/dbcore.h"
#include "gamedb/dbread.h"
#include "gamedb/gamedbtest.h"
#include "tables_testdb.h"

namespace {

// Runs one statement on a file without a key, over a connection of its own that is gone again on
// return. The result is that of the statement alone, so a file that could not be opened shows up
// as false too. A path that does not exist yet becomes a new database, which the tests for foreign
// files build on.
bool querytestExec(const QString& path, const QString& sql)
{
    // A unique name keeps this connection apart from the one the tab holds, perhaps on the same
    // file.
    const QString name = kelbo::DbCore::uniqueConnectionName("maintab-exec");
    bool ok = false;
    {
        // The inner block ends the lives of db and q before removeDatabase. Qt warns that a
        // connection is still in use, and its queries stop working, if either object outlives the
        // removal.
        QSqlDatabase db = kelbo::DbCore::openDB(name, path, QString());
        QSqlQuery q(db);
        ok = q.exec(sql);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

using tablestest::waitUntil;

// Fills in a key prompt and returns the result the prompt is to end with, so it can serve directly
// as the body of an onDialog handler. The key field is looked up by name as a one-line edit first
// and as a plain text edit second; a prompt without the box is answered all the same.
int answerKey(QDialog* dialog, const QString& key, bool store)
{
    if (auto* line = dialog->findChild<QLineEdit*>("textEdit")) line->setText(key);
    else if (auto* plain = dialog->findChild<QPlainTextEdit*>("textEdit")) plain->setPlainText(key);
    if (auto* box = dialog->findChild<QCheckBox*>("storeCheckBox")) box->setChecked(store);
    return QDialog::Accepted;
}

// Drives a real DbMainWidget and records what it signals, so a test calls the tab, waits with
// waitUntil until the work is over, and then reads the lists. The lists grow over the whole test:
// a test that waits for a text it has already seen must clear messages first, or the wait ends at
// once on the old entry.
class MainTab : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so that its settings exist when the tab is built.
        SettingsFixture::SetUp();
        tab = std::make_unique<DbMainWidget>(nullptr);
        QObject::connect(tab.get(), &SqlMainWidget::signalMessage, [this](const QString& text, MsgType type) {
            messages.push_back({text, type});
        });
        // One entry per reported load, in order: a refused key followed by a good one leaves
        // {false, true}.
        QObject::connect(tab.get(), &SqlMainWidget::signalAfterLoadingDb, [this](bool ok) { loads.push_back(ok); });
        // The variant is dropped; the tests compare only the record of the reported row.
        QObject::connect(tab.get(), &SqlMainWidget::signalShowGameWithSqlRecord,
                         [this](quorvel::ChessVariant, const QSqlRecord& record) { reported.push_back(record); });
    }
    void TearDown() override
    {
        // The tab goes before the base fixture's teardown and while the lists are still alive. Its
        // handlers write into those lists, which are declared after it and so would be destroyed
        // before it if the tab were left to the destructor.
        tab.reset();
        SettingsFixture::TearDown();
    }

    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }
    DbTableModel* model() const { return tab->tableModel(); }
    QComboBox* selector() const { return tab->findChild<QComboBox*>("mainComboBox"); }
    QTableView* view() const { return tab->findChild<QTableView*>("tableView"); }

    // Opens and waits for the load and its first rows.
    bool open(const QString& path, bool expectOk = true)
    {
        // The count before the call tells this load from earlier ones; without it a second open in
        // the same test would be satisfied by the first one's entry.
        const size_t before = loads.size();
        tab->openGameDb(path);
        // Both conditions are needed: the load must have been reported and the tab's job must have
        // ended, so that the next call does not run into a job still finishing.
        if (!waitUntil([&] { return loads.size() > before && !tab->isJobRunning(); })) return false;
        if (loads.back() != expectOk) return false;
        // A load that was meant to fail brings no rows, so waiting for columns would only run into
        // the time limit.
        if (!expectOk) return true;
        // The columns and the row count can arrive after the load is reported; callers may use
        // rowCount() as soon as this returns true.
        return waitUntil([&] { return model()->columnCount() > 0 && model()->isRowCountKnown(); });
    }
    // Looks for the exact text with the exact type among the messages since the last clear,
    // wherever it stands in the list.
    bool said(const QString& text, MsgType type) const
    {
        for (const auto& m : messages) {
            if (m.first == text && m.second == type) return true;
        }
        return false;
    }
    // As said(), but for messages whose end varies, such as a speed or a system's error text.
    bool saidStarting(const QString& start, MsgType type) const
    {
        for (const auto& m : messages) {
            if (m.first.startsWith(start) && m.second == type) return true;
        }
        return false;
    }
    // Reads one field of every row from top to bottom in the shown order. The rows come in
    // asynchronously, so each is asked for and awaited before it is read; a row that does not
    // arrive in time ends the list early.
    QStringList column(const QString& field)
    {
        QStringList values;
        // An unknown field gives -1 here, and the values are then empty strings rather than an
        // error.
        const int c = model()->record().indexOf(field);
        for (int row = 0; row < model()->rowCount(); ++row) {
            model()->fetchRow(row);
            if (!waitUntil([&] { return model()->isRowLoaded(row); })) break;
            values << model()->record(row).value(c).toString();
        }
        return values;
    }

    std::unique_ptr<DbMainWidget> tab;
    std::vector<std::pair<QString, MsgType>> messages;
    std::vector<bool> loads;
    std::vector<QSqlRecord> reported;
    qvgtest::PromptRecorder prompts;
};

TEST_F(MainTab, APgnThenAnotherShowsOnlyTheSecondsGames)
{
    tablestest::writeText(dir.file("a.pgn"), tablestest::pgnGames(30, "A"));
    tablestest::writeText(dir.file("b.PGN"), tablestest::pgnGames(20, "B"));
    ASSERT_TRUE(open(file("a.pgn")));
    EXPECT_EQ(model()->rowCount(), 30);
    // A PGN is built into a database in memory, so the name shown is SQLite's name for that and
    // not the path of the PGN.
    EXPECT_EQ(tab->getDatabaseName(), "file::memory:");
    EXPECT_EQ(selector()->itemText(0), "Query: Standard");
    EXPECT_EQ(selector()->currentIndex(), 0);
    // findText gives -1 for an entry that is not there: SQLite's own bookkeeping table must not be
    // offered.
    EXPECT_EQ(selector()->findText("Table: sqlite_sequence"), -1);
    // At least 1, since entry 0 is the standard query.
    EXPECT_GE(selector()->findText("Table: Games"), 1);

    // Upper-case ".PGN" is built as PGN too.
    ASSERT_TRUE(open(file("b.PGN")));
    // 20 and not 50: the second build starts from an empty database instead of adding to the 30
    // games of the first.
    EXPECT_EQ(model()->rowCount(), 20);
    for (const QString& white : column("White")) EXPECT_TRUE(white.startsWith("B")) << white.toStdString();
    EXPECT_EQ(tab->getRecordNumber(), 20);
    const QLabel* brief = tab->findChild<QLabel*>("briefLabel");
    EXPECT_EQ(brief->text(), "Standard query, rows: 20");
}

// A PGN's games that could not be stored (one of another variant) and its
// tags without a column are named in the open's last line, not left to a
// shorter list; with nothing left out the line says nothing of either.
TEST_F(MainTab, APgnsGamesLeftOutAndTagsNotKeptAreTold)
{
    // The head ends without the blank line that closes a tag section, so a game can append more
    // tags before its moves.
    const char* const head = "[Event \"E\"]\n[Site \"S\"]\n[Date \"2020.01.01\"]\n[Round \"1\"]\n[White \"W\"]\n"
                             "[Black \"B\"]\n[Result \"*\"]\n";
    // Three games: the first carries a tag that has no column, the second is of another variant,
    // the third is plain. Two of them can be stored, and the error names the middle one by its
    // place in the file, game 2.
    tablestest::writeText(dir.file("mixed.pgn"),
                          std::string(head) + "[Annotator \"Ann\"]\n\n1. e4 e5 *\n\n" + head +
                              "[Variant \"fischerandom\"]\n[SetUp \"1\"]\n"
                              "[FEN \"nbbrknrq/pppppppp/8/8/8/8/PPPPPPPP/NBBRKNRQ w KQkq - 0 1\"]\n\n1. d4 d5 *\n\n" +
                              head + "\n1. c4 *\n");
    tablestest::writeText(dir.file("plain.pgn"), std::string(head) + "\n1. e4 e5 *\n");
    // The seven listed fields are the tags of head, which leaves Annotator as the one tag without
    // a column.
    settings->db_optionPgn = "flag:4;fields:Event, Site, Date, Round, White, Black, Result";
    const struct {
        const char* file;
        int rows;
        const char* told;   // what the last line ends with
    } cases[] = {
        {"mixed.pgn", 2, "errors: 1 (game 2), tags not kept: Annotator"},
        {"plain.pgn", 1, "games/s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Both rounds end with a line of the same beginning, so the first round's line must not be
        // found in the second.
        messages.clear();
        ASSERT_TRUE(open(file(c.file)));
        EXPECT_EQ(model()->rowCount(), c.rows);
        // The figure in this line counts the games read, not those stored: mixed.pgn says 3 while
        // its table has 2 rows.
        ASSERT_TRUE(saidStarting("Completed creating. #games: 3", MsgType::success) ||
                    saidStarting("Completed creating. #games: 1", MsgType::success));
        // Searched from the back, to get the final line if several begin alike. The assertion
        // above guarantees a match, so last can be dereferenced.
        const auto last = std::find_if(messages.rbegin(), messages.rend(), [](const auto& m) {
            return m.first.startsWith("Completed creating.");
        });
        // For plain.pgn the line must end at the speed, which shows that nothing about errors or
        // tags was added after it.
        EXPECT_TRUE(last->first.endsWith(c.told)) << last->first.toStdString();
    }
}

// The old database's rows are freed only once the window has taken in the
// new one: the load's handlers still find the release gate shut.
TEST_F(MainTab, WhatTheTabsLetGoWaitsUntilTheOpenIsTakenIn)
{
    tablestest::writeText(dir.file("a.pgn"), tablestest::pgnGames(30, "A"));
    std::vector<bool> shutWhenTold;
    // The gate is read inside the handler, since its state after open() returns would tell nothing
    // about the moment of the signal.
    QObject::connect(tab.get(), &SqlMainWidget::signalAfterLoadingDb,
                     [&shutWhenTold](bool) { shutWhenTold.push_back(ReleaseGate::shut()); });
    ASSERT_TRUE(open(file("a.pgn")));
    ASSERT_EQ(shutWhenTold.size(), 1u);
    EXPECT_TRUE(shutWhenTold[0]);
    // The gate must open again by itself; if it stayed shut, the old rows would be held for good.
    EXPECT_TRUE(waitUntil([] { return !ReleaseGate::shut(); }));
}

// An open reads each shown column's cells of the first page once, to size
// it to its contents; the hidden columns, the moves, the start position and
// the rows not in yet are not read (a million-game database showed that
// cost on the GUI thread).
TEST_F(MainTab, AnOpenSizesEachShownColumnOnceToItsContents)
{
    struct Case {
        int games;
        DbShowingMode mode;
    };
    // The first three cases vary the shown columns over the same 40 games. The last has two pages
    // and ten rows, so that reading beyond the first page would show in the counts.
    const Case cases[] = {{40, dbShowingStandard}, {40, dbShowingStandard2}, {40, dbShowingAll},
                          {DbTableModel::pageSize * 2 + 10, dbShowingStandard}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.games << " games, mode " << c.mode);
        const QString path = file(("sized" + std::to_string(c.games) + ".kelbo.db3").c_str());
        // The file name holds only the number of games, so the three cases with 40 games share one
        // file, made in the first round.
        if (!QFileInfo::exists(path)) { ASSERT_TRUE(tablestest::makeGamesDb(path, c.games)); }
        settings->db_showingMode = c.mode;
        QAbstractItemDelegate* const delegate = view()->itemDelegate();
        CellCounter counter;
        // The counter stands in for the view's delegate during the open, so requests for a cell's
        // size go through it. The view does not own a delegate, which is why the former one is put
        // back before the counter leaves its scope.
        view()->setItemDelegate(&counter);
        ASSERT_TRUE(open(path));
        ASSERT_EQ(model()->rowCount(), c.games);
        view()->setItemDelegate(delegate);
        // The expected rows are capped at one page: a database of two pages and ten rows must be
        // measured on pageSize rows. The lower bound of 3 keeps the check from passing with hardly
        // any column shown.
        EXPECT_GE(expectShownColumnsSizedOnce(*view(), *model(), counter, std::min(c.games, DbTableModel::pageSize)), 3);
    }
}

TEST_F(MainTab, EpdDatabaseOpensOnItsTableAndGamesOnTheQuery)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString epd = file("pos.epd.db3");
    // The file is made by the shell and not by the program's own writer, so the kind must be
    // recognised from the Info entries and the EPD table alone.
    tablestest::shell(sqlite, epd,
                      "CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT);"
                      "INSERT INTO Info VALUES ('Type', 'EPD'), ('Variant', 'standard'), ('EPDCount', '2');"
                      "CREATE TABLE EPD (EID INTEGER PRIMARY KEY AUTOINCREMENT, EPD TEXT);"
                      "INSERT INTO EPD (EPD) VALUES ('8/8/8/8/8/8/8/K6k w - -'), ('8/8/8/8/8/8/8/K5k1 b - -')");
    ASSERT_TRUE(open(epd));
    EXPECT_EQ(tab->dbType, kelbo::DbType::epdDb);
    EXPECT_EQ(selector()->currentText(), "Table: EPD");
    // An EPD file is shown as a plain table, while a games database opens on a query over game
    // ids, as checked further down.
    EXPECT_EQ(model()->kind(), DbTableModel::Kind::table);
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(tab->getRecordNumber(), 2);

    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 12, QString(), 6, 2));
    // Opening games in the same tab must bring back the query; the choice of the EPD table may not
    // carry over.
    ASSERT_TRUE(open(games));
    EXPECT_EQ(selector()->currentText(), "Query: Standard");
    EXPECT_EQ(model()->kind(), DbTableModel::Kind::idQuery);
    EXPECT_TRUE(said("Ready! Games: 12", MsgType::success));
}

// If each open connected the selector once more, a single choice after two opens would load the
// table twice.
TEST_F(MainTab, ReloadingKeepsOneSelectorConnection)
{
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 12, QString(), 6, 2));
    ASSERT_TRUE(open(games));
    ASSERT_TRUE(open(games));
    // The spy is made after both opens, so it counts only the pages that the choice below brings.
    QSignalSpy first(model(), &DbTableModel::firstPageShown);
    selector()->setCurrentIndex(selector()->findText("Table: Players"));
    // Waiting until the model is idle as well gives a second load the time to show itself before
    // the count is compared with 1.
    ASSERT_TRUE(waitUntil([&] { return first.count() >= 1 && !model()->isBusy(); }));
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(model()->tableName(), "Players");
    EXPECT_EQ(tab->findChild<QLabel*>("briefLabel")->text(), "Table, rows: 7");
}

TEST_F(MainTab, ASelectionAfterASortReportsItsRowsGame)
{
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 900, QString(), 60, 4));
    ASSERT_TRUE(open(games));
    QSignalSpy sorted(model(), &DbTableModel::sortDone);
    const int white = model()->record().indexOf("White");
    // Setting the indicator on the header starts the sort, as a click on the column would.
    view()->horizontalHeader()->setSortIndicator(white, Qt::DescendingOrder);
    ASSERT_TRUE(waitUntil([&] { return sorted.count() == 1; }));
    // One row near the top and one far down, since rows beyond the first page take another way
    // into the model.
    for (int row : {3, 700}) {
        // Emptied for each row, so that front() is the report of this selection.
        reported.clear();
        view()->selectionModel()->select(model()->index(row, white), QItemSelectionModel::ClearAndSelect);
        ASSERT_TRUE(waitUntil([&] { return !reported.empty(); }));
        // The model's id for the visible row is the measure: a report still based on the order
        // before the sort would name another game.
        EXPECT_EQ(reported.front().value("GID").toLongLong(), model()->rowId(row));
        EXPECT_EQ(reported.front().value("White").toString(), model()->record(row).value("White").toString());
    }
    // The first rows of a descending sort have the greatest names.
    EXPECT_GE(model()->record(0).value("White").toString(), model()->record(1).value("White").toString());
}

TEST_F(MainTab, SavesAllGamesAsPgnAndAsACopy)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 30, QString(), 8, 3));
    ASSERT_TRUE(open(games));
    // The kind of export follows from the extension of the target: PGN here, a database copy
    // below.
    tab->saveAs(file("out.pgn"), QString());
    ASSERT_TRUE(waitUntil([&] { return said("Export completed!", MsgType::success) && !tab->isJobRunning(); }));
    const std::string pgn = tablestest::readText(dir.file("out.pgn"));
    int count = 0;
    // The space after the tag name keeps longer tag names that begin with Event out of the count.
    // Each search starts one character after the last hit, so no game is counted twice.
    for (size_t at = pgn.find("[Event "); at != std::string::npos; at = pgn.find("[Event ", at + 1)) count++;
    EXPECT_EQ(count, 30);

    // Without this the next wait would end at once on the message of the PGN export.
    messages.clear();
    // The upper-case extension must be taken as a database too; the shell then reads the copy as
    // one.
    tab->saveAs(file("copy.DB3"), QString());
    ASSERT_TRUE(waitUntil([&] { return said("Export completed!", MsgType::success) && !tab->isJobRunning(); }));
    EXPECT_EQ(tablestest::shellLines(sqlite, file("copy.DB3"), "SELECT count(*) FROM Games"), QStringList{"30"});

    // The PGN of one game for the window.
    quorvel::ChessVariant variant = quorvel::ChessVariant::chess960;
    QString one;
    EXPECT_TRUE(tab->getCurrentPGN(5, variant, one));
    // The variable started as chess960, so standard can only have been written by the call.
    EXPECT_EQ(variant, quorvel::ChessVariant::standard);
    EXPECT_TRUE(one.contains("e4")) << one.toStdString();
    EXPECT_TRUE(one.contains("[White \"Player")) << one.toStdString();
}

TEST_F(MainTab, OtherTabsCloneTheOpenConnection)
{
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 9, QString(), 3, 1));
    ASSERT_TRUE(open(games));
    // A second reader takes over what the tab has open and must get both a working connection and
    // the kind of database.
    kelbo::DbRead other;
    tab->cloneData(&other, "SqlQuery");
    ASSERT_TRUE(other.mDb.isOpen());
    EXPECT_EQ(other.dbType, kelbo::DbType::kelbo);
    QSqlQuery q(other.mDb);
    ASSERT_TRUE(q.exec("SELECT count(*) FROM Games") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 9);
    // The statement is ended before the connection is closed, because an active one can keep
    // SQLite from closing the file.
    q.finish();
    other.closeDb();
}

TEST_F(MainTab, RefusesItsOwnNameAndOtherExtensions)
{
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 5, QString(), 3, 1));
    ASSERT_TRUE(open(games));
    tab->saveAs(games, QString());
    tab->saveAs(file("out.txt"), QString());
    // Nothing is waited for: both refusals come within the call itself, before a job starts, and
    // in the order of the two calls.
    ASSERT_EQ(prompts.count(prompts::Kind::warning), 2);
    EXPECT_EQ(prompts.seen[0].text, "Error: File name is the same with current database");
    EXPECT_EQ(prompts.seen[1].text, "Error: File name extension must be .pgn or .kelbo.db3 (for KELBO)");
    EXPECT_FALSE(QFileInfo::exists(file("out.txt")));
    EXPECT_FALSE(tab->isJobRunning());
}

// The open file under another spelling (a "./" in the path, a link to it)
// is its own name too: refused at once, and the file stays as it was.
TEST_F(MainTab, AnotherSpellingOfItsOwnNameIsRefusedToo)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 12, QString(), 3, 1));
    const QString link = file("link.kelbo.db3");
    // The link has a path of its own but leads to the same file, so comparing the names as text
    // would let it through, and the export would write over its own source.
    ASSERT_TRUE(QFile::link(games, link));
    ASSERT_TRUE(open(games));
    // Read after the open, so that only what the refused saves do could make a difference.
    const QByteArray before = QByteArray::fromStdString(tablestest::readText(games.toStdString()));
    for (const QString& other : {QFileInfo(games).absolutePath() + "/./g.kelbo.db3", link}) {
        prompts.seen.clear();
        messages.clear();
        tab->saveAs(other, QString());
        ASSERT_EQ(prompts.count(prompts::Kind::warning), 1) << other.toStdString();
        EXPECT_EQ(prompts.seen[0].text, "Error: File name is the same with current database");
        EXPECT_FALSE(tab->isJobRunning());
        // The text behind the check is evaluated only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(messages.empty()) << messages.front().first.toStdString();
    }
    EXPECT_EQ(QByteArray::fromStdString(tablestest::readText(games.toStdString())), before);
    // Two statements give two lines: the count, and SQLite's own word that the file is whole.
    EXPECT_EQ(tablestest::shellLines(sqlite, games, "SELECT count(*) FROM Games; PRAGMA integrity_check"),
              (QStringList{"12", "ok"}));

    // A new file beside it is still written.
    tab->saveAs(file("copy.kelbo.db3"), QString());
    // The refusal must rest on the file being the same one, not on its folder or its extension.
    ASSERT_TRUE(waitUntil([&] { return said("Export completed!", MsgType::success) && !tab->isJobRunning(); }));
    EXPECT_EQ(tablestest::shellLines(sqlite, file("copy.kelbo.db3"), "SELECT count(*) FROM Games"), QStringList{"12"});
}

TEST_F(MainTab, AnUnwritableTargetFolderGivesAnError)
{
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 5, QString(), 3, 1));
    ASSERT_TRUE(open(games));
    // A folder without write permission (root writes anyway), and a "folder"
    // that is a file, which nobody can write into.
    QStringList folders;
    if (geteuid() != 0) {
        QDir(file("")).mkdir("locked");
        // Read and enter but not write: the folder can be looked into, yet no file can be made in
        // it.
        QFile::setPermissions(file("locked"), QFile::ReadOwner | QFile::ExeOwner);
        folders << file("locked");
    }
    tablestest::writeText(dir.file("plain"), "x");
    folders << file("plain");
    for (const QString& folder : folders) {
        // The database copy and the PGN export are both tried, as each has to report a target it
        // cannot create.
        for (const char* target : {"/out.kelbo.db3", "/out.pgn"}) {
            SCOPED_TRACE((folder + target).toStdString());
            // The error of the target before would otherwise end the wait for this one.
            messages.clear();
            tab->saveAs(folder + target, QString());
            ASSERT_TRUE(waitUntil([&] { return saidStarting("Error: ", MsgType::error) && !tab->isJobRunning(); }));
            EXPECT_FALSE(said("Export completed!", MsgType::success));
            EXPECT_FALSE(QFileInfo::exists(folder + target));
        }
    }
    // The owner gets write permission back, so that the temporary folder can be removed with
    // whatever is in it.
    if (geteuid() != 0) QFile::setPermissions(file("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(MainTab, AStoredKeyOpensWithoutPromptAndACopyKeepsIt)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipherShell);
    const QString keyed = file("k.kelbo.DB3");
    ASSERT_TRUE(tablestest::makeGamesDb(keyed, 20, "k3y", 5, 2));
    // The key is kept under the file's path, so the open below can find it without asking.
    settings->storeEncryptKey(keyed, "k3y");
    ASSERT_TRUE(open(keyed));
    EXPECT_EQ(prompts.count(prompts::Kind::dialog), 0);
    EXPECT_TRUE(tab->isEncryptedDb());
    EXPECT_EQ(model()->rowCount(), 20);

    const QString copy = file("copy.kelbo.db3");
    tab->saveAs(copy, QString());
    ASSERT_TRUE(waitUntil([&] { return said("Export completed!", MsgType::success) && !tab->isJobRunning(); }));
    EXPECT_EQ(tablestest::shellLines(cipherShell, copy, "SELECT count(*) FROM Games", "k3y"), QStringList{"20"});
    // The counterpart of the line above: without the key the shell must not get at the count, or
    // the copy would have been written in clear.
    const tablestest::ShellResult plain = tablestest::shell(cipherShell, copy, "SELECT count(*) FROM Games");
    EXPECT_NE(plain.out, "20");
    // The copy's own path has an entry now, so opening the copy needs no prompt either.
    EXPECT_EQ(settings->getEncryptKey(copy), "k3y");
    // No key in the settings file.
    settings->save();
    // The save just before makes the file current; searching an older state of it would prove
    // nothing.
    EXPECT_EQ(tablestest::readText(iniPath.toStdString()).find("k3y"), std::string::npos);
}

TEST_F(MainTab, AWrongStoredKeyIsToldAndATickedKeyReplacesIt)
{
    const QString keyed = file("k.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(keyed, 10, "right", 5, 2));
    settings->storeEncryptKey(keyed, "wrong");
    int asked = 0;
    prompts.onDialog = [&](QDialog* dialog) {
        asked++;
        return answerKey(dialog, "right", true);
    };
    tab->openGameDb(keyed);
    // Two loads are awaited here instead of using open(): the stored key fails first, and the
    // answer to the prompt then starts the second.
    ASSERT_TRUE(waitUntil([&] { return loads.size() == 2 && !tab->isJobRunning(); }));
    EXPECT_FALSE(loads[0]);
    EXPECT_TRUE(loads[1]);
    EXPECT_TRUE(said("Error: wrong key, or k.kelbo.db3 is not a database", MsgType::error));
    // A database that could not be decrypted must not pass for an empty one.
    EXPECT_FALSE(said("Ready! Games: 0", MsgType::success));
    EXPECT_EQ(asked, 1);
    // The typed key has opened the file, so it takes the place of the wrong one under the same
    // path.
    EXPECT_EQ(settings->getEncryptKey(keyed), "right");
    ASSERT_TRUE(waitUntil([&] { return model()->isRowCountKnown(); }));
    EXPECT_EQ(model()->rowCount(), 10);
}

TEST_F(MainTab, AWrongTypedKeyLeavesTheDataNotReady)
{
    const QString keyed = file("k.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(keyed, 10, "right", 5, 2));
    int asked = 0;
    prompts.onDialog = [&](QDialog* dialog) {
        // The second prompt, after the refused key, is cancelled.
        return ++asked == 1 ? answerKey(dialog, "nope", true) : int(QDialog::Rejected);
    };
    tab->openGameDb(keyed);
    // The refused key leads to a second prompt, so the end is reached when that one has been
    // answered and no job runs.
    ASSERT_TRUE(waitUntil([&] { return asked == 2 && !tab->isJobRunning(); }));
    // Only the refused key counts as a failed load; cancelling the prompt adds no entry.
    ASSERT_EQ(loads, std::vector<bool>{false});
    EXPECT_EQ(tab->dataState, 3);
    // The box was ticked with the wrong key, yet a key that opened nothing is not stored.
    EXPECT_TRUE(settings->getEncryptKey(keyed).isEmpty());
    EXPECT_EQ(tab->dbType, kelbo::DbType::none);
}

// A wrong typed key with "Store this key" ticked is kept nowhere, and the
// prompt comes again saying "Wrong key" without offering it.
TEST_F(MainTab, AWrongTypedKeyIsNotKeptAndThePromptSaysWrongKey)
{
    const QString keyed = file("k.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(keyed, 10, "right", 5, 2));
    std::vector<QString> headings, offered;
    prompts.onDialog = [&](QDialog* dialog) {
        // Heading and offered text are noted before the answer overwrites the field, so they are
        // what the user would see.
        headings.push_back(dialog->findChild<QLabel*>("label")->text());
        offered.push_back(dialog->findChild<QLineEdit*>("textEdit")->text());
        // The heading was added just above, so a size of 1 means the first prompt: "wrong" there,
        // "right" from then on.
        return answerKey(dialog, headings.size() == 1 ? "wrong" : "right", true);
    };
    tab->openGameDb(keyed);
    ASSERT_TRUE(waitUntil([&] { return loads.size() == 2 && !tab->isJobRunning(); }));
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_FALSE(headings[0].contains("Wrong key"));
    EXPECT_TRUE(headings[1].startsWith("Wrong key")) << headings[1].toStdString();
    EXPECT_TRUE(offered[1].isEmpty()) << "the wrong key was offered again";
    EXPECT_EQ(settings->getEncryptKey(keyed), "right");
    // The key remembered as the last one is also the one that worked.
    EXPECT_EQ(settings->db_keys_recentEncryptKey, "right");
}

// Each failure to open says why, and nothing of the database before stays.
TEST_F(MainTab, AFailedOpenSaysWhyAndClearsTheLastDatabase)
{
    const QString good = file("good.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(good, 300, QString(), 5, 2));
    const QString cut = file("cut.kelbo.db3");
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray all = in.readAll();
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Half a file keeps a valid start, so SQLite accepts it at first and finds the missing
        // pages only when it reads on.
        out.write(all.left(all.size() / 2));
    }
    const QString foreign = file("foreign.kelbo.db3");
    ASSERT_TRUE(querytestExec(foreign, "CREATE TABLE Notes (Text TEXT)"));
    const QString empty = file("empty.kelbo.db3");
    // Opening for writing creates the file with no bytes in it, and the temporary object closes it
    // again at once.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString header = file("header.kelbo.db3");
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(header);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // An SQLite header is 100 bytes long, so this file presents itself properly but has not
        // even its first page complete.
        out.write(in.read(100));
    }
    // Another program's Games table, without any move column.
    const QString moveless = file("moveless.kelbo.db3");
    ASSERT_TRUE(querytestExec(moveless, "CREATE TABLE Games (ID INTEGER PRIMARY KEY, Title TEXT)"));

    struct Case {
        QString path;
        QString said;
    } cases[] = {
        {cut, "Error: cut.kelbo.db3 is damaged (SQLite: database disk image is malformed)"},
        {foreign, "Error: foreign.kelbo.db3 is not a game database (no table Games)"},
        {empty, "Error: empty.kelbo.db3 is an empty file"},
        {header, "Error: header.kelbo.db3 is damaged (SQLite: database disk image is malformed)"},
        {moveless, "Error: moveless.kelbo.db3 is not a game database (no move column in table Games)"},
    };
    for (const Case& c : cases) {
        // Every round starts from a good database, so there is something to clear when the bad one
        // fails.
        ASSERT_TRUE(open(good));
        ASSERT_GT(selector()->count(), 0);
        messages.clear();
        // The prompts so far are counted, because none of these files may be mistaken for one that
        // needs a key.
        const size_t asked = prompts.seen.size();
        // The second argument asks for a load reported as failed; a load that succeeds makes the
        // helper return false.
        ASSERT_TRUE(open(c.path, false)) << c.path.toStdString();
        EXPECT_TRUE(said(c.said, MsgType::error)) << c.path.toStdString() << ": "
                                                  << (messages.empty() ? "" : messages.back().first.toStdString());
        EXPECT_FALSE(saidStarting("Ready!", MsgType::success));
        EXPECT_EQ(prompts.seen.size(), asked) << "no key prompt";
        EXPECT_EQ(selector()->count(), 0) << "the last database's tables stay";
    }
}

TEST_F(MainTab, CancelledPromptOpensNothingAndUntickedKeyIsNotStored)
{
    const QString keyed = file("k.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(keyed, 10, "right", 5, 2));
    tab->openGameDb(keyed);
    // No handler is set, so the prompt ends unanswered. It runs inside openGameDb, which is why
    // its count can be checked without waiting.
    EXPECT_EQ(prompts.count(prompts::Kind::dialog), 1);
    EXPECT_FALSE(tab->isJobRunning());
    // Giving up at the prompt is not a failed load: no result is signalled at all.
    EXPECT_TRUE(loads.empty());

    prompts.onDialog = [](QDialog* dialog) { return answerKey(dialog, "right", false); };
    ASSERT_TRUE(open(keyed));
    // The key opened the file but the box was not ticked, so nothing is found under its path.
    EXPECT_TRUE(settings->getEncryptKey(keyed).isEmpty());
}

TEST_F(MainTab, ATypedKeyIsStoredOnlyForAKnownKind)
{
    // A keyed SQLite file with a table of no known kind.
    const QString other = file("other.db3");
    {
        const QString name = kelbo::DbCore::uniqueConnectionName("maintab-other");
        {
            // Opening a new path with a key makes an encrypted file; the nested block frees db and
            // q before the connection is removed.
            QSqlDatabase db = kelbo::DbCore::openDB(name, other, "pw");
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE Foo (A TEXT)"));
            ASSERT_TRUE(q.exec("INSERT INTO Foo VALUES ('x')"));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    prompts.onDialog = [](QDialog* dialog) { return answerKey(dialog, "pw", true); };
    tab->openGameDb(other);
    ASSERT_TRUE(waitUntil([&] { return loads.size() == 1 && !tab->isJobRunning(); }));
    // The load succeeds although the kind stays none: the file can be browsed as plain tables.
    EXPECT_TRUE(loads.front());
    EXPECT_EQ(tab->dbType, kelbo::DbType::none);
    EXPECT_TRUE(settings->getEncryptKey(other).isEmpty());
    // Place 0 means that no query entry stands before the table, as one does for a games database.
    EXPECT_EQ(selector()->findText("Table: Foo"), 0);

    const QString games = file("keyed.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 4, "pw", 3, 1));
    ASSERT_TRUE(open(games));
    // The same answer with the same ticked box is stored this time, so the kind of the database
    // makes the difference.
    EXPECT_EQ(settings->getEncryptKey(games), "pw");
}

TEST_F(MainTab, ANewOpenDuringABuildStopsItAndShowsTheNewFile)
{
    tablestest::writeText(dir.file("big.pgn"), tablestest::pgnGames(20000, "Big"));
    tablestest::writeText(dir.file("small.pgn"), tablestest::pgnGames(7, "Small"));
    tab->openGameDb(file("big.pgn"));
    // Called straight after the first, with no event loop in between, so the build of 20000 games
    // cannot have been reported yet.
    tab->openGameDb(file("small.pgn"));
    // Only the newer open is told.
    ASSERT_TRUE(waitUntil([&] { return loads.size() == 1 && model()->isRowCountKnown(); }));
    EXPECT_TRUE(loads.front());
    // Games of the stopped build must not reach the new database, neither in the count nor among
    // the names below.
    EXPECT_EQ(model()->rowCount(), 7);
    for (const QString& white : column("White")) EXPECT_TRUE(white.startsWith("Small")) << white.toStdString();
}

TEST_F(MainTab, AMissingFileIsToldAndNotCreated)
{
    const QString missing = file("none.kelbo.db3");
    ASSERT_TRUE(open(missing, false));
    // SQLite creates a missing file when it opens one for writing, so a mistyped path could
    // otherwise leave an empty database behind.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(saidStarting("Error: ", MsgType::error));
    EXPECT_EQ(tab->getRecordNumber(), 0);
}

TEST_F(MainTab, CopyButtonCopiesTheChosenRowOnly)
{
    const QString games = file("g.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 5, QString(), 3, 1));
    ASSERT_TRUE(open(games));
    // A known text makes it visible that the button leaves the clipboard alone while no row is
    // selected.
    QGuiApplication::clipboard()->setText("untouched");
    tab->on_copyBtn_clicked(false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
    view()->selectionModel()->select(model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    tab->on_copyBtn_clicked(false);
    // Row index 2 is the third row, whose line begins with its id, 3, and the separator.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("3, ")) << QGuiApplication::clipboard()->text().toStdString();
}

}  // namespace

// Another program writing the file: the open waits a bounded time, says the
// file is locked and changes nothing; once the lock goes it opens.
TEST_F(MainTab, AFileLockedByAnotherWriterIsToldThenOpensLater)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString games = file("busy.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 12, QString(), 5, 2));
    // The hash covers the file's whole content, so even a change that leaves the games alone would
    // be noticed.
    const QByteArray before = gamedbtest::fileHash(games.toStdString());
    {
        gamedbtest::ShellLock lock(sqlite, games.toStdString(), "BEGIN EXCLUSIVE");
        // Without the lock in place the open would simply succeed, and the test would say nothing
        // about a locked file.
        ASSERT_TRUE(lock.held);
        ASSERT_TRUE(open(games, false));
        EXPECT_TRUE(said("Error: busy.kelbo.db3 is locked by another program, try again", MsgType::error))
            << (messages.empty() ? "" : messages.back().first.toStdString());
        EXPECT_EQ(selector()->count(), 0);
    }
    EXPECT_EQ(gamedbtest::fileHash(games.toStdString()), before);
    // The same tab opens the file now, so the failed attempt has left no state that stands in the
    // way.
    ASSERT_TRUE(open(games));
    EXPECT_EQ(model()->rowCount(), 12);
}

// Games another program committed into its write-ahead log, and left there
// (its database not checkpointed), are part of the database.
TEST_F(MainTab, GamesLeftInAWriteAheadLogAreShown)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString games = file("wal.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 10, QString(), 5, 2));
    const QString copy = file("left.kelbo.db3");
    {
        // The copy is taken while the writer still holds the log open.
        gamedbtest::ShellLock writer(sqlite, games.toStdString(),
                                     "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                     "CREATE TEMP TABLE More AS SELECT * FROM Games LIMIT 5;"
                                     "UPDATE More SET ID = ID + 1000; INSERT INTO Games SELECT * FROM More");
        ASSERT_TRUE(writer.held);
        // A log with content shows that the five added games are there and not yet in the main
        // file. Their ids were raised by 1000 to keep clear of the ten already present.
        ASSERT_GT(QFileInfo(games + "-wal").size(), 0);
        ASSERT_TRUE(QFile::copy(games, copy));
        // SQLite finds a log by the database's name with "-wal" added, so it has to be copied
        // under the new name. Once the writer closes, SQLite would normally move the log into the
        // database and delete it.
        ASSERT_TRUE(QFile::copy(games + "-wal", copy + "-wal"));
    }
    ASSERT_TRUE(open(copy));
    // 10 from the main file and 5 from the log.
    EXPECT_EQ(model()->rowCount(), 15);
    EXPECT_EQ(tablestest::shellLines(sqlite, copy, "PRAGMA integrity_check"), QStringList{"ok"});
}

// A cell of megabytes (text or bytes) is shown cut, so that sizing its
// column and painting it do not hold the window; editing, the row's record
// and the file keep all of it.
TEST_F(MainTab, AHugeCellIsShownCutAndKeptWhole)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite);
    const QString games = file("huge.kelbo.db3");
    ASSERT_TRUE(tablestest::makeGamesDb(games, 12, QString(), 5, 2));
    // The hex of 2000000 zero bytes is 2000000 pairs "00"; each becomes the three characters "ab
    // ", which gives the 6000000 expected below.
    ASSERT_TRUE(querytestExec(games, "UPDATE Games SET Round = replace(hex(zeroblob(2000000)), '00', 'ab ') "
                                     "WHERE ID = 2"));
    // 1500000 pairs become two bytes each, 3000000 in all, and the cast stores them as bytes
    // instead of text.
    ASSERT_TRUE(querytestExec(games, "INSERT INTO Blobs (ID, Data) "
                                     "VALUES (1000, CAST(replace(hex(zeroblob(1500000)), '00', 'xy') AS BLOB))"));
    // Taken after both changes, so it stands for the file as the tab finds it.
    const QByteArray before = gamedbtest::fileHash(games.toStdString());
    ASSERT_TRUE(open(games));

    // An empty source stays on the query the open has shown; the other case changes to a table
    // through the selector.
    struct Case {
        const char* source;
        const char* column;
        int wholeSize;
    } cases[] = {{"", "Round", 6000000}, {"Table: Blobs", "Data", 3000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        if (*c.source) {
            const int at = selector()->findText(c.source);
            ASSERT_GE(at, 0);
            selector()->setCurrentIndex(at);
            // The model still has the old columns right after the choice, so the wait is for the
            // wanted column and not just for a row count.
            ASSERT_TRUE(waitUntil(
                [&] { return model()->record().indexOf(c.column) >= 0 && model()->isRowCountKnown(); }));
        }
        const int column = model()->record().indexOf(c.column);
        int row = -1;
        for (int r = 0; r < model()->rowCount() && row < 0; ++r) {
            model()->fetchRow(r);
            ASSERT_TRUE(waitUntil([&] { return model()->isRowLoaded(r); }));
            // The row is found by the size of its value in the record, which also shows that the
            // record holds the value uncut.
            if (model()->record(r).value(column).toByteArray().size() == c.wholeSize) row = r;
        }
        ASSERT_GE(row, 0);
        const QModelIndex cell = model()->index(row, column);
        const QString shown = model()->data(cell, Qt::DisplayRole).toString();
        // One more than the limit: the text cut to shownTextLimit characters, and the ellipsis
        // U+2026 that marks the cut.
        EXPECT_EQ(shown.size(), DbTableModel::shownTextLimit + 1);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        // The edit role must give the whole value; an editor filled with the cut text could write
        // it back and lose the rest.
        EXPECT_EQ(model()->data(cell, Qt::EditRole).toByteArray().size(), c.wholeSize);
    }
    EXPECT_EQ(gamedbtest::fileHash(games.toStdString()), before);
}
