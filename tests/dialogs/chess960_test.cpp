// The Chess960 position table and picker: rows, sorting, the number box,
// the random choice and the stored number.
#include <cctype>
#include <string>

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

#include "board/scene/metatypes.h"
#include "common/formchild.h"
#include "common/settingsfixture.h"
#include "core/board/chessboard.h"
#include "dialogs/chess960/chess960positionselectordlg.h"
#include "dialogs/chess960/chess960positionselectorwidget.h"
#include "dialogs/chess960/chess960positiontablemodel.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"

namespace {

// These tests check the table of 960 start positions, the widget that picks one of them and the
// dialog around that widget. The model is compared with back ranks worked out separately by
// backRankOf. The widget and the dialog share two settings, the random switch and the last number,
// which the tests set before building them. The number box, the selected table row and the FEN
// must agree however the table is sorted. The fixture switches the global variant to chess960 for
// the length of a test.
class Chess960Test : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        registerSceneMetaTypes();
        // Created once and parented to the application, so it outlives this test and serves the
        // later ones.
        if (!stringLib) stringLib = new StringLib(qApp);
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        quorvel::ChessBoard::staticInit();
        quorvel::chessVariant = quorvel::ChessVariant::chess960;
    }
    void TearDown() override
    {
        // The variant is a global of the whole test program; left at chess960 it would leak into
        // tests that expect standard chess.
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        SettingsFixture::TearDown();
    }
    // Stays null when an event manager already existed, so the fixture owns just the one it made
    // itself.
    std::unique_ptr<CustomEventMng> bus;
};

TEST_F(Chess960Test, TableRowsInNumberOrderAndSorting)
{
    Chess960PositionTableModel model;
    // The fixed rows read below, up to 518, need the full table, so a wrong count ends the test
    // here.
    ASSERT_EQ(model.rowCount(), 960);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.index(0, 0).data().toInt(), 0);
    EXPECT_EQ(model.index(0, 1).data().toString(), "BBQNNRKR");
    EXPECT_EQ(model.index(0, 4).data().toString(), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1");
    EXPECT_EQ(model.index(518, 1).data().toString(), "RNBQKBNR");
    // No statistic comes with the program: the share columns stay empty.
    EXPECT_FALSE(model.index(0, 2).data().isValid());
    EXPECT_FALSE(model.index(0, 3).data().isValid());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Win%");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Five columns run from 0 to 4, so column 5 gives an invalid index and no data.
    EXPECT_FALSE(model.index(0, 5).data().isValid());
    // Qt's alignment flags added up: vertical centre is 128, plus 2 for right (130), 4 for
    // horizontal centre (132) or 1 for left (129).
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), 130);
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), 129);

    // The second argument means ascending: false brings 959 to the front.
    model.sortVec(0, false);
    EXPECT_EQ(model.rows.front().number, 959);
    model.sortVec(1, true);
    EXPECT_EQ(model.rows.front().identifier, "BBNNQRKR");
    // Sorting reorders the rows themselves, so going back to number order must restore row r to
    // number r for the whole table.
    model.sortVec(0, true);
    for (int r = 0; r < 960; r++) ASSERT_EQ(model.rows[size_t(r)].number, r);
}

