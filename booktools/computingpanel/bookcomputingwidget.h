#pragma once
// "Build Opening Books by Computing": the window of an engine-computed book.
// The user picks the book file, the method, the engine, the threshold, the
// maximum ply and the time per evaluation, starts and stops a run, watches
// the progress and the engine's lines, and is offered to resume a stopped
// run. The tree, the engine loop and the files are BookComputer's; the
// window turns its hooks into queued signals.
#include <QPointer>
#include <QString>

#include "app/dialogs/thewidgetdialog.h"
#include "booktools/computing/bookcomputer.h"
#include "game/base/gametypes.h"

class EvalTableWidget;
class PathEditWidget;
class PvBoardViewWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class TimeControlWidget;

class BookComputingWidget : public TheWidgetDialog, public BookComputer {
    Q_OBJECT
public:
    explicit BookComputingWidget(QWidget* parent = nullptr);
    ~BookComputingWidget() override;

    // The one window: made on first use, shown every time.
    static BookComputingWidget* showWindow(QWidget* parent);

    void setupUI() override;
    void languageChange() override;
    void processingBtnClicked();
    void updateProgress();
    void read();
    void save();
    void setupEngineComboBox();

signals:
    void signalGo();
    void signalUpdateProgress();
    void signalUpdateUI();
    void signalEngineScore(int playerIdNumber, quorvel::EngineScoreType type, int value);
    void signalMessage(const QString& text, int type);

protected:
    void onGo() override { emit signalGo(); }
    void onProgress() override { emit signalUpdateProgress(); }
    void onUpdateUI() override { emit signalUpdateUI(); }
    void onMessage(const std::string& text, MsgType type) override;
    void onEngineScore(int id, quorvel::EngineScoreType type, int value) override
    {
        emit signalEngineScore(id, type, value);
    }

private:
    struct Form {
        QFrame* setupFrame = nullptr;
        QLabel* label_2 = nullptr;
        QGroupBox* groupBox = nullptr;
        QRadioButton* chessRadioButton = nullptr;
        QRadioButton* chess960RadioButton = nullptr;
        QLabel* label_3 = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QLabel* label_9 = nullptr;
        QComboBox* methodComboBox = nullptr;
        QLabel* label_4 = nullptr;
        QComboBox* engineComboBox = nullptr;
        QLabel* label_6 = nullptr;
        QSpinBox* scoreSpinBox = nullptr;
        QLabel* label_7 = nullptr;
        QSpinBox* maxPlySpinBox = nullptr;
        TimeControlWidget* timeControlWidget = nullptr;
        QLabel* label = nullptr;
        QPushButton* processingBtn = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QWidget* progressWidget = nullptr;
        QProgressBar* progressBar = nullptr;
        QLabel* progressLabel = nullptr;
        QSplitter* splitter = nullptr;
        EvalTableWidget* evalTableWidget = nullptr;
        PvBoardViewWidget* boardViewWidget = nullptr;
        QLabel* infoLabel = nullptr;
    } ui;

    void buildForm();
    void goReceived();
    void askResume();
    void bindEvalTable();

    // The time control edited in the form (its first control is the one used).
    quorvel::TimeControllerRecord timeRecord;
    bool tableBound = false;
};
