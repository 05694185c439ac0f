/*
 * Keeps a graphics view and up to two clocks in one column and rebuilds the clocks whenever the
 * layout event arrives. The view is made first, because every clock is handed the view and listens
 * to its scene. Size changes travel the other way: the view signals them and sizeClocks limits the
 * clocks to its width.
 */
#include "board/view/clockandboard.h"

#include <QSpacerItem>
#include <QVBoxLayout>

#include "board/clock/clockwidget.h"
#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/view/graphicsview.h"
#include "uikit/settings/settings.h"

ClockAndBoard::ClockAndBoard(QWidget* parent, BoardPurpose purpose_) : QWidget(parent), purpose(purpose_)
{
    layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    view = new GraphicsView(this, purpose);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (purpose == boardPurposeMain) view->setMinimumSize(minimumBoardEdge, minimumBoardEdge);
    connect(view, &GraphicsView::signalSizeChanged, this, &ClockAndBoard::sizeClocks);
    spacer = new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding);
    updateClockLayout();
    // Registered last, so that an event finds the view, spacer and layout already in place.
    CustomEventMng::doConnect(this);
}

ClockAndBoard::~ClockAndBoard()
{
    // Unregistering comes first, so no layout event can rebuild clocks during the teardown.
    CustomEventMng::removeConnect(this);
    // The clocks go before the view they were given.
    deleteAllClocks();
    layout->removeWidget(view);
    delete view;
    view = nullptr;
    layout->removeItem(spacer);
    // removeItem hands the spacer back to the caller, so it has to be deleted here.
    delete spacer;
}

Scene* ClockAndBoard::scene()
{
    return view ? view->getScene() : nullptr;
}

const Scene* ClockAndBoard::scene() const
{
    return view ? view->getScene() : nullptr;
}

void ClockAndBoard::onCustomEvent(CustomEvent event)
{
    if (event.type == CustomEventType::clockLayoutChanged) updateClockLayout();
}

void ClockAndBoard::deleteAllClocks()
{
    // Taken by reference so that the null below lands in the array and clock() returns no dangling
    // pointer.
    for (ClockWidget*& c : clocks) {
        if (!c) continue;
        layout->removeWidget(c);
        delete c;
        c = nullptr;
    }
}

void ClockAndBoard::sizeClocks()
{
    for (ClockWidget* c : clocks) {
        if (!c) continue;
        c->setMaximumWidth(view->width());
        if (purpose == boardPurposeActiveGame) c->setMaximumHeight(60);
    }
}

void ClockAndBoard::updateClockLayout()
{
    // The column is emptied and refilled, because adding to a box layout appends at the end.
    deleteAllClocks();
    layout->removeWidget(view);
    layout->removeItem(spacer);

    const int pos = Settings::instance ? Settings::instance->clock_position : 0;
    auto make = [this, pos](int side) {
        // The last argument is false only for the pair of clocks at position 2 of a main board.
        auto c = new ClockWidget(this, purpose, side, pos != 2 || purpose != boardPurposeMain);
        connect(scene(), &Scene::signalMoveMade, c, &ClockWidget::signalTick);
        c->setGraphicsView(view);
        clocks[side] = c;
    };
    if (purpose == boardPurposeMain) {
        switch (pos) {
        case 0:
        case 3:
            make(0);
            break;
        case 1:
        case 4:
            make(1);
            break;
        case 2:
            make(0);
            make(1);
            break;
        default:
            // Any other position number leaves a main board without clocks.
            break;
        }
    } else if (purpose == boardPurposeActiveGame) {
        make(0);
    }

    // The flip state is read only during a rebuild, so turning the board reorders the clocks at
    // the next call.
    const bool flipped = scene() && scene()->getBoardG() && scene()->getBoardG()->isFlipped();
    if (purpose == boardPurposeMain && pos == 2) {
        // Both clocks exist here, since the same condition made them above. Unflipped, black's
        // clock is on top.
        ClockWidget* top = flipped ? clocks[1] : clocks[0];
        ClockWidget* bottom = flipped ? clocks[0] : clocks[1];
        layout->addWidget(top);
        layout->addWidget(view);
        layout->addWidget(bottom);
    } else if (purpose == boardPurposeActiveGame || (purpose == boardPurposeMain && (pos == 0 || pos == 3))) {
        layout->addWidget(clocks[0]);
        layout->addWidget(view);
    } else if (purpose == boardPurposeMain && (pos == 1 || pos == 4)) {
        layout->addWidget(view);
        layout->addWidget(clocks[1]);
    } else {
        layout->addWidget(view);
    }
    layout->addItem(spacer);
    layout->setContentsMargins(0, pos == 4 ? 6 : 0, 0, 0);
    // The new clocks have no size limits yet.
    sizeClocks();
}
