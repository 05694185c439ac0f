// The tournament openings dialog: what OK checks, stores and saves.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "common/formchild.h"
#include "dialogsfixture.h"
#include "prefs/books/bookmngwidget.h"
#include "tourui/dialogs/tourbookdlg.h"

using namespace tourdialogs;

namespace {

// Drives the openings dialog through its named child widgets and a click on OK, then reads the
// outcome from the shared tourMng and from the settings file. The parameterised suite covers
// openings that OK refuses; the plain tests cover accepted ones, the two select-type combos and
// the embedded book editor. DialogsFixture empties fenMovesMap and sets the types to allnew and
// none beforehand, so an opening found afterwards was put there by the test. The dialog fills its
// fields from tourMng while it is built, so stored state has to be set before TourBookDlg is
// constructed.
const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White to move while the black king stands in check from the rook on e1.
const char* const sideNotToMoveInCheck = "4k3/8/8/8/8/8/8/K3R3 w - - 0 1";

// One refused input. The name becomes the test's suffix, so it must hold no spaces or punctuation;
// the message is compared with the whole text of the box.
struct Refusal {
    const char* name;
    const char* fen;
    const char* moves;
    const char* message;
};

class TourBookDlgTest : public DialogsFixture {};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the fixture's own.
class TourBookDlgRefusal : public DialogsFixture, public ::testing::WithParamInterface<Refusal> {};

}  // namespace

TEST_P(TourBookDlgRefusal, KeepsTheDialogOpenAndWritesNoOpening)
{
    const Refusal& c = GetParam();
    TourBookDlg dlg(nullptr);
    // isVisible() is false for a window that was not shown, so the check that the dialog stays
    // open needs this.
    dlg.show();
    // Index 1 is allnewsequence, which differs from the fixture's allnew; the last check can
    // therefore tell that OK stored it.
    qvgtest::formChild<QComboBox>(dlg, "openingSelectTypeComboBox")->setCurrentIndex(1);
    qvgtest::formChild<QLineEdit>(dlg, "alloneFenLineEdit")->setText(c.fen);
    qvgtest::formChild<QLineEdit>(dlg, "alloneSanMoveLineEdit")->setText(c.moves);
    // Set up before the click, because a modal box may keep click() from returning until it is
    // answered.
    auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();
    ASSERT_TRUE(qvgtest::waitFor([&] { return box->seen; }));

    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, c.message);
    EXPECT_TRUE(dlg.isVisible());
    // 0 is also the result of a dialog that has not been closed, so it is the visibility check
    // above that rules out a reject.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(tourMng.bookMng.fenMovesMap.count(quorvel::ChessVariant::standard), 0u);
    EXPECT_FALSE(tourFileWritten());
    // The select types are stored before any check.
    EXPECT_EQ(tourMng.bookMng.selectType, quorvel::BookSelectType::allnewsequence);
}

