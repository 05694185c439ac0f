#pragma once
// "Puzzle Generator": the tool window that sets up and runs one puzzle job
// (games from PGN or EPD text or from a game or EPD database, searched by
// engines of the shared pool, puzzles written as EPD text or into an EPD
// database), shows the job's messages and, on request, its engines' log.
#include <vector>

#include "app/dialogs/thewidgetdialog.h"
#include "core/base/msgtype.h"
#include "game/base/gamecallback.h"
#include "tools/puzzle/puzzlegenerator.h"
#include "uikit/events/customeventmng.h"

class DPAEngineLogWidget;
class InfoBar;
class PathEditWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

class PuzzleGeneratorWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    enum RunState { idle = 0, running = 1, aborted = 2, done = 3 };

    static const char* const helpAddress;

    explicit PuzzleGeneratorWidget(QWidget* parent = nullptr);
    ~PuzzleGeneratorWidget() override;

    void languageChange() override;
    int runState() const { return state; }
    PuzzleGenerator& job() { return generator; }
    DPAEngineLogWidget* logPanel() const { return engineLog; }

    void generatePuzzles();
    void setupEngineList();
    void showEngineLogTab();
    void deleteEngineLogTab();

signals:
    void signalMessage(const QString& message, MsgType msgType);
    // From the job's engine threads; received queued on the GUI thread.
    void signalEngineLog(int index, const quorvel::EngineLog& log);

public slots:
    void updateUI();
    void on_ctrlBtn_clicked(bool checked = false);
    void on_sqlQueryDefaultBtn_clicked(bool checked = false);
    void on_sqlClearBtn_clicked(bool checked = false);
    void on_helpBtn_clicked(bool checked = false);
    void onCustomEvent(CustomEvent event);

private:
    struct Form;
    // A control stored under a key of the group "DbTask", with its default.
    struct SpinKey {
        const char* key;
        QSpinBox* box;
        int fallback;
    };
    struct CheckKey {
        const char* key;
        QCheckBox* box;
        bool fallback;
    };
    std::vector<SpinKey> spinKeys() const;
    std::vector<CheckKey> checkKeys() const;
    void buildForm();
    void readSettings();
    void writeSettings();
    PuzzleParam paramFromControls() const;
    void onFinished();
    void onEngineLog(int index, const quorvel::EngineLog& log);
    QString stateText() const;

    int state = idle;
    PuzzleGenerator generator;
    DPAEngineLogWidget* engineLog = nullptr;
    Form* form = nullptr;
};
