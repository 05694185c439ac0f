// The book tree viewer over real Polyglot books (polyglot make-book's and
// GNU Chess's): rows and texts, lazy growing checked by Qt's model tester,
// the load rules, the maximum ply, the selected line, and weights edited
// into the file (checked with polyglot dump-book and info-book).
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/treeview/booktreeviewwidget.h"
#include "booktools/treeview/openingtreemodel.h"
#include "booktools/treeview/openingvaluedelegate.h"
#include "booktools/treeview/treeitem.h"
#include "common/guiapp.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "game/mng/analysisgamemng.h"
#include "verify_fixtures.h"

using namespace quorvel;

namespace {

// A file that cannot be opened reads as an empty string, so a missing dump fails the text searches
// of the callers instead of stopping here.
std::string treeReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a polyglot command; its output, empty when it failed.
std::string treePolyglot(const std::string& program, const std::string& args, const qvgtest::TempDir& dir)
{
    // Each call overwrites the same output file, so the returned string is what a caller keeps.
    const std::string out = dir.file("polyglot.out");
    // Running inside the temporary folder lets args name books and dumps without a path, as in
    // "-bin tree.bin".
    const std::string command = "cd '" + dir.path() + "' && '" + program + "' " + args + " > '" + out + "' 2>&1";
    if (std::system(command.c_str()) != 0) return std::string();
    return treeReadAll(out);
}

// The board's own hash of the start position. It can be compared with the key of a book entry
// because both use the same hashing.
uint64_t treeStartKey()
{
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame(std::string());
    return board->key();
}

// Builds tree.bin afresh for each test: make-book supplies the moves, then the weights of the
// three start moves are replaced, so that the row order by weight is known. Tests may therefore
// edit or break the file freely.
class VerifyTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        polyglot = qvgtest::findProgram("polyglot");
        if (polyglot.empty()) GTEST_SKIP() << "program not installed: polyglot";
        const std::string made = verifytest::makeBook(polyglot, dir, "made", verifytest::transpositionGames());
        ASSERT_FALSE(made.empty());
        // The start moves get distinct weights: e4 30, Nf3 20, d4 10.
        auto items = verifytest::readEntries(made);
        const uint64_t start = treeStartKey();
        for (auto& item : items) {
            if (item.key != start) continue;
            const Move m = item.getMove(nullptr);
            // Squares count from a8 = 0 along the ranks, so e2 is 6 * 8 + 4 = 52 and g1 is 7 * 8 +
            // 6 = 62. The remaining start move is d4, from square 51.
            item.weight = m.from == 52 ? 30 : m.from == 62 ? 20 : 10;
        }
        book = dir.file("tree.bin");
        verifytest::writeEntries(book, items);
        savedParam = gameMng.bookMng.getBookParam();
    }
    // The game manager is shared by the whole program, so a maximum ply set by one test would
    // otherwise cut the trees of the next.
    void TearDown() override { gameMng.bookMng.setBookParam(savedParam); }

    QModelIndex childAt(OpeningTreeModel* model, const QModelIndex& parent, int row)
    {
        return model->index(row, 0, parent);
    }
    QString textAt(OpeningTreeModel* model, const QModelIndex& index)
    {
        return model->data(index, Qt::DisplayRole).toString();
    }

    qvgtest::TempDir dir;
    std::string polyglot, book;
    BookParam savedParam;
};

}  // namespace

