#pragma once
// A main window that does nothing and has nothing: the base of the windows
// that tests and the bench put in front of the code they drive, each
// overriding what it records or provides.
#include "app/dialogs/windowservices.h"

class NullWindowServices : public WindowServices {
public:
    QWidget* mainWidget() override { return nullptr; }
    quorvel::Game* mainGame() override { return nullptr; }
    SceneBasic* mainScene() override { return nullptr; }
    void dropUrls(const QList<QUrl>&) override {}
    bool runAnalysisDialog(SceneBasic*, bool) override { return false; }
    PvWidget* getPvBoard() override { return nullptr; }
    PvWidget* showPvBoard() override { return nullptr; }
    PvWidget* flipShowPvBoardDockWidget() override { return nullptr; }
    bool editMoveSymbols(const QString&, quorvel::Hist*) override { return false; }
    void removeComputerInfo() override {}
    void tourAction(int) override {}
    void showAllTourGames() override {}
    void newGameWithContent(int, const QString&) override {}
    void startTournament(bool) override {}
    void setShutdownAfterTournament(bool) override {}
    void prepareExit(bool) override {}
    void openDatabase(const QString&) override {}
    void showDb(const QString&, bool) override {}
    void reloadTablebases() override {}
    void applyDockingStyle() override {}
    SceneBasic* sceneWithGameIdNumber(int) override { return nullptr; }
    void tabCloseWithGameIdNumber(int) override {}
    void updateAfterGameChanged() override {}
    SceneBasic* openAnalysisBoardTab(int, int) override { return nullptr; }
};