// White's back rank of a start position by its number, worked out by the
// usual counting: light bishop, dark bishop, queen, knight pair, then R K R.
std::string backRankOf(int number)
{
    // A space marks a free square; index 0 is the a-file.
    std::string rank(8, ' ');
    // Finds a free square by its place from the left, counting from 0. The skip count goes down on
    // free squares alone, because the test for a space comes first.
    const auto freeSquare = [&rank](int skip) {
        for (int i = 0; i < 8; i++) {
            if (rank[size_t(i)] == ' ' && skip-- == 0) return size_t(i);
        }
        // Not reached for numbers 0 to 959, where enough squares are always free.
        return size_t(0);
    };
    // The number is read as mixed digits, 4 * 4 * 6 * 10 = 960. For 518: 518 % 4 = 2 puts this
    // bishop on index 5 (f), and 129 is left.
    rank[size_t(number % 4 * 2 + 1)] = 'B';
    number /= 4;
    // 129 % 4 = 1 gives index 2 (c), leaving 32. Even indexes here and odd ones above keep the
    // bishops on opposite colours.
    rank[size_t(number % 4 * 2)] = 'B';
    number /= 4;
    // 32 % 6 = 2 is the third of the free squares a, b, d, e, g, h, so the queen goes to d.
    rank[freeSquare(number % 6)] = 'Q';
    number /= 6;
    // What is left is 0 to 9, one entry for each pair out of five free squares. For 518 it is 5,
    // the pair {1, 3}: of a, b, e, g, h these are b and g.
    static const int knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                       {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    // The second knight's place counts the free squares before the first one went.
    const size_t second = freeSquare(knights[number][1]);
    rank[freeSquare(knights[number][0])] = 'N';
    rank[second] = 'N';
    // Three squares remain and are filled from the left, which always puts the king between the
    // rooks.
    for (char piece : {'R', 'K', 'R'}) rank[freeSquare(0)] = piece;
    return rank;
}

TEST_F(Chess960Test, EveryNumberGivesItsStandardStartPosition)
{
    Chess960PositionTableModel model;
    ASSERT_EQ(model.rowCount(), 960);
    for (int n = 0; n < 960; n++) {
        const std::string rank = backRankOf(n);
        ASSERT_EQ(model.index(n, 0).data().toInt(), n);
        ASSERT_EQ(model.index(n, 1).data().toString().toStdString(), rank) << "number " << n;
        std::string black = rank;
        // The cast matters because tolower is undefined for negative char values.
        for (char& c : black) c = char(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(model.index(n, 4).data().toString().toStdString(),
                  black + "/pppppppp/8/8/8/8/PPPPPPPP/" + rank + " w KQkq - 0 1")
            << "number " << n;
    }
    // Known positions pin down the helper itself, so the loop above does not rest on its
    // arithmetic alone.
    EXPECT_EQ(backRankOf(518), "RNBQKBNR");
    EXPECT_EQ(backRankOf(959), "RKRNNQBB");
}

TEST_F(Chess960Test, LastNumberWithRandomOffGivesItsPosition)
{
    settings->chess960_randomSelect = false;
    settings->chess960_lastSid = 518;
    Chess960PositionSelectorWidget w;
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->value(), 518);
    EXPECT_TRUE(qvgtest::formChild<QTableView>(w, "tableView")->isEnabled());
    EXPECT_EQ(w.selectedFenString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Reading the settings again checks the number that was saved, not just the value assigned
    // above.
    settings->load();
    EXPECT_EQ(settings->chess960_lastSid, 518);

    // The number box picks its start position whatever order a sort left.
    QSignalSpy changed(&w, &Chess960PositionSelectorWidget::signalDataChanged);
    // Descending order puts 959 in the first row, so from here on a row index no longer equals a
    // position number.
    qvgtest::formChild<QTableView>(w, "tableView")->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->setValue(0);
    // One signal in total: the re-sort sends none and the new number sends one.
    EXPECT_EQ(changed.count(), 1);
    // Selecting the row must not write a different number back into the box.
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->value(), 0);
    EXPECT_TRUE(w.selectedFenString().endsWith("BBQNNRKR w KQkq - 0 1"));
    qvgtest::formChild<QTableView>(w, "tableView")->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->setValue(518);
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->value(), 518);
    EXPECT_EQ(w.selectedFenString(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(settings->chess960_lastSid, 518);
}

TEST_F(Chess960Test, RandomChoiceDisablesTheTable)
{
    settings->chess960_randomSelect = true;
    Chess960PositionSelectorWidget w;
    EXPECT_FALSE(qvgtest::formChild<QTableView>(w, "tableView")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->isEnabled());
    const QString fen = w.selectedFenString();
    ASSERT_FALSE(fen.isEmpty());
    // The drawn number is stored and shown in the disabled box, and the next check ties it to the
    // FEN.
    EXPECT_EQ(settings->chess960_lastSid, qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->value());
    EXPECT_EQ(QString::fromStdString(quorvel::ChessBoard960::index2Fen(qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->value())), fen);

    qvgtest::formChild<QCheckBox>(w, "randomCheckBox")->click();   // off: the row stays
    EXPECT_FALSE(settings->chess960_randomSelect);
    EXPECT_TRUE(qvgtest::formChild<QTableView>(w, "tableView")->isEnabled());
    // Switching random off keeps the position already drawn and just unlocks the table.
    EXPECT_EQ(w.selectedFenString(), fen);
    qvgtest::formChild<QCheckBox>(w, "randomCheckBox")->click();
    EXPECT_TRUE(settings->chess960_randomSelect);
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(w, "idxSpinBox")->isEnabled());

    // A number outside the table chooses nothing.
    settings->chess960_randomSelect = false;
    settings->chess960_lastSid = 5000;
    // A second widget is needed because the number is taken up when the widget is built.
    Chess960PositionSelectorWidget none;
    EXPECT_TRUE(none.selectedFenString().isEmpty());
    // The number that matched no row is replaced by 0 in the settings.
    EXPECT_EQ(settings->chess960_lastSid, 0);
}

TEST_F(Chess960Test, CancelKeepsTheStoredNumber)
{
    settings->chess960_randomSelect = false;
    settings->chess960_lastSid = 7;
    Chess960PositionSelectorDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Chess960 All Positions");
    // Moving the box alone must not touch the stored number; after the cancel it is still 7.
    qvgtest::formChild<QSpinBox>(dialog, "idxSpinBox")->setValue(100);
    qvgtest::formChild<QPushButton>(dialog, "cancelBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(settings->chess960_lastSid, 7);
    // Cancel left the box at 100, so the same dialog can be accepted afterwards and now stores
    // that number.
    qvgtest::formChild<QPushButton>(dialog, "okBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFenString(),
              QString::fromStdString(quorvel::ChessBoard960::index2Fen(100)));
    EXPECT_EQ(settings->chess960_lastSid, 100);
}

}  // namespace
