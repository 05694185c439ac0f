// The clocks: which sides a widget has, how a side lays out, the time text
// and its blinking colon, what a tick shows for each kind of game, the
// comment line and the dock's content.
#include <QCoreApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "board/clock/clockbriefwidget.h"
#include "board/clock/clockside.h"
#include "board/clock/clockwidget.h"
#include "board/widgets/enginebriefwidget.h"
#include "scenebasictesthelper.h"

using namespace basictest;
using quorvel::Side;
using quorvel::TimeControlMode;

namespace {

// Drives the clock widgets by hand: a test sets mode, time and state on the game, calls doTick()
// and reads the labels. attached() builds the chain this needs, a scene with moves, a view on that
// scene and a clock given the view, through which the clock finds its game. Layout tests skip the
// chain and create a ClockWidget alone, after writing the setting under test. Changes made to the
// game show in the labels only after a tick.
class ClockTest : public BasicSceneFixture {
protected:
    // Objects go in the reverse order of their making: the clock was given the view, and the view
    // was built on the scene that the base class handles last.
    void TearDown() override
    {
        clock.reset();
        view.reset();
        BasicSceneFixture::TearDown();
    }

    // A clock widget attached to a view of a scene whose game has moves.
    ClockWidget* attached(const std::string& moves, BoardPurpose purpose = boardPurposeMain, int side = 0,
                          bool both = true)
    {
        sceneWithMoves(moves);
        view = std::make_unique<QGraphicsView>(scene.get());
        clock = std::make_unique<ClockWidget>(nullptr, purpose, side, both);
        clock->show();
        // From here on ticks have a game to read; the widget reaches it through the scene of this
        // view.
        clock->setGraphicsView(view.get());
        return clock.get();
    }

    // Sets one side's mode and its remaining seconds. timeLeft is indexed 0 for black and 1 for
    // white, so setClock(Side::white, mode, 100) writes timeLeft[1] = 100. Tests call it for both
    // sides, because each has its own mode.
    void setClock(Side side, TimeControlMode mode, double left)
    {
        quorvel::Game* g = scene->getGame();
        g->gameTimeController.getTimeController(side).mode = mode;
        g->gameTimeController.timeLeft[side == Side::black ? 0 : 1] = left;
    }

    std::unique_ptr<QGraphicsView> view;
    std::unique_ptr<ClockWidget> clock;
};

}  // namespace

TEST_F(ClockTest, AMainBoardWidgetOfOneSideHasOnlyThatSide)
{
    // With the last argument false, the third picks the side: 0 gives black and 1 gives white.
    // With it true, both sides exist whatever the third says.
    ClockWidget black(nullptr, boardPurposeMain, 0, false);
    EXPECT_NE(black.blackSide(), nullptr);
    EXPECT_EQ(black.whiteSide(), nullptr);
    ClockWidget white(nullptr, boardPurposeMain, 1, false);
    EXPECT_EQ(white.blackSide(), nullptr);
    EXPECT_NE(white.whiteSide(), nullptr);
    ClockWidget both(nullptr, boardPurposeMain, 0, true);
    EXPECT_NE(both.blackSide(), nullptr);
    EXPECT_NE(both.whiteSide(), nullptr);
    // Other purposes always get both sides; the preview has no comment line.
    ClockWidget preview(nullptr, boardPurposeActiveGame, 0, false);
    EXPECT_NE(preview.blackSide(), nullptr);
    EXPECT_NE(preview.whiteSide(), nullptr);
    EXPECT_EQ(preview.commentLabel(), nullptr);
    EXPECT_EQ(preview.sizeHint(), QSize(100, 30));
}