TEST_F(VerifyTreeTest, RootRowsAreTheStartMovesByWeightAndStayConsistentWhileGrowing)
{
    BookTreeViewWidget widget;
    OpeningTreeModel* model = widget.treeModel();
    // Attached before the load, so it also watches the rows of the first build. In Fatal mode the
    // first broken model rule aborts the test program.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy info(&widget, &BookTreeViewWidget::signalShowInfo);
    widget.loadOpening(QString::fromStdString(book));
    ASSERT_EQ(info.count(), 1);
    // The number counts the file's entries: the start position alone has three, so nine positions
    // give eleven.
    EXPECT_EQ(info.at(0).at(0).toString(), "standard, #positions: 11");
    EXPECT_FALSE(info.at(0).at(1).toBool());

    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(textAt(model, childAt(model, {}, 0)), "e4 / 30");
    EXPECT_EQ(textAt(model, childAt(model, {}, 1)), "Nf3 / 20");
    // Only the beginning is compared, which leaves room for what a row may show after its weight.
    EXPECT_TRUE(textAt(model, childAt(model, {}, 2)).startsWith("d4 / 10"));
    EXPECT_TRUE(model->flags(childAt(model, {}, 0)) & Qt::ItemIsEditable);

    // e4 e5 Nf3 stands three plies down: offered, not yet grown, no rows.
    const QModelIndex nf3 = childAt(model, childAt(model, childAt(model, {}, 0), 0), 0);
    // The index is valid right after loading, so a load builds the first three plies without any
    // expanding.
    ASSERT_TRUE(nf3.isValid());
    EXPECT_TRUE(textAt(model, nf3).startsWith("Nf3 / "));
    // An ungrown node claims children although it has no rows yet; without that claim the view
    // would draw no expander and the user could not open it.
    EXPECT_TRUE(model->hasChildren(nf3));
    EXPECT_EQ(model->rowCount(nf3), 0);
    EXPECT_FALSE(model->index(0, 0, nf3).isValid());
    ASSERT_TRUE(model->expand(nf3));
    EXPECT_FALSE(model->expand(nf3));   // once
    ASSERT_EQ(model->rowCount(nf3), 1);
    const QModelIndex nc6 = model->index(0, 0, nf3);
    EXPECT_TRUE(textAt(model, nc6).startsWith("Nc6 / "));
    EXPECT_EQ(model->parent(nc6), nf3);
    // Nc6 was not expanded here and still has its row: growing Nf3 built more than one ply below
    // it.
    EXPECT_TRUE(textAt(model, model->index(0, 0, nc6)).startsWith("Bb5 / "));

    // 1.d4 d5 ends the book: an expander that opens on nothing.
    const QModelIndex d5 = childAt(model, childAt(model, {}, 2), 0);
    EXPECT_TRUE(model->hasChildren(d5));
    // True means that the node has now been grown, not that rows were added. With no entry behind
    // 1.d4 d5, growing only takes the expander away.
    ASSERT_TRUE(model->expand(d5));
    EXPECT_FALSE(model->hasChildren(d5));
    EXPECT_EQ(model->rowCount(d5), 0);
}

TEST_F(VerifyTreeTest, GnuChessRootRowsFollowTheBooksSearch)
{
    const std::string gnuchess = "/usr/share/games/gnuchess/book.bin";
    if (!std::ifstream(gnuchess)) GTEST_SKIP() << "gnuchess book missing";
    BookTreeViewWidget widget;
    OpeningTreeModel* model = widget.treeModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    widget.loadOpening(QString::fromStdString(gnuchess));

    // A second, separate copy of the book gives the expected rows: the model must show the entries
    // of search() in the same order, with nothing dropped.
    BookPolyglot reference;
    reference.path = gnuchess;
    reference.loadData(gnuchess);
    std::unique_ptr<BoardCore> board(createBoard(ChessVariant::standard));
    board->newGame(std::string());
    const auto entries = reference.search(board->key());
    ASSERT_EQ(model->rowCount(), static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Move m = entries[i].getMove(board.get());
        // checkMake plays the move and leaves its short notation in the last history record, where
        // the next line picks it up.
        ASSERT_TRUE(board->checkMake(m.from, m.dest, m.promotion));
        const std::string san = board->histList.back().moveString;
        // Back to the start position, since the next entry has to be read and played from there
        // too.
        board->takeBack();
        EXPECT_TRUE(textAt(model, childAt(model, {}, static_cast<int>(i)))
                        .startsWith(QString::fromStdString(san + " / " + std::to_string(entries[i].weight))))
            << i << " " << textAt(model, childAt(model, {}, static_cast<int>(i))).toStdString();
    }
    // Opening nodes through the view keeps the model consistent.
    auto view = widget.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    const QModelIndex first = childAt(model, {}, 0);
    // Taken before the view opens anything; the index must still name the same node after the rows
    // below it have been added.
    const QModelIndex deep = childAt(model, childAt(model, first, 0), 0);
    view->expand(first);
    view->expand(childAt(model, first, 0));
    view->expand(deep);
    // Expanding through the view has to reach the model's own growing, otherwise the opened node
    // would stay without rows.
    EXPECT_TRUE(model->itemOf(deep)->isGrown());
}

