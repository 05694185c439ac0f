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
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName("verticalLayout");
    pvBoardViewWidget0 = boardView(this, "pvBoardViewWidget0");
    nameLabel0 = nameLabel(this, "nameLabel0", tr("white"));
    verticalLayout->addWidget(pvBoardViewWidget0);
    verticalLayout->addWidget(nameLabel0);
    horizontalLayout->addLayout(verticalLayout);

    verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName("verticalLayout_2");
    pvBoardViewWidget1 = boardView(this, "pvBoardViewWidget1");
    nameLabel1 = nameLabel(this, "nameLabel1", tr("black"));
    verticalLayout_2->addWidget(pvBoardViewWidget1);
    verticalLayout_2->addWidget(nameLabel1);
    horizontalLayout->addLayout(verticalLayout_2);

    nameLabel0->hide();
    nameLabel1->hide();
    pvBoardViewWidget1->hide();
    pvBoardViewWidget1->showAutoDisplayPv(false);
    connect(this, &PvWidget::signalShowBoard, this, &PvWidget::onShowBoard);
}

bool PvWidget::isWhitesLine(const quorvel::BoardCore* board)
{
    const bool even = board->histList.size() % 2 == 0;
    const bool whiteToMove = board->side == quorvel::Side::white;
    return even == whiteToMove;
}

void PvWidget::onShowBoard(void* source, bool two, int ply)
{
    const auto* board = static_cast<const quorvel::BoardCore*>(source);
    if (!board) return;
    nameLabel0->setVisible(two);
    nameLabel1->setVisible(two);
    pvBoardViewWidget1->setVisible(two);
    PvBoardViewWidget* target = two && !isWhitesLine(board) ? pvBoardViewWidget1 : pvBoardViewWidget0;
    target->showBoard(board, ply);
}

bool PvWidget::isAutoDisplayPv() const
{
    return pvBoardViewWidget0->isAutoDisplayPv();
}

void PvWidget::setAutoDisplayPv(bool on)
{
    pvBoardViewWidget0->setAutoDisplayPv(on);
}

void PvWidget::showAutoDisplayPv(bool show)
{
    pvBoardViewWidget0->showAutoDisplayPv(show);
}

QSize PvWidget::sizeHint() const
{
    return pvBoardViewWidget0->sizeHint();
}
