/*
 * Paints a dock with a material shared by all docks and passes its resizing and visibility on as
 * events and signals. The first dock binds the material to members of the current Settings object,
 * and painting stops once that object is gone. The style sheet is shared by the background colour
 * and the red highlight, so each replaces the other.
 */
#include "uikit/widgets/customdockwidget.h"

#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "uikit/settings/settings.h"

Material CustomDockWidget::material;
QPointer<QObject> CustomDockWidget::materialSettings;

CustomDockWidget::CustomDockWidget(int type_, QWidget* parent)
    : QDockWidget(parent), type(type_)
{
    // Bound to the members of the settings object, which outlives the docks.
    Settings* s = Settings::instance;
    // Binds again if another settings object has taken the place of the earlier one.
    if (s && (!material.path || materialSettings != s)) {
        material.setup(s->panel_mat, s->panel_img_path, s->panel_colour);
        materialSettings = s;
    }
    connect(this, &QDockWidget::dockLocationChanged, this, &CustomDockWidget::placeTitleBar);
    CustomEventMng::doConnect(this);
}

CustomDockWidget::~CustomDockWidget()
{
    CustomEventMng::removeConnect(this);
    // The toggle action belongs to the dock, so it is taken out of a menu that is still alive.
    if (menu) menu->removeAction(toggleViewAction());
    delete widget();
}

void CustomDockWidget::placeTitleBar(Qt::DockWidgetArea area)
{
    QDockWidget::DockWidgetFeatures f = features();
    if (area == Qt::BottomDockWidgetArea) {
        f |= QDockWidget::DockWidgetVerticalTitleBar;
    } else {
        // Only this one flag changes; the dock's other features stay.
        f &= ~QDockWidget::DockWidgetVerticalTitleBar;
    }
    setFeatures(f);
}

void CustomDockWidget::paintEvent(QPaintEvent* event)
{
    if (materialSettings) {
        QPainter painter(this);
        material.paint(&painter, size(), Settings::instance && Settings::instance->panel_tile);
    }
    QDockWidget::paintEvent(event);
}

void CustomDockWidget::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    CustomEventMng::doEmitCustomEvent(CustomEventType::windowResized, 0);
}

void CustomDockWidget::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    setupBgColor();
    emit signalBecomeVisible(true);
}

void CustomDockWidget::hideEvent(QHideEvent* event)
{
    QDockWidget::hideEvent(event);
    emit signalBecomeVisible(false);
}

void CustomDockWidget::setupBgColor()
{
    // A hidden dock is skipped, as showEvent calls this again.
    if (!isVisible()) return;
    int alpha = 66;
    if (Settings::instance && Settings::instance->panel_mat == 1) alpha = Settings::instance->panel_colour.alpha();
    // The alpha becomes two hex digits in front of white: 66 gives "#42ffffff", and 5 is padded to
    // "05".
    setStyleSheet(QStringLiteral("QDockWidget { background-color:#%1ffffff; }")
                      .arg(alpha, 2, 16, QLatin1Char('0')));
}

void CustomDockWidget::onCustomEvent(CustomEvent event)
{
    if (event.type == CustomEventType::panelBackgroundChanged) setupBgColor();
}

void CustomDockWidget::showHighlight()
{
    const bool visible = isVisible();
    if (visible && highlightCount > 0 && highlightCount % 2 == 1) {
        setStyleSheet(" QDockWidget::title{background: red;} QDockWidget{border: 5px solid red;} "
                      "QDockWidget::tabbar{background: red;} QDockWidget::tab-bar{background: red;} "
                      "QDockWidget::tab-button{background: red;}");
    } else {
        setStyleSheet(QString());
    }
    // Starting from 3, the frame is red at 3, plain at 2, red at 1 and plain at 0, where the timer
    // stops. A hidden dock also ends the chain.
    const int before = highlightCount--;
    if (visible && before > 0) QTimer::singleShot(1000, this, &CustomDockWidget::showHighlight);
}
