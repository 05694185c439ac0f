// The book-move panel on a book made by "polyglot make-book": columns, move
// texts, edits written into the file (read back by our own entry reader),
// refused values, playing a row after sorting, book switching and the
// information line.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "book/manager/bookmng.h"
#include "book/polyglot/bookpolyglot.h"
#include "common/formchild.h"
#include "game/mng/gamemng.h"
#include "panelhost.h"
#include "panels/bookmoves/bookmovetablemodel.h"
#include "panels/bookmoves/bookmovewidget.h"

namespace {

// One 16-byte book entry as host integers. Equality covers all four fields, so a change in any of
// them makes two reads of a file differ.
struct Entry {
    uint64_t key;
    uint16_t move, weight;
    uint32_t learn;
    bool operator==(const Entry& o) const
    {
        return key == o.key && move == o.move && weight == o.weight && learn == o.learn;
    }
};

// The file's 16-byte big-endian entries.
std::vector<Entry> readEntries(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this line from being parsed as a function declaration. A file
    // that cannot be opened gives no bytes and so an empty list, which is why the edit test checks
    // the size before it compares.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Entry> out;
    // A tail shorter than one entry is dropped: 40 bytes give entries at 0 and 16, and at 32 the
    // check 48 <= 40 ends the loop.
    for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
        // Folds n bytes, most significant first, so the result does not depend on the host's byte
        // order: 0x01 0x02 gives 258.
        auto be = [&](size_t from, int n) {
            uint64_t v = 0;
            for (int i = 0; i < n; ++i) v = (v << 8) | bytes[at + from + static_cast<size_t>(i)];
            return v;
        };
        out.push_back({be(0, 8), static_cast<uint16_t>(be(8, 2)), static_cast<uint16_t>(be(10, 2)),
                       static_cast<uint32_t>(be(12, 4))});
    }
    return out;
}

// These seven games fix the numbers the tests expect: three wins with e4 weigh 6, one win with d4
// weighs 2 and three draws with c4 weigh 3. Changing a count or a result here also changes the
// expected cells and the sort order.
std::string gamesPgn()
{
    std::string pgn;
    auto game = [&](const char* moves, const char* result, int times) {
        for (int i = 0; i < times; ++i)
            pgn += std::string("[Event \"t\"]\n[Result \"") + result + "\"]\n\n" + moves + " " + result + "\n\n";
    };
    game("1. e4 e5 2. Nf3", "1-0", 3);
    game("1. d4 d5 2. c4", "1-0", 1);
    game("1. c4 c5 2. Nc3", "1/2-1/2", 3);
    return pgn;
}

// Builds a fresh book file for each test, registers the book and starts a game. A test then calls
// probe() to give the book answers for the position, and opens a panel that shows them.
class BookPanelTest : public panelhost::PanelHostFixture {
protected:
    void SetUp() override
    {
        PanelHostFixture::SetUp();
        quorvel::installBookGameAccess();
        polyglot = qvgtest::findProgram("polyglot");
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, with
        // an empty list of added books.
        if (polyglot.empty()) GTEST_SKIP() << "program not installed: polyglot";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program reads it.
        std::ofstream(dir.file("games.pgn")) << gamesPgn();
        // The cd lets the command use plain file names inside the test folder, and the log keeps
        // the program's output there. With -min-game 1 a move from a single game stays in the
        // book, as d4 needs.
        const std::string cmd = "cd '" + dir.path() + "' && '" + polyglot +
                                "' make-book -pgn games.pgn -bin book.bin -min-game 1 > make.log 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        bookPath = dir.file("book.bin");
        book = addBook("made", bookPath, quorvel::ChessVariant::standard);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use book
        // without a null check.
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(book->loadState.load(), 1);
        startGame();
    }
    void TearDown() override
    {
        for (const auto& path : added) gameMng.bookMng.removeByPath(path);
        // The variant is a global that BookOfAnotherVariant changes; without this reset the next
        // test in the process would start in the wrong one.
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        PanelHostFixture::TearDown();
    }

