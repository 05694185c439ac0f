/*
 * A tool bar that takes its icon size, button style and background from the settings. Size and
 * style are applied in setup(), at construction and again on a style event, whereas the background
 * type is read at each paint. The create helpers all add their widget through addItem, which
 * records the action belonging to it.
 */
#include "panels/tableview/customtoolbar.h"

#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

CustomToolBar::CustomToolBar(QWidget* parent, bool addItemsLater)
    : QToolBar(parent)
    , addItemsLater(addItemsLater)
{
    setup();
    CustomEventMng::doConnect(this);
    // The delay lets the subclass constructor finish, so the virtual call reaches its override;
    // called directly from here, it would run the empty base version. Without the flag, nothing in
    // this class calls addItems.
    if (addItemsLater) QTimer::singleShot(100, this, [this]() { addItems(); });
}

CustomToolBar::~CustomToolBar()
{
    CustomEventMng::removeConnect(this);
}

int CustomToolBar::iconEdge(int sizeSetting)
{
    switch (sizeSetting) {
    case 0: return 16;
    case 2: return 64;
    // Any value other than 0 or 2 gives the middle size, including the 1 that setup() uses when
    // there are no settings.
    default: return 32;
    }
}

void CustomToolBar::setup()
{
    const Settings* settings = Settings::instance;
    const int edge = iconEdge(settings ? settings->toolbar_size : 1);
    setIconSize(QSize(edge, edge));
    const bool text = settings ? settings->toolbar_text : true;
    setToolButtonStyle(text ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void CustomToolBar::onCustomEvent(CustomEvent event)
{
    if (event.type != CustomEventType::toolbarStyleChanged) return;
    setup();
    // setup() doesn't touch the background, so a repaint is requested to pick up a changed type.
    update();
}

void CustomToolBar::addItem(QWidget* widget)
{
    // The action returned by addWidget is kept because Qt shows or hides a tool bar's widget
    // through its action, not through the widget itself.
    itemActions.insert(widget, addWidget(widget));
}

QToolButton* CustomToolBar::createToolBtn(const QIcon& icon)
{
    auto button = new QToolButton;
    button->setIcon(icon);
    addItem(button);
    return button;
}

QSpinBox* CustomToolBar::createSpinBox()
{
    auto box = new QSpinBox;
    addItem(box);
    return box;
}

QLabel* CustomToolBar::createQLabel()
{
    QLabel* label = UiLib::createAccessibilyLabel("", nullptr);
    addItem(label);
    return label;
}

void CustomToolBar::paintEvent(QPaintEvent* event)
{
    const int type = Settings::instance ? Settings::instance->toolbar_type : 0;
    switch (type) {
    // Type 1 paints nothing for the bar, so what lies behind it shows through; the buttons are
    // child widgets and still paint themselves.
    case 1: return;
    case 2:
    case 3:
    case 4: {
        QPainter painter(this);
        painter.fillRect(rect(), type == 2 ? QColor(Qt::white) : type == 3 ? QColor(Qt::black) : QColor(Qt::lightGray));
        return;
    }
    default: QToolBar::paintEvent(event);
    }
}

