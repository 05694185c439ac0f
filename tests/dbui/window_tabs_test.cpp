// The database window over real files of each kind in turn: the tabs it
// gets, the connections cloned into them, the rows reaching the board and
// the open-game button, and a new open while a search runs.
#include <QAbstractItemModel>
#include <QFile>
#include <QLabel>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTest>
#include <QThreadPool>

#include <memory>

#include "common/formchild.h"
#include "core/board/boardcore.h"
#include "dbui/main/dbexportdlg.h"
#include "dbui/main/dbmainwidget.h"
#include "dbui/query/sqlpqlwidget.h"
#include "dbui/query/sqlquerywidget.h"
#include "dbui/window/dbtabhooks.h"
#include "dbui/window/dbviewer.h"
#include "dbui/window/dbwidget.h"
#include "panels/tableview/infobar.h"
#include "uikit/paths/patheditwidget.h"
#include "gamedb/dbcore.h"
#include "windowfixture.h"

namespace {

using wintest::winWaitFor;

// Selects only the cell in column 0, through the selection model, with no mouse event. The row has
// to exist: an index past the end is invalid and selects nothing, so callers first wait for the
// rows.
void winSelectRow(QTableView* table, int row)
{
    table->selectionModel()->select(table->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// Stand-ins for the tabs of the libraries above: they count what the
// container does with them.
struct WinTabCounts {
    // The counts are kept in the fixture and not in the tabs, so they outlast a tab that the
    // container deletes. That is how `made` can reach 2 when a tab is removed and later made
    // again.
    int made = 0, clones = 0, loaded = 0, stops = 0;
};

// Takes the place of the Tree tab without opening a connection: it notes the name of the database
// it is handed and counts the calls. It never holds up a close or a new open, since
// couldCloseDown() is always true.
class WinTreeTab : public DbTreeWidgetBase {
public:
    WinTreeTab(QWidget* parent, WinTabCounts& counts) : DbTreeWidgetBase(parent), counts(counts)
    {
        counts.made++;
        // Inside the constructor the plain name `counts` is the parameter, which the lambda
        // doesn't capture; `this->counts` reaches the member, which stays valid for later signals.
        connect(this, &DbTreeWidgetBase::signalAfterLoadingDb, this, [this](bool) { this->counts.loaded++; });
    }
    void cloneDataFrom(kelbo::DbCore* core) override
    {
        counts.clones++;
        database = core->getDatabaseName();
    }
    void closeShowingQuery() override {}
    bool couldCloseDown() override { return true; }
    void stopAndWait() override { counts.stops++; }
    // A reference into the fixture, so the tab must not outlive it. The viewers are locals of the
    // test bodies and are gone before the fixture is.
    WinTabCounts& counts;
    QString database;
};

// This tab is not handed a database; the container asks it for its core and fills that. Each call
// of dbCore() counts as one clone, so even a call that only looks at the core would raise the
// number.
class WinStatsTab : public DbStatsWidgetBase {
public:
    WinStatsTab(QWidget* parent, WinTabCounts& counts) : DbStatsWidgetBase(parent), counts(counts) { counts.made++; }
    kelbo::DbCore* dbCore() override
    {
        counts.clones++;
        return &core;
    }
    bool couldCloseDown() override { return true; }
    void stopAndWait() override { counts.stops++; }
    WinTabCounts& counts;
    kelbo::DbCore core;
};

class WinZlvTab : public ZlvTreeViewWidgetBase {
public:
    WinZlvTab(QWidget* parent, WinTabCounts& counts) : ZlvTreeViewWidgetBase(parent), counts(counts)
    {
        counts.made++;
        connect(this, &ZlvTreeViewWidgetBase::signalAfterLoadingDb, this, [this](bool) { this->counts.loaded++; });
    }
    kelbo::DbRead* dbReader() override
    {
        counts.clones++;
        return &reader;
    }
    bool couldCloseDown() override { return true; }
    void stopAndWait() override { counts.stops++; }
    WinTabCounts& counts;
    kelbo::DbRead reader;
};

class WindowTabs : public wintest::WinFixture {
protected:
    void SetUp() override
    {
        WinFixture::SetUp();
        dbtabs::Factories& f = dbtabs::factories();
        f.tree = [this](QWidget* parent) { return new WinTreeTab(parent, tree); };
        f.stats = [this](QWidget* parent) { return new WinStatsTab(parent, stats); };
        f.zlvTree = [this](QWidget* parent) { return new WinZlvTab(parent, zlv); };
    }
    void TearDown() override
    {
        // The lambdas hold a pointer to this fixture object, which is gone after the test. Left in
        // place, they would be called with a dangling `this` by the next window to make a tab.
        dbtabs::factories() = dbtabs::Factories();
        WinFixture::TearDown();
    }

    static QStringList tabNames(DbViewer& v)
    {
        QStringList names;
        QTabWidget* tabs = v.dbWidget()->tabWidget();
        for (int i = 0; i < tabs->count(); i++) names << tabs->tabText(i);
        return names;
    }

    bool openIn(DbViewer& v, const std::string& file) { return wintest::winOpenIn(v, file); }
    std::unique_ptr<DbViewer> newViewer() { return wintest::winNewViewer(); }

    // The search starts at the Main tab because the name is not its own: the real Tree tab has a
    // "tableView" too.
    QTableView* mainTable(DbViewer& v) { return v.dbWidget()->mainTab()->findChild<QTableView*>("tableView"); }
    static QString infoText(DbViewer& v) { return qvgtest::formChild<QLabel>(*v.dbWidget()->infoBar(), "label")->text(); }

    WinTabCounts tree, stats, zlv;
};

TEST_F(WindowTabs, EachKindGetsItsTabsAndClones)
{
    // One window goes through games, positions, book, more and games again, so that tabs are
    // added, removed, made anew and, in the last step, kept.
    const std::string games = path("games.kelbo.db3"), positions = path("positions.epd.db3"),
                      book = path("book.zlv.db3"), more = path("more.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(games, 20));
    ASSERT_TRUE(wintest::winBuildEpdDb(positions));
    ASSERT_TRUE(wintest::winBuildZlvBook(book));
    ASSERT_TRUE(wintest::winBuildGameDb(more, 30));

    auto viewer = newViewer();
    DbViewer& v = *viewer;
    // A double ampersand is how Qt writes a plain "&" in a tab's label, and tabText() gives it
    // back in that form.
    const QStringList gameTabs = {"Games && tables", "SQL Query", "PQL", "Tree", "Stats"};

    ASSERT_TRUE(openIn(v, games));
    EXPECT_EQ(tabNames(v), gameTabs);
    EXPECT_EQ(v.dbWidget()->getDbType(), kelbo::DbType::kelbo);
    EXPECT_EQ(v.dbWidget()->sqlQueryTab()->getDatabaseName(), QString::fromStdString(games));
    EXPECT_EQ(v.dbWidget()->pqlTab()->getDatabaseName(), QString::fromStdString(games));
    EXPECT_TRUE(v.findChild<QPushButton*>("exportBtn")->isEnabled());
    EXPECT_EQ(v.windowTitle(), "Database Viewer - standard");
    EXPECT_EQ(tree.made, 1);
    EXPECT_EQ(tree.clones, 1);
    EXPECT_EQ(stats.clones, 1);

    // Positions have no Tree or Stats tab. The pointers have to become null as well, or callers
    // would reach tabs that were taken away.
    ASSERT_TRUE(openIn(v, positions));
    EXPECT_EQ(tabNames(v), QStringList({"Table", "SQL Query", "PQL"}));
    EXPECT_EQ(v.dbWidget()->treeTab(), nullptr);
    EXPECT_EQ(v.dbWidget()->statsTab(), nullptr);

    ASSERT_TRUE(openIn(v, book));
    EXPECT_EQ(tabNames(v), QStringList({"Table", "SQL Query", "PQL", "Tree"}));
    // isHidden() tells that the button itself was hidden. isVisible() would prove nothing here,
    // since it is false for any child of a window that is not shown.
    EXPECT_TRUE(v.findChild<QPushButton*>("exportBtn")->isHidden());
    EXPECT_EQ(zlv.made, 1);
    EXPECT_EQ(zlv.loaded, 1);
    ASSERT_NE(v.dbWidget()->zlvTreeTab(), nullptr);
    // The cast holds because the fixture's factory made this tab.
    EXPECT_EQ(static_cast<WinZlvTab*>(v.dbWidget()->zlvTreeTab())->reader.getDatabaseName(),
              QString::fromStdString(book));

    ASSERT_TRUE(openIn(v, more));
    EXPECT_EQ(tabNames(v), gameTabs);
    EXPECT_EQ(v.dbWidget()->zlvTreeTab(), nullptr);
    // The first Tree tab went with the positions database, so this is a second object. Its
    // database name shows that it got the new file and not an earlier one.
    EXPECT_EQ(tree.made, 2);
    EXPECT_EQ(static_cast<WinTreeTab*>(v.dbWidget()->treeTab())->database, QString::fromStdString(more));

    // A second game database keeps the tabs, connected once, with the new connection.
    ASSERT_TRUE(openIn(v, games));
    // Going from one game database to another makes no tabs: the number stays at 2 and only the
    // connection inside them changes.
    EXPECT_EQ(tree.made, 2);
    EXPECT_EQ(stats.made, 2);
    EXPECT_EQ(static_cast<WinTreeTab*>(v.dbWidget()->treeTab())->database, QString::fromStdString(games));
    int messages = 0;
    auto c = QObject::connect(v.dbWidget(), &DbWidget::signalShowGameWithSqlRecord,
                              [&messages](quorvel::ChessVariant, const QSqlRecord&) { messages++; });
    // The window passes on the tab's signal. Had the second open connected the kept tab once more,
    // this one emit would be counted twice.
    emit v.dbWidget()->treeTab()->signalShowGameWithSqlRecord(quorvel::ChessVariant::standard, QSqlRecord());
    EXPECT_EQ(messages, 1);

    // After all those opens a chosen row reaches the window once.
    messages = 0;
    QTableView* table = mainTable(v);
    ASSERT_NE(table, nullptr);
    // This file has 20 games and the one before it had 30, so a count of 20 also shows that the
    // table has moved on to the new file.
    ASSERT_TRUE(winWaitFor([table]() { return table->model() && table->model()->rowCount() == 20; }));
    winSelectRow(table, 2);
    EXPECT_TRUE(winWaitFor([&messages]() { return messages > 0; }, 20000));
    // The wait above ends at the first signal. Handling the events still queued gives a second one
    // the chance to show up before the exact count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages, 1);
    // The lambda writes to the local `messages`, which is destroyed before the viewer is. Without
    // this, a signal sent while the window goes down would write to a dead variable.
    QObject::disconnect(c);
}

TEST_F(WindowTabs, AChosenRowShowsItsGameAndOpensIt)
{
    const std::string games = path("games.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(games, 12));
    auto viewer = newViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(openIn(v, games));
    QTableView* table = mainTable(v);
    // The row count can be known before the rows are in, so the cell that is going to be selected
    // is checked for data too.
    ASSERT_TRUE(winWaitFor([table]() {
        auto* m = table->model();
        return m && m->rowCount() == 12 && !m->data(m->index(2, 0)).isNull();
    }));
    winSelectRow(table, 2);
    // IDs start at 1 and the rows stand in ID order, so row 2 is game 3.
    ASSERT_TRUE(winWaitFor([&v]() { return v.shownGameId() == 3; }, 20000));
    const std::vector<std::string> moves = wintest::winGameMoves(3);
    ASSERT_NE(v.shownBoard(), nullptr);
    EXPECT_EQ(v.shownBoard()->histList.size(), moves.size());

    v.findChild<QToolButton*>("openGameBtn")->click();
    // ASSERT and not EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(services.newGames.size(), 1u);
    EXPECT_EQ(services.newGames.front().first, static_cast<int>(quorvel::ChessVariant::standard));
    const QString pgn = services.newGames.front().second;
    EXPECT_TRUE(pgn.contains("White 3")) << pgn.toStdString();
    // The PGN has to end with the last move and the result, which shows that the game was not cut
    // short. The move is escaped because a check sign, as in Qh5+, is a regex operator.
    const QRegularExpression ending(QRegularExpression::escape(QString::fromStdString(moves.back())) + "\\s+1-0\\s*$");
    EXPECT_TRUE(pgn.contains(ending)) << pgn.toStdString();
}

// PGN text, from a file or pasted, is built into a database whose games
// open on the main board like those of a database file.
TEST_F(WindowTabs, PgnFileAndPastedTextOpenTheirGames)
{
    QString text;
    for (int g = 1; g <= 3; g++) {
        // Game 2 alone gets the fourth move pair and so has 8 plies, where games 1 and 3 have 6.
        // The search for its row below relies on that.
        text += QString("[Event \"E\"]\n[White \"White %1\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n"
                        "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 %2 1-0\n\n")
                    .arg(g)
                    .arg(g == 2 ? "4. Ba4 Nf6" : "");
    }
    const std::string file = path("three.pgn");
    {
        // The block closes the file, and so writes out what is buffered, before a viewer reads it.
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    for (const bool pasted : {true, false}) {
        SCOPED_TRACE(pasted ? "pasted text" : "file");
        // The game opened in the first round would otherwise be counted again in the second and
        // make the size 2.
        services.newGames.clear();
        // The text goes to a window of its own, as the shell opens it; its
        // first load comes from the constructor.
        std::unique_ptr<DbViewer> viewer = pasted ? std::make_unique<DbViewer>(text, false, nullptr) : newViewer();
        // The unique_ptr owns the window; if it deleted itself on closing, it would be deleted
        // twice.
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        DbViewer& v = *viewer;
        bool ended = false, ok = false;
        auto c = QObject::connect(v.dbWidget()->mainTab(), &DbMainWidget::signalAfterLoadingDb,
                                  [&](bool result) { ended = true; ok = result; });
        if (!pasted) v.reload(QString::fromStdString(file), true);
        ASSERT_TRUE(winWaitFor([&]() { return ended; }, 20000)) << infoText(v).toStdString();
        QObject::disconnect(c);
        ASSERT_TRUE(ok) << infoText(v).toStdString();
        EXPECT_EQ(v.dbWidget()->mainTab()->gameCnt, 3);

        QTableView* table = mainTable(v);
        ASSERT_TRUE(winWaitFor([table]() {
            auto* m = table->model();
            return m && m->rowCount() == 3 && !m->data(m->index(0, 0)).isNull();
        }));
        // The row is found by the length of its game and not by its place in the table. The loop
        // ends as soon as it is found, so that row is still the chosen one when the button is
        // clicked.
        int row = -1;
        for (int r = 0; r < 3 && row < 0; r++) {
            const int before = v.shownGameId();
            winSelectRow(table, r);
            // Each row is another game, so a changed ID tells that the new selection has arrived.
            // Without the wait, the board of the row before could be measured.
            ASSERT_TRUE(winWaitFor([&v, before]() { return v.shownGameId() != before && v.shownBoard(); }, 20000));
            if (v.shownBoard()->histList.size() == 8) row = r;
        }
        ASSERT_GE(row, 0) << "no row shows the game of eight plies";
        v.findChild<QToolButton*>("openGameBtn")->click();
        ASSERT_EQ(services.newGames.size(), 1u);
        const QString pgn = services.newGames.front().second;
        EXPECT_TRUE(pgn.contains("White 2")) << pgn.toStdString();
        EXPECT_TRUE(pgn.contains("Nf6")) << pgn.toStdString();
    }
}

// A runaway statement: the info bar's stop shows while it runs and ends it.
TEST_F(WindowTabs, TheInfoBarsStopEndsARunawayStatement)
{
    const std::string small = path("small.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(small, 10));
    auto viewer = newViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(openIn(v, small));
    SqlQueryWidget* sql = v.dbWidget()->sqlQueryTab();
    // The recursion has no limit, so count(*) never gets to an answer and the statement can't end
    // before the stop.
    sql->findChild<QPlainTextEdit*>("sqlTextEdit")
        ->setPlainText("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
    sql->findChild<QPushButton*>("execSqlBtn")->click();
    auto stop = v.dbWidget()->infoBar()->findChild<QToolButton*>("stopBtn");
    ASSERT_TRUE(stop);
    // isVisibleTo() asks whether the button would show if its window did, which works for a viewer
    // that is never shown.
    ASSERT_TRUE(winWaitFor([stop]() { return stop->isVisibleTo(stop->window()); }, 10000));
    // Leaves the statement some time to be well under way, so that the stop meets running work and
    // not a query about to start.
    QTest::qWait(300);
    stop->click();
    auto report = sql->findChild<QPlainTextEdit*>("runTextEdit");
    ASSERT_TRUE(winWaitFor([report]() { return report->toPlainText().contains("Query stopped"); }, 20000))
        << report->toPlainText().toStdString();
    EXPECT_TRUE(winWaitFor([stop]() { return !stop->isVisibleTo(stop->window()); }, 10000));
}

// The info bar keeps why an open failed: the window's own "not ready" does
// not cover it.
TEST_F(WindowTabs, AFailedOpenLeavesItsReasonInTheInfoBar)
{
    // `cut` becomes the first half of a sound file: its header still says SQLite, but pages it
    // refers to are gone. `empty` has no bytes at all and gets a message of its own.
    const std::string good = path("good.kelbo.db3"), cut = path("cut.kelbo.db3"), empty = path("empty.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(good, 300));
    {
        QFile in(QString::fromStdString(good));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray all = in.readAll();
        QFile out(QString::fromStdString(cut));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(all.left(all.size() / 2));
    }
    // The temporary QFile creates the file and closes it at the end of the statement, leaving it
    // at length 0.
    QFile(QString::fromStdString(empty)).open(QIODevice::WriteOnly);
    auto fileName = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); };
    struct Case {
        std::string file;
        QString shown;
    } cases[] = {
        {cut, "Error: " + fileName(cut) + " is damaged (SQLite: database disk image is malformed)"},
        {empty, "Error: " + fileName(empty) + " is an empty file"},
    };
    auto viewer = newViewer();
    DbViewer& v = *viewer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Opening the sound file in each round puts the failure after a working open and clears
        // the text of the case before, which could otherwise pass for the new one.
        ASSERT_TRUE(openIn(v, good));
        EXPECT_FALSE(openIn(v, c.file));
        // Gives the window time for messages that follow the failed open; these are the ones that
        // could cover the reason.
        QTest::qWait(100);
        EXPECT_EQ(infoText(v).toStdString(), c.shown.toStdString());
    }
}

TEST_F(WindowTabs, ANewOpenStopsARunningSearchFirst)
{
    const std::string big = path("big.kelbo.db3"), small = path("small.kelbo.db3");
    // The search has to be still running when the second file is opened, hence a database far
    // bigger than those of the other tests.
    ASSERT_TRUE(wintest::winBuildBigDb(big, 1000, 60));
    ASSERT_TRUE(wintest::winBuildGameDb(small, 10));
    auto viewer = newViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(openIn(v, big));

    SqlPQLWidget* pql = v.dbWidget()->pqlTab();
    pql->findChild<QTextEdit*>("pqlTextEdit")->setPlainText("q = 3");
    pql->findChild<QPushButton*>("execPQLBtn")->click();
    // Without this wait the new open could come before the search has begun, and there would be
    // nothing to stop.
    ASSERT_TRUE(winWaitFor([pql]() { return pql->isRunning.load(); }, 20000))
        << qvgtest::formChild<QLabel>(*v.dbWidget()->infoBar(), "label")->text().toStdString();

    ASSERT_TRUE(openIn(v, small));
    // Read without a wait: by the time the open is answered, the search must have ended. The
    // pointer is still good because the PQL tab is kept from one game database to the next.
    EXPECT_FALSE(pql->isRunning.load());
    EXPECT_EQ(pql->getDatabaseName(), QString::fromStdString(small));
    EXPECT_EQ(v.dbWidget()->mainTab()->gameCnt, 10);
}

}  // namespace

// The export's target is the open file under another name (a link to it):
// refused as its own name before the SQL tab's records are written over it.
TEST_F(WindowTabs, ExportToALinkOfTheOpenFileIsRefused)
{
    const std::string games = path("games.kelbo.db3");
    ASSERT_TRUE(wintest::winBuildGameDb(games, 10));
    const QString link = QString::fromStdString(path("link.kelbo.db3"));
    // The two paths differ as text but lead to the same file, so comparing the names alone would
    // not find the match.
    ASSERT_TRUE(QFile::link(QString::fromStdString(games), link));
    auto viewer = newViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(openIn(v, games));
    SqlQueryWidget* sql = v.dbWidget()->sqlQueryTab();
    sql->findChild<QPlainTextEdit*>("sqlTextEdit")->setPlainText("SELECT * FROM Games");
    sql->findChild<QPushButton*>("execSqlBtn")->click();
    // The export below takes its records from the SQL tab, so the query must have given some
    // before the dialog opens.
    ASSERT_TRUE(winWaitFor([sql]() { return sql->getRecordNumber() > 0; }, 20000));
    const QByteArray before = [&] {
        QFile f(QString::fromStdString(games));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Fills in the export dialog in the user's place: the SQL tab as the source, the link as the
    // target. setText() doesn't count as finished editing, so the signal is sent by hand to make
    // the dialog take in the path.
    prompts.onDialog = [&](QDialog* d) {
        d->findChild<QRadioButton*>("sqlTabRB")->click();
        auto* target = d->findChild<PathEditWidget*>("pathEditWidget");
        target->findChild<QLineEdit*>("lineEdit")->setText(link);
        emit target->signalEditingFinished();
        return int(QDialog::Accepted);
    };
    v.dbWidget()->saveAs();
    // The check of the text needs an entry to read, so a missing warning ends the test here.
    ASSERT_EQ(prompts.count(prompts::Kind::warning), 1);
    EXPECT_EQ(prompts.seen.back().text, "Error: File name is the same with current database");
    // An export that had been started in spite of the warning gets time to write, so that the
    // comparison of the bytes would notice it.
    QTest::qWait(200);
    QFile f(QString::fromStdString(games));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
