#pragma once
// The Stats tab: the games of the open game database taken as one
// tournament. A task reads every game's players and result (and, when
// asked, the engine figures of its move comments) into tournament
// statistics and lets the result panel compute its report there; the
// panel's widgets change on the GUI thread only.
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/enums.h"
#include "dbui/window/dbtabhooks.h"
#include "game/stats/tourstats.h"
#include "gamedb/dbcore.h"
#include "uikit/jobs/jobthread.h"

class QCheckBox;
class QEvent;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSqlDatabase;
class QVBoxLayout;
class TourResultWidget;

class DbStatsWidget : public DbStatsWidgetBase, public kelbo::DbCore {
    Q_OBJECT
public:
    explicit DbStatsWidget(QWidget* parent = nullptr);
    // Stops a computation and waits for it, then the result panel goes.
    ~DbStatsWidget() override;

    enum State : int { idle = 0, computing = 1, shown = 2 };

    kelbo::DbCore* dbCore() override { return this; }
    // True when nothing was computing; a computation is told to stop.
    bool couldCloseDown() override;
    // Stops a computation and returns when its task has ended.
    void stopAndWait() override;

    // Back to idle with the warning, a computation stopped first.
    void resetForNewDb();
    void setupWarning();
    void setupUI();

    // Fills tourStats from the games read on db (the task's own connection).
    void collectStats(bool withTech, QSqlDatabase& db);

    // "1-0" win, "0-1" loss, the draw texts draw, anything else no result.
    static quorvel::ResultType resultOf(const QString& text);
    static quorvel::ResultType resultOfText(const char* text, size_t length);

    int getState() const { return state; }
    bool isComputing() const { return task.isRunning(); }
    // True once Stop, a new database or the window's close has cleared the flag.
    bool isStopRequested() const { return !running; }
    TourResultWidget* getResultWidget() const { return resultWidget; }

    // All statistics of the last computation; read them only while idle.
    quorvel::TourStats tourStats;

signals:
    // Delivered on the GUI thread: the progress line shows the text.
    void signalStatsProgress(long long step, const std::string& text);

public slots:
    void slot_setupForChangingDb(bool loaded);
    // Start and Stop.
    void on_startBtn_clicked(bool checked = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QVBoxLayout* verticalLayout_2 = nullptr;
        QWidget* infoWidget = nullptr;
        QLabel* warningLabel_2 = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QPushButton* startBtn = nullptr;
        QCheckBox* eloCheckBox = nullptr;
        QCheckBox* techCheckBox = nullptr;
        QLabel* progressLabel = nullptr;
        QHBoxLayout* horizontalLayout_3 = nullptr;
        QLabel* warningLabel = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    // The task: collect, then the report on this thread.
    void compute(const QString& sourceConnection, bool withTech, bool withElo, int run);
    // On the GUI thread once the task of run `run` has ended.
    void computationEnded(int run, bool completed);
    // The games' columns read here, without the joins of the standard query.
    QString readingQuery() const;

    std::atomic<bool> running{false};
    JobThread task;
    int state = idle;
    // Counts Starts, so that the end of a stopped run cannot close a newer one.
    int runCount = 0;
    TourResultWidget* resultWidget = nullptr;
};
