// The small board views: copies of boards and move lines, the move
// counter, purposes, the PV boards' routing and the board pictures.
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>

#include "board/scene/scene.h"
#include "board/scenetesthelper.h"
#include "common/formchild.h"
#include "core/board/boardfactory.h"
#include "panels/boardview/boardviewpicturesource.h"
#include "panels/boardview/boardviews.h"
#include "panels/movelist/movelist.h"
#include "panels/pvboards/pvwidget.h"
#include "uikit/lib/uilib.h"

namespace {

using scenetest::waitUntil;

// Drives the small board views through their public calls and named form children, then reads the
// result from the scene's two boards: the one holding the whole line and the one standing at the
// shown ply. Most tests let the fixture create and own the views, and build source boards by
// playing moves on a fresh board. The views copy what they are given, so a source board may be
// destroyed right after the call. The same fixture serves the PV panel, the board pictures, the
// move list and the piece label.
constexpr int e2 = 52, e4 = 36, e7 = 12, e5 = 28, g1 = 62, f3 = 45, b8 = 1, c6 = 18;

// Squares count from a8 = 0 along each rank and down the board, so e2 is 6 * 8 + 4 = 52 and f3 is
// 5 * 8 + 5 = 45. Fields other than from and dest keep their defaults.
quorvel::MoveFull mv(int from, int dest)
{
    quorvel::MoveFull move;
    move.from = from;
    move.dest = dest;
    return move;
}

const QString startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Fixture that owns the views made by its tests and destroys them before the base fixture is torn
// down.
class BoardViewTest : public scenetest::SceneFixture {
protected:
    template <class View>
    View* make()
    {
        // Made without a parent, so that owned is the only owner; a parent would delete the view
        // as well. It is shown because the tests ask isVisible(), which is false for any child of
        // a hidden window.
        auto* view = new View(nullptr);
        owned.emplace_back(view);
        view->resize(300, 360);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
    void TearDown() override
    {
        // The views go while everything the base fixture set up still stands.
        owned.clear();
        SceneFixture::TearDown();
    }

    // A board of the variant after the moves, owned by the caller.
    static std::unique_ptr<quorvel::BoardCore> boardAfter(quorvel::ChessVariant variant, const std::string& fen,
                                                          const std::vector<quorvel::MoveFull>& moves)
    {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(variant));
        board->newGame(fen);
        // EXPECT and not ASSERT, because ASSERT macros need a function returning void. An illegal
        // move is reported, yet the board is still returned, with fewer plies.
        for (const auto& m : moves) EXPECT_TRUE(board->checkMake(m.from, m.dest, 0));
        return board;
    }

    std::vector<std::unique_ptr<QWidget>> owned;
};

TEST_F(BoardViewTest, ALineStopsAtItsFirstIllegalMove)
{
    auto* view = make<EmbededBoardViewWidget>();
    ASSERT_NE(view->scene()->getGame(), nullptr);
    // The third move finds e2 empty, since the pawn left it with the first. The line ends there,
    // and g1-f3 is not tried although it would be legal.
    view->showLine(startFen, {mv(e2, e4), mv(e7, e5), mv(e2, e4), mv(g1, f3)}, quorvel::ChessVariant::standard);
    EXPECT_EQ(plies(view->scene()->getBoard()), 2);
    EXPECT_EQ(plies(view->scene()->getShowBoard()), 2);
    // Two plies make one full move, and the view stands at the end of the line: shown 1 of 1, with
    // a way back but none forward.
    EXPECT_EQ(qvgtest::formChild<QLabel>(*view, "moveInfoLabel")->text(), "1/1");
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*view, "goPrevBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(*view, "goNextBtn")->isEnabled());
}

TEST_F(BoardViewTest, TheCounterNamesShownAndLastFullMoves)
{
    auto* view = make<EmbededBoardViewWidget>();
    view->showLine(startFen, {mv(e2, e4), mv(e7, e5), mv(g1, f3), mv(b8, c6)}, quorvel::ChessVariant::standard);
    EXPECT_EQ(qvgtest::formChild<QLabel>(*view, "moveInfoLabel")->text(), "2/2");
    // goMoveAtPly() counts plies while the label counts full moves, so ply 2 of 4 reads "1/2".
    view->scene()->goMoveAtPly(2);
    EXPECT_EQ(plies(view->scene()->getShowBoard()), 2);
    EXPECT_EQ(qvgtest::formChild<QLabel>(*view, "moveInfoLabel")->text(), "1/2");
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*view, "goNextBtn")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*view, "goLastBtn")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*view, "autoPlayBtn")->isEnabled());
    // Ply 0 is the position before the first move; the label shows 0 and there is nothing earlier
    // to go to.
    view->scene()->goMoveAtPly(0);
    EXPECT_EQ(qvgtest::formChild<QLabel>(*view, "moveInfoLabel")->text(), "0/2");
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(*view, "goFirstBtn")->isEnabled());
}

