#pragma once
// "Database Builder": builds a new game database from a PGN file or every
// PGN file under a folder, or an EPD database from EPD and PGN files, on a
// job thread of its own. The dialog is the build job itself. An existing
// database at the output path is replaced only after the user agreed and
// only by a build that succeeded: the new one is built beside it first.
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

#include "app/dialogs/thewidgetdialog.h"
#include "gamedb/builder.h"
#include "uikit/jobs/jobthread.h"

class DbOptionWidget;
class EncryptKeyWidget;
class InfoBar;
class PathEditWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class DbBuilderDlg : public TheWidgetDialog, virtual public kelbo::Builder {
    Q_OBJECT
public:
    explicit DbBuilderDlg(QWidget* parent = nullptr);
    ~DbBuilderDlg() override;

    // The one builder window (made on first use, forgotten when it goes),
    // shown and raised: what the action "Create Database" opens.
    static DbBuilderDlg* showBuilder(QWidget* parent);

    void setupUI() override;
    void languageChange() override;
    // Completes the output path's extension for the chosen task.
    void enforceOutputPathExtension();
    // The remembered values into the settings, which are saved.
    void saveSettings();

    // Job reports, from any thread: they only emit.
    void printStats(bool done) override;
    void showMessage(const QString& text, MsgType type) override;
    void showProgress(long long done, long long total, bool finished) override;

    // 0 idle ("Process"), 1 running ("Stop"), 2 done ("Done").
    int runState = 0;
    // A build job is on its thread.
    bool isBuilding() const { return job.isRunning(); }

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalProgress(long long done, long long total, bool finished);
    // A build job has ended and the controls show it.
    void signalBuildEnded();

public slots:
    void on_processBtn_clicked(bool checked = false);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Form {
        QWidget* formWidget = nullptr;
        QLabel* label = nullptr;
        QComboBox* taskComboBox = nullptr;
        QLabel* variantLabel = nullptr;
        QButtonGroup* buttonGroup = nullptr;
        QRadioButton* chessRB = nullptr;
        QRadioButton* chess960RB = nullptr;
        QRadioButton* xqRB = nullptr;
        QRadioButton* jeiqiRB = nullptr;
        QCheckBox* folderCheckBox = nullptr;
        QLabel* inputLabel = nullptr;
        PathEditWidget* inputPathEditWdget = nullptr;
        QLabel* outputLabel = nullptr;
        PathEditWidget* outputPathEditWdget = nullptr;
        QLabel* descLabel = nullptr;
        QPlainTextEdit* descTextEdit = nullptr;
        QLabel* label_2 = nullptr;
        EncryptKeyWidget* encryptKeyWidget = nullptr;
        QLabel* kelboOptionLabel = nullptr;
        DbOptionWidget* dbOptionWidget = nullptr;
        QWidget* epdOptionWidget = nullptr;
        QCheckBox* noDupCheckBox = nullptr;
        InfoBar* infoBarWidget = nullptr;
        QPushButton* processBtn = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
    } ui;

    // What one build needs, taken on the GUI thread when it starts.
    struct Order {
        int task = 0;
        bool folder = false;
        QString input;
        QString target;
        bool targetExisted = false;
        int generation = 0;
    };

    void buildForm();
    void loadSettings();
    void toIdle();
    // The job: collects the inputs, builds beside the target and puts the
    // new file in its place when the build succeeded.
    void runBuild(const Order& order);
    void buildEnded(int generation);
    void noInputFile(int generation);
    void onProgress(long long done, long long total, bool finished);
    int64_t gamesAdded();

    JobThread job;
    int generation = 0;                   // of the newest build; GUI thread
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> errorReported{false};   // the job reported an error
    std::mutex messageMutex;
    QString lastError;                    // the job's last error text
    int buildTask = 0;                    // the task of the build; set before its job starts
};