// Positions 3 and 4 are the compact ones: the sides are stacked without spacing under a top margin
// of 6. The other positions put them side by side, 12 apart, with no top margin.
TEST_F(ClockTest, PositionsChooseTheArrangement)
{
    for (int position = 0; position <= 5; position++) {
        settings->clock_position = position;
        ClockWidget w(nullptr, boardPurposeMain, 0, true);
        const bool compact = position == 3 || position == 4;
        auto* layout = qobject_cast<QVBoxLayout*>(w.layout());
        ASSERT_NE(layout, nullptr) << position;
        QBoxLayout* row = qobject_cast<QBoxLayout*>(layout->itemAt(0)->layout());
        ASSERT_NE(row, nullptr) << position;
        // Comparing two truth values checks both directions at once: compact positions must stack,
        // and the others must not.
        EXPECT_EQ(row->direction() == QBoxLayout::TopToBottom, compact) << position;
        EXPECT_EQ(row->spacing(), compact ? 0 : 12) << position;
        EXPECT_EQ(layout->contentsMargins().top(), compact ? 6 : 0) << position;
        // White comes first in the row.
        EXPECT_EQ(row->itemAt(0)->widget(), w.whiteSide()) << position;
        // The marker of a two-sided black clock sits outside unless compact.
        QBoxLayout* sideRow = w.blackSide()->rowLayout();
        ASSERT_NE(sideRow, nullptr) << position;
        // The parent of the info row is the layout holding name and time. When it is item 0 of the
        // side row, the marker comes after it, at the outer end; in compact positions something
        // else must be first.
        EXPECT_EQ(sideRow->itemAt(0)->layout() == w.blackSide()->infoRowLayout()->parent(), !compact) << position;
    }
}

TEST_F(ClockTest, NamePositionsMirrorForBlack)
{
    struct Case {
        int mode;
        bool whiteNameFirst, blackNameFirst;
    };
    // Modes 0 and 1 treat both sides alike, name first or name last. Modes 2 and 3 mirror them: in
    // mode 2 White's name comes first and Black's last, and in mode 3 it is the other way round.
    for (const Case& c : {Case{0, true, true}, Case{1, false, false}, Case{2, true, false}, Case{3, false, true}}) {
        settings->clock_namePosition = c.mode;
        ClockWidget w(nullptr, boardPurposeMain, 0, true);
        EXPECT_EQ(w.whiteSide()->infoRowLayout()->itemAt(0)->widget() == w.whiteSide()->nameLabel(),
                  c.whiteNameFirst)
            << c.mode;
        EXPECT_EQ(w.blackSide()->infoRowLayout()->itemAt(0)->widget() == w.blackSide()->nameLabel(),
                  c.blackNameFirst)
            << c.mode;
    }
    // Above and under stack the labels instead.
    settings->clock_namePosition = 5;
    ClockWidget w(nullptr, boardPurposeMain, 0, true);
    // Stacked labels need no horizontal row, so callers of infoRowLayout() must expect null in
    // such a mode.
    EXPECT_EQ(w.whiteSide()->infoRowLayout(), nullptr);
}

