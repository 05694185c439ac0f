// The ZLV browser offscreen on books written by the sqlite3 shell: the rows
// of the root, moves played from the row the user sees in a sorted table,
// back to the root, and the edit mode with what the file then holds.
#include <QHeaderView>
#include <atomic>
#include <thread>
#include <set>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "booktools/browser/zlvtreequerymodel.h"
#include "booktools/browser/zlvtreeviewwidget.h"
#include "booktools/zlv/bookzolv.h"
#include "common/guiapp.h"
#include "core/board/lockedreads.h"
#include "uikit/lib/uilib.h"
#include "zlv_fixture.h"

using zlvtest::Row;

namespace {

// Six rows: three moves from the start, two replies to e2e4 and one to d2d4. The second number is
// what the tests read as Win. At the root it runs 5, 3, 1 from top to bottom, so an ascending sort
// by Win turns the order around. Row counts and moves expected further down rest on these rows.
std::vector<Row> zlvBrowserRows()
{
    return {
        {{}, "e2e4", 1, 5, 0, 0, ""},
        {{}, "d2d4", 1, 3, 0, 0, ""},
        {{}, "g1f3", 1, 1, 0, 0, ""},
        {{"e2e4"}, "e7e5", 1, 2, 2, 2, ""},
        {{"e2e4"}, "c7c5", 1, 1, 1, 1, ""},
        {{"d2d4"}, "d7d5", 1, 1, 0, 0, ""},
    };
}

// Each test gets a fresh book file and a shown, still empty widget; it then loads the book through
// openAsTheWindowDoes() or loadOpening(). Messages and selected records that the widget signals
// are collected in two lists. Anything that starts a query has to be followed by settled() before
// the table is read again.
class ZlvBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before the widget is made, since Qt allows no
        // QWidget without one.
        qvgtest::ensureGuiApp();
        sqlite3 = qvgtest::findProgram("sqlite3");
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, with
        // widget null and main not opened.
        if (sqlite3.empty()) GTEST_SKIP() << "sqlite3 shell missing";
        path = dir.file("browse.zlv.db3");
        ASSERT_TRUE(zlvtest::makeBook(sqlite3, path, zlvBrowserRows()));
        widget = std::make_unique<ZlvTreeViewWidget>();
        widget->show();
        // Clicks are sent to coordinates taken from the table's layout, so the window has to be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        // The widget is also the context object, so the connection ends with it. The lambdas write
        // to members of the fixture through this.
        QObject::connect(widget.get(), &ZlvTreeViewWidgetBase::signalMessage, widget.get(),
                         [this](const QString& text, MsgType type) { messages.push_back({text, type}); });
        QObject::connect(widget.get(), &ZlvTreeViewWidgetBase::signalShowGameWithSqlRecord, widget.get(),
                         [this](quorvel::ChessVariant, const QSqlRecord& record) { shownRecords.push_back(record); });
    }
    void TearDown() override
    {
        // The widget goes before the connection its reader was cloned from. Resetting it here also
        // matters because messages and shownRecords are declared after it: left to the destructor,
        // they would be gone while the widget and its connections still lived.
        widget.reset();
        main.closeDb();
    }

    // As the database window does it: its open book cloned into the tab.
    void openAsTheWindowDoes()
    {
        // Qt looks connections up by name and a second one under the same name replaces the first,
        // hence the unique name.
        main.mDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("zlvbrowser-main"),
                                         QString::fromStdString(path), QString());
        main.dbPath = QString::fromStdString(path);
        main.dbType = kelbo::DbType::zlv;
        main.cloneData(widget->dbReader(), "ZlvTree");
        // The clone bypasses loadOpening(), so the signal that reports a finished load is sent by
        // hand. The wait that follows needs the query model to exist afterwards.
        emit widget->signalAfterLoadingDb(true);
        ASSERT_TRUE(settled());
    }
    // False when there is no query model or when it stays busy past the wait. Tests call it after
    // a load, a move or a written cell, because row 0 may be another row once the query has run
    // again.
    bool settled()
    {
        auto* m = widget->queryModel();
        return m && tablestest::waitUntil([m] { return !m->isBusy(); });
    }
    QTableView* table() const { return widget->findChild<QTableView*>("tableView"); }
    QToolButton* button(const char* name) const { return widget->findChild<QToolButton*>(name); }
    // Looked up by field name in the query's record, which gives -1 for an unknown name. The same
    // number is used on the table's model, so both must keep the same column order.
    int column(const char* name) const { return widget->queryModel()->record().indexOf(name); }
    // The moves as the table shows them, top to bottom.
    std::vector<std::string> shownMoves() const
    {
        // Read through the view's model, so the order includes the user's sorting; queryModel()
        // would give the rows unsorted.
        std::vector<std::string> moves;
        auto* view = table();
        for (int r = 0; r < view->model()->rowCount(); ++r)
            moves.push_back(view->model()->index(r, column("Move")).data().toString().toStdString());
        return moves;
    }
    std::string line() const
    {
        // Moves are joined by single blanks, as in "e2e4 c7c5"; an empty string means the board is
        // at the root.
        std::string text;
        for (const auto& h : quorvel::historyCopy(widget->currentBoard()))
            text += (text.empty() ? "" : " ") + zolv::moveText(h.move, quorvel::ChessVariant::standard);
        return text;
    }
    // An index of the table's model, for clicks. The edit tests call setData with indexes of
    // queryModel() instead, and the two must not be mixed.
    QModelIndex shownCell(int row, const char* name) const { return table()->model()->index(row, column(name)); }
    // A user's double-click: the press and release of the first click, then the second.
    void doubleClick(const QModelIndex& shown) const
    {
        // visualRect gives viewport coordinates, so the events go to the viewport and not to the
        // table itself. The first click matters: an item view reports a double-click for the index
        // that was pressed before it.
        const QPoint at = table()->visualRect(shown).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
    }

    // Declared first and so destroyed last, after the members that work on the file inside it.
    qvgtest::TempDir dir;
    std::string sqlite3;
    std::string path;
    kelbo::DbRead main;
    std::unique_ptr<ZlvTreeViewWidget> widget;
    // Grows through the whole test, so a test that counts messages per step clears it before the
    // step.
    std::vector<std::pair<QString, MsgType>> messages;
    std::vector<QSqlRecord> shownRecords;
};

}  // namespace

