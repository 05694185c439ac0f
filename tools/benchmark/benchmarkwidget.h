#pragma once
// "Run benchmark/command": runs a configured engine's program with a
// command line of the user's choice (usually its benchmark command) and
// shows all it prints. One run at a time; stopped programs are parked until
// their process has gone.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/dialogs/thewidgetdialog.h"

class BenchmarkEngineTableModel;
class OutputBatch;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace quorvel {
class BenchmarkEngine;
}

class BenchmarkWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit BenchmarkWidget(QWidget* parent = nullptr);
    ~BenchmarkWidget() override;

    void setupUI() override;
    void languageChange() override;

    // deleteNow: wait 200 ms and delete it, else park it.
    void stopEngine(quorvel::BenchmarkEngine* engine, bool deleteNow);
    // force: also the engines whose program has not exited yet.
    void removeAllEngines(bool force);

    bool isRunning() const { return running; }
    size_t parkedCount() const;

signals:
    // One or more lines of output (one paragraph each), on the GUI thread.
    void signalEngineLine(const QString& lines);
    void signalUpdateUi();
    void signalRemoveEngine();

public slots:
    void on_runBtn_clicked(bool checked);
    void on_clearBtn_clicked(bool checked);
    void on_copyBtn_clicked(bool checked);

private:
    struct Form {
        QLabel* label = nullptr;
        QTableView* tableView = nullptr;
        QLabel* label_4 = nullptr;
        QLineEdit* lineEdit = nullptr;
        QPushButton* runBtn = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QLabel* label_2 = nullptr;
        QToolButton* copyBtn = nullptr;
        QToolButton* clearBtn = nullptr;
        QPlainTextEdit* plainTextEdit = nullptr;
    } ui;

    void buildForm();
    void selectionChanged();
    void appendOutput(const QString& lines);
    // Why Run started nothing, or how a program ended badly, in red in the output.
    void showRefusal(const QString& text);
    // The finished report of the run numbered runId, on the GUI thread; a
    // late one of a run already stopped is ignored.
    void engineFinished(int runId);
    static void deleteAfterGrace(quorvel::BenchmarkEngine* engine);
    // Stop: the program is told to quit, then terminated, then killed,
    // each step bounded; its output is no longer taken in.
    void endRun(quorvel::BenchmarkEngine* engine);

    quorvel::BenchmarkEngine* engine = nullptr;
    std::string runEngineName;   // of the row the current run was started from
    BenchmarkEngineTableModel* model = nullptr;
    bool running = false;
    // Numbers the runs, so a report names the run it belongs to.
    int runId = 0;
    mutable std::mutex parkedMutex;
    std::vector<quorvel::BenchmarkEngine*> parked;
    std::shared_ptr<OutputBatch> output;
    // The current run's lines are taken while it holds true.
    std::shared_ptr<std::atomic<bool>> taking;
};
