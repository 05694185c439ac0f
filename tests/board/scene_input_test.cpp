// Scene: moves by offscreen mouse, the promotion picker, the editor, the
// wheel, the keyboard cursor and user arrows.
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include "board/annotations/arrow.h"
#include "board/marks/targethighlights.h"
#include "board/pieces/pieceg.h"
#include "board/widgets/jeiqipieceselectdialog.h"
#include "common/modalanswer.h"
#include "common/testdata.h"
#include "scenetesthelper.h"

using namespace quorvel;
using namespace scenetest;

namespace {

// Fixture for input on a single board view with no engine. The helpers compare the game's board
// with the shown one and count the error sounds recorded so far.
class SceneInput : public SceneFixture {
protected:
    ClockAndBoard* game(const std::string& fen = std::string(), ChessVariant variant = ChessVariant::standard)
    {
        ClockAndBoard* view = makeView();
        newGame(view, fen, variant);
        return view;
    }
    static BoardCore* gameBoard(ClockAndBoard* view) { return view->scene()->getGame()->getBoard(); }
    bool waitPlies(ClockAndBoard* view, int n)
    {
        // Both boards must reach n plies, since the scene updates its own after the game's. The
        // view is settled even after a timeout, so the next mouse action does not meet a piece
        // still moving.
        const bool reached =
            waitUntil([&] { return plies(gameBoard(view)) == n && plies(view->scene()->getShowBoard()) == n; }, 3000);
        settle(view);
        return reached;
    }
    int errorSounds() const
    {
        int n = 0;
        for (const QUrl& u : *sounds) n += u.toString() == "qrc:/error.wav";
        return n;
    }
};

}  // namespace

TEST_F(SceneInput, DropAndClickToMove)
{
    ClockAndBoard* view = game();
    // Squares run from a8 = 0 along each rank to h1 = 63, so e2 is 6 * 8 + 4 = 52 and e4, two
    // ranks up, is 52 - 16 = 36.
    drag(view, 52, 36);   // e2-e4
    ASSERT_TRUE(waitPlies(view, 1));
    click(view, 12);      // e7: selected
    EXPECT_EQ(view->scene()->getBoardG()->getSelectedPos(), 12);
    click(view, 28);      // e5
    ASSERT_TRUE(waitPlies(view, 2));
    // Piece type 6 is a pawn. The tests below also use 1 for the king, 2 for the queen, 3 for the
    // rook and 0 for an empty square.
    EXPECT_EQ(pieceOn(gameBoard(view), 28).type, 6);
    EXPECT_EQ(errorSounds(), 0);
}