    // Returns null if the manager refuses the book, which is then deleted here. An accepted book
    // must not be deleted by the test; TearDown removes it through its path. With load false
    // nothing is read, so the path need not exist.
    quorvel::Book* addBook(const std::string& name, const std::string& path, quorvel::ChessVariant variant,
                           bool load = true)
    {
        auto b = new quorvel::BookPolyglot();
        b->name = name;
        b->path = path;
        b->variant = variant;
        // The outcome of loading is not looked at here, so a book with a missing file can still be
        // registered, as the "broken" one is.
        if (load) b->loadData();
        if (!gameMng.bookMng.add(b)) {
            delete b;
            return nullptr;
        }
        added.push_back(path);
        return b;
    }
    // The book's answers for the main game's position, into its probe map.
    void probe()
    {
        quorvel::BookParam param;
        param.maxply = 0;
        // The answers belong to the position at the time of the call, so a test has to probe again
        // after a move.
        book->probe(game, false, param);
    }
    QString cell(BookMoveTableModel* model, int row, int column, int role = Qt::DisplayRole)
    {
        return model->data(model->index(row, column), role).toString();
    }
    int rowOf(BookMoveTableModel* model, const QString& move)
    {
        // Rows are found by move text because the tests do not rely on the book's order. The
        // result is -1 for a move that is not listed.
        for (int r = 0; r < model->rowCount(); ++r)
            if (cell(model, r, 0) == move) return r;
        return -1;
    }

    std::string polyglot, bookPath;
    // Not owned by the fixture; null until SetUp has added the book.
    quorvel::Book* book = nullptr;
    std::vector<std::string> added;
};

TEST_F(BookPanelTest, PolyglotColumnsAndMoveTexts)
{
    probe();
    BookMoveWidget panel;
    BookMoveTableModel* model = panel.model();
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "bookMoveNameComboBox")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "bookMoveNameComboBox")->itemText(0), "made");
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "move");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "score");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "learn");
    EXPECT_EQ(model->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    ASSERT_EQ(model->rowCount(), 3);
    const int e4 = rowOf(model, "e4"), d4 = rowOf(model, "d4"), c4 = rowOf(model, "c4");
    ASSERT_GE(e4, 0);
    ASSERT_GE(d4, 0);
    ASSERT_GE(c4, 0);
    // make-book weighs a move 2 per win and 1 per draw.
    EXPECT_EQ(cell(model, e4, 1), "6");
    EXPECT_EQ(cell(model, d4, 1), "2");
    EXPECT_EQ(cell(model, c4, 1), "3");
    EXPECT_EQ(cell(model, e4, 2), "0");
    EXPECT_EQ(model->data(model->index(e4, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(model->data(model->index(e4, 0), Qt::TextAlignmentRole).isValid());
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(180, 255, 180, 150));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(220, 220, 220, 180));
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->isHidden());
    // A QIcon made from a missing resource still exists but yields a null pixmap, so the pixmap is
    // checked.
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(panel, "addGameToolButton")->icon().pixmap(16).isNull());
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(panel, "bookSetupToolButton")->icon().pixmap(16).isNull());

    // Texts come from the position probed even while the board shows an earlier one.
    // (make-book leaves out moves of lost games: after 1. e4 nothing.)
    play("c2c4");
    // The game stays after 1. c4 while the board shows the start position. There it is White's
    // turn, so a text for c7c5 built from the shown position would be wrong.
    scene->showPly(0);
    probe();
    // The panel was open before this probe, so its model must follow new answers by itself.
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(cell(model, 0, 0), "c5");
}

TEST_F(BookPanelTest, LearnEditChangesExactlyOneEntry)
{
    probe();
    BookMoveWidget panel;
    BookMoveTableModel* model = panel.model();
    const auto before = readEntries(bookPath);
    // The three first moves make three entries; more than that means replies are stored too, so
    // there are other positions an edit could damage.
    ASSERT_GT(before.size(), 3u);
    const int d4 = rowOf(model, "d4");
    ASSERT_GE(d4, 0);
    // The value is above 2147483647 but below 4294967296, so it survives only if learn is treated
    // as unsigned 32-bit from the cell to the file.
    EXPECT_TRUE(model->setData(model->index(d4, 2), 4000000000u, Qt::EditRole));
    EXPECT_EQ(cell(model, d4, 2), "4000000000");
    const auto after = readEntries(bookPath);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        ++changed;
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].move, before[i].move);
        EXPECT_EQ(after[i].weight, before[i].weight);
        EXPECT_EQ(after[i].learn, 4000000000u);
    }
    // Zero would mean that the edit never reached the file, more than one that other entries were
    // touched.
    EXPECT_EQ(changed, 1);

    // The weight of the same move, then values a Polyglot entry cannot hold.
    EXPECT_TRUE(model->setData(model->index(d4, 1), 65535, Qt::EditRole));
    // The largest 16-bit weight must be accepted. Stored unchecked, 70000 would become 70000 -
    // 65536 = 4464.
    EXPECT_EQ(cell(model, d4, 1), "65535");
    const auto saved = readEntries(bookPath);
    // Cut to 16 bits, -1 would become 65535, the weight already there, so only the returned false
    // can show that it was refused.
    for (const QVariant& bad : {QVariant(70000), QVariant(-1), QVariant("many")}) {
        EXPECT_FALSE(model->setData(model->index(d4, 1), bad, Qt::EditRole)) << bad.toString().toStdString();
    }
    // One above the largest learn value; cut to 32 bits it would become 0.
    EXPECT_FALSE(model->setData(model->index(d4, 2), QVariant(qlonglong(1) << 32), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(d4, 2), -5, Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(d4, 0), 5, Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(99, 1), 5, Qt::EditRole));
    EXPECT_EQ(cell(model, d4, 1), "65535");
    EXPECT_TRUE(readEntries(bookPath) == saved);
}