TEST_F(VerifyTreeTest, LoadRulesAndErrors)
{
    BookTreeViewWidget widget;
    OpeningTreeModel* model = widget.treeModel();
    QSignalSpy info(&widget, &BookTreeViewWidget::signalShowInfo);
    int boards = 0;
    QObject::connect(&widget, &BookTreeViewWidgetBase::signalShowBoard, [&](const QString&, const std::vector<MoveFull>&,
                                                                            ChessVariant) { ++boards; });

    widget.loadOpening(QString::fromStdString(book));
    // The book object's address shows whether a second load of the same path did any work: the
    // object stays, and neither the info signal nor the board signal is sent again.
    Book* shown = model->opening();
    ASSERT_NE(shown, nullptr);
    widget.loadOpening(QString::fromStdString(book));
    EXPECT_EQ(model->opening(), shown);
    EXPECT_EQ(info.count(), 1);
    EXPECT_EQ(boards, 1);

    const std::string broken = dir.file("broken.bin");
    // Five bytes cannot hold even one Polyglot entry, which takes sixteen.
    std::ofstream(broken) << "short";
    const std::string empty = dir.file("empty.bin");
    std::ofstream(empty).close();
    const std::string pgn = dir.file("lines.pgn");
    std::ofstream(pgn) << verifytest::transpositionGames();
    for (const std::string& path : {broken, empty, pgn}) {
        // Cleared for each path, so that the count of one belongs to this load.
        info.clear();
        widget.loadOpening(QString::fromStdString(path));
        ASSERT_EQ(info.count(), 1) << path;
        EXPECT_EQ(info.at(0).at(0).toString(), "Book error or wrong format (Polyglot only)") << path;
        EXPECT_TRUE(info.at(0).at(1).toBool());
        // A failed load also empties the tree; rows of the book shown before must not stay under
        // the new path.
        EXPECT_EQ(model->rowCount(), 0) << path;
        EXPECT_EQ(model->opening(), nullptr);
    }
    // The same path as the first load, but no longer the one shown, so this time it is read again.
    widget.loadOpening(QString::fromStdString(book));
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(VerifyTreeTest, NoNodeIsDeeperThanTheBookParametersMaxPly)
{
    BookParam param = savedParam;
    // Set before the load, which already builds nodes: e4 is ply 1 and e5 is ply 2, so e5 may get
    // no rows, although the book goes on with Nf3.
    param.maxply = 2;
    gameMng.bookMng.setBookParam(param);
    BookTreeViewWidget widget;
    OpeningTreeModel* model = widget.treeModel();
    widget.loadOpening(QString::fromStdString(book));
    const QModelIndex e5 = childAt(model, childAt(model, {}, 0), 0);
    ASSERT_TRUE(e5.isValid());
    model->expand(e5);
    EXPECT_EQ(model->rowCount(e5), 0);
}

TEST_F(VerifyTreeTest, AnUnplayableEntrySkipsOnlyItself)
{
    auto items = verifytest::readEntries(book);
    // The weight of 60000 puts the bad entry ahead of 30, 20 and 10, so building the rows has to
    // get past it to reach the three good moves.
    items.emplace_back(treeStartKey(), 52, 28, 0, false, 60000);   // e2e5
    const std::string bad = dir.file("bad.bin");
    verifytest::writeEntries(bad, items);
    BookTreeViewWidget widget;
    widget.loadOpening(QString::fromStdString(bad));
    EXPECT_EQ(widget.treeModel()->rowCount(), 3);
}

TEST_F(VerifyTreeTest, SelectingANodeShowsItsLineInBlueOnce)
{
    BookTreeViewWidget widget;
    OpeningTreeModel* model = widget.treeModel();
    // Several books one after the other: still one report per selection.
    widget.loadOpening(QString::fromStdString(book));
    widget.loadOpening(QString::fromStdString(dir.file("missing.bin")));
    widget.loadOpening(QString::fromStdString(book));
    std::vector<std::vector<MoveFull>> lines;
    std::vector<QString> fens;
    // Connected after the loads, because loading a book sends this signal as well and would be
    // counted.
    QObject::connect(&widget, &BookTreeViewWidgetBase::signalShowBoard,
                     [&](const QString& fen, const std::vector<MoveFull>& moves, ChessVariant) {
                         fens.push_back(fen);
                         lines.push_back(moves);
                     });

    auto view = widget.findChild<QTreeView*>("treeView");
    const QModelIndex e4 = childAt(model, {}, 0);
    const QModelIndex e5 = childAt(model, e4, 0);
    const QModelIndex nf3 = childAt(model, e5, 0);
    // A change of the current index is what a click or an arrow key causes, so no mouse events are
    // needed.
    view->setCurrentIndex(nf3);
    ASSERT_EQ(lines.size(), 1u);
    const auto& moves = lines.front();
    // The line runs from the root down to the selected node: e4, e5, Nf3. Its first move starts on
    // e2 (52) and its last ends on f3 (5 * 8 + 5 = 45).
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].from, 52);
    EXPECT_EQ(moves[2].dest, 45);
    EXPECT_TRUE(fens.front().isEmpty());
    auto colour = [&](const QModelIndex& i) {
        return model->data(i, Qt::ForegroundRole).value<QBrush>().color();
    };
    for (const QModelIndex& i : {e4, e5, nf3}) EXPECT_EQ(colour(i), QColor(Qt::blue));
    // The other start move, 1.Nf3, is off the selected line and keeps the normal colour.
    EXPECT_EQ(colour(childAt(model, {}, 1)), QColor(Qt::black));
    // Selecting grew the node.
    EXPECT_TRUE(model->itemOf(nf3)->isGrown());
}

