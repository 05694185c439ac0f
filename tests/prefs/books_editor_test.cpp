// The book list editor on a book made by "polyglot make-book" and an
// online book: columns, edits, reordering, removal and the parameters.
#include <QComboBox>
#include <QDataStream>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "book/online/bookol.h"
#include "common/formchild.h"
#include "common/filehooks.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "prefs/books/bookmngwidget.h"
#include "prefs/books/booktablemodel.h"
#include "uikit/events/customeventmng.h"

namespace {

// Drives a BookMngWidget against the long-lived gameMng and tourMng objects, so a test can check
// what the widget's model shows and also what reached the manager or its JSON file. The fixture
// turns the games below into a Polyglot book, empties both managers' book lists and then points
// their JSON files into the test directory. Because the managers outlive a test, TearDown empties
// them again. A save is detected purely by a JSON file being there, so a test that looks for a
// second save has to delete the file in between.
std::string gamesPgn()
{
    std::string pgn;
    // Appends one PGN game as often as asked. With "1-0" and 2 it adds two identical games, the
    // result standing both in the Result tag and at the end of the moves, where PGN ends a game.
    auto game = [&](const char* moves, const char* result, int times) {
        for (int i = 0; i < times; ++i)
            pgn += std::string("[Event \"t\"]\n[Result \"") + result + "\"]\n\n" + moves + " " + result + "\n\n";
    };
    game("1. e4 e5 2. Nf3", "1-0", 2);
    game("1. d4 d5 2. c4", "1/2-1/2", 2);
    return pgn;
}

class BookEditorTest : public qvgtest::SettingsFixture {
protected:
    // The steps build on one another: the book needs the program and the PGN file, and the JSON
    // paths are set once the lists are empty. GTEST_SKIP and ASSERT_EQ return from here at once,
    // but googletest still calls TearDown, which therefore has to cope with a half-finished setup.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        // An event manager that exists already is used as it is. In that case bus stays null and
        // the reset in TearDown deletes nothing.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        polyglot = qvgtest::findProgram("polyglot");
        if (polyglot.empty()) GTEST_SKIP() << "program not installed: polyglot";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the command reads the file.
        std::ofstream(dir.file("games.pgn")) << gamesPgn();
        // The cd lets the command use bare file names and keeps the book and the log in the test
        // directory. Each line of play occurs in just two games, so the minimum game count is
        // lowered to 1 to let its moves into the book.
        const std::string cmd = "cd '" + dir.path() + "' && '" + polyglot +
                                "' make-book -pgn games.pgn -bin made.bin -min-game 1 > make.log 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        bookPath = dir.file("made.bin");
        // Book lists are kept per variant. The loops below and the tests index them by this
        // global, so it has to be set first.
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        for (quorvel::GameMng* m :
             {static_cast<quorvel::GameMng*>(&gameMng), static_cast<quorvel::GameMng*>(&tourMng)}) {
            while (m->bookMng.bookCnt(quorvel::chessVariant) > 0) m->bookMng.removeAt(quorvel::chessVariant, 0);
        }
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        tourMng.setJsonPath(dir.file("quorveltour.json"));
    }
    void TearDown() override
    {
        // Runs while the event bus and the base fixture still exist, undoing the setup in reverse.
        // Dropping the JSON path keeps a manager from pointing into this test's directory
        // afterwards.
        for (quorvel::GameMng* m :
             {static_cast<quorvel::GameMng*>(&gameMng), static_cast<quorvel::GameMng*>(&tourMng)}) {
            while (m->bookMng.bookCnt(quorvel::chessVariant) > 0) m->bookMng.removeAt(quorvel::chessVariant, 0);
            m->setJsonPath(std::string());
        }
        bus.reset();
        SettingsFixture::TearDown();
    }

    // Tells that the file exists, not when it was written; pair it with removeFile to prove a new
    // save.
    bool written(const char* name) const { return std::filesystem::exists(dir.file(name)); }
    void removeFile(const char* name) const { std::filesystem::remove(dir.file(name)); }

    // Reads through the model as a view would, so the role matters: tick columns need
    // Qt::CheckStateRole, since the default role asks for text.
    QVariant cell(BookMngWidget& w, int row, int column, int role = Qt::DisplayRole)
    {
        return w.model()->data(w.model()->index(row, column), role);
    }

    std::unique_ptr<CustomEventMng> bus;
    std::string polyglot, bookPath;
};

}  // namespace

