#pragma once
// The statistics of a tournament in four tabs: the result table, the cross
// table, the technical table and the text report, with their display
// controls. Without a statistics object it follows the tournament manager,
// computes on a worker job and refreshes on the tournament's events.
#include <QMutex>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "uikit/events/customeventmng.h"
#include "uikit/jobs/jobthread.h"
#include "uikit/widgets/basicwidget.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSpacerItem;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class GraphCtrlWidget;
class TourCrossTableModel;
class TourResultPlainText;
class TourResultTableModel;
class TourResultTableView;
class TourTechResultTableModel;

namespace quorvel {
class TourStats;
}

class TourResultWidget : public BasicWidget {
    Q_OBJECT
public:
    using ProgressFunc = std::function<void(long long, const std::string&)>;

    TourResultWidget(QWidget* parent, quorvel::TourStats* stats, ProgressFunc progress, bool noInitialUpdate);
    ~TourResultWidget() override;

    void updateResult(bool rated, bool async, const std::atomic<bool>* keepRunning);
    // The report over statistics whose flags are set: safe on a worker.
    void _updateResult(bool rated, const std::atomic<bool>* keepRunning);
    // The Elo and remote flags of the statistics, from the settings: on the
    // GUI thread, before the report is computed anywhere.
    void setStatsFlags(bool rated);
    void languageChange() override;
    void updateCrosstableDetailMode();
    void resizeResultTable();
    static void resizeToContents(QTableView* view, int columns);
    void sortAndResizeTechTable();
    void sortAndResizeCrossTable();
    bool isComputing() const { return job.isRunning(); }
    // Stops its own computation, drops a pending rerun and delivers what the
    // job has posted, so that another thread may refill the statistics.
    void settle();
    bool followsTourMng() const { return stats == nullptr; }

    TourResultTableModel* resultModel = nullptr;
    TourTechResultTableModel* techModel = nullptr;
    TourCrossTableModel* crossModel = nullptr;

    // The cross table's sort, kept for the program's lifetime.
    static int crossSortColumn;
    static Qt::SortOrder crossSortOrder;

signals:
    void signalRequestUpdate();
    void signalUpdatePlainText(const QString& text);
    // After every updateResultSlot, for the tests and the benchmark.
    void signalUpdated();

public slots:
    void updateResultSlot();
    void setupUI();
    virtual void onCustomEvent(CustomEvent event);

private:
    struct Form {
        QLabel* scoreLabel = nullptr;
        QComboBox* scoreComboBox = nullptr;
        QLabel* wdlLabel = nullptr;
        QComboBox* wdlComboBox = nullptr;
        QLabel* crossLabel = nullptr;
        QComboBox* crossComboBox = nullptr;
        QCheckBox* diffNetCheckBox = nullptr;
        QToolButton* copyBtn = nullptr;
        QLabel* eloOffsetLabel = nullptr;
        QSpinBox* eloOffsetSpinBox = nullptr;
        QLabel* eloOffsetToEngineLabel = nullptr;
        QComboBox* eloOfsToEngineComboBox = nullptr;
        QCheckBox* rateCheckBox = nullptr;
        QLabel* infoLabel = nullptr;
        QProgressBar* progressBar = nullptr;
        QSpacerItem* progressSpacer = nullptr;
        QTabWidget* tabWidget = nullptr;
        TourResultTableView* resultTableView = nullptr;
        TourResultTableView* crossTableView = nullptr;
        TourResultTableView* techTableView = nullptr;
        TourResultPlainText* plainTextEdit = nullptr;
        GraphCtrlWidget* graphTab = nullptr;
    } ui;

    void buildForm();
    void saveTour();
    quorvel::TourStats* theStats() const;
    void jobFinished();
    void changeSetting(const std::function<void()>& change);

    quorvel::TourStats* stats = nullptr;
    ProgressFunc progress;
    std::atomic<bool> running{false};
    JobThread job;
    // The report text on its way from the job to the GUI thread.
    std::mutex reportMutex;
    std::string report;
    bool reportReady = false;
    QMutex updateMutex;
    // A request that came during a computation runs once when it ends.
    bool rerunPending = false;
    bool rerunRated = false;
    std::vector<std::function<void()>> pendingChanges;
};