TEST_F(BoardViewTest, ALineReplaysWhenAutoPlayWasOn)
{
    auto* view = make<EmbededBoardViewWidget>();
    view->showLine(startFen, {mv(e2, e4), mv(e7, e5)}, quorvel::ChessVariant::standard);
    // showLine() leaves the view at the last ply, so it is taken back to the start to give auto
    // play something to play.
    view->scene()->goFirst();
    view->scene()->goAutoNext();
    ASSERT_NE(view->scene()->autoMode, 0);
    // Showing a new line while auto play runs must keep it running and start before the end.
    // Standing at ply 3 at once would mean that there was nothing left to replay.
    view->showLine(startFen, {mv(e2, e4), mv(e7, e5), mv(g1, f3)}, quorvel::ChessVariant::standard);
    EXPECT_NE(view->scene()->autoMode, 0);
    EXPECT_LT(plies(view->scene()->getShowBoard()), 3);
    // Stops the replay before the view is taken down.
    view->scene()->turnOffAutoNext();
}

TEST_F(BoardViewTest, BoardsAreCopiedAndOtherVariantsReplaceTheBoard)
{
    auto* view = make<EmbededBoardViewWidget>();
    quorvel::Game* game = view->scene()->getGame();
    auto standard = boardAfter(quorvel::ChessVariant::standard, startFen.toStdString(), {mv(e2, e4)});
    view->showBoard(standard.get(), -1);
    // Kept to compare addresses: the game must hold a board of its own and not the caller's. It is
    // not read after the next showBoard(), which replaces the board.
    const quorvel::BoardCore* first = game->getBoard();
    EXPECT_EQ(first->variant, quorvel::ChessVariant::standard);
    EXPECT_EQ(plies(first), 1);
    EXPECT_NE(first, standard.get());

    const std::string fen960 = "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1";
    auto chess960 = boardAfter(quorvel::ChessVariant::chess960, fen960, {});
    // The game's board is a standard one, so another variant cannot be copied into it and the game
    // gets a new board object.
    view->showBoard(chess960.get(), -1);
    EXPECT_EQ(game->getBoard()->variant, quorvel::ChessVariant::chess960);
    const quorvel::BoardCore* second = game->getBoard();
    EXPECT_EQ(second->getFen(false, false), chess960->getFen(false, false));

    // The same variant again is copied into the board the game has.
    auto again = boardAfter(quorvel::ChessVariant::chess960, fen960, {});
    view->showBoard(again.get(), 0);
    // The same address as before shows that the board was reused and not replaced.
    EXPECT_EQ(game->getBoard(), second);
    // The caller's board is never kept.
    chess960.reset();
    // Both sources are gone before the view is read again, so a view that had kept either pointer
    // would now be reading freed memory.
    again.reset();
    EXPECT_EQ(view->scene()->getShowBoard()->variant, quorvel::ChessVariant::chess960);

    // A null board is ignored, and the game keeps the board it has.
    view->showBoard(nullptr, 0);
    EXPECT_EQ(game->getBoard(), second);

    // The overload with a FEN needs no source board. The change back to standard replaces the
    // board once more, now with no plies.
    view->showBoard(startFen, quorvel::ChessVariant::standard);
    EXPECT_EQ(game->getBoard()->variant, quorvel::ChessVariant::standard);
    EXPECT_EQ(plies(game->getBoard()), 0);
    EXPECT_FALSE(qvgtest::formChild<QLabel>(*view, "indexLabel")->isVisible());
}