TEST_F(BookEditorTest, AMadeBookShowsItsColumns)
{
    BookMngWidget w;
    w.setPurpose(false);
    ASSERT_TRUE(w.addBookFile(QString::fromStdString(bookPath)));
    // Adding a book saves at once, without waiting for the editor to close.
    EXPECT_TRUE(written("quorvelmain.json"));
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(w.model()->columnCount(), 8);
    // The name comes from the file name without its extension: made.bin becomes "made".
    EXPECT_EQ(cell(w, 0, 0).toString(), "made");
    EXPECT_EQ(cell(w, 0, 1).toString(), "polyglot");
    EXPECT_EQ(cell(w, 0, 2, Qt::CheckStateRole).toInt(), Qt::Checked);
    // The exact count is left open because it depends on what the polyglot program writes.
    EXPECT_GT(cell(w, 0, 6).toLongLong(), 0);
    EXPECT_EQ(cell(w, 0, 7).toString().toStdString(), bookPath);
    EXPECT_EQ(cell(w, 0, 1, Qt::TextAlignmentRole).toInt(), static_cast<int>(Qt::AlignCenter));
    EXPECT_FALSE(cell(w, 0, 0, Qt::TextAlignmentRole).isValid());
    // An invalid index must not be looked up as a row. Both an empty QVariant and one holding
    // false satisfy this check.
    EXPECT_EQ(w.model()->data(QModelIndex(), Qt::DisplayRole).toBool(), false);
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(w.model()->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "#Items");
    EXPECT_EQ(w.model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");

    // The same file again is refused with a warning.
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    // The answer is armed before this call because a message box runs its own event loop and would
    // otherwise hold the test here.
    EXPECT_FALSE(w.addBookFile(QString::fromStdString(bookPath)));
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->title, "Cannot add book");
    EXPECT_EQ(box->text, "The book may exist already or be broken!");
    EXPECT_EQ(w.model()->rowCount(), 1);
}

TEST_F(BookEditorTest, OnlineBookShowsNoItemsAndASecondOneIsRefused)
{
    BookMngWidget w;
    w.setPurpose(false);
    // The editor is not shown in this test, so isVisible would be false for every child.
    // isVisibleTo tells whether the child would appear if the editor did.
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(w, "addOnlineComboBox")->isVisibleTo(&w));
    // Picking an entry adds the book directly. Entry 0 is the resting position, so combo entry 2
    // is the same book as addOnlineBook(1) further down, which is why that call is refused.
    qvgtest::formChild<QComboBox>(w, "addOnlineComboBox")->setCurrentIndex(2);  // "Lichess"
    ASSERT_EQ(w.model()->rowCount(), 1);
    EXPECT_EQ(cell(w, 0, 1).toString(), "online");
    EXPECT_EQ(cell(w, 0, 6).toString(), "N/A");
    EXPECT_EQ(cell(w, 0, 5, Qt::CheckStateRole).toInt(), Qt::Checked);
    // The combo box may go back to entry 0 later than the pick itself, so this polls for up to
    // 5000 ms.
    EXPECT_TRUE(qvgtest::waitFor([&] { return qvgtest::formChild<QComboBox>(w, "addOnlineComboBox")->currentIndex() == 0; }, 5000));

    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    w.addOnlineBook(1);
    ASSERT_TRUE(box->seen);
    EXPECT_EQ(box->text, "The book may exist already!");
    EXPECT_EQ(w.model()->rowCount(), 1);
}

