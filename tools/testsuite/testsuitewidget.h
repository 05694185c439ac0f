#pragma once
// "Test Positions": runs the positions of testSuiteMng through engines of
// the shared pool (type 2) for several laps, judging every report, and
// shows the answers, the counts per engine and a text report.
//
// Threads: the window's TickTimer thread hands positions out (tickWork,
// under workMutex); the engines' reader threads report (pickupResult, under
// the manager's lock); everything that touches a widget runs on the GUI
// thread through the window's queued signals. The window removes the
// pool's test-suite analysers at each start and when it closes, so no
// callback outlives it. The position list never changes while a run goes:
// loading, pasting and journal records stop the run first, and deleting
// positions is refused during a run. Lock order: workMutex, the pool's
// lock, the manager's; the pool is never asked under the manager's lock.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <QStringList>

#include "app/dialogs/thewidgetdialog.h"
#include "core/base/ticktimer.h"
#include "engine/analysers/analyser.h"
#include "game/base/timecontroller.h"
#include "tools/testsuite/testsuiterecord.h"

class DPAEngineLogWidget;
class EmbededBoardViewWidget;
class EngineSelectorWidget;
class PathEditWidget;
class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QToolButton;
class TestSuiteDetailTableModel;
class TestSuiteResultTableModel;
class TestsuiteAnalyser;
class TimeControlWidget;

class TestSuiteWidget : public TheWidgetDialog, public quorvel::Tickable {
    Q_OBJECT
public:
    enum Treat : int { treatNone = 0, treatClearHash = 1, treatNewInstance = 2 };

    explicit TestSuiteWidget(QWidget* parent = nullptr);
    ~TestSuiteWidget() override;

    // The main window's action: one window at a time, made on first use.
    static TestSuiteWidget* openWindow(QWidget* parent);
    static TestSuiteWidget* currentWindow();
    // The results journal over this window: a run chosen there is loaded.
    void openJournal();

    void on_controlBtn_clicked(bool checked = false);
    void on_copyBtn_clicked(bool checked = false);
    void on_pasteBtn_clicked(bool checked = false);
    void on_selectAllBtn_clicked(bool checked = false);
    void on_deselectAllBtn_clicked(bool checked = false);
    void on_selectIncorrectBtn_clicked(bool checked = false);
    void on_revertSelectBtn_clicked(bool checked = false);
    void on_removeBtn_clicked(bool checked = false);
    void on_saveBtn_clicked(bool checked = false);
    void on_saveJournalBtn_clicked(bool checked = false);
    void loadJournalWithContent(const QString& content);
    // Pastes these lines as the clipboard would.
    void pasteText(const QString& text);

    void updateUi();
    void testSuiteBrief();
    void updateBoardView();
    void updateBoardView(const TestSuiteRecord* record);
    void showEngineLogTab();
    void deleteEngineLogTab();
    void loadTestSuite();
    void refreshAllTables();
    void sortAndResizeResultTable();
    QStringList selectionToList(bool configNames) const;
    void setSelection(const QStringList& names);
    void languageChange() override;

    void startWorking();
    void startTicking();
    void stopTicking();
    void stopWorking();
    void tickWork() override;
    void compute();
    void newLapWithInitEngines(const std::vector<std::string>& names);
    int getConcurrency() const;
    // Analysers kept per engine name.
    int getPoolSize() const;
    void pickupResult(bool final, TestsuiteAnalyser* analyser, const quorvel::Game* game,
                      const quorvel::MoveFull& move);
    void updateResults();
    void showProgressBar();
    QString createBriefForSaving() const;

    // Search hand-outs so far (for the benchmark's idle measure).
    std::atomic<long long> handOuts{0};
    // What an engine did when it ended the run; empty otherwise.
    QString engineFailure() const;

signals:
    void signalUpdateResults();
    void signalUpdateDisplaying();
    void signalShowProgressBar();
    void signalUpdateResultAtRow(int row);
    void signalStopWorking();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Form {
        QPushButton* controlBtn = nullptr;
        QLabel* concurrencyLabel = nullptr;
        QSpinBox* concurrencySpinBox = nullptr;
        QLabel* lapsLabel = nullptr;
        QSpinBox* repeatSpinBox = nullptr;
        QCheckBox* failedTestOnlyCheckBox = nullptr;
        QLabel* dataLabel = nullptr;
        QToolButton* copyBtn = nullptr;
        QCheckBox* logViewCheckBox = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QLabel* lapLabel = nullptr;
        QProgressBar* lapProgressBar = nullptr;
        QSpacerItem* lapSpacer = nullptr;
        QTabWidget* tabWidget = nullptr;
        QWidget* tabSuite = nullptr;
        QWidget* tabEngines = nullptr;
        QWidget* tabResult = nullptr;
        QLabel* findLabel = nullptr;
        QRadioButton* bestMoveRB = nullptr;
        QRadioButton* mateRB = nullptr;
        QToolButton* pasteBtn = nullptr;
        QLabel* fileLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QLabel* helpLabel = nullptr;
        QSplitter* suiteSplitter = nullptr;
        QTableView* detailTableView = nullptr;
        QCheckBox* computingInfoCheckBox = nullptr;
        EmbededBoardViewWidget* boardWidget = nullptr;
        QSplitter* splitter = nullptr;
        TimeControlWidget* timeControlWidget = nullptr;
        QLabel* treatLabel = nullptr;
        QComboBox* treatComboBox = nullptr;
        QLabel* extraPlyLabel = nullptr;
        QSpinBox* extraPlySpinBox = nullptr;
        QLabel* noteLabel = nullptr;
        EngineSelectorWidget* engineSelectorWidget = nullptr;
        QSplitter* resultSplitter = nullptr;
        QTableView* resultTableView = nullptr;
        QTextBrowser* textBrowser = nullptr;
    } ui;

    void buildForm();
    void connectForm();
    void makeRunHooks();
    // A run ends, and every search of it, before the position list changes.
    void stopRunForListChange();
    void removeAnalysers();
    // A hand-out soon, without waiting for the next second.
    void kick(int delayMs);

    TestSuiteDetailTableModel* detailModel = nullptr;
    TestSuiteResultTableModel* resultModel = nullptr;
    DPAEngineLogWidget* engineLogWidget = nullptr;
    std::mutex logMutex;   // engineLogWidget against the engines' log lines

    std::unique_ptr<TickTimer> tickTimer;
    std::atomic<size_t> timerId{0xffff};
    std::atomic<bool> newLapPending{false};
    std::atomic<bool> kickPending{false};
    std::atomic<bool> rerun{false};
    std::vector<std::string> engineNames;
    std::atomic<int> engineNameCount{0};
    quorvel::AnalyserMng::Factory analyserFactory;
    quorvel::Analyser::LogFunc logCallback;
    std::mutex workMutex;
    std::mt19937 random;

    // The run's values, copied on the GUI thread for the other threads.
    std::atomic<int> concurrencySetting{2};
    std::atomic<int> treatMode{treatNone};
    TestSuiteJudgeOptions judgeOptions;            // under the manager's lock
    quorvel::TimeControllerRecord runTimer;        // fixed while ticking
    quorvel::ChessVariant runVariant = quorvel::ChessVariant::standard;

    // Timer thread: the engines by the tools' rule; false when the run ended.
    bool watchEngines();
    std::map<std::string, quorvel::EngineRunGuard> engineGuards;   // under workMutex
    mutable std::mutex failureMutex;
    QString engineFailureText;
};