TEST_F(BoardViewTest, PurposesDecideInputButtonsAndTheAutoBox)
{
    auto* embedded = make<EmbededBoardViewWidget>();
    auto* editor = make<EditBoardViewWidget>();
    auto* pv = make<PvBoardViewWidget>();
    // Only the editor takes input on its board; the embedded view shows a position and leaves its
    // clock and board disabled.
    EXPECT_FALSE(embedded->clockAndBoard()->isEnabled());
    EXPECT_TRUE(editor->clockAndBoard()->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(*embedded, "autoCheckBox")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(*pv, "autoCheckBox")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(*pv, "analysisBtn")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*embedded, "analysisBtn")->isVisible());
    EXPECT_EQ(qvgtest::formChild<QToolButton>(*pv, "goNextBtn")->styleSheet(), "border:0px");
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*embedded, "goNextBtn")->styleSheet().isEmpty());
    EXPECT_EQ(embedded->sizeHint(), QSize(100, 120));
    EXPECT_EQ(qvgtest::formChild<QLabel>(*embedded, "moveInfoLabel")->objectName(), "moveInfoLabel");
    EXPECT_EQ(qvgtest::formChild<QToolButton>(*embedded, "copyBtn")->toolTip(), "Copy PGN into clipboard");

    // The PV board's box writes the setting; another purpose's writes nothing.
    ASSERT_TRUE(settings->pv_auto);
    qvgtest::formChild<QCheckBox>(*pv, "autoCheckBox")->setChecked(false);
    EXPECT_FALSE(settings->pv_auto);
    EXPECT_FALSE(pv->isAutoDisplayPv());
    // Loading again shows that the change was stored and not merely held in memory.
    settings->load();
    EXPECT_FALSE(settings->pv_auto);
    pv->setAutoDisplayPv(true);
    EXPECT_TRUE(settings->pv_auto);
    EXPECT_TRUE(pv->isAutoDisplayPv());
    // The box is hidden in an embedded view but can still be set from code. The view then answers
    // from its own box, while the shared setting stays as the PV board left it.
    qvgtest::formChild<QCheckBox>(*embedded, "autoCheckBox")->setChecked(false);
    EXPECT_TRUE(settings->pv_auto);
    EXPECT_FALSE(embedded->isAutoDisplayPv());

    embedded->showBoardIndex(3);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(*embedded, "indexLabel")->isVisible());
    EXPECT_EQ(qvgtest::formChild<QLabel>(*embedded, "indexLabel")->text(), "3) ");
    // A negative index hides the label; index 3 above is shown as "3) ".
    embedded->showBoardIndex(-1);
    EXPECT_FALSE(qvgtest::formChild<QLabel>(*embedded, "indexLabel")->isVisible());

    // Despite its name this leaves the analysis button visible; the move buttons and the counter
    // go.
    embedded->hideAllBtns();
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(*embedded, "goFirstBtn")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(*embedded, "moveInfoLabel")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*embedded, "analysisBtn")->isVisible());
}

TEST_F(BoardViewTest, TheAnalysisButtonTwiceLeavesTheBoardInItsSplitter)
{
    // Analysis is switched on with no analysers configured, and the view must still report that it
    // is analysing.
    settings->analysis_analysers.clear();
    auto* view = make<EmbededBoardViewWidget>();
    qvgtest::formChild<QToolButton>(*view, "analysisBtn")->click();
    ASSERT_NE(qvgtest::formChild<QSplitter>(*view, "splitter"), nullptr);
    EXPECT_TRUE(view->isAnalysing());
    qvgtest::formChild<QToolButton>(*view, "analysisBtn")->click();
    EXPECT_FALSE(view->isAnalysing());
    ASSERT_NE(qvgtest::formChild<QSplitter>(*view, "splitter"), nullptr);
    // Ending the analysis must remove only what it had added. The board stays in the splitter as
    // its single widget, and the splitter itself survives.
    EXPECT_EQ(qvgtest::formChild<QSplitter>(*view, "splitter")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QSplitter>(*view, "splitter")->widget(0), view->clockAndBoard());
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(*view, "analysisBtn")->icon().isNull());
}