TEST_F(VerifyTreeTest, AnEditedWeightIsWrittenIntoTheFile)
{
    BookTreeViewWidget widget;
    OpeningTreeModel* model = widget.treeModel();
    widget.loadOpening(QString::fromStdString(book));
    auto view = widget.findChild<QTreeView*>("treeView");
    auto delegate = qobject_cast<OpeningValueDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QSignalSpy info(&widget, &BookTreeViewWidget::signalShowInfo);

    const QModelIndex d4 = childAt(model, {}, 2);
    // The delegate is called directly, without the view's editing. The editor has the view as
    // parent and the smart pointer as owner; being declared after the widget, it is deleted first
    // and leaves its parent's list, so it is not deleted twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(view, QStyleOptionViewItem(), d4));
    auto spin = qobject_cast<QSpinBox*>(editor.get());
    ASSERT_NE(spin, nullptr);
    // A Polyglot weight is 16 bits and at least 1.
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 65535);
    // Out of range on purpose: the spin box cuts 70000 down to its maximum.
    spin->setValue(70000);
    EXPECT_EQ(spin->value(), 65535);
    // Replaces the 65535 just typed by the weight in the tree, which is still 10.
    delegate->setEditorData(spin, d4);
    EXPECT_EQ(spin->value(), 10);

    const std::string before = treePolyglot(polyglot, "dump-book -bin tree.bin -color white -out dump.txt", dir);
    // An independent reader of the file: 10 of 30 + 20 + 10 is 16.7 percent, shown as 17. After
    // the edit to 50 it is 50 of 100.
    EXPECT_NE(treeReadAll(dir.file("dump.txt")).find("1. d4{17%}"), std::string::npos) << treeReadAll(dir.file("dump.txt"));
    spin->setValue(50);
    // Changes the tree and writes the file in one step, so the dump that follows already sees the
    // new weight.
    delegate->setModelData(spin, model, d4);
    EXPECT_TRUE(textAt(model, d4).startsWith("d4 / 50"));
    treePolyglot(polyglot, "dump-book -bin tree.bin -color white -out dump.txt", dir);
    EXPECT_NE(treeReadAll(dir.file("dump.txt")).find("1. d4{50%}"), std::string::npos)
        << treeReadAll(dir.file("dump.txt"));
    EXPECT_NE(treePolyglot(polyglot, "info-book -bin tree.bin", dir).find("Lines for white"), std::string::npos);

    // The game manager's copy adds a game afterwards: the edit stays.
    {
        // Loaded after the edit, so saving this copy must carry the 50 along.
        BookPolyglot games;
        games.path = book;
        games.loadData(book);
        std::unique_ptr<BoardCore> game(createBoard(ChessVariant::standard));
        game->newGame(std::string());
        ASSERT_TRUE(game->checkMake(52, 36, 0));
        // With these values the won game adds 2 to the weight of e4, from 30 to 32, and leaves d4
        // alone.
        int weights[3] = {0, 2, 0};
        ASSERT_TRUE(games.update(game.get(), 20, ResultType::win, ResultType::win, weights, true));
    }
    // Read from disk again, so the check covers what was written and not what either copy holds in
    // memory.
    BookPolyglot fromFile;
    fromFile.path = book;
    fromFile.loadData(book);
    for (const auto& e : fromFile.search(treeStartKey())) {
        const Move m = e.getMove(nullptr);
        if (m.from == 51) { EXPECT_EQ(e.weight, 50); }
        if (m.from == 52) { EXPECT_EQ(e.weight, 32); }
    }

    // A move the book no longer holds: reported, the old weight kept.
    {
        auto items = verifytest::readEntries(book);
        // Drops the entries whose move starts on d2 (51), while the widget's tree still shows its
        // d4 row.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const BookPolyglotItem& i) { return i.getMove(nullptr).from == 51; }),
                    items.end());
        BookPolyglot writer;
        writer.path = book;
        writer.loadData(book);
        // Empties the copy in memory; the loop puts the remaining entries back and save() then
        // replaces the file's contents.
        writer.clear();
        for (const auto& i : items) writer.update(i.key, i.move, i.weight, 0, true, false);
        ASSERT_TRUE(writer.save());
    }
    info.clear();
    spin->setValue(99);
    delegate->setModelData(spin, model, d4);
    ASSERT_EQ(info.count(), 1);
    EXPECT_TRUE(info.at(0).at(1).toBool());
    EXPECT_TRUE(info.at(0).at(0).toString().startsWith("Error: the book has no entry")) << info.at(0).at(0).toString().toStdString();
    // The 99 was refused by the book, so the tree keeps 50 and does not show a weight that is
    // stored nowhere.
    EXPECT_TRUE(textAt(model, d4).startsWith("d4 / 50"));

    // A tree that shows no book: only the tree changes.
    const std::string fileBefore = treeReadAll(book);
    // Without a book the delegate still edits the row, but has nothing to write to; the file is
    // compared as a whole below.
    delegate->setOpening(nullptr);
    spin->setValue(7);
    delegate->setModelData(spin, model, childAt(model, {}, 0));
    EXPECT_TRUE(textAt(model, childAt(model, {}, 0)).startsWith("e4 / 7"));
    EXPECT_EQ(treeReadAll(book), fileBefore);
}