// The FEN cases go from plain garbage to a position with one king a side that fails on the check
// alone. TwoWhiteKings also carries a move, and the FEN message still wins. In IllegalSan two good
// moves come first, then Ke3 fails because the king on e1 is two ranks away. In SanNotFromTheFen
// the pawn on e2 can reach e3 or e4, not e5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TourBookDlgRefusal,
    ::testing::Values(Refusal{"GarbageFen", "not a fen at all", "", "Error: opening FEN is invalid"},
                      Refusal{"TwoWhiteKings", "4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "e4", "Error: opening FEN is invalid"},
                      Refusal{"SideNotToMoveInCheck", sideNotToMoveInCheck, "", "Error: opening FEN is invalid"},
                      Refusal{"IllegalSan", "", "e4 e5 Ke3", "Error: opening SAN string is invalid"},
                      Refusal{"SanNotFromTheFen", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e5",
                              "Error: opening SAN string is invalid"},
                      Refusal{"WordsForMoves", startFen, "hello world", "Error: opening SAN string is invalid"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(TourBookDlgTest, MovesAloneAreReadFromTheStartPositionAndStoredWithoutFen)
{
    TourBookDlg dlg(nullptr);
    qvgtest::formChild<QLineEdit>(dlg, "alloneSanMoveLineEdit")->setText("  e4 e5 Nf3  ");
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    auto it = tourMng.bookMng.fenMovesMap.find(quorvel::ChessVariant::standard);
    // An ASSERT, since the iterator is dereferenced right after.
    ASSERT_NE(it, tourMng.bookMng.fenMovesMap.end());
    // The start position is implied: the fen stays empty, while the three half-moves are trimmed
    // and parsed into three hist entries.
    EXPECT_TRUE(it->second.fen.empty());
    EXPECT_EQ(it->second.moves, "e4 e5 Nf3");
    EXPECT_EQ(it->second.hist.size(), 3u);
    EXPECT_TRUE(tourFileWritten());
}

TEST_F(TourBookDlgTest, FenAloneIsStoredWithNoMoves)
{
    const char* fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    TourBookDlg dlg(nullptr);
    qvgtest::formChild<QLineEdit>(dlg, "alloneFenLineEdit")->setText(fen);
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();

    // Stops here on a refusal, as at() below would throw for a missing key.
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const auto& opening = tourMng.bookMng.fenMovesMap.at(quorvel::ChessVariant::standard);
    EXPECT_EQ(opening.fen, fen);
    EXPECT_TRUE(opening.moves.empty());
    EXPECT_TRUE(opening.hist.empty());
}

TEST_F(TourBookDlgTest, BothEmptyRemovesTheOpeningAndSaves)
{
    quorvel::FenMoves old;
    old.setup("", "d4 d5");
    tourMng.setFixedOpening(quorvel::ChessVariant::standard, &old);

    TourBookDlg dlg(nullptr);
    // Shows that the old opening was there to remove; without it the empty map below would prove
    // little.
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(dlg, "alloneSanMoveLineEdit")->text(), "d4 d5");
    // Spaces count as empty, so with no FEN either, OK takes this as a removal and not as a bad
    // SAN string.
    qvgtest::formChild<QLineEdit>(dlg, "alloneSanMoveLineEdit")->setText("   ");
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(tourMng.bookMng.fenMovesMap.count(quorvel::ChessVariant::standard), 0u);
    ASSERT_TRUE(tourFileWritten());
    Json::Value json;
    ASSERT_TRUE(quorvel::JsonSavable::loadFromJsonFile(tourPath, json, true));
    const Json::Value& fenMoves = json["openings"]["fen-moves"];
    // Either a missing key or an empty container means that no opening was saved.
    EXPECT_TRUE(fenMoves.isNull() || fenMoves.empty()) << json["openings"].toStyledString();
}

TEST_F(TourBookDlgTest, OneOpeningForAllGamesDisablesThePairChoiceAndHidesTheHint)
{
    TourBookDlg dlg(nullptr);
    dlg.show();
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text(), "(A new opening for a new game)");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dlg, "infoLabel")->isVisible());
    qvgtest::formChild<QComboBox>(dlg, "openingSelectTypeComboBox")->setCurrentIndex(2);
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(dlg, "bookForPairComboBox")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(dlg, "infoLabel")->isVisible());
    // Code can still change a disabled combo, and OK stores its value all the same: index 2 gives
    // one2games.
    qvgtest::formChild<QComboBox>(dlg, "bookForPairComboBox")->setCurrentIndex(2);
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();
    EXPECT_EQ(tourMng.bookMng.selectType, quorvel::BookSelectType::allone);
    EXPECT_EQ(tourMng.bookMng.pairSelectType, quorvel::BookPairSelectType::one2games);
}

TEST_F(TourBookDlgTest, StoredTypeNoneShowsNoItemAndOkKeepsIt)
{
    tourMng.setOpeningSelectTypes(quorvel::BookSelectType::none, quorvel::BookPairSelectType::one);
    TourBookDlg dlg(nullptr);
    // No item stands for none, so the index is -1, and OK must not turn that into a real type.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(dlg, "openingSelectTypeComboBox")->currentIndex(), -1);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(dlg, "bookForPairComboBox")->currentIndex(), 1);
    qvgtest::formChild<QPushButton>(dlg, "okBtn")->click();
    EXPECT_EQ(tourMng.bookMng.selectType, quorvel::BookSelectType::none);
}

TEST_F(TourBookDlgTest, TheBookEditorWorksOnTheTournamentBooks)
{
    TourBookDlg dlg(nullptr);
    BookMngWidget* books = qvgtest::formChild<BookMngWidget>(dlg, "bookMngWidget");
    // Compares addresses, so the editor must hold tourMng itself and not a copy of its books.
    EXPECT_EQ(books->manager(), static_cast<quorvel::GameMng*>(&tourMng));
    EXPECT_EQ(qvgtest::formChild<QLabel>(*books, "noteLabel")->text(), "Accept: Polyglot, ZLV, PGN, EPD books");
}