TEST_F(BookEditorTest, TournamentPurposeHidesTheSideColumnsAndOnlineChoices)
{
    BookMngWidget w;
    w.setPurpose(true);
    // The purpose decides which manager the editor works on: true selects tourMng, while the tests
    // passing false find their changes in gameMng.
    EXPECT_EQ(w.manager(), static_cast<quorvel::GameMng*>(&tourMng));
    for (int c : {3, 4, 5}) EXPECT_TRUE(qvgtest::formChild<QTableView>(w, "tableView")->isColumnHidden(c)) << c;
    EXPECT_FALSE(qvgtest::formChild<QTableView>(w, "tableView")->isColumnHidden(2));
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(w, "addOnlineComboBox")->isVisibleTo(&w));
    EXPECT_FALSE(qvgtest::formChild<QDoubleSpinBox>(w, "onlineBookTimeoutDoubleSpinBox")->isVisibleTo(&w));
    EXPECT_EQ(qvgtest::formChild<QLabel>(w, "noteLabel")->text(), "Accept: Polyglot, ZLV, PGN, EPD books");
    // The add and remove buttons show what they do.
    for (QToolButton* b : {qvgtest::formChild<QToolButton>(w, "addBtn"), qvgtest::formChild<QToolButton>(w, "removeBtn")}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // An icon of a missing file is not null yet draws nothing.
        const QImage picture = b->icon().pixmap(16).toImage();
        bool ink = false;
        // Stops at the first pixel that is not fully transparent. A button without such a pixel
        // must have text instead.
        for (int y = 0; y < picture.height() && !ink; ++y)
            for (int x = 0; x < picture.width() && !ink; ++x) ink = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(ink || !b->text().isEmpty());
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    ASSERT_TRUE(w.addBookFile(QString::fromStdString(bookPath)));
    // The count in the other manager is checked too, so a book added to both would fail here.
    EXPECT_EQ(tourMng.bookMng.bookCnt(quorvel::chessVariant), 1);
    EXPECT_EQ(gameMng.bookMng.bookCnt(quorvel::chessVariant), 0);
    EXPECT_TRUE(written("quorveltour.json"));
}

