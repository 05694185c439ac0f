#pragma once
// "Perft": counts the move tree of a position over a range of depths, by
// the built-in counter on several threads, by a UCI engine of the table, or
// both at the first depth to find the root moves whose counts differ.
#include <map>
#include <memory>
#include <string>

#include "app/dialogs/thewidgetdialog.h"
#include "core/board/perft.h"

class BenchmarkEngineTableModel;
class EnginePerft;
class OutputBatch;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTableView;
class QToolButton;

namespace quorvel {
class Config;
}

class PerftWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    enum Task { taskBuiltIn = 0, taskEngine = 1, taskDebug = 2 };

    explicit PerftWidget(QWidget* parent = nullptr);
    ~PerftWidget() override;

    void setupUI() override;
    void languageChange() override;

    bool isRunning() const { return running; }
    // Whether a job (built-in or engine) is still held.
    bool hasJob() const { return job || engineJob; }

    // Root moves whose counts differ between the two maps, one line each
    // ("move: QVG n, engine m", "-" for a move one side lacks), in move order.
    static QStringList countDifferences(const std::map<std::string, uint64_t>& ours,
                                        const std::map<std::string, uint64_t>& engines);

signals:
    void signalEngineLine(const QString& lines);
    void signalUpdateUi();

public slots:
    void on_runBtn_clicked(bool checked);
    void on_clearBtn_clicked(bool checked);
    void on_copyBtn_clicked(bool checked);

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* variantLabel = nullptr;
        QRadioButton* stdRadioButton = nullptr;
        QRadioButton* chess960RadioButton = nullptr;
        QPushButton* runBtn = nullptr;
        QLabel* taskLabel = nullptr;
        QComboBox* taskComboBox = nullptr;
        QLabel* threadsLabel = nullptr;
        QSpinBox* coreSpinBox = nullptr;
        QLabel* depthFromLabel = nullptr;
        QSpinBox* depthFromSpinBox = nullptr;
        QLabel* depthToLabel = nullptr;
        QSpinBox* depthToSpinBox = nullptr;
        QLabel* fenLabel = nullptr;
        QLineEdit* fenLineEdit = nullptr;
        QToolButton* chess960StartPosBtn = nullptr;
        QLabel* infoLabel = nullptr;
        QSplitter* splitter = nullptr;
        QTableView* tableView = nullptr;
        QLabel* outputLabel = nullptr;
        QToolButton* copyBtn = nullptr;
        QToolButton* clearBtn = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QPlainTextEdit* plainTextEdit = nullptr;
    } ui;

    // What a Debug run gathers from both counts until both have ended.
    struct DebugRun;

    void buildForm();
    void appendOutput(const QString& lines);
    void showInfo(const QString& text, bool error);
    void pickStartPosition();
    // Starts the chosen task; false (with the reason shown) when it cannot.
    bool startTask();
    // The UCI engine of the selected row, or null after saying why not.
    const quorvel::Config* selectedUciEngine();
    // The end report of the job of that run, on the GUI thread.
    void jobEnded(int runId, bool engineSide, quorvel::Perft::End how);
    void finishDebug();
    void releaseJobs();

    quorvel::Perft* job = nullptr;
    BenchmarkEngineTableModel* model = nullptr;
    bool running = false;
    EnginePerft* engineJob = nullptr;
    int runId = 0;
    int pendingEnds = 0;
    std::shared_ptr<OutputBatch> output;
    std::shared_ptr<DebugRun> debug;
};
