/*
 * Holds one or two player clocks and, outside the active game preview, a line for the comment on
 * the move shown. A one second timer drives doTick(), which ticks the sides; setGraphicsView()
 * hands them the scene they read. Custom events refresh the comment, the layout or the clocks in
 * between. Index 1 of sides is white and 0 is black, and either may be null. detach() stops the
 * timer and drops the scene before the sides are deleted.
 */
#include "board/clock/clockwidget.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <mutex>

#include "board/clock/clockside.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

ClockWidget::ClockWidget(QWidget* parent, BoardPurpose purpose_, int side_, bool bothSides_)
    : QWidget(parent), purpose(purpose_), side(side_), bothSides(bothSides_)
{
    const bool main = purpose == boardPurposeMain;
    const bool preview = purpose == boardPurposeActiveGame;
    // Outside the main purpose both sides exist whatever side_ says. With the main purpose, side 1
    // gives white alone and side 0 black alone, unless bothSides is set.
    const bool hasWhite = !main || side == 1 || bothSides;
    const bool hasBlack = !main || side == 0 || bothSides;
    const int margin = preview ? 0 : 2;
    if (hasWhite) sides[1] = new ClockSide(this, quorvel::Side::white, purpose, bothSides);
    if (hasBlack) sides[0] = new ClockSide(this, quorvel::Side::black, purpose, bothSides);
    for (ClockSide* s : sides) {
        if (!s) continue;
        s->setContentsMargins(margin, margin, margin, margin);
        s->setSizePolicy(QSizePolicy::Expanding, s->sizePolicy().verticalPolicy());
    }

    const int position = Settings::instance ? Settings::instance->clock_position : 0;
    // Compact clocks stand one above the other, white on top; otherwise white is on the left.
    const bool compact = preview || position == 3 || position == 4;
    if (compact) {
        setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
        clockLayout = new QVBoxLayout;
        clockLayout->setSpacing(0);
    } else {
        clockLayout = new QHBoxLayout;
        clockLayout->setSpacing(12);
    }
    clockLayout->setContentsMargins(0, 0, 0, 0);
    if (sides[1]) clockLayout->addWidget(sides[1]);
    if (sides[0]) clockLayout->addWidget(sides[0]);

    if (preview) {
        // No comment label is made for a preview, which is why slot_showComment() tests the
        // pointer.
        setLayout(clockLayout);
    } else {
        outerLayout = new QVBoxLayout(this);
        outerLayout->addLayout(clockLayout);
        comment = UiLib::createAccessibilyLabel(QString(), this);
        comment->setObjectName("commentLabel");
        // A move comment is the user's text: "a < b and c > d" is no mark-up.
        comment->setTextFormat(Qt::PlainText);
        comment->setWordWrap(true);
        comment->setSizePolicy(QSizePolicy::Expanding, comment->sizePolicy().verticalPolicy());
        comment->setStyleSheet("QLabel{color:darkgreen;}");
        comment->hide();
        outerLayout->addWidget(comment);
        if (position == 3 || position == 4)
            outerLayout->setContentsMargins(6, 6, 6, 6);
        else
            outerLayout->setContentsMargins(0, 0, 0, 0);
    }

    connect(this, &ClockWidget::signalTick, this, &ClockWidget::doTick, Qt::DirectConnection);
    connect(this, &ClockWidget::signalShowComment, this, &ClockWidget::slot_showComment, Qt::DirectConnection);
    emit signalTick();
    // Paired with removeConnect() in the destructor; keep the two together.
    CustomEventMng::doConnect(this);
    timerId = startTimer(1000, Qt::CoarseTimer);
}

ClockWidget::~ClockWidget()
{
    CustomEventMng::removeConnect(this);
    detach();
    // Deleting a child takes it off its Qt parent's list, so the QWidget destructor does not
    // delete it again.
    for (ClockSide*& s : sides) {
        delete s;
        s = nullptr;
    }
    delete comment;
    comment = nullptr;
}

// May run twice, through quit() and then the destructor: timerId becomes -1, so the timer is
// killed once.
void ClockWidget::detach()
{
    if (timerId >= 0) killTimer(timerId);
    timerId = -1;
    view = nullptr;
    for (ClockSide* s : sides)
        if (s) s->setScene(nullptr);
}

void ClockWidget::quit() { detach(); }

// Ticks the sides directly, without the hidden check of doTick(), so they read the new scene at
// once. A null view gives a null scene, and tick() then returns straight away.
void ClockWidget::setGraphicsView(QGraphicsView* v)
{
    view = v;
    SceneBasic* scene = v ? qobject_cast<SceneBasic*>(v->scene()) : nullptr;
    for (ClockSide* s : sides) {
        if (!s) continue;
        s->setScene(scene);
        s->tick();
    }
}

void ClockWidget::doTick()
{
    // A hidden widget skips the work, including the locks its sides would take; the timer keeps
    // running.
    if (isHidden()) return;
    if (sides[0]) sides[0]->tick();
    if (sides[1]) sides[1]->tick();
}

void ClockWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId)
        doTick();
    else
        QWidget::timerEvent(event);
}

void ClockWidget::slot_showComment()
{
    // A widget with black alone shows no comment.
    if (!comment || (sides[0] && !sides[1])) return;
    SceneBasic* scene = view ? qobject_cast<SceneBasic*>(view->scene()) : nullptr;
    const Settings* s = Settings::instance;
    if (!scene || !s || !s->clock_showComment) {
        comment->hide();
        return;
    }
    QString text;
    const quorvel::BoardCore* show = scene->getShowBoard();
    const quorvel::BoardCore* own = scene->getBoard();
    if (show) {
        // Above 1, the comment comes from the scene's own board at the point the shown board has
        // reached: a count of 3 reads index 2. If both boards are the same, the text stays empty
        // and the label is hidden. A count of 0 or 1 uses the game's comment.
        const int count = quorvel::plyCount(show);
        if (count > 1) {
            if (own && own != show) text = QString::fromStdString(own->getHistAt(count - 1).comment);
        } else {
            text = QString::fromStdString(quorvel::gameComment(show));
        }
    }
    comment->setText(text);
    comment->setVisible(!text.isEmpty());
}

void ClockWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::moveReviewMade: slot_showComment(); break;
    case CustomEventType::mainTabChanged:
        slot_showComment();
        doTick();
        break;
    case CustomEventType::clockLayoutChanged:
        // Layout first; the tick after it fills in logo, flag, name and time again.
        for (ClockSide* s : sides)
            if (s) s->setupLayout();
        slot_showComment();
        doTick();
        break;
    default: break;
    }
}

QSize ClockWidget::sizeHint() const
{
    if (!view) return QSize(100, 30);
    if (purpose == boardPurposeActiveGame) return QSize(60, 20);
    // A view 800 wide gives a hint of 400 by 30.
    return QSize(view->width() / 2, 30);
}

void ClockWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::showGameSetupDialog, 0);
}
