#pragma once
// The board tabs of the main window: which tab is the main one, opening,
// closing and recycling tabs, the tabs of tournament and demo games, wiring
// the current tab's scene to the panels and the title.
#include <QList>
#include <QMutex>

#include <functional>

#include "app/window/basewindow.h"
#include "core/base/enums.h"

class QAction;
class Scene;

namespace quorvel {
class Player;
}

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
    // Installs the tournament manager's notice callback.
    void tournamentInit();

    // A tab for a game, or for a new game when there is none; null when the
    // game could not be shown.
    Scene* _tabNew(quorvel::ChessVariant variant, quorvel::Game* game, bool makeCurrent) override;
    int _tabAdd(TabBoard* page);
    // The caller holds tabMutex.
    void _tabClose(int index, bool stopDemo);
    // Whether the user may close this tab: its game, when it has moves not
    // saved or is played against an engine, is shown and asked about first.
    bool mayCloseTab(int index);
    bool mayGiveUpOtherTabs() override;
    // Out of the tab widget: kept for reuse while a tournament plays, else deleted.
    void tabStore(TabBoard* page);
    void tabDisconnect(TabBoard* page);
    void tabUpdateTitles();
    int tabCount() const;
    int storedTabCount();

    void updateRecentTabActions();
    bool tab_openIfNotExisted(quorvel::Game* game, bool makeCurrent);
    Scene* sceneWithSceneIdNumber(int idNumber);
    Scene* sceneWithGameIdNumber(int idNumber);
    void demoTour_createGame();
    void closeDemoGameTabs();
    bool isValid(const quorvel::Player* player);
    void analyseGameStop() override;


    QList<QAction*> recentTabActions;

public slots:
    virtual void onCustomEvent(CustomEvent event);
    void tabCloseCurrentTab();
    void tabClose(int index, bool stopDemo);
    void tabCloseWithScenceIdNumber(int idNumber);
    void tabCloseWithGameIdNumber(int idNumber);
    void tab_closeCompletedGames();
    void tab_showAllTourGames();
    void slot_startTournament(bool play);
    void openTabAction();

signals:
    void signalShowAllTourGames();
    void signalCloseCompletedGames(int delayMs);

protected:
    // A tournament notice, on the GUI thread.
    void onTourNotice(int notice, int value);
    void deleteStoredTabs();

    QMutex tabMutex;
    QMutex storeMutex;
    QList<TabBoard*> storedTabBoards;
    bool closeCompletedPending = false;
    bool showAllPending = false;

private:
    void setupTabs();
    bool tournamentSignalsConnected = false;
};