TEST_F(SceneInput, CastlingByDroppingTheKingOnItsRook)
{
    {
        ClockAndBoard* view = game("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        // The king on e1 is dropped on its own rook on h1. This must be read as castling, not
        // refused: the king lands on g1 (62), the rook on f1 (61), and it counts as one ply.
        drag(view, 60, 63);
        ASSERT_TRUE(waitPlies(view, 1));
        EXPECT_EQ(pieceOn(gameBoard(view), 62).type, 1);
        EXPECT_EQ(pieceOn(gameBoard(view), 61).type, 3);
        // The board item is polled because the drawn pieces may reach their squares later than the
        // position does.
        ASSERT_TRUE(waitUntil([&] { return view->scene()->getBoardG()->pieceTypeAt(62).type == 1; }, 3000));
    }
    {
        // Here the castling rights name the rook files, H and A, instead of K and Q. The same drag
        // must give the same squares.
        ClockAndBoard* view = game("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", ChessVariant::chess960);
        ASSERT_EQ(gameBoard(view)->variant, ChessVariant::chess960);
        drag(view, 60, 63);
        ASSERT_TRUE(waitPlies(view, 1));
        EXPECT_EQ(pieceOn(gameBoard(view), 62).type, 1);
        EXPECT_EQ(pieceOn(gameBoard(view), 61).type, 3);
    }
}

TEST_F(SceneInput, EnPassantByTwoClicksAndByClickingTheTarget)
{
    // The passed pawn leaves the game and the board item alike.
    enum Way { twoClicks, targetOnly };
    struct Case {
        const char* label;
        std::string fen;
        int from, dest;
        Way way;
        std::string after;
    };
    const Case cases[] = {
        {"white, two clicks", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 27, 20, twoClicks, "4k3/8/4P3/8/8/8/8/4K3 b - - 0 1"},
        {"black, the target only", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 35, 44, targetOnly,
         "4k3/8/8/8/8/4p3/8/4K3 w - - 0 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClockAndBoard* view = game(c.fen);
        // In the second case the pawn is never selected: a click on e3 is enough, because the d4
        // pawn is the only black piece that can go there.
        if (c.way == twoClicks) click(view, c.from);
        click(view, c.dest);
        ASSERT_TRUE(waitPlies(view, 1));
        // The whole FEN is compared, so the en passant square must be cleared too. The move number
        // stays 1 after White's capture and becomes 2 after Black's.
        EXPECT_EQ(gameBoard(view)->getFen(false, false), c.after);
        // The captured pawn stands beside the start square, not on the target. White going 27 to
        // 20 removes the pawn on 28, and Black going 35 to 44 the one on 36.
        const int passed = c.dest < c.from ? c.dest + 8 : c.dest - 8;
        EXPECT_EQ(view->scene()->getBoardG()->pieceTypeAt(passed).type, 0);
        EXPECT_EQ(view->scene()->getBoardG()->pieceTypeAt(c.dest).type, 6);
    }
}

TEST_F(SceneInput, PromotionAutomaticByPickerAndEscape)
{
    settings->engine_autoQueenPromotion = true;
    {
        ClockAndBoard* view = game("8/P6k/8/8/8/8/8/K7 w - - 0 1");
        drag(view, 8, 0);
        ASSERT_TRUE(waitPlies(view, 1));
        EXPECT_EQ(pieceOn(gameBoard(view), 0).type, 2);
    }
    settings->engine_autoQueenPromotion = false;
    {
        ClockAndBoard* view = game("k7/8/8/8/8/8/p7/7K b - - 0 1");
        std::vector<std::pair<int, Side>> offered;
        // The handler must be set up before the drag, because it is the drop that opens the
        // dialog.
        qvgtest::whenShown<JeiqiPieceSelectDialog>([&](JeiqiPieceSelectDialog* dialog) {
            // All the buttons are listed before one is clicked, since the click may close the
            // dialog. Their order is checked below: four choices, from 2 to 5.
            for (const auto& b : dialog->buttons()) offered.emplace_back(b.first, Side::black);
            for (const auto& b : dialog->buttons()) {
                if (b.first == 5) b.second->click();
            }
        });
        drag(view, 48, 56);
        ASSERT_TRUE(waitPlies(view, 1));
        EXPECT_EQ(pieceOn(gameBoard(view), 56).type, 5);
        EXPECT_EQ(pieceOn(gameBoard(view), 56).side, Side::black);
        ASSERT_EQ(offered.size(), 4u);
        EXPECT_EQ(offered[0].first, 2);
        EXPECT_EQ(offered[3].first, 5);
    }
    {
        ClockAndBoard* view = game("k7/8/8/8/8/8/p7/7K b - - 0 1");
        qvgtest::whenShown<JeiqiPieceSelectDialog>(
            [](JeiqiPieceSelectDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        // Clearing the list makes the count cover this drop alone. Cancelling must give one error
        // sound, no ply, and the pawn back on a2.
        sounds->clear();
        drag(view, 48, 56);
        ASSERT_TRUE(waitUntil([&] { return errorSounds() >= 1; }, 10000));
        EXPECT_EQ(plies(gameBoard(view)), 0);
        EXPECT_EQ(errorSounds(), 1);
        EXPECT_EQ(view->scene()->getBoardG()->pieceTypeAt(48).type, 6);
    }
}

TEST_F(SceneInput, ClickOnAnEmptySquareWithOneCandidate)
{
    ClockAndBoard* view = game();
    click(view, 45);   // f3: the knight and the pawn reach it
    // Nothing is expected to happen, so there is no condition to wait for. The spin gives an
    // unwanted move time to show up.
    spin(100);
    EXPECT_EQ(plies(gameBoard(view)), 0);
    click(view, 44);   // e3: only the e-pawn
    ASSERT_TRUE(waitPlies(view, 1));
    EXPECT_EQ(pieceOn(gameBoard(view), 44).type, 6);
}

TEST_F(SceneInput, NoLiftingWithoutMovesAndPiecesComeBack)
{
    ClockAndBoard* view = game();
    drag(view, 56, 40);   // the a1 rook cannot move
    spin(100);
    EXPECT_EQ(plies(gameBoard(view)), 0);
    // The rook is shut in by its own pawn and knight, so it is never lifted. The drag is then no
    // attempted move, and no error sound follows.
    EXPECT_EQ(errorSounds(), 0);
    ASSERT_NE(view->scene()->getBoardG()->pieceAt(56), nullptr);
    EXPECT_TRUE(view->scene()->getBoardG()->pieceAt(56)->isVisible());

    // Dropped off the board: back on its square.
    QWidget* port = view->graphicsView()->viewport();
    // The cursor is put at the same corner that the release event reports, so both agree that the
    // drop is off the board.
    QCursor::setPos(port->mapToGlobal(QPoint(1, 1)));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, viewPoint(view, 52));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    spin(50);
    ASSERT_NE(view->scene()->getBoardG()->pieceAt(52), nullptr);
    EXPECT_TRUE(view->scene()->getBoardG()->pieceAt(52)->isVisible());
    EXPECT_EQ(plies(gameBoard(view)), 0);
}

TEST_F(SceneInput, AMoveWhileReviewingReachesNoGame)
{
    ClockAndBoard* view = game();
    drag(view, 52, 36);
    ASSERT_TRUE(waitPlies(view, 1));
    drag(view, 12, 28);
    ASSERT_TRUE(waitPlies(view, 2));
    view->scene()->goPrev();
    ASSERT_TRUE(waitUntil([&] { return plies(view->scene()->getShowBoard()) == 1; }, 3000));
    settle(view);
    sounds->clear();
    // Black is to move in the reviewed position, so d7-d5 would be legal there. In the game itself
    // it is White's turn.
    drag(view, 11, 27);   // no lifting while reviewing
    spin(100);
    EXPECT_EQ(plies(gameBoard(view)), 2);
    EXPECT_EQ(errorSounds(), 0);
    click(view, 27);      // d5: only d7-d5 reaches it, which fits the reviewed position only
    spin(200);
    EXPECT_EQ(plies(gameBoard(view)), 2);
    // The refused move must cost the player nothing but an error sound: the game goes on without a
    // result.
    EXPECT_EQ(resultOf(gameBoard(view)).result, ResultType::noresult);
    EXPECT_EQ(errorSounds(), 1);
}

TEST_F(SceneInput, EditorTable)
{
    ClockAndBoard* view = makeView(boardPurposeEditor);
    Scene* scene = view->scene();
    EXPECT_TRUE(scene->isEditing());
    // The same board pointer is read after every edit below, so the edits must change this board
    // in place.
    BoardCore* b = scene->getShowBoard();
    int modified = 0;
    QObject::connect(scene, &Scene::signalEditModified, [&] { ++modified; });

    EXPECT_TRUE(scene->editingDuty(1));
    EXPECT_EQ(b->getFen(false, false).substr(0, 15), "8/8/8/8/8/8/8/8");
    EXPECT_TRUE(scene->editingDuty(3, 1, Side::white, 60));
    EXPECT_TRUE(scene->editingDuty(3, 1, Side::black, 4));
    EXPECT_TRUE(scene->editingDuty(3, 6, Side::white, 52));
    // A refused placement still returns true, so the return value proves nothing here. The check
    // that square 0 is empty does.
    EXPECT_TRUE(scene->editingDuty(3, 6, Side::white, 0));   // no pawn on the last rank
    EXPECT_TRUE(scene->editingDuty(3, 9, Side::white, 40));  // no such piece
    EXPECT_EQ(pieceOn(b, 0).type, 0);
    EXPECT_EQ(pieceOn(b, 52).type, 6);
    EXPECT_TRUE(scene->editingDuty(5, -1, Side::black));
    EXPECT_EQ(b->side, Side::black);
    EXPECT_TRUE(scene->editingDuty(6));
    // Duty 6 mirrors the board top to bottom: the pawn on e2 (52) moves to e7 (12) and keeps its
    // file. Duty 7 then changes the side of the pieces and leaves them where they are.
    EXPECT_EQ(pieceOn(b, 12).type, 6);
    const Side flippedSide = pieceOn(b, 12).side;
    EXPECT_TRUE(scene->editingDuty(7));
    EXPECT_NE(pieceOn(b, 12).side, flippedSide);
    // Codes 4 and 12 return false, unlike the refused placements above.
    EXPECT_FALSE(scene->editingDuty(4));
    EXPECT_FALSE(scene->editingDuty(12));
    EXPECT_TRUE(scene->editingDuty(2));
    EXPECT_EQ(pieceOn(b, 52).type, 6);
    EXPECT_GE(modified, 6);

    // Dragging: onto its own square changes nothing; off the board deletes it.
    drag(view, 52, 52);
    EXPECT_EQ(pieceOn(b, 52).type, 6);
    drag(view, 52, 36);
    EXPECT_EQ(pieceOn(b, 36).type, 6);
    EXPECT_EQ(pieceOn(b, 52).type, 0);
    QWidget* port = view->graphicsView()->viewport();
    QCursor::setPos(port->mapToGlobal(QPoint(1, 1)));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, viewPoint(view, 36));
    // No release is sent. By the time the press returns, the pawn is gone from the position and
    // from the board item alike.
    EXPECT_EQ(pieceOn(b, 36).type, 0);
    EXPECT_EQ(view->scene()->getBoardG()->pieceAt(36), nullptr);
}

TEST_F(SceneInput, WheelStepsWithACooldown)
{
    ClockAndBoard* view = game();
    int n = 0;
    for (auto m : {std::make_pair(52, 36), std::make_pair(12, 28), std::make_pair(62, 45)}) {
        drag(view, m.first, m.second);
        ASSERT_TRUE(waitPlies(view, ++n));
    }
    Scene* scene = view->scene();
    auto wheel = [&](int delta) {
        // The event goes straight to the scene, past the viewport, so the test sets the exact
        // delta. A negative delta steps back, a positive one forward.
        QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
        event.setDelta(delta);
        QCoreApplication::sendEvent(scene, &event);
    };
    wheel(-120);
    wheel(-120);   // inside the cool-down: ignored
    ASSERT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == 2; }, 2000));
    // Two steps back from 3 plies would end at 1. The extra wait shows that the second event was
    // dropped and not just delayed.
    spin(150);
    EXPECT_EQ(plies(scene->getShowBoard()), 2);
    // The cool-down has to be over before the small delta is tried. Otherwise that event would be
    // ignored for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return scene->wheelCooldown < 0; }, 2000));
    wheel(20);     // too small
    spin(150);
    EXPECT_EQ(plies(scene->getShowBoard()), 2);
    wheel(120);
    EXPECT_TRUE(waitUntil([&] { return plies(scene->getShowBoard()) == 3; }, 2000));
}

