// The scene base: board copies, navigation, the step queue and its
// animation, the database replay and the result text.
#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "board/texts/boardtext.h"
#include "core/board/boardfactory.h"
#include "scenebasictesthelper.h"

using namespace basictest;

namespace {

class SceneBasicTest : public BasicSceneFixture {};

// Three plies in from-to notation, enough to have a first, a middle and a last position. Scenes
// built from them start at the last one.
const char* const threeMoves = "e2e4 e7e5 g1f3";

}  // namespace

TEST_F(SceneBasicTest, WithoutAGameTheTitleIsAStarAndNothingWorks)
{
    TestScene s;
    EXPECT_EQ(s.getGameTitleString(), "*");
    EXPECT_FALSE(s.isWorking());
    EXPECT_FALSE(s.canGoBack());
    EXPECT_FALSE(s.canGoNext());
    EXPECT_EQ(s.getShowBoard(), nullptr);
    EXPECT_EQ(s.cloneMainBoard(), nullptr);
    // With no game a navigation request must be dropped: a step left in the queue would have no
    // board to act on.
    s.goNext();
    s.goPrev();
    EXPECT_EQ(s.queuedStepCount(), 0);
}

// Tells the two boards apart: plies() counts moves on the shown board, gamePlies() those on the
// game's own. goFirst and goLast jump at once, while goNext and goPrev queue a step, so settle()
// has to run before the ply is checked.
TEST_F(SceneBasicTest, NavigationWalksTheShowBoardOnly)
{
    TestScene* s = sceneWithMoves(threeMoves);
    ASSERT_EQ(s->plies(), 3);
    s->goFirst();
    EXPECT_EQ(s->plies(), 0);
    EXPECT_EQ(s->gamePlies(), 3);
    EXPECT_FALSE(s->followGame);
    EXPECT_TRUE(s->canGoNext());
    EXPECT_FALSE(s->canGoBack());

    s->goNext();
    s->settle();
    EXPECT_EQ(s->plies(), 1);
    s->goLast();
    EXPECT_EQ(s->plies(), 3);
    EXPECT_TRUE(s->followGame);
    EXPECT_FALSE(s->canGoNext());

    s->goPrev();
    // Following ends with the request itself, before the queued step has been made.
    EXPECT_FALSE(s->followGame);
    s->settle();
    EXPECT_EQ(s->plies(), 2);
    // The game's own board never moved.
    EXPECT_EQ(s->getGame()->getBoard()->histList.size(), 3u);
}

TEST_F(SceneBasicTest, GoMoveAtPlyWalksBothWaysAndSetsFollowing)
{
    TestScene* s = sceneWithMoves(threeMoves);
    struct Case {
        int ply, expected;
        bool follow;
    };
    // The cases run in order on one scene, each starting where the last one ended, so the walk
    // goes 3, 1, 3, 0, 3, 2. Ply 7 is past the end and stops at 3, which counts as the last ply
    // and turns following on.
    for (const Case& c : {Case{1, 1, false}, Case{3, 3, true}, Case{0, 0, false}, Case{7, 3, true},
                          Case{2, 2, false}}) {
        s->goMoveAtPly(c.ply);
        EXPECT_EQ(s->plies(), c.expected) << c.ply;
        EXPECT_EQ(s->followGame, c.follow) << c.ply;
    }
    const int reviews = s->reviews;
    // A negative ply leaves the board at 2 but still triggers one review.
    s->goMoveAtPly(-1);
    EXPECT_EQ(s->plies(), 2);
    EXPECT_EQ(s->reviews, reviews + 1);
}

TEST_F(SceneBasicTest, AnAnalysedGameDoesNotMoveByPly)
{
    TestScene* s = sceneWithMoves(threeMoves);
    s->getGame()->gameType = quorvel::GameType::wholeGameAnalysis;
    s->goMoveAtPly(1);
    EXPECT_EQ(s->plies(), 3);
    EXPECT_FALSE(s->canGoBack());
    s->getGame()->gameType = quorvel::GameType::normal;
}

