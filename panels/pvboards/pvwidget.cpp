/*
 * Lays out two small boards side by side, each with a name label below, and sends every incoming
 * line to one of them. The show signal is connected to a private slot that sets the visibility for
 * one or two boards, works out which colour the line belongs to and passes the board on. The
 * second board and both labels start hidden. The auto-display option and the size hint go through
 * the first board alone.
 */
#include "panels/pvboards/pvwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/board/boardcore.h"
#include "panels/boardview/boardviews.h"
#include "uikit/lib/uilib.h"

namespace {

QLabel* nameLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* label = UiLib::createAccessibilyLabel(text, parent);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

PvBoardViewWidget* boardView(QWidget* parent, const char* name)
{
    auto* view = new PvBoardViewWidget(parent);
    view->setObjectName(name);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setMinimumSize(0, 0);
    return view;
}

}  // namespace

PvWidget::PvWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white)
{
    setObjectName("PvWidget");
    resize(154, 156);
    setWindowTitle(QString());
    ui.horizontalLayout = new QHBoxLayout(this);
    ui.horizontalLayout->setObjectName("horizontalLayout");
    ui.horizontalLayout->setSpacing(6);
    ui.horizontalLayout->setContentsMargins(0, 0, 0, 0);

    ui.verticalLayout = new QVBoxLayout;
    ui.verticalLayout->setObjectName("verticalLayout");
    ui.pvBoardViewWidget0 = boardView(this, "pvBoardViewWidget0");
    ui.nameLabel0 = nameLabel(this, "nameLabel0", tr("white"));
    ui.verticalLayout->addWidget(ui.pvBoardViewWidget0);
    ui.verticalLayout->addWidget(ui.nameLabel0);
    ui.horizontalLayout->addLayout(ui.verticalLayout);

    ui.verticalLayout_2 = new QVBoxLayout;
    ui.verticalLayout_2->setObjectName("verticalLayout_2");
    ui.pvBoardViewWidget1 = boardView(this, "pvBoardViewWidget1");
    ui.nameLabel1 = nameLabel(this, "nameLabel1", tr("black"));
    ui.verticalLayout_2->addWidget(ui.pvBoardViewWidget1);
    ui.verticalLayout_2->addWidget(ui.nameLabel1);
    ui.horizontalLayout->addLayout(ui.verticalLayout_2);

    ui.nameLabel0->hide();
    ui.nameLabel1->hide();
    ui.pvBoardViewWidget1->hide();
    // Auto display is read and set through the first board only, so the second one doesn't offer
    // it.
    ui.pvBoardViewWidget1->showAutoDisplayPv(false);
    connect(this, &PvWidget::signalShowBoard, this, &PvWidget::onShowBoard);
}

bool PvWidget::isWhitesLine(const quorvel::BoardCore* board)
{
    // Works back from the current position by parity: after an even number of plies the side to
    // move is the one that began. With 3 plies and black to move, both flags are false, they match
    // and the result is true; with 3 plies and white to move the line began with black, so it is
    // false.
    const bool even = board->histList.size() % 2 == 0;
    const bool whiteToMove = board->side == quorvel::Side::white;
    return even == whiteToMove;
}

void PvWidget::onShowBoard(void* source, bool two, int ply)
{
    const auto* board = static_cast<const quorvel::BoardCore*>(source);
    // A null board leaves the visibility and the shown positions as they were.
    if (!board) return;
    ui.nameLabel0->setVisible(two);
    ui.nameLabel1->setVisible(two);
    ui.pvBoardViewWidget1->setVisible(two);
    // The second board is used only in two-board mode for a line that began with black. In single
    // mode every line goes to the first board, whichever side it began with.
    PvBoardViewWidget* target = two && !isWhitesLine(board) ? ui.pvBoardViewWidget1 : ui.pvBoardViewWidget0;
    target->showBoard(board, ply);
}

bool PvWidget::isAutoDisplayPv() const
{
    return ui.pvBoardViewWidget0->isAutoDisplayPv();
}

void PvWidget::setAutoDisplayPv(bool on)
{
    ui.pvBoardViewWidget0->setAutoDisplayPv(on);
}

void PvWidget::showAutoDisplayPv(bool show)
{
    ui.pvBoardViewWidget0->showAutoDisplayPv(show);
}

QSize PvWidget::sizeHint() const
{
    // The hint is that of one board, even while two are visible.
    return ui.pvBoardViewWidget0->sizeHint();
}
