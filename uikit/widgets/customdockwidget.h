#pragma once
// The dock that holds every panel of the main window, painted with the panel
// material of the current look.
#include <QDockWidget>
#include <QPointer>

#include "uikit/events/customeventmng.h"
#include "uikit/material/material.h"

class QMenu;

class CustomDockWidget : public QDockWidget {
    Q_OBJECT
public:
    // type: a DockWidgetType.
    explicit CustomDockWidget(int type, QWidget* parent = nullptr);
    ~CustomDockWidget() override;

    void setupBgColor();
    // A red frame that blinks once a second while highlightCount runs down.
    void showHighlight();

    // The menu holding the dock's toggle action; it may go before the dock.
    QPointer<QMenu> menu;
    int type = 0;
    int highlightCount = 0;

    static Material material;
    // The settings object the material is bound to; a later one rebinds it.
    static QPointer<QObject> materialSettings;

signals:
    void signalBecomeVisible(bool visible);

public slots:
    virtual void onCustomEvent(CustomEvent event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeTitleBar(Qt::DockWidgetArea area);
};