TEST_F(ClockTest, TimeTexts)
{
    ClockSide side(nullptr, Side::white, boardPurposeMain, true);
    struct Case {
        double seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded: 3725.9 becomes 3725 seconds, which is 1 hour, 2 minutes
    // and 5 seconds, and 59.9 stays 00:59. Negative times are cut towards zero with the sign in
    // front, so -5.5 gives -00:05. The hours part is left out when it is zero.
    for (const Case& c : {Case{3725.9, "1:02:05"}, Case{59.9, "00:59"}, Case{0, "00:00"}, Case{-5.5, "-00:05"},
                          Case{36000, "10:00:00"}}) {
        side.showClockNumber(c.seconds);
        EXPECT_EQ(side.timeLabel()->text(), QString("<font color=#000000>%1</font>").arg(c.text)) << c.seconds;
        // isHidden() tells whether the label itself was hidden. isVisible() would be false here in
        // any case, since the side is never shown.
        EXPECT_FALSE(side.timeLabel()->isHidden());
    }
}

TEST_F(ClockTest, TheMoversColonBlinksAndTheOtherStaysPlain)
{
    attached("");
    // The colon blinks only while the game is playing, so the state has to be set before the
    // ticks.
    scene->getGame()->setState(quorvel::GameState::playing);
    setClock(Side::white, TimeControlMode::standard, 3725.9);
    setClock(Side::black, TimeControlMode::standard, 59.9);
    ClockSide* white = clock->whiteSide();
    ClockSide* black = clock->blackSide();
    QStringList whiteTexts;
    // Three ticks show a full cycle: the second text differs from the first, and the third equals
    // it again.
    for (int i = 0; i < 3; i++) {
        clock->doTick();
        whiteTexts << white->timeLabel()->text();
        EXPECT_EQ(black->timeLabel()->text(), "<font color=#000000>00:59</font>");
    }
    // State 0 marks the side to move and 2 the side that is not.
    EXPECT_EQ(white->toMoveState(), 0);
    EXPECT_EQ(black->toMoveState(), 2);
    const QString black_ = "<font color=black>:</font>", gray = "<font color=gray>:</font>";
    EXPECT_NE(whiteTexts[0], whiteTexts[1]);
    EXPECT_EQ(whiteTexts[0], whiteTexts[2]);
    for (const QString& t : whiteTexts) {
        EXPECT_TRUE(t.contains(black_) || t.contains(gray)) << t.toStdString();
        // The whole text is wrapped in the highlight colour, and the 1 after the tag is the hour
        // of 3725.9 seconds.
        EXPECT_TRUE(t.startsWith("<font color=#ffffff>1")) << t.toStdString();
    }
    // The colours of the side to move are the highlight ones.
    EXPECT_EQ(white->textColor(), QColor(Qt::white));
    EXPECT_EQ(black->textColor(), QColor(Qt::black));
    EXPECT_EQ(white->nameLabel()->text(),
              QString::fromStdString(scene->getGame()->getPlayer(Side::white)->getDisplayName()));
}

// Only a running clock blinks, and a game that is over has nobody to move.
TEST_F(ClockTest, OnlyARunningClockBlinksAndAnOverGameHasNobodyToMove)
{
    using quorvel::GameState;
    struct Case {
        GameState state;
        bool result;   // the board holds 1-0
        // A toMoveState() value rather than a flag: 0 when White is to move, 2 when nobody is.
        int whiteToMove;
        bool blinks;
    };
    const Case cases[] = {
        {GameState::playing, false, 0, true},
        {GameState::pausing, false, 0, false},
        {GameState::ready, false, 0, false},
        {GameState::playing, true, 2, false},   // ended by a move, the state not yet changed
        {GameState::stopped, true, 2, false},
    };
    const QString blink = "<font color=";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // Each case starts with a new scene and clock, so a result set on one board cannot carry
        // over to the next case.
        attached("");
        quorvel::Game* g = scene->getGame();
        if (c.result) g->getBoard()->result = quorvel::Result(quorvel::ResultType::win, quorvel::ReasonType::mate);
        g->setState(c.state);
        setClock(Side::white, TimeControlMode::standard, 100);
        setClock(Side::black, TimeControlMode::standard, 100);
        // Two ticks cover both phases of the blink, so a colon that is plain in one phase only
        // would be noticed.
        for (int i = 0; i < 2; i++) {
            clock->doTick();
            for (ClockSide* side : {clock->whiteSide(), clock->blackSide()}) {
                const QString text = side->timeLabel()->text();
                const bool blinking = side == clock->whiteSide() && c.blinks;
                // 100 seconds read 01:40, with a single colon. The text has one font tag around
                // it, and a blinking colon adds its own, which makes 2 instead of 1.
                EXPECT_EQ(text.count(blink), blinking ? 2 : 1) << text.toStdString();
            }
        }
        EXPECT_EQ(clock->whiteSide()->toMoveState(), c.whiteToMove);
        EXPECT_EQ(clock->blackSide()->toMoveState(), 2);
        EXPECT_EQ(clock->whiteSide()->textColor(), QColor(c.whiteToMove == 0 ? Qt::white : Qt::black));
    }
}