TEST_F(SceneInput, KeyboardCursorTable)
{
    settings->accessibility_on = true;
    settings->accessibility_voice = true;
    ClockAndBoard* view = game();
    Scene* scene = view->scene();
    BoardG* item = scene->getBoardG();
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(scene, &press);
    };
    // With -1 no square holds the cursor, and the first arrow key puts it on a4 (4 * 8 = 32)
    // instead of stepping from a square.
    item->cursorPos = -1;
    key(Qt::Key_Right);
    EXPECT_EQ(item->cursorPos, 32);   // a4
    // At the edges the cursor stays put and does not wrap: Up and Left do nothing on a8, nor Down
    // and Right on h1. Elsewhere Down adds 8, as from 1 to 9.
    item->cursorPos = 0;
    key(Qt::Key_Up);
    EXPECT_EQ(item->cursorPos, 0);
    key(Qt::Key_Left);
    EXPECT_EQ(item->cursorPos, 0);
    key(Qt::Key_Right);
    EXPECT_EQ(item->cursorPos, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(item->cursorPos, 9);
    item->cursorPos = 63;
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    EXPECT_EQ(item->cursorPos, 63);
    ASSERT_FALSE(speech->empty());

    // Select e2, then e4.
    item->cursorPos = 52;
    // The list is emptied so that the last entry must come from the Space key. Space selects the
    // piece and Return plays the move.
    speech->clear();
    key(Qt::Key_Space);
    EXPECT_EQ(item->getSelectedPos(), 52);
    ASSERT_FALSE(speech->empty());
    EXPECT_TRUE(speech->back().startsWith("e 2"));
    item->cursorPos = 44;
    key(Qt::Key_Up);
    EXPECT_EQ(item->cursorPos, 36);
    key(Qt::Key_Return);
    EXPECT_TRUE(waitPlies(view, 1));

    // The setting is read at each key press, so switching it off stops the cursor in a view that
    // is already open.
    settings->accessibility_on = false;
    item->cursorPos = 10;
    key(Qt::Key_Left);
    EXPECT_EQ(item->cursorPos, 10);
}

