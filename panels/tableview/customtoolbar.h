#pragma once
// The main window's tool bar: icon size, button style and background follow
// the settings and change live on the tool-bar style event.
#include <QMap>
#include <QToolBar>

#include "uikit/events/customeventmng.h"

class QAction;
class QLabel;
class QSpinBox;
class QToolButton;

class CustomToolBar : public QToolBar {
    Q_OBJECT
public:
    CustomToolBar(QWidget* parent, bool addItemsLater);
    ~CustomToolBar() override;

    void setup();
    void addItem(QWidget* widget);
    QToolButton* createToolBtn(const QIcon& icon);
    QSpinBox* createSpinBox();
    QLabel* createQLabel();

    // The icon edge of a toolbar/size value.
    static int iconEdge(int sizeSetting);

    const bool addItemsLater;
    QMap<QWidget*, QAction*> itemActions;

public slots:
    virtual void onCustomEvent(CustomEvent event);
    // Subclasses add their buttons here.
    virtual void addItems() {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