TEST_F(BookEditorTest, FlagEditsSaveAtOnceNameEditsDoNot)
{
    BookMngWidget w;
    w.setPurpose(false);
    ASSERT_TRUE(w.addBookFile(QString::fromStdString(bookPath)));
    // Adding the book wrote this file. With it gone, its presence later can come only from an
    // edit.
    removeFile("quorvelmain.json");

    EXPECT_TRUE(w.model()->setData(w.model()->index(0, 0), "renamed", Qt::EditRole));
    // The path column refuses the edit, and the old path has to survive the attempt.
    EXPECT_FALSE(w.model()->setData(w.model()->index(0, 7), "", Qt::EditRole));
    EXPECT_EQ(cell(w, 0, 0).toString(), "renamed");
    EXPECT_EQ(cell(w, 0, 7).toString().toStdString(), bookPath);
    EXPECT_FALSE(written("quorvelmain.json"));

    // A tick column takes its value under the check state role alone; the same value under the
    // edit role is refused and changes nothing.
    EXPECT_FALSE(w.model()->setData(w.model()->index(0, 3), Qt::Unchecked, Qt::EditRole));
    EXPECT_TRUE(w.model()->setData(w.model()->index(0, 3), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(gameMng.bookMng.bookAt(quorvel::chessVariant, 0)->white.load());
    EXPECT_TRUE(written("quorvelmain.json"));
    // One book means row 0 is the last, so row 3 has to be refused.
    EXPECT_FALSE(w.model()->setData(w.model()->index(3, 0), "x", Qt::EditRole));
}

// A drop exchanges two rows instead of inserting one. With rows A, B, C, dropping row 0 on row 2
// gives C, B, A; an insertion would have given B, C, A.
TEST_F(BookEditorTest, DroppingARowOnAnotherSwapsThem)
{
    BookMngWidget w;
    w.setPurpose(false);
    ASSERT_TRUE(w.addBookFile(QString::fromStdString(bookPath)));
    w.addOnlineBook(0);
    w.addOnlineBook(1);
    ASSERT_EQ(w.model()->rowCount(), 3);
    const QString first = cell(w, 0, 0).toString(), second = cell(w, 1, 0).toString(), third = cell(w, 2, 0).toString();

    std::unique_ptr<QMimeData> data(w.model()->mimeData({w.model()->index(0, 0)}));
    ASSERT_TRUE(data->hasFormat("application/vnd.text.list"));
    EXPECT_TRUE(w.model()->dropMimeData(data.get(), Qt::MoveAction, 2, 0, QModelIndex()));
    EXPECT_EQ(cell(w, 0, 0).toString(), third);
    EXPECT_EQ(cell(w, 1, 0).toString(), second);
    EXPECT_EQ(cell(w, 2, 0).toString(), first);

    // Below the last row: nothing moves, the drop still succeeds.
    std::unique_ptr<QMimeData> again(w.model()->mimeData({w.model()->index(1, 0)}));
    // Qt passes row and column -1 with an invalid parent when the drop does not land on an item.
    EXPECT_TRUE(w.model()->dropMimeData(again.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(cell(w, 1, 0).toString(), second);

    // Refused for its format, whatever the data says.
    QMimeData foreign;
    foreign.setData("text/plain", "0");
    EXPECT_FALSE(w.model()->dropMimeData(&foreign, Qt::MoveAction, 1, 0, QModelIndex()));
    QMimeData outOfRange;
    QByteArray bytes;
    {
        // Builds the model's own format by hand, with a row text of "7" while the list has 3 rows.
        // The drop must be refused, not used as an index.
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << QString("7");
    }
    outOfRange.setData("application/vnd.text.list", bytes);
    EXPECT_FALSE(w.model()->dropMimeData(&outOfRange, Qt::MoveAction, 1, 0, QModelIndex()));
}

TEST_F(BookEditorTest, RemoveAsksAndTakesTheCurrentBook)
{
    BookMngWidget w;
    w.setPurpose(false);
    ASSERT_TRUE(w.addBookFile(QString::fromStdString(bookPath)));
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(w, "removeBtn")->isEnabled());
    // Removal works on the current row. Without one the button is disabled, as checked just above.
    qvgtest::formChild<QTableView>(w, "tableView")->selectRow(0);
    qvgtest::formChild<QTableView>(w, "tableView")->setCurrentIndex(w.model()->index(0, 0));
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(w, "removeBtn")->isEnabled());

    auto no = qvgtest::answerMessageBox(QMessageBox::No);
    // click() returns after the box has been answered, so the result can be checked right away. No
    // must leave the row in place.
    qvgtest::formChild<QToolButton>(w, "removeBtn")->click();
    ASSERT_TRUE(no->seen);
    EXPECT_EQ(no->text, "The book made will be removed. Are you sure?");
    EXPECT_EQ(w.model()->rowCount(), 1);

    auto yes = qvgtest::answerMessageBox(QMessageBox::Yes);
    qvgtest::formChild<QToolButton>(w, "removeBtn")->click();
    ASSERT_TRUE(yes->seen);
    EXPECT_EQ(w.model()->rowCount(), 0);
}

// Destroying the editor is what saves the parameters, so each editor lives in its own block and
// the file is checked after the block ends.
TEST_F(BookEditorTest, ParametersAreSavedOnceWhenTheEditorGoesAndOnlyWhenChanged)
{
    quorvel::BookParam param;
    gameMng.bookMng.setBookParam(param);
    gameMng.bookMng.seed = -1;
    {
        BookMngWidget w;
        w.setPurpose(false);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "maxPlySpinBox")->value(), 20);
        EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "lossSpinBox")->value(), -1);
    }
    // The first editor closed without an edit, so it must not have written anything.
    EXPECT_FALSE(written("quorvelmain.json"));
    {
        BookMngWidget w;
        w.setPurpose(false);
        qvgtest::formChild<QSpinBox>(w, "seedSpinBox")->setValue(42);
        // Zero is marked through the style sheet and 12 clears the mark. The value that reaches
        // the manager is the last one, 12.
        qvgtest::formChild<QSpinBox>(w, "maxPlySpinBox")->setValue(0);
        EXPECT_FALSE(qvgtest::formChild<QSpinBox>(w, "maxPlySpinBox")->styleSheet().isEmpty());
        qvgtest::formChild<QSpinBox>(w, "maxPlySpinBox")->setValue(12);
        EXPECT_TRUE(qvgtest::formChild<QSpinBox>(w, "maxPlySpinBox")->styleSheet().isEmpty());
        EXPECT_FALSE(written("quorvelmain.json"));
    }
    EXPECT_TRUE(written("quorvelmain.json"));
    EXPECT_EQ(gameMng.bookMng.seed, 42);
    EXPECT_EQ(gameMng.bookMng.getBookParam().maxply, 12);
    // gameMng is shared with other tests, so the starting values are put back.
    gameMng.bookMng.setBookParam(param);
    gameMng.bookMng.seed = -1;
}

TEST_F(BookEditorTest, OnlineTimeoutIsASetting)
{
    BookMngWidget w;
    w.setPurpose(false);
    // The value goes to the settings object while the editor is still open, unlike the book
    // parameters, which wait for it to close.
    qvgtest::formChild<QDoubleSpinBox>(w, "onlineBookTimeoutDoubleSpinBox")->setValue(2.5);
    EXPECT_DOUBLE_EQ(settings->book_onlineTimeOut, 2.5);
}