TEST_F(BoardViewTest, MoveArrowsReplaceEachOther)
{
    auto* view = make<EmbededBoardViewWidget>();
    view->showBoard(startFen, quorvel::ChessVariant::standard);
    BoardG* item = view->scene()->getBoardG();
    view->showMoves({quorvel::Move(e2, e4, 0), quorvel::Move(g1, f3, 0)}, 0xff00ff00u);
    // The board item has other children besides arrows, so the counts are compared with this one.
    // Each arrow is one child: two arrows give the base plus 2, the single move leaves the base
    // plus 1, and clearing returns to the base.
    const int two = item->childItems().size();
    view->showMove(e7, e5, 0xffff0000u);
    EXPECT_EQ(item->childItems().size(), two - 1);
    view->clearMoveArrows();
    EXPECT_EQ(item->childItems().size(), two - 2);
}

TEST_F(BoardViewTest, APreviewAsksForATabOnlyForAGameWithAnIndex)
{
    // An id of -1 builds a preview without a game; one can be given to its scene later.
    PreviewBoardViewWidget preview(nullptr, boardPurposeActiveGame, false, -1);
    EXPECT_EQ(preview.gameIdNumber, -1);
    EXPECT_EQ(preview.scene()->getGame(), nullptr);
    QSignalSpy events(CustomEventMng::instance, &CustomEventMng::signalCustomEvent);
    // Without a game there is nothing to open, so no event of any type is sent.
    preview.requestOpenTabToView();
    EXPECT_EQ(events.count(), 0);

    ClockAndBoard* main = makeView();
    main->scene()->createGame(quorvel::ChessVariant::standard, SceneBasic::createFromFen, QString(),
                              quorvel::GameType::normal, -1);
    quorvel::Game* game = main->scene()->getGame();
    ASSERT_NE(game, nullptr);
    // The preview joins the game that the tab already shows and creates none of its own.
    preview.scene()->createWithGame(game);
    const int idx = game->getIdx();
    QTest::mouseClick(&preview, Qt::RightButton);
    QList<int> tabRequests;
    for (const QList<QVariant>& args : events) {
        const auto event = args.at(0).value<CustomEvent>();
        // Other events may pass through the same signal, so only requests for a tab are collected.
        // Their value is the game's index, not its id number.
        if (event.type == CustomEventType::showGameInTab) tabRequests << event.value;
    }
    // A request is due only for a game whose index is not negative, so the expectation follows the
    // index this game was given.
    if (idx >= 0) {
        EXPECT_EQ(tabRequests, QList<int>({idx}));
    } else {
        EXPECT_TRUE(tabRequests.isEmpty());
    }
    // The preview is local and is destroyed when this test returns, before TearDown, so its scene
    // leaves the view state first.
    preview.scene()->setupViewState(SceneBasic::viewStateNone);
}

