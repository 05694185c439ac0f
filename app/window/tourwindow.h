#pragma once
// The board tabs of the main window: which tab is the main one, opening new
// tabs and wiring the current tab's scene to the panels and the title.
#include <QMutex>

#include "app/window/basewindow.h"
#include "core/base/enums.h"

class Scene;

class TourWindow : public BaseWindow {
    Q_OBJECT

public:
    explicit TourWindow(QWidget* parent = nullptr);
    ~TourWindow() override;

    TabBoard* mainTabBoard() override;
    const TabBoard* mainTabBoard() const override;
    void connectToDockWidgets() override;
    void updateWindowTitle() override;
    void tabChanged() override;

    void initData();

    // A tab for a game, or for a new game when there is none; null when the
    // game could not be shown.
    Scene* _tabNew(quorvel::ChessVariant variant, quorvel::Game* game, bool makeCurrent) override;
    int _tabAdd(TabBoard* page);
    void tabDisconnect(TabBoard* page);
    int tabCount() const;

public slots:
    virtual void onCustomEvent(CustomEvent event);

protected:
    QMutex tabMutex;
};