TEST_F(SceneBasicTest, StepDurationsFollowTheCurrentTabAndTheQueue)
{
    TestScene* s = sceneWithMoves(threeMoves);
    s->currentTab = true;
    s->goFirst();
    s->goNext();
    s->goNext();
    // Two steps are queued. This tick starts the first and leaves one waiting, which is what
    // shortens the animation to 20 ms.
    s->tick();
    // One step still queued: the first is animated quickly.
    EXPECT_EQ(s->runningDuration(), 20);
    s->finishAnimation();
    s->tick();
    // Nothing waits behind the second step, so it gets the full 300 ms.
    EXPECT_EQ(s->runningDuration(), 300);
    s->settle();
    EXPECT_EQ(s->plies(), 2);

    // Another kind of game gets 200 ms; a scene of no current tab 3 ms.
    s->setGameTypeCopy(4);
    s->goNext();
    s->tick();
    EXPECT_EQ(s->runningDuration(), 200);
    s->settle();
    // The kind is put back first, so that the 3 ms below can come from currentTab alone.
    s->setGameTypeCopy(0);
    s->currentTab = false;
    s->goFirst();
    s->goNext();
    s->tick();
    EXPECT_EQ(s->runningDuration(), 3);
    s->settle();
    EXPECT_EQ(s->plies(), 1);
}

TEST_F(SceneBasicTest, ThreeQuickStepsMakeTwoAtOnceThenAnimateTheThird)
{
    TestScene* s = sceneWithMoves(threeMoves);
    s->currentTab = true;
    s->goFirst();
    s->goNext();
    s->goNext();
    s->goNext();
    // With three steps waiting, one tick makes two of them without animation, going from ply 0 to
    // 2, and leaves the third in the queue.
    s->tick();
    EXPECT_EQ(s->plies(), 2);
    EXPECT_FALSE(s->animation_isRunning());
    EXPECT_EQ(s->queuedStepCount(), 1);
    // The third step isn't started by the same tick; posted events are delivered first, and the
    // next tick animates it.
    QCoreApplication::sendPostedEvents();
    s->tick();
    EXPECT_TRUE(s->animation_isRunning());
    s->settle();
    EXPECT_EQ(s->plies(), 3);
    // The pieces stand where the game says.
    EXPECT_NE(s->getBoardG()->pieceAt(square("f3")), nullptr);
    EXPECT_EQ(s->getBoardG()->pieceAt(square("g1")), nullptr);
}

TEST_F(SceneBasicTest, WithoutAnimationAStepIsMadeAtOnce)
{
    settings->move_animation_mode = false;
    TestScene* s = sceneWithMoves(threeMoves);
    s->currentTab = true;
    s->goFirst();
    // Read after goFirst, so that the difference below counts the single step and not the jump.
    const int reviews = s->reviews;
    s->goNext();
    s->tick();
    EXPECT_FALSE(s->animation_isRunning());
    EXPECT_EQ(s->plies(), 1);
    EXPECT_EQ(s->reviews, reviews + 1);
    EXPECT_NE(s->getBoardG()->pieceAt(square("e4")), nullptr);
}

TEST_F(SceneBasicTest, AutoReplayLoopsToTheFirstPly)
{
    settings->move_autoPeriod = 30;
    TestScene* s = sceneWithMoves(threeMoves);
    EventRecorder events;
    s->goAutoNext();
    EXPECT_EQ(s->autoMode, 1);
    EXPECT_EQ(events.count(CustomEventType::autoNextChanged), 1);
    // At the last ply the replay starts again at once.
    EXPECT_EQ(s->plies(), 0);
    // The replay timer queues the steps and settle(1) carries them out while waiting. Reaching ply
    // 2 shows that the replay moves on by itself after the jump to ply 0.
    ASSERT_TRUE(qvgtest::waitFor([&] {
        s->settle(1);
        return s->plies() == 2;
    }));
    // A step made by hand ends the replay and sends a second autoNextChanged, the first having
    // come from its start.
    s->goNext();
    EXPECT_EQ(s->autoMode, 0);
    EXPECT_EQ(events.count(CustomEventType::autoNextChanged), 2);
}

TEST_F(SceneBasicTest, CloneMainBoardReplacesABoardOfAnotherVariant)
{
    TestScene* s = sceneWithMoves(threeMoves);
    s->goMoveAtPly(1);
    // A value the call can't produce for this game, so the 1 found later must have been written by
    // it.
    unsigned long ply = 99;
    quorvel::BoardCore* other = quorvel::createBoard(quorvel::ChessVariant::chess960);
    other->newGame("");
    // The returned board belongs to the caller, and other must not be used after this. The copy
    // holds the whole game, three moves, while ply receives the position being shown, 1.
    quorvel::BoardCore* copy = s->cloneMainBoard(other, ply);   // other is deleted
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->variant, quorvel::ChessVariant::standard);
    EXPECT_EQ(copy->histList.size(), 3u);
    EXPECT_EQ(ply, 1u);
    delete copy;

    TestScene empty;
    // Without a game the result is null and ply keeps the caller's value.
    ply = 7;
    EXPECT_EQ(empty.cloneMainBoard(nullptr, ply), nullptr);
    EXPECT_EQ(ply, 7u);
}