TEST_F(SceneInput, UserArrowsAndMasks)
{
    ClockAndBoard* view = game();
    BoardG* item = view->scene()->getBoardG();
    auto userArrows = [&] {
        int n = 0;
        // Only user arrows from e2 to e4 count, so no other arrow on the board can affect the
        // result.
        for (Arrow* a : item->arrows()) n += a->type == arrowTypeUser && a->from == 52 && a->to == 36;
        return n;
    };
    rightDrag(view, 52, 36);   // the setting is off: nothing
    EXPECT_EQ(userArrows(), 0);
    settings->user_mask_mode = true;
    rightDrag(view, 52, 36);
    EXPECT_EQ(userArrows(), 1);
    // The same drag again takes the arrow away. A drag that ends on its own start square toggles a
    // mask there instead, as the checks on square 20 show.
    rightDrag(view, 52, 36);
    EXPECT_EQ(userArrows(), 0);
    rightDrag(view, 20, 20);
    EXPECT_NE(item->userMaskGroup(20), nullptr);
    rightDrag(view, 20, 20);
    EXPECT_EQ(item->userMaskGroup(20), nullptr);
}

TEST_F(SceneInput, AVariationByMouse)
{
    settings->showVariationHelp = false;
    ClockAndBoard* view = game();
    drag(view, 52, 36);
    ASSERT_TRUE(waitPlies(view, 1));
    drag(view, 12, 28);
    ASSERT_TRUE(waitPlies(view, 2));
    Scene* scene = view->scene();
    scene->variation_edit(true);   // at 1... e5: back to the position after 1. e4
    ASSERT_TRUE(scene->variation_mode());
    EXPECT_EQ(plies(scene->getShowBoard()), 1);
    drag(view, 10, 26);            // 1... c5
    ASSERT_TRUE(waitUntil([&] { return plies(gameBoard(view)) == 3; }, 3000));
    // Variation moves are appended to the same flat history as the main line: e4 is entry 0, e5
    // entry 1 and c5 entry 2, with vr telling them apart.
    const Hist c5 = gameBoard(view)->getHistAt(2);
    EXPECT_EQ(c5.move.from, 10);
    EXPECT_EQ(c5.vr.level, 1);
    EXPECT_EQ(c5.vr.index, 0);
    EXPECT_EQ(c5.vr.flag, 1);
    scene->variation_edit(false);

    // A second variation at the same move takes the next index.
    scene->goLast();
    settle(view);
    scene->goMoveAtPly(2);
    settle(view);
    scene->variation_edit(true);
    drag(view, 11, 27);            // 1... d5
    // d5 becomes entry 3. It also replaces 1... e5, so it is a sibling of c5 with index 1 and not
    // a continuation of it.
    ASSERT_TRUE(waitUntil([&] { return plies(gameBoard(view)) == 4; }, 3000));
    EXPECT_EQ(gameBoard(view)->getHistAt(3).vr.index, 1);
    scene->variation_edit(false);

    qvgtest::TempDir out;
    const QString path = QString::fromStdString(out.file("variation.pgn"));
    ASSERT_TRUE(scene->saveGame(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The writer's layout of a variation is its own ("(1... c5)" or "( c5)").
    EXPECT_TRUE(QString::fromUtf8(text).contains(QRegularExpression("\\((1\\.\\.\\.)? ?c5\\)"))) << text.constData();
    // The external check runs only where the program is found. The regular expression above needs
    // ')' right after c5, which also shows that d5 was not written into the same variation.
    const std::string checker = qvgtest::findProgram("pgn-extract");
    if (!checker.empty()) {
        QProcess check;
        check.start(QString::fromStdString(checker), {"-r", path});
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0);
        EXPECT_FALSE(check.readAllStandardError().contains("rror"));
    }
}
