// The database window's own rules: which view a path gets, which records
// reach the board and how, the title, the key button, reload and the mode
// switch.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QToolButton>

#include <memory>

#include "common/formchild.h"
#include "core/board/boardcore.h"
#include "dbui/window/dbtabhooks.h"
#include "dbui/window/dbviewer.h"
#include "dbui/window/dbwidget.h"
#include "game/model/game.h"
#include "panels/tableview/infobar.h"
#include "uikit/paths/filelistselector.h"
#include "windowfixture.h"

namespace {

using wintest::WinFixture;

// Each test here builds a real viewer on a path and a mode, acts on it directly and reads the
// outcome back through its getters, the shared settings or child widgets found by object name.
// Input comes in three ways: SQL records, move blobs passed to slots, and strings given to reload.
// winRecord and winMoves2 make such input, and winLastUci turns the last replayed move back into
// text for comparison. Requests to the main window land in the fixture's recording services
// object. Where an answer comes through the event loop, the test waits for it with a time limit.
class WindowViewer : public WinFixture {
protected:
    // A viewer that loads nothing by itself: its first load is left to the test.
    std::unique_ptr<DbViewer> viewer(const QString& path, bool listMode)
    {
        auto v = std::make_unique<DbViewer>(path, listMode, nullptr);
        // The unique_ptr owns the viewer. With delete-on-close left on, closing the window would
        // free it once and the pointer would free it a second time.
        v->setAttribute(Qt::WA_DeleteOnClose, false);
        return v;
    }
    // Text of the info bar's label, where load errors appear; empty means that nothing was
    // reported.
    static QString infoText(DbViewer& v) { return qvgtest::formChild<QLabel>(*v.dbWidget()->infoBar(), "label")->text(); }
};

QSqlRecord winRecord(const std::vector<std::pair<QString, QVariant>>& fields)
{
    QSqlRecord record;
    for (const auto& f : fields) {
        // An empty QVariant carries no type to declare, so such a field becomes a String column
        // holding null. {"FEN", QVariant()} thus still gives the record a FEN field, which differs
        // from leaving FEN out.
        QSqlField field(f.first, f.second.isNull() ? QVariant::String : f.second.type());
        field.setValue(f.second);
        record.append(field);
    }
    return record;
}

// The two-byte codes of a line of coordinate moves from the start.
QByteArray winMoves2(const std::vector<std::string>& uci)
{
    std::unique_ptr<quorvel::BoardCore> b(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    b->newGame("");
    QByteArray codes;
    for (const std::string& m : uci) {
        std::vector<quorvel::MoveFull> moves;
        // The list is rebuilt for every ply, because b->make changes both the position and the
        // side to move.
        b->genLegalOnly(moves, b->side);
        for (const auto& move : moves) {
            // A text that matches no legal move is skipped silently and the result comes out two
            // bytes short, so callers must pass legal moves in playing order.
            if (move.toCoordinateString(b->variant, quorvel::moveFormat_ucci, false) != m) continue;
            quorvel::Hist hist;
            hist.move = move;
            const uint16_t code = b->encode2Bytes(hist);
            // Low byte first: a code of 0x1234 is appended as 0x34, then 0x12. Two moves therefore
            // give four bytes.
            codes.append(static_cast<char>(code & 0xFF)).append(static_cast<char>(code >> 8));
            // Advancing the board lets the next text be matched against the replies to this move.
            b->make(move);
            break;
        }
    }
    return codes;
}

std::string winLastUci(const quorvel::BoardCore* board)
{
    // A missing board or one without moves gives an empty string, so a failed load shows up as a
    // failed comparison and not as a crash.
    if (!board || board->histList.empty()) return std::string();
    return board->histList.back().move.toCoordinateString(board->variant, quorvel::moveFormat_ucci, false);
}

TEST_F(WindowViewer, PathKindsChooseTheView)
{
    // The two flags are independent: .obk is a tree but no book, .zlv.db3 a book but no tree. The
    // .BIN row checks that the case of the ending does not matter.
    const struct {
        const char* path;
        bool tree, book;
    } cases[] = {
        {"/x/book.BIN", true, true},       {"/x/book.bin", true, true},   {"/x/book.vntr", true, true},
        {"/x/book.obk", true, false},      {"/x/book.zlv.db3", false, true}, {"/x/games.kelbo.db3", false, false},
        {"/x/games.pgn", false, false},    {"/x/pos.epd.db3", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DbViewer::viewAsTree(c.path), c.tree) << c.path;
        EXPECT_EQ(DbViewer::isBook(c.path), c.book) << c.path;
        auto v = viewer(c.path, false);
        // The table widget and the tree widget exclude each other. isHidden is asked because the
        // window is never shown here, and isVisible would be false for both.
        EXPECT_EQ(v->dbWidget()->isHidden(), c.tree) << c.path;
        EXPECT_EQ(v->findChild<QWidget*>("bookTreeViewWidget")->isHidden(), !c.tree) << c.path;
        // Export follows the book flag and not the view: it is hidden for .zlv.db3, which uses the
        // table, and offered for .obk, which uses the tree.
        EXPECT_EQ(v->findChild<QPushButton*>("exportBtn")->isHidden(), c.book) << c.path;
    }
}

TEST_F(WindowViewer, KeyButtonOnlyForTheExactStoredPath)
{
    const QString lower = QString::fromStdString(path("keyed.kelbo.db3"));
    const QString upper = QString::fromStdString(path("KEYED.KELBO.DB3"));
    // The two paths differ in case alone and a key is stored under both, yet the button is
    // expected for the lower-case one and not for the other.
    settings->storeEncryptKey(lower, "secret one");
    settings->storeEncryptKey(upper, "secret two");
    // The temporary viewer lives until the end of the full expression, so the child pointer is
    // still valid when isHidden runs.
    EXPECT_FALSE(viewer(lower, false)->findChild<QToolButton*>("keyMngBtn")->isHidden());
    EXPECT_TRUE(viewer(upper, false)->findChild<QToolButton*>("keyMngBtn")->isHidden());
    EXPECT_TRUE(viewer(QString::fromStdString(path("other.kelbo.db3")), false)
                    ->findChild<QToolButton*>("keyMngBtn")
                    ->isHidden());
}

TEST_F(WindowViewer, RecordsReachTheBoardByTheirFields)
{
    auto v = viewer(QString(), false);
    const QByteArray e4e5 = winMoves2({"e2e4", "e7e5"});
    const QByteArray d4 = winMoves2({"d2d4"});

    // A row of the games query: "GID", "FEN" and the move codes; Moves2 wins over Moves1.
    v->slot_showGameWithSqlRecord(quorvel::ChessVariant::standard,
                                  winRecord({{"GID", 7}, {"ID", 3}, {"FEN", QVariant()}, {"Moves2", e4e5},
                                             {"Moves1", QByteArray("\x01")}, {"Result", "1-0"}}));
    // GID wins over ID: the record holds both, 7 and 3.
    EXPECT_EQ(v->shownGameId(), 7);
    // The kind names the column the moves came from, here Moves2. Two plies ending in e7e5 confirm
    // that the one-byte Moves1 was not used.
    EXPECT_EQ(v->shownMoveKind(), 2);
    ASSERT_NE(v->shownBoard(), nullptr);
    EXPECT_EQ(v->shownBoard()->histList.size(), 2u);
    EXPECT_EQ(winLastUci(v->shownBoard()), "e7e5");
    EXPECT_EQ(v->shownBoard()->result.result, quorvel::ResultType::win);

    // A row of the EPD table: the position of "EPD", the id of "EID".
    v->slot_showGameWithSqlRecord(quorvel::ChessVariant::standard,
                                  winRecord({{"EID", 12}, {"EPD", "8/8/8/8/8/4k3/8/4K2R w K -"}, {"bm", "Rh3+"}}));
    EXPECT_EQ(v->shownGameId(), 12);
    // Kind 0 means that no coded move column was used. The single move on the board comes from
    // "bm": Rh3+ is played from the EPD position as h1h3.
    EXPECT_EQ(v->shownMoveKind(), 0);
    EXPECT_EQ(v->shownBoard()->histList.size(), 1u);
    EXPECT_EQ(winLastUci(v->shownBoard()), "h1h3");

    // Lower-case "moves" is a board field and its text is replayed.
    v->slot_showGameWithSqlRecord(quorvel::ChessVariant::standard, winRecord({{"ID", 4}, {"moves", "1. d4 d5 2. c4"}}));
    EXPECT_EQ(v->shownGameId(), 4);
    EXPECT_EQ(winLastUci(v->shownBoard()), "c2c4");

    // Ignored: no fields, a Players row, and "Moves" in capitals alone.
    for (const QSqlRecord& ignored :
         {QSqlRecord(), winRecord({{"ID", 5}, {"Name", "Somebody"}, {"Elo", 2100}}),
          winRecord({{"ID", 6}, {"Moves", "1. e4"}}), winRecord({{"GID", 8}, {"Moves1", d4}})}) {
        // The fourth record has a GID and proper Moves1 codes but no FEN field, and it is ignored
        // too. The id staying at 4 shows that the earlier game was not replaced.
        v->slot_showGameWithSqlRecord(quorvel::ChessVariant::standard, ignored);
        EXPECT_EQ(v->shownGameId(), 4);
    }
}

TEST_F(WindowViewer, ABoardOfAnotherVariantReplacesTheBoard)
{
    auto v = viewer(QString(), false);
    const QByteArray e4 = winMoves2({"e2e4"});
    v->slot_showGameWithBlob(quorvel::ChessVariant::standard, 1, 2, QString(), QString(), e4, QString());
    // Kept to compare addresses while the variant stays the same. It is not used after the
    // chess960 call, when the board it points to may be gone.
    const quorvel::BoardCore* first = v->shownBoard();
    v->slot_showGameWithBlob(quorvel::ChessVariant::standard, 2, 2, QString(), QString(), e4, "0-1");
    EXPECT_EQ(v->shownBoard(), first);
    // The board object is reused, but its result follows the new game: "0-1" becomes loss.
    EXPECT_EQ(v->shownBoard()->result.result, quorvel::ResultType::loss);
    v->slot_showGameWithBlob(quorvel::ChessVariant::chess960, 3, 0,
                             "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "1. g3", QByteArray(),
                             QString());
    EXPECT_EQ(v->shownBoard()->variant, quorvel::ChessVariant::chess960);
    // The text numbers its move 1 while the FEN stands at move 9; the move is still played.
    EXPECT_EQ(v->shownBoard()->histList.size(), 1u);
    // An empty result string must clear the loss left by the game before.
    EXPECT_TRUE(v->shownBoard()->result.isNone());
}

TEST_F(WindowViewer, TitleNamesTheVariant)
{
    auto v = viewer(QString(), false);
    EXPECT_EQ(v->windowTitle(), "Database Viewer");
    v->slot_setupTitle(quorvel::ChessVariant::standard);
    EXPECT_EQ(v->windowTitle(), "Database Viewer - standard");
    v->slot_setupTitle(quorvel::ChessVariant::chess960);
    EXPECT_EQ(v->windowTitle(), "Database Viewer - chess960");
    // An unknown variant removes the suffix, so the name of the previous variant does not linger.
    v->slot_setupTitle(quorvel::ChessVariant::unknown);
    EXPECT_EQ(v->windowTitle(), "Database Viewer");
}

TEST_F(WindowViewer, ReloadFollowsTheListAndTheText)
{
    // An empty recent list and an empty path: nothing is loaded.
    auto v = viewer(QString(), true);
    // reload is called directly, so the test need not wait for the viewer's own delayed first
    // load.
    v->reload(QString(), true);
    EXPECT_TRUE(infoText(*v).isEmpty());
    // Loading with nothing chosen yet is no error either.
    v->loadDb();
    EXPECT_TRUE(infoText(*v).isEmpty());
    EXPECT_FALSE(v->findChild<FileListSelector*>("fileListSelector")->isHidden());

    // A path that is no file joins the list, and the load says why it stops.
    const QString missing = QString::fromStdString(path("missing.kelbo.db3"));
    v->reload(missing, true);
    // Must stop the test here if it fails, since first() on an empty list is not allowed.
    ASSERT_FALSE(settings->dbNameList.items.isEmpty());
    // The path is put at the top of the list even though its load fails.
    EXPECT_EQ(settings->dbNameList.items.first().path, missing);
    EXPECT_EQ(v->findChild<FileListSelector*>("fileListSelector")->getCurrentString(), missing);
    EXPECT_EQ(infoText(*v), "Fatal Error: Path is empty or not a file");

    // Text mode hides the list and takes the string as it is.
    v->reload("[Event \"a\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n1. d4 *\n", false);
    EXPECT_FALSE(v->isListMode());
    EXPECT_TRUE(v->findChild<FileListSelector*>("fileListSelector")->isHidden());
    // In text mode getPath returns the PGN text itself, not a file name.
    EXPECT_TRUE(v->getPath().startsWith("[Event"));

    // Back to the list with a path: the list's top entry is shown.
    const QString other = QString::fromStdString(path("other.pgn"));
    v->reload(other, true);
    EXPECT_TRUE(v->isListMode());
    // The newest entry goes on top: other.pgn now stands before the missing file added earlier.
    EXPECT_EQ(settings->dbNameList.items.first().path, other);
    EXPECT_EQ(v->findChild<FileListSelector*>("fileListSelector")->getCurrentString(), other);
}

TEST_F(WindowViewer, ModeSwitchFlipsTheSettingAndAsksTheShell)
{
    // Set before the viewer is built, because the label offers the opposite of the current form:
    // true gives "Show as a panel", and false, further down, gives "Show as a dialog".
    settings->db_dlgmode = true;
    const QString file = QString::fromStdString(path("games.kelbo.db3"));
    auto v = viewer(file, false);
    auto box = v->findChild<QCheckBox*>("switchModeCheckBox");
    EXPECT_EQ(box->text(), "Show as a panel");
    box->click();
    EXPECT_FALSE(settings->db_dlgmode);
    EXPECT_FALSE(box->isChecked());
    // The setting flips within the click, but the request may arrive later, so the event loop has
    // to run. The assertion also protects the front() calls below from an empty vector.
    ASSERT_TRUE(wintest::winWaitFor([this]() { return !services.showDbCalls.empty(); }, 10000));
    EXPECT_EQ(services.showDbCalls.size(), 1u);
    EXPECT_EQ(services.showDbCalls.front().first, file);
    // The second value is the list mode, handed on as the viewer was built: false.
    EXPECT_FALSE(services.showDbCalls.front().second);

    // A window built in panel form offers the dialog.
    EXPECT_EQ(viewer(file, false)->findChild<QCheckBox*>("switchModeCheckBox")->text(), "Show as a dialog");
}

TEST_F(WindowViewer, SettingsButtonAsksForTheDatabasePage)
{
    auto v = viewer(QString(), false);
    // -1 stands for "no request yet"; the wait below ends on a value of 0 or more.
    int seen = -1;
    // The viewer is the context object, so the connection ends when it is destroyed.
    QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, v.get(), [&seen](CustomEvent e) {
        if (e.type == CustomEventType::showSettingsDialog) seen = e.value;
    });
    v->findChild<QToolButton*>("settingsBtn")->click();
    ASSERT_TRUE(wintest::winWaitFor([&seen]() { return seen >= 0; }, 10000));
    EXPECT_EQ(seen, 2);
}

}  // namespace