// A long name does not widen the clock (and with it the window): it gives way
// to the time beside it, which keeps its whole width, with room between them.
TEST_F(ClockTest, ALongNameGivesWayToTheTime)
{
    attached("e2e4");
    setClock(Side::white, TimeControlMode::standard, 100);
    setClock(Side::black, TimeControlMode::standard, 100);
    const QString name = "Alexander Alexandrovich Alekhine-Ivanchuk von Featherstonehaugh";
    // The name of a human player comes from this setting and reaches the label with the next tick.
    settings->settings->setValue("logo/name_human", name);
    clock->doTick();
    ClockSide* white = clock->whiteSide();
    EXPECT_EQ(white->nameLabel()->text(), name);
    // Measured with the label's own font, so the comparisons below hold whatever font the platform
    // provides.
    const int nameWidth = white->nameLabel()->fontMetrics().horizontalAdvance(name);
    EXPECT_LT(clock->minimumSizeHint().width(), nameWidth);
    // The preferred width has the name whole and a blank before the time.
    EXPECT_GT(white->nameLabel()->sizeHint().width(), nameWidth);

    // At least 360 wide, but never below the minimum the layout asks for. The events must be
    // processed before the geometry is read, so that the new size has reached the labels.
    clock->resize(qMax(clock->minimumSizeHint().width(), 360), clock->sizeHint().height());
    QCoreApplication::processEvents();
    const QRect nameRect = white->nameLabel()->geometry();
    const QRect timeRect = white->timeLabel()->geometry();
    EXPECT_FALSE(nameRect.intersects(timeRect));
    // The time gets at least its preferred width, while the name is cut below its full width;
    // together these show which of the two gives way.
    EXPECT_GE(timeRect.width(), white->timeLabel()->sizeHint().width());
    EXPECT_LT(nameRect.width(), nameWidth);
    EXPECT_LE(white->geometry().right(), clock->width());
}

// The 100 seconds are set on purpose: the mode alone must hide the time, even when there is a
// value to show.
TEST_F(ClockTest, DepthGamesShowNamesButNoTime)
{
    for (TimeControlMode mode : {TimeControlMode::depth, TimeControlMode::nodes, TimeControlMode::infinite}) {
        attached("e2e4");
        setClock(Side::white, mode, 100);
        setClock(Side::black, mode, 100);
        clock->doTick();
        for (ClockSide* side : {clock->whiteSide(), clock->blackSide()}) {
            EXPECT_TRUE(side->timeLabel()->isHidden()) << static_cast<int>(mode);
            EXPECT_FALSE(side->nameLabel()->text().isEmpty());
        }
        // After e2e4 Black is to move, and the marker says so although no time is running.
        EXPECT_EQ(clock->blackSide()->toMoveState(), 0);
    }
}

TEST_F(ClockTest, AnEndedGameKeepsTheLastNameAndHidesTheTime)
{
    attached("e2e4");
    setClock(Side::white, TimeControlMode::standard, 100);
    setClock(Side::black, TimeControlMode::standard, 100);
    settings->settings->setValue("logo/name_human", "Ann");
    clock->doTick();
    EXPECT_EQ(clock->whiteSide()->nameLabel()->text(), "Ann");
    EXPECT_FALSE(clock->whiteSide()->timeLabel()->isHidden());
    // The first tick has filled in name and time, so the next one shows what ending the game
    // changes: the time goes and the name remains.
    scene->getGame()->setState(quorvel::GameState::ended);
    clock->doTick();
    EXPECT_EQ(clock->whiteSide()->nameLabel()->text(), "Ann");
    EXPECT_TRUE(clock->whiteSide()->timeLabel()->isHidden());
    EXPECT_TRUE(clock->whiteSide()->scoreLabel()->isHidden());
    // Detached, ticks change nothing.
    clock->setGraphicsView(nullptr);
    // Without a view there is no game to read, and the tick has to cope with that.
    clock->doTick();
    EXPECT_EQ(clock->whiteSide()->getScene(), nullptr);
}

