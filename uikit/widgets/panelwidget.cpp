/*
 * Fills side panels with the shared sub-panel colour instead of BasicWidget's own, and re-applies
 * colours on panelBackgroundChanged.
 */
#include "uikit/widgets/panelwidget.h"

#include <QPainter>

#include "uikit/lib/uilib.h"

PanelWidget::PanelWidget(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    // During construction a subclass's override is not reached, so subclasses must call their own.
    PanelWidget::setupColors();
    CustomEventMng::doConnect(this);
}

PanelWidget::~PanelWidget()
{
    CustomEventMng::removeConnect(this);
}

void PanelWidget::onCustomEvent(CustomEvent event)
{
    if (event.type != CustomEventType::panelBackgroundChanged) return;
    setupColors();
    update();
}

void PanelWidget::paintEvent(QPaintEvent*)
{
    if (fillLevel > 0) {
        QPainter painter(this);
        painter.fillRect(rect(), UiLib::subPanelColor);
    }
}
