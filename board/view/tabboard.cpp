/*
 * Lays out one tab page as a row inside a column, with filler widgets around the board, and
 * answers questions about the game shown there. The fillers and the side bar are built but hidden,
 * which leaves the page to the board. Scene requests pass through the ClockAndBoard to its view,
 * and the title and colour are worked out from that scene at each call, so nothing is cached.
 */
#include "board/view/tabboard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "board/scene/scene.h"
#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "board/widgets/jeiqibarwidget.h"
#include "game/model/game.h"

using namespace quorvel;

TabBoard::TabBoard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabBoard"));
    resize(726, 504);
    setAcceptDrops(true);
    setWindowTitle(QString());

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    topExpandingWidget = new QWidget(this);
    topExpandingWidget->setObjectName(QStringLiteral("topExpandingWidget"));
    verticalLayout->addWidget(topExpandingWidget);

    // Created without a parent; addLayout below attaches it to the column. The widgets put into it
    // already belong to this page.
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);

    leftExpandingWidget = new QWidget(this);
    leftExpandingWidget->setObjectName(QStringLiteral("leftExpandingWidget"));
    leftExpandingWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayout->addWidget(leftExpandingWidget);

    jeiqiBarWidget = new JeiqiBarWidget(this);
    jeiqiBarWidget->setObjectName(QStringLiteral("jeiqiBarWidget"));
    jeiqiBarWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    horizontalLayout->addWidget(jeiqiBarWidget);

    // The main purpose gives this board its minimum size and makes its clocks follow the position
    // setting.
    clockBoardWidget = new ClockAndBoard(this, boardPurposeMain);
    clockBoardWidget->setObjectName(QStringLiteral("clockBoardWidget"));
    clockBoardWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    clockBoardWidget->setAcceptDrops(true);
    horizontalLayout->addWidget(clockBoardWidget);

    rightExpandingWidget = new QWidget(this);
    rightExpandingWidget->setObjectName(QStringLiteral("rightExpandingWidget"));
    rightExpandingWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // This minimum takes no room while the filler is hidden, because layouts skip hidden widgets.
    rightExpandingWidget->setMinimumSize(50, 0);
    horizontalLayout->addWidget(rightExpandingWidget);

    verticalLayout->addLayout(horizontalLayout);

    bottomExpandingWidget = new QWidget(this);
    bottomExpandingWidget->setObjectName(QStringLiteral("bottomExpandingWidget"));
    bottomExpandingWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    verticalLayout->addWidget(bottomExpandingWidget);

    jeiqiBarWidget->hide();
    // Needs all four fillers to exist, so it comes at the end.
    changeBoardSize();
}

TabBoard::~TabBoard() = default;

Scene* TabBoard::scene()
{
    // The constructor always creates clockBoardWidget, so it needs no null check here or in the
    // two methods below.
    return clockBoardWidget->scene();
}

const Scene* TabBoard::scene() const
{
    return clockBoardWidget->scene();
}

GraphicsView* TabBoard::graphicsView() const
{
    return clockBoardWidget->graphicsView();
}

void TabBoard::changeBoardSize()
{
    // With every filler hidden, the board's expanding size policy lets it take the whole page.
    topExpandingWidget->hide();
    leftExpandingWidget->hide();
    bottomExpandingWidget->hide();
    rightExpandingWidget->hide();
}

void TabBoard::updateJeiqiBarVisible()
{
    // Hides the bar whatever the game, so calling this never reveals it.
    jeiqiBarWidget->hide();
}

QString TabBoard::tabTitle()
{
    Scene* s = scene();
    // A page without a scene still gets a visible title.
    return s ? s->getGameTitleString() : QStringLiteral("*");
}

QColor TabBoard::tabColor() const
{
    const Scene* s = scene();
    const Game* g = s ? s->getGame() : nullptr;
    // A missing scene or game looks like an ordinary offline game: black.
    if (!g) return Qt::black;
    // Compares the raw type numbers. Type 0 also depends on onlineMode: dark green when it is
    // nonzero, black otherwise. Types not listed are black as well.
    switch (int(g->getGameType())) {
    case 0:
        return g->onlineMode != 0 ? QColor(Qt::darkGreen) : QColor(Qt::black);
    case 1:
        return Qt::blue;
    case 5:
        return QColor(100, 0, 100);
    case 7:
    case 9:
    case 10:
        return Qt::red;
    default:
        return Qt::black;
    }
}