TEST_F(SceneBasicTest, TheResultShowsOnlyAtTheLastPly)
{
    TestScene* s = sceneWithMoves("f2f3 e7e5 g2g4 d8h4");
    // The result is set by hand on the game's board. Queen to h4 mates White, and a loss is
    // written "0-1", from White's side.
    s->getGame()->getBoard()->result = quorvel::Result(quorvel::ResultType::loss, quorvel::ReasonType::mate);
    // The shown board is a copy, so it has to be cloned again after the result is set and before
    // setupGameResult runs.
    s->cloneBoards();
    s->setupGameResult();
    BoardText* text = s->getBoardG()->getResultText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getResultString(), "0-1");
    // Ply 2 of 4 is not the end, so the same text item is emptied.
    s->goMoveAtPly(2);
    EXPECT_EQ(text->getResultString(), "");
}

TEST_F(SceneBasicTest, TheDatabaseReplayStopsAtItsEndAndSaysSo)
{
    settings->move_autoPeriod = 100000;   // the replay is driven by hand here
    const QString path = QString::fromStdString(dir.file("two.pgn"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Event \"A\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n"
               "[Event \"B\"]\n[White \"c\"]\n[Black \"d\"]\n[Result \"*\"]\n\n1. d4 d5 2. c4 *\n");
    // Closing writes out buffered data; the replay opens the file by its path next.
    file.close();

    TestScene* s = sceneWithMoves("");
    EventRecorder events;
    s->demoDatabase(path);
    EXPECT_EQ(s->autoMode, 2);
    // One game came from sceneWithMoves and the second is the first of the file. It is loaded with
    // both its plies but shown from ply 0.
    EXPECT_EQ(s->createdGames, 2);
    EXPECT_EQ(s->gamePlies(), 2);
    EXPECT_EQ(s->plies(), 0);
    EXPECT_EQ(events.count(CustomEventType::gameOpened), 1);

    EXPECT_TRUE(s->demoDatabaseNext());
    EXPECT_EQ(s->gamePlies(), 3);
    EXPECT_EQ(s->autoMode, 2);

    // The file holds two games, so the third request finds none: it returns false, ends the replay
    // and drops the reader.
    EXPECT_FALSE(s->demoDatabaseNext());
    EXPECT_EQ(s->autoMode, 0);
    EXPECT_EQ(s->demoReader, nullptr);
    EXPECT_EQ(s->createdGames, 3);   // no empty game was made
    EXPECT_EQ(events.events.last().type, CustomEventType::autoNextChanged);
    // A notice without a window comes up with the event loop.
    QCoreApplication::processEvents();
    // The box has no parent to search from, so it is looked up among the top-level widgets by its
    // object name.
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "demoDatabaseEndBox") box = qobject_cast<QMessageBox*>(w);
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    box->close();
}

TEST_F(SceneBasicTest, AReplayedTournamentGameFarBehindJumpsToTheEnd)
{
    // A period this long keeps the timer from firing during the test; the step it would queue is
    // appended by hand below.
    settings->move_autoPeriod = 100000;
    TestScene* s = sceneWithMoves("e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5");
    ASSERT_EQ(s->gamePlies(), 12);
    s->setGameTypeCopy(1);
    s->currentTab = true;
    s->goAutoNext();   // at the end: back to the first ply
    EXPECT_EQ(s->plies(), 0);
    s->makeMoveDirection_append(SceneBasic::forward);   // what the replay timer does
    s->tick();
    // One forward step from ply 0 would normally lead to ply 1. With 12 plies still ahead in a
    // game of kind 1, the board goes straight to the end, without animation and with nothing left
    // in the queue.
    EXPECT_EQ(s->plies(), 12);
    EXPECT_EQ(s->queuedStepCount(), 0);
    EXPECT_FALSE(s->animation_isRunning());
    s->turnOffAutoNext();
    s->setGameTypeCopy(0);
}