TEST_F(ClockTest, TheCommentLineShowsTheShownMovesComment)
{
    settings->clock_showComment = true;
    attached("e2e4 e7e5");
    {
        // The comment goes into the game's own board, under its mutex. The scene shows copies, so
        // cloneBoards() has to follow before the clock can see it. The inner block releases the
        // lock before that call.
        quorvel::BoardCore* own = scene->getGame()->getBoard();
        std::lock_guard<std::mutex> guard(own->dataMutex);
        // The history counts from 0, so entry 1 is the second half move, e7e5.
        own->histList[1].comment = "a reply";
    }
    scene->cloneBoards();
    clock->slot_showComment();
    EXPECT_EQ(clock->commentLabel()->text(), "a reply");
    EXPECT_FALSE(clock->commentLabel()->isHidden());
    // The bus asks for it on every review step.
    scene->goMoveAtPly(1);
    // Ply 1 shows e2e4, which has no comment, so the label hides instead of keeping the old text.
    EXPECT_TRUE(clock->commentLabel()->isHidden());
    settings->clock_showComment = false;
    // Ply 2 has the comment again, so here only the setting that was switched off can keep the
    // label hidden.
    scene->goMoveAtPly(2);
    EXPECT_TRUE(clock->commentLabel()->isHidden());
}

// Texts Qt would take for mark-up show as written: a comment and a name.
TEST_F(ClockTest, CommentsAndNamesShowAsPlainText)
{
    const QString text = "a < b and c > d";
    // Checks the sample itself: if Qt did not take this text for mark-up, a label with automatic
    // format would pass as well and the test would prove nothing.
    ASSERT_TRUE(Qt::mightBeRichText(text));
    settings->clock_showComment = true;
    attached("e2e4 e7e5");
    {
        quorvel::BoardCore* own = scene->getGame()->getBoard();
        std::lock_guard<std::mutex> guard(own->dataMutex);
        own->histList[1].comment = text.toStdString();
    }
    scene->cloneBoards();
    clock->slot_showComment();
    EXPECT_EQ(clock->commentLabel()->text(), text);
    EXPECT_EQ(clock->commentLabel()->textFormat(), Qt::PlainText);
    // Goes through the clock's children, so the name labels of both sides are covered.
    for (ClockSide* side : clock->findChildren<ClockSide*>()) {
        EXPECT_EQ(side->findChild<QLabel*>("nameLabel")->textFormat(), Qt::PlainText);
    }
}

TEST_F(ClockTest, ADoubleClickAsksForTheGameSetup)
{
    ClockWidget w(nullptr, boardPurposeMain, 0, true);
    // Has to exist before the click, because sendEvent() delivers at once and an event sent
    // earlier would not be recorded.
    EventRecorder events;
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &click);
    ASSERT_EQ(events.count(CustomEventType::showGameSetupDialog), 1);
    EXPECT_EQ(events.events.last().value, 0);
}

TEST_F(ClockTest, TheDockContentIsATwoSidedClockAboveAHiddenSummary)
{
    ClockBriefWidget brief;
    EXPECT_EQ(brief.objectName(), "ClockBriefWidget");
    ASSERT_NE(brief.getClockWidget(), nullptr);
    EXPECT_NE(brief.getClockWidget()->blackSide(), nullptr);
    EXPECT_NE(brief.getClockWidget()->whiteSide(), nullptr);
    // The summary is created together with the dock content but starts hidden, so it can be
    // reached through getBriefWidget() before it is ever shown.
    EXPECT_TRUE(brief.getBriefWidget()->isHidden());
    EXPECT_EQ(brief.getBriefWidget()->objectName(), "briefWidget");
}
