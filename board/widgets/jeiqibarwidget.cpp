/*
 * Sets up an empty grid in a column and leaves the piece and event methods without effect.
 */
#include "board/widgets/jeiqibarwidget.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

JeiqiBarWidget::JeiqiBarWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("JeiqiBarWidget");
    resize(68, 817);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
    setAutoFillBackground(false);
    setStyleSheet(QString());
    setWindowTitle(QString());
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");
    // This spacer and its equal below share the spare height, which keeps the grid centred
    // vertically.
    verticalLayout->addItem(new QSpacerItem(20, 200, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Has no parent until addLayout attaches it to the column.
    grid = new QGridLayout;
    grid->setObjectName("grid");
    grid->setSpacing(4);
    verticalLayout->addLayout(grid);
    verticalLayout->addItem(new QSpacerItem(20, 200, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

JeiqiBarWidget::~JeiqiBarWidget() = default;

void JeiqiBarWidget::createPieces() {}
void JeiqiBarWidget::updateCaptures() {}
void JeiqiBarWidget::onCustomEvent(CustomEvent) {}
// Adds nothing to the base behaviour, so hiding and showing work as usual.
void JeiqiBarWidget::setVisible(bool visible) { QWidget::setVisible(visible); }