// Checks that a row number in the sorted table leads to the move shown there. Row 2 tells the two
// orders apart: unsorted it is g1f3, sorted by Win it is e2e4, and the double-click has to play
// e2e4.
TEST_F(ZlvBrowser, PlaysTheRowTheUserSeesAndGoesBackToTheRoot)
{
    openAsTheWindowDoes();
    EXPECT_EQ(shownMoves(), (std::vector<std::string>{"e2e4", "d2d4", "g1f3"}));
    // At the root with no row selected there is nothing to take back and no move to play.
    EXPECT_FALSE(button("beginBtn")->isEnabled());
    EXPECT_FALSE(button("prevBtn")->isEnabled());
    EXPECT_FALSE(button("makeBtn")->isEnabled());

    // Sorted by Win, smallest first: the top row is g1f3.
    table()->sortByColumn(column("Win"), Qt::AscendingOrder);
    EXPECT_EQ(shownMoves(), (std::vector<std::string>{"g1f3", "d2d4", "e2e4"}));
    table()->selectRow(1);
    // Selecting a row passes its record on once, before any move is made.
    ASSERT_EQ(shownRecords.size(), 1u);
    EXPECT_EQ(shownRecords[0].value("Move").toString(), "d2d4");
    EXPECT_TRUE(button("makeBtn")->isEnabled());
    button("makeBtn")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(line(), "d2d4");
    EXPECT_EQ(shownMoves(), (std::vector<std::string>{"d7d5"}));
    EXPECT_TRUE(button("prevBtn")->isEnabled());

    button("prevBtn")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(line(), "");
    EXPECT_FALSE(button("prevBtn")->isEnabled());

    // A double-click on the sorted table's last row plays e2e4.
    doubleClick(shownCell(2, "Win"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(line(), "e2e4");
    const auto afterE4 = shownMoves();
    // Compared as a set, so the order is left open here. The next step fixes it: the sort by Win
    // outlasts the move, and c7c5 with 1 stands above e7e5 with 2.
    EXPECT_EQ(std::set<std::string>(afterE4.begin(), afterE4.end()), (std::set<std::string>{"e7e5", "c7c5"}));
    table()->selectRow(0);
    button("makeBtn")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(line().substr(0, 9), "e2e4 c7c5");   // smallest Win first

    // Two moves have been played, and one click has to take both back.
    button("beginBtn")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(line(), "");
    EXPECT_EQ(shownMoves().size(), 3u);
    // click() on a disabled button does nothing, and prevBtn was seen disabled at the root above.
    button("prevBtn")->click();   // nothing to take back
    EXPECT_EQ(line(), "");
}

// Every write is checked through the sqlite3 shell, a separate connection, so it counts once it is
// committed to the file and not merely shown by the model.
TEST_F(ZlvBrowser, EditModeWritesCellsAndRefusesWhatCannotStand)
{
    openAsTheWindowDoes();
    auto* model = widget->queryModel();
    EXPECT_FALSE(model->flags(model->index(0, column("Win"))) & Qt::ItemIsEditable);
    button("editModeBtn")->click();
    EXPECT_EQ(button("editModeBtn")->text(), "Edit tree mode ON");
    EXPECT_TRUE(table()->toolTip().startsWith("Edit mode ON"));
    EXPECT_FALSE(model->flags(model->index(0, column("ID"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, column("Win"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, column("ID")), 99));

    // A double-click edits now; it plays nothing.
    doubleClick(shownCell(0, "Move"));
    EXPECT_EQ(line(), "");

    // The ID is read once and kept for all cases. That holds because no case changes the position
    // of the row, which stays row 0.
    const int id = model->record(0).value("ID").toInt();
    const QString where = QString(" FROM Book WHERE ID = %1").arg(id);
    EXPECT_TRUE(model->setData(model->index(0, column("Win")), QString("7")));
    // The editor hands over text; typeof shows that the number is stored as an integer and not as
    // the string "7".
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT typeof(Win) || ' ' || Win" + where), "integer 7");
    ASSERT_TRUE(settled());
    EXPECT_EQ(model->record(0).value("Win").toInt(), 7);

    struct {
        const char* column;
        const char* value;
        bool written;
        const char* reason;
    } const cases[] = {
        {"Move", "e2e5", false, "Not a legal move"},
        {"Move", "nonsense", false, "Not a legal move"},
        {"EPD", "not a position", false, "Not a valid position"},
        {"Draw", "many", false, "Not a whole number"},
        {"Move", "c2c4", true, ""},
        {"Comment", "it's; \"fine\"", true, ""},
    };
    for (const auto& c : cases) {
        messages.clear();
        // quote() yields the value as an SQL literal, so NULL, an empty text and a number stay
        // distinct when a refused edit is compared with what was there before.
        const QString before = zlvtest::shellValue(sqlite3, path, QString("SELECT quote(%1)").arg(c.column) + where);
        // Legality depends on the row's own position: e2e5 is refused from the start position,
        // while c2c4 is accepted. The comment with an apostrophe and a semicolon would break a
        // statement that had the text pasted into it.
        EXPECT_EQ(model->setData(model->index(0, column(c.column)), QString(c.value)), c.written) << c.value;
        const QString after = zlvtest::shellValue(sqlite3, path, QString("SELECT %1").arg(c.column) + where);
        if (c.written) {
            EXPECT_EQ(after, QString(c.value)) << c.value;
            EXPECT_TRUE(messages.empty()) << c.value;
        } else {
            EXPECT_EQ(zlvtest::shellValue(sqlite3, path, QString("SELECT quote(%1)").arg(c.column) + where), before);
            // Has to be an ASSERT, as the lines after it index messages[0].
            ASSERT_EQ(messages.size(), 1u) << c.value;
            EXPECT_TRUE(messages[0].first.contains(c.reason)) << messages[0].first.toStdString();
            EXPECT_EQ(messages[0].second, MsgType::error);
        }
        ASSERT_TRUE(settled());
    }
}

TEST_F(ZlvBrowser, AnEditedPositionOrMoveIsWrittenAsTheTextTheBookIsSearchedBy)
{
    openAsTheWindowDoes();
    button("editModeBtn")->click();
    auto* model = widget->queryModel();
    // A move with a mark after it is the move alone.
    for (const char* typed : {"c2c4!", " b2b3+ ", "g1f3?!"}) {
        // The ID is read anew on each turn, since the requery after a write decides which row is
        // row 0.
        const QString where = QString(" FROM Book WHERE ID = %1").arg(model->record(0).value("ID").toInt());
        EXPECT_TRUE(model->setData(model->index(0, column("Move")), QString(typed))) << typed;
        EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT Move" + where),
                  QString(typed).trimmed().left(4)) << typed;
        ASSERT_TRUE(settled());
    }
    // The book's form has four fields: pieces, side to move, castling and en passant, without move
    // counters. After e2e4 no black pawn can take on e3, so a typed "e3 0 1" ends up as "-".
    const QString afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
    const QString afterE5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -";
    // A position typed with blanks around or inside it, or pasted as a
    // whole FEN, is found again only in the book's own form. Each case
    // moves a start-position row away, so the next takes the next one.
    const struct {
        const char* typed;
        const QString& stored;
    } cases[] = {
        {" rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - ", afterE4},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", afterE4},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR  w KQkq e6 0 2\n", afterE5},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The cases use up the root rows one by one, and record(0) below needs one to be left.
        ASSERT_GT(model->rowCount(), 0) << c.typed;
        const QString where = QString(" FROM Book WHERE ID = %1").arg(model->record(0).value("ID").toInt());
        EXPECT_TRUE(model->setData(model->index(0, column("EPD")), QString(c.typed))) << c.typed;
        EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT EPD" + where), c.stored) << c.typed;
        EXPECT_TRUE(messages.empty()) << c.typed;
        ASSERT_TRUE(settled());
    }
    // Three root rows and three cases: the last edit leaves the start position without a row.
    EXPECT_EQ(model->rowCount(), 0);
    // The moved rows are among the rows of their positions.
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT COUNT(*) FROM Book WHERE EPD = '" + afterE4 + "'"), "4");
    // The 4 above are the two replies to e2e4 from the beginning plus the rows moved by the first
    // two cases. No row began after e7e5, so the third case makes 1.
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT COUNT(*) FROM Book WHERE EPD = '" + afterE5 + "'"), "1");
}

TEST_F(ZlvBrowser, AWriteWhileTheFileIsLockedReportsTheDriversError)
{
    openAsTheWindowDoes();
    button("editModeBtn")->click();

    // A second process holds the lock, its input kept open so that the transaction lasts until
    // ROLLBACK is sent.
    QProcess holder;
    holder.start(QString::fromStdString(sqlite3), {"-batch", QString::fromStdString(path)});
    ASSERT_TRUE(holder.waitForStarted(10000));
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    // The shell runs its statements in order, so "locked" in the output means BEGIN EXCLUSIVE has
    // been worked through. Output may arrive in pieces and is gathered until the word is complete.
    QByteArray said;
    ASSERT_TRUE(tablestest::waitUntil([&] {
        said += holder.readAllStandardOutput();
        return said.contains("locked");
    }));

    auto* model = widget->queryModel();
    EXPECT_FALSE(model->setData(model->index(0, column("Win")), QString("42")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].first.contains("locked")) << messages[0].first.toStdString();

    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    // The shell has to be gone before the file is read again. The check after it shows that the
    // refused 42 was not written later either.
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_NE(zlvtest::shellValue(sqlite3, path, "SELECT Win FROM Book WHERE Move = 'e2e4'"), "42");
}

// One widget takes a failed load and then a good one. Each result arrives by signal, so the test
// waits for the number of results and not for settled(), which is false while there is no model.
TEST_F(ZlvBrowser, LoadsOnAWorkerAndRefusesWhatIsNoBook)
{
    std::vector<bool> loaded;
    QObject::connect(widget.get(), &ZlvTreeViewWidgetBase::signalAfterLoadingDb, widget.get(),
                     [&loaded](bool ok) { loaded.push_back(ok); });
    const std::string text = dir.file("text.zlv.db3");
    tablestest::writeText(text, "no database here, only a line of text");
    widget->loadOpening(QString::fromStdString(text), QString());
    ASSERT_TRUE(tablestest::waitUntil([&] { return loaded.size() == 1; }));
    EXPECT_FALSE(loaded[0]);
    EXPECT_EQ(widget->dataState, 3);
    EXPECT_EQ(widget->queryModel(), nullptr);

    widget->loadOpening(QString::fromStdString(path), QString());
    ASSERT_TRUE(tablestest::waitUntil([&] { return loaded.size() == 2; }));
    EXPECT_TRUE(loaded[1]);
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownMoves().size(), 3u);
}

// A game probing the book on its own thread while the user edits it: every
// write lands, and every probe sees the root's three moves.
TEST_F(ZlvBrowser, AGameProbingTheBookWhileItIsEditedMissesNoMoveAndNoWrite)
{
    openAsTheWindowDoes();
    button("editModeBtn")->click();
    // The probing thread has its own book object on the same file, apart from the widget's
    // connection.
    BookZOLV book;
    book.loadData(path);
    ASSERT_FALSE(book.isEmpty());
    const auto start = zlvtest::boardAfter({});
    std::atomic<bool> stop{false};
    // Counted on the game thread and read by the test, hence atomic. Expectations are checked on
    // the main thread after the join.
    std::atomic<int> probes{0}, wrong{0};
    std::thread game([&] {
        quorvel::BookParam param;
        while (!stop.load()) {
            std::vector<quorvel::BookMove> moves;
            book.probe(start.get(), moves, param, true, false);
            // The edits touch Draw alone, so the start position keeps its three moves at every
            // moment and any other count is an error.
            if (moves.size() != 3u) ++wrong;
            ++probes;
        }
    });
    auto* model = widget->queryModel();
    int written = 0;
    // Writes 0 to 39 into the Draw cell of row 0, waiting for the requery each time. The largest
    // value left is 39, as the other rows begin with 2 at most.
    for (int i = 0; i < 40; ++i) {
        if (model->setData(model->index(0, column("Draw")), QString::number(i))) ++written;
        ASSERT_TRUE(settled());
    }
    // Without this the edits could be over before the thread had probed enough for the result to
    // mean something.
    ASSERT_TRUE(tablestest::waitUntil([&] { return probes.load() > 100; }));
    stop = true;
    game.join();
    EXPECT_EQ(written, 40);
    // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front().first.toStdString();
    EXPECT_EQ(wrong.load(), 0) << "of " << probes.load() << " probes";
    EXPECT_EQ(zlvtest::shellValue(sqlite3, path, "SELECT MAX(Draw) FROM Book"), "39");
}
