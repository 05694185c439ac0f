#pragma once
// The analysis-tree dock, "Voskar Chess Analysis": the controls that start
// and stop the active tree's engines, the status line and clock, a preview
// board, and the tabs Project, Node, Tree and, on demand, "Engine info".
// The single receiver of the analysis-tree custom events; bursts are
// coalesced by one pending flag per kind of refresh.
#include <QWidget>

#include <memory>

#include "uikit/events/customeventmng.h"

class BoardViewWidget;
class DPAEngineLogWidget;
class DPANodeWidget;
class DPAProjectWidget;
class DPATreeWidget;
class QTimerEvent;
class TreeToolJobs;

namespace dpa {
class Tree;
}
namespace quorvel {
class BoardCore;
struct EngineLog;
}

// Carries the tree engines' log lines from their threads to the GUI thread;
// lives as long as the panel, so the engines never see the log tab.
class DPALogForwarder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void signalLog(const quorvel::EngineLog& log, int engineIdx);
};

class DPAWidget : public QWidget {
    Q_OBJECT
public:
    explicit DPAWidget(QWidget* parent = nullptr);
    ~DPAWidget() override;

    void init();
    void updateUi();
    void setupEngineList();
    void boardViewModeChanged();
    void showBoard(quorvel::BoardCore* board);
    void showEngineLogTab();
    void deleteEngineLogTab();
    void updatingTreeTables();
    void updatingShowBoard();
    void updatingInfo(bool force);
    void updatingElapsedTime();
    // The status line; a null text while the tree is busy (the old text stays).
    QString getBriefInfoString(dpa::Tree* tree) const;
    void languageChange();

    // Event 87's verification dialog on the tree's findings; false without
    // a panel above parent.
    static bool openVerifyDialog(QWidget* parent);
    // Event 88: opens the tree graph window, or raises the open one.
    bool showGraphViewer();
    QWidget* graphWindow() const { return graphViewer; }
    // The tree tools' job threads of the panel holding w (null when none):
    // the jobs outlive the dialogs that start them.
    static TreeToolJobs* toolJobsFor(QWidget* w);

    DPAProjectWidget* projectTab() const;
    DPANodeWidget* nodeTab() const;
    DPATreeWidget* treeTab() const;
    DPAEngineLogWidget* engineLog() const { return engineLogWidget; }
    int bigBoardId() const { return bigBoardIdNumber; }
    // How many times the tables and the status line were refreshed.
    uint64_t tableRefreshCount() const { return tableRefreshes; }
    uint64_t infoRefreshCount() const { return infoRefreshes; }

public slots:
    virtual void onCustomEvent(CustomEvent event);

protected:
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Form;
    void buildForm();
    void startOrStop();
    // Why Start cannot go ahead; empty when it can.
    QString startRefusal() const;
    void treeLoaded();

    QWidget* graphViewer = nullptr;
    std::unique_ptr<TreeToolJobs> toolJobs;
    int elapsedTimerId = -1;
    BoardViewWidget* boardView = nullptr;
    int boardViewIndex = -1;
    int bigBoardIdNumber = -1;
    DPAEngineLogWidget* engineLogWidget = nullptr;
    Form* form = nullptr;
    bool tablesUpdatePending = false;
    bool infoUpdatePending = false;
    bool showBoardUpdatePending = false;
    DPALogForwarder* logForwarder = nullptr;
    // A refusal of Start stays on the status line until the next start.
    QString startError;
    // The status line tells that the tree file could not be written.
    bool shownSaveFailure = false;
    uint64_t tableRefreshes = 0, infoRefreshes = 0;
};