TEST_F(BookPanelTest, FailedSaveKeepsTheProbeList)
{
    probe();
    BookMoveWidget panel;
    BookMoveTableModel* model = panel.model();
    const int e4 = rowOf(model, "e4");
    // The book cannot be written any more: its file is now a folder.
    std::remove(bookPath.c_str());
    std::system(("mkdir '" + bookPath + "'").c_str());
    // With this name blocked too, a save that goes through a temporary file fails as well. Folders
    // stop even a root user, whom file permissions would not.
    std::system(("mkdir '" + bookPath + ".tmp'").c_str());
    EXPECT_FALSE(model->setData(model->index(e4, 1), 11, Qt::EditRole));
    // The cell must show the old 6 and not 11, or the panel would display a weight that was never
    // saved.
    EXPECT_EQ(cell(model, e4, 1), "6");
}

TEST_F(BookPanelTest, DoubleClickAfterSortingPlaysThatRow)
{
    // A normal game waits paused for the humans' moves.
    game->kickStart();
    ASSERT_TRUE(qvgtest::waitFor([&] { return game->getState() == quorvel::GameState::pausing; }, 10000));
    probe();
    BookMoveWidget panel;
    qvgtest::formChild<QTableView>(panel, "bookMoveTableView")->sortByColumn(1, Qt::AscendingOrder);
    QSortFilterProxyModel* proxy = panel.proxy();
    // Ascending by weight: d4 (2) first, though it is not first in the model.
    const QModelIndex first = proxy->index(0, 0);
    EXPECT_EQ(first.data().toString(), "d4");
    // Checks the test itself: if d4 were also first in the model, a panel that forgot to map the
    // row would pass unnoticed.
    ASSERT_NE(proxy->mapToSource(first).row(), 0);
    // A double click outside the move column plays nothing.
    emit qvgtest::formChild<QTableView>(panel, "bookMoveTableView")->doubleClicked(proxy->index(0, 1));
    // There is no event to wait for when nothing should happen, so the loop runs for 100 ms to
    // give a wrong move time to appear.
    qvgtest::spin(100);
    EXPECT_TRUE(game->getBoard()->histList.empty());
    emit qvgtest::formChild<QTableView>(panel, "bookMoveTableView")->doubleClicked(first);
    ASSERT_TRUE(qvgtest::waitFor(
        [&] {
            // The lock is taken anew for each poll and released in between, so that the move can
            // be added while the test waits.
            std::lock_guard<std::mutex> lock(game->getBoard()->dataMutex);
            return !game->getBoard()->histList.empty();
        },
        10000));
    // Taken only after the wait: std::mutex is not recursive, and holding it earlier would block
    // the lambda above.
    std::lock_guard<std::mutex> lock(game->getBoard()->dataMutex);
    EXPECT_EQ(game->getBoard()->histList[0].moveString, "d4");
}