TEST_F(BoardViewTest, PvRoutingAndLabels)
{
    PvWidget panel;
    panel.resize(400, 300);
    panel.show();
    struct Case {
        const char* name;
        std::vector<quorvel::MoveFull> moves;
        bool two;
        int board;
    };
    // A line belongs to the side that was to move at its start, not to the side to move now. After
    // e2-e4 black is to move, but one ply was played, so white began and the line goes to board 0.
    const Case cases[] = {
        {"white to move, no plies", {}, true, 0},
        {"black to move after one ply: white's line", {mv(e2, e4)}, true, 0},
        {"two plies, white to move", {mv(e2, e4), mv(e7, e5)}, true, 0},
        {"one board asked", {mv(e2, e4)}, false, 0},
    };
    for (const Case& c : cases) {
        auto board = boardAfter(quorvel::ChessVariant::standard, startFen.toStdString(), c.moves);
        // The checks follow without running the event loop, so the panel has to handle the signal
        // within the emit. A queued delivery would also come after the board of this round is
        // destroyed.
        emit panel.signalShowBoard(board.get(), c.two, -1);
        PvBoardViewWidget* target = c.board ? qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1") : qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget0");
        EXPECT_EQ(plies(target->scene()->getBoard()), int(c.moves.size())) << c.name;
        // The second board and both name labels appear together, and only when two boards are
        // asked for.
        EXPECT_EQ(qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1")->isVisible(), c.two) << c.name;
        EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "nameLabel0")->isVisible(), c.two) << c.name;
        EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "nameLabel1")->isVisible(), c.two) << c.name;
    }
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "nameLabel0")->text(), "white");
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "nameLabel1")->text(), "black");

    // Black to move with no plies: black's line, on board 1.
    auto black = boardAfter(quorvel::ChessVariant::standard,
                            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {});
    // With no plies the side to move is also the side that began, so this position goes to board
    // 1.
    emit panel.signalShowBoard(black.get(), true, -1);
    EXPECT_EQ(qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1")->scene()->getBoard()->getFen(false, false), black->getFen(false, false));
    auto blackLine = boardAfter(quorvel::ChessVariant::standard,
                                "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {mv(e7, e5)});
    // After e7-e5 white is to move, yet black began, so the line stays on board 1. The last
    // argument is the ply to show: the copy holds one ply while the shown board stands at 0.
    emit panel.signalShowBoard(blackLine.get(), true, 0);
    EXPECT_EQ(plies(qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1")->scene()->getBoard()), 1);
    EXPECT_EQ(plies(qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1")->scene()->getShowBoard()), 0);

    // A one-board request afterwards hides board 1 and the labels again.
    auto single = boardAfter(quorvel::ChessVariant::standard, startFen.toStdString(), {mv(e2, e4), mv(e7, e5), mv(g1, f3)});
    // Three plies from the start position leave black to move, and the line is still white's.
    emit panel.signalShowBoard(single.get(), false, -1);
    EXPECT_FALSE(qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1")->isVisible());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(panel, "nameLabel0")->isVisible());
    EXPECT_EQ(plies(qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget0")->scene()->getBoard()), 3);
    // Asking for two boards with a null board does not bring board 1 back.
    emit panel.signalShowBoard(nullptr, true, -1);
    EXPECT_FALSE(qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1")->isVisible());

    EXPECT_TRUE(PvWidget::isWhitesLine(single.get()));
    EXPECT_FALSE(PvWidget::isWhitesLine(black.get()));
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(*qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget1"), "autoCheckBox")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(*qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget0"), "autoCheckBox")->isVisible());
    // The panel's switch goes through to the same setting that the box on a PV board writes.
    panel.setAutoDisplayPv(false);
    EXPECT_FALSE(panel.isAutoDisplayPv());
    EXPECT_FALSE(settings->pv_auto);
    panel.setAutoDisplayPv(true);
    EXPECT_TRUE(panel.isAutoDisplayPv());
    panel.showAutoDisplayPv(false);
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(*qvgtest::formChild<PvBoardViewWidget>(panel, "pvBoardViewWidget0"), "autoCheckBox")->isVisible());
    EXPECT_EQ(panel.sizeHint(), QSize(100, 120));
}

TEST_F(BoardViewTest, BoardPicturesComeFromAnEmbeddedView)
{
    // Makes the embedded view the source of board pictures, which UiLib then uses without being
    // handed a view.
    BoardViewPictureSource::install();
    auto board = boardAfter(quorvel::ChessVariant::standard, startFen.toStdString(), {mv(e2, e4), mv(e7, e5)});
    for (int height : {60, 200}) {
        const QString html = UiLib::board2ImageHtml(board.get(), 1, height);
        ASSERT_TRUE(html.startsWith("<img style='background-color:transparent;' src='data:image/png;base64, "));
        // "base64, " is 8 characters long, so at points to the first character of the data. The
        // subtraction of 2 below leaves out the two characters that close the tag.
        const int at = html.indexOf("base64, ") + 8;
        const QImage image =
            QImage::fromData(QByteArray::fromBase64(html.mid(at, html.size() - at - 2).toLatin1()), "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.height(), height);
    }
    // The cast relies on install() above: the source in use must be the one it set up.
    auto* source = static_cast<BoardViewPictureSource*>(BoardPictureSource::get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->view()->getPurpose(), boardPurposeEmbedded);
    // The view stands at the asked ply of its own copy.
    EXPECT_EQ(plies(source->view()->scene()->getShowBoard()), 1);
    // Rendering at ply 1 moved only the copy; the caller's board still stands at its second ply.
    EXPECT_EQ(plies(board.get()), 2);
    // The factory is shared by the whole program, so it is taken out again for the tests that
    // follow.
    BoardPictureSource::setFactory(nullptr);
}

}  // namespace

namespace {

// While a view is taken down its board (and the scene) goes before the
// move list; the list then shows nothing rather than a scene that is gone.
TEST_F(BoardViewTest, AMoveListOutlivingItsSceneShowsNothing)
{
    // Created by hand and not through make(), because the test has to delete the scene while the
    // list is still alive.
    auto* scene = new Scene(boardPurposeEmbedded);
    auto* list = make<MoveList>();
    list->attachScene(scene);
    EXPECT_EQ(list->scene(), scene);
    delete scene;
    // The list must notice that the scene is gone and answer null, not hand out the old address.
    EXPECT_EQ(list->scene(), nullptr);
    // Rebuilding without a scene is allowed and gives an empty text.
    list->setupMoveList();
    EXPECT_TRUE(list->toPlainText().trimmed().isEmpty()) << list->toPlainText().toStdString();
}

TEST_F(BoardViewTest, AViewWithAMoveListRendersTheLine)
{
    auto* view = make<EmbededBoardMoveListViewWidget>();
    ASSERT_NE(view->moveList(), nullptr);
    ASSERT_NE(qvgtest::formChild<QSplitter>(*view, "splitter"), nullptr);
    // Two widgets here, the board and its move list, where a plain embedded view has the board
    // alone.
    EXPECT_EQ(qvgtest::formChild<QSplitter>(*view, "splitter")->count(), 2);
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(*view, "movesCheckBox")->isVisible());
    EXPECT_EQ(view->moveList()->scene(), view->scene());
    view->showLine(startFen, {mv(e2, e4), mv(e7, e5), mv(g1, f3)}, quorvel::ChessVariant::standard);
    // The list may be filled a little later than the board, so the test waits up to 3 seconds. Nf3
    // is the last move of the line, so seeing it means that the rendering got to the end.
    ASSERT_TRUE(waitUntil([&] { return view->moveList()->toPlainText().contains("Nf3"); }, 3000))
        << view->moveList()->toPlainText().toStdString();
    qvgtest::formChild<QCheckBox>(*view, "movesCheckBox")->setChecked(false);
    EXPECT_FALSE(view->moveList()->isVisible());

    // Without a move list the accessor answers null and the box that would toggle it stays hidden.
    auto* plain = make<EmbededBoardViewWidget>();
    EXPECT_EQ(plain->moveList(), nullptr);
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(*plain, "movesCheckBox")->isVisible());
}

}  // namespace

namespace {

TEST_F(BoardViewTest, APieceDroppedOffTheBoardAddsNothing)
{
    auto* editor = make<EditBoardViewWidget>();
    editor->showBoard(startFen, quorvel::ChessVariant::standard);
    // Local, so it is destroyed before TearDown deletes the editor whose scene it was given.
    PieceImgLabel label(editor->scene(), 5, quorvel::Side::white);
    // Qt::ReturnByValue picks the overload that returns a QPixmap and not a pointer.
    const QPixmap shown = label.pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(shown.isNull());
    EXPECT_LE(shown.width(), 40);
    EXPECT_LE(shown.height(), 40);
    label.show();
    QSignalSpy added(&label, &PieceImgLabel::signalAddNewPiece);
    // The pointer far away from every board view.
    QCursor::setPos(QPoint(5000, 5000));
    // QTest sends the press to the label wherever the pointer is, so the pointer had to be moved
    // separately to stand for a drop outside the board. Neither button may then report a new
    // piece.
    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mousePress(&label, Qt::RightButton);
    EXPECT_EQ(added.count(), 0);
}

}  // namespace
