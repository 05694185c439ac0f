/*
 * Stacks a clock for the main window above an engine summary in one column without margins.
 */
#include "board/clock/clockbriefwidget.h"

#include <QVBoxLayout>

#include "board/clock/clockwidget.h"
#include "board/widgets/enginebriefwidget.h"

ClockBriefWidget::ClockBriefWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ClockBriefWidget");
    resize(407, 127);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    // The side argument 0 has no effect here, because the last argument asks for both sides.
    clockWidget = new ClockWidget(this, boardPurposeMain, 0, true);
    clockWidget->setObjectName("clockWidget");
    clockWidget->setSizePolicy(QSizePolicy::Expanding, clockWidget->sizePolicy().verticalPolicy());
    verticalLayout->addWidget(clockWidget);
    briefWidget = new EngineBriefWidget(this);
    briefWidget->setObjectName("briefWidget");
    briefWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout->addWidget(briefWidget);
    // A hidden widget takes no room in the layout, so the clock gets the whole height until
    // someone shows the summary.
    briefWidget->hide();
    setWindowTitle(QString());
}

ClockBriefWidget::~ClockBriefWidget() = default;