TEST_F(BookPanelTest, BookSwitchingAndInformation)
{
    quorvel::Book* broken = addBook("broken", dir.file("missing.bin"), quorvel::ChessVariant::standard);
    ASSERT_NE(broken, nullptr);
    // Set by hand, so that the test does not depend on the state loadData() leaves for a missing
    // file.
    broken->loadState = 0;
    addBook("third", dir.file("book.bin.copy"), quorvel::ChessVariant::standard, false);
    BookMoveWidget panel;
    QComboBox* combo = qvgtest::formChild<QComboBox>(panel, "bookMoveNameComboBox");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentIndex(), 0);
    // Switching wraps at both ends: previous goes from 0 to 2 with three books, and next goes from
    // 2 back to 0.
    qvgtest::formChild<QToolButton>(panel, "prevBookBtn")->click();
    EXPECT_EQ(combo->currentIndex(), 2);
    qvgtest::formChild<QToolButton>(panel, "nextBookBtn")->click();
    EXPECT_EQ(combo->currentIndex(), 0);
    qvgtest::formChild<QToolButton>(panel, "nextBookBtn")->click();
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_FALSE(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->text(), "Book error");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->styleSheet().contains("red"));
    EXPECT_EQ(qvgtest::formChild<QCheckBox>(panel, "activeCheckBox")->isChecked(), broken->mode.load());
    qvgtest::formChild<QToolButton>(panel, "nextBookBtn")->click();
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->text(), "Book error");   // never loaded
    qvgtest::formChild<QToolButton>(panel, "nextBookBtn")->click();
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->isHidden());

    // Each switch writes its book's flag and tells the board once.
    int bubbleEvents = 0;
    QObject receiver;
    // The receiver is the connection's context and is destroyed before the counter, so the lambda
    // cannot run later with a dangling reference.
    QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &receiver,
                     [&](CustomEvent e) { bubbleEvents += e.type == CustomEventType::bubbleChanged; });
    const bool bubble = book->bubble, mode = book->mode;
    // The box has to change: setChecked() with the present value emits no toggled signal.
    qvgtest::formChild<QCheckBox>(panel, "bubbleCheckBox")->setChecked(!bubble);
    QCoreApplication::processEvents();
    EXPECT_EQ(book->bubble.load(), !bubble);
    EXPECT_EQ(bubbleEvents, 1);
    qvgtest::formChild<QCheckBox>(panel, "activeCheckBox")->setChecked(!mode);
    QCoreApplication::processEvents();
    EXPECT_EQ(book->mode.load(), !mode);
    EXPECT_EQ(bubbleEvents, 2);
    // Selecting a book only shows its flags.
    qvgtest::formChild<QToolButton>(panel, "prevBookBtn")->click();
    // Without this, an event wrongly queued by the switch would arrive after the check and go
    // unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(bubbleEvents, 2);
}

// A dock opened after the position was probed shows the first book's moves
// and switches at once, before the user touches its list.
TEST_F(BookPanelTest, AFreshPanelShowsTheFirstBooksMovesAndSwitches)
{
    // Both flags are set before the panel exists, so a panel that left its boxes unchecked until
    // the first switch would fail.
    book->mode = true;
    book->bubble = true;
    probe();
    BookMoveWidget panel;
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(panel, "activeCheckBox")->isChecked());
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(panel, "bubbleCheckBox")->isChecked());
    EXPECT_EQ(qvgtest::formChild<QTableView>(panel, "bookMoveTableView")->model()->rowCount(), 3);
    EXPECT_EQ(qvgtest::formChild<QTableView>(panel, "bookMoveTableView")->model()->columnCount(), 3);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->isHidden());
}

TEST_F(BookPanelTest, BookOfAnotherVariant)
{
    // The list follows this global, so "made" drops out and only "960" remains. The game was
    // started in SetUp under the standard variant, which is why the panel reports a mismatch.
    quorvel::chessVariant = quorvel::ChessVariant::chess960;
    quorvel::Book* other = addBook("960", bookPath + ".960", quorvel::ChessVariant::chess960, false);
    ASSERT_NE(other, nullptr);
    other->loadState = 1;
    BookMoveWidget panel;
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "bookMoveNameComboBox")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->text(), "Different chess variant");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "bookInfoLabel")->styleSheet().contains("blue"));

    // A variant without books: nothing to select, no columns.
    quorvel::chessVariant = quorvel::ChessVariant::xiangqi;
    CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "bookMoveNameComboBox")->count(), 0);
    EXPECT_EQ(panel.model()->columnCount(), 0);
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(panel, "activeCheckBox")->isChecked());
    // With no books the index must stay at -1; wrapping by a remainder would divide by zero here.
    qvgtest::formChild<QToolButton>(panel, "nextBookBtn")->click();
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "bookMoveNameComboBox")->currentIndex(), -1);
}

}  // namespace
