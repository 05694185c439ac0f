#pragma once
// The engine log of one tournament game: the lines both engines received
// and sent, coloured, filtered by side and direction, split into the
// sections of the game in the log, with the board at any clicked line.
#include <QList>

#include <atomic>

#include "app/dialogs/thewidgetdialog.h"
#include "game/tourmng/tourmng.h"
#include "uikit/jobs/jobthread.h"

class BoardViewWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;

struct LogRecord {
    QString line;
    int flags = 0;
    int index = -1;
    int ply = 0;
    quorvel::BoardCore* board = nullptr;   // the section's board
};

struct LogSection {
    quorvel::BoardCore* board = nullptr;   // owned by the window
    int first = 0;
};

class LogViewerWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit LogViewerWidget(QWidget* parent = nullptr);
    ~LogViewerWidget() override;

    void showLogWithGameRow(int row);
    void showLog(int index);
    void showBrief();
    void showInfo();
    LogRecord parseLine(const QString& text);
    void showBoardAt(int screenIdx);
    LogRecord getLogRecordWithScreenIdx(int screenIdx) const;
    bool isVisible(const LogRecord& record) const;
    bool isLoading() const { return loadRunning; }

    // Opens a new section with a start board (also for lines that come
    // before any section start, as a per-game log has).
    void startSection();
    void handleReport(const QString& text, int value, quorvel::LoadLogReport report);

    enum Flag : int { other = 1, white = 2, black = 4, in = 8, out = 16 };

    bool loading = false;
    int fileLineCount = 0;
    int shownLineCount = 0;
    QList<LogRecord> records;
    QList<LogSection> sections;
    QString whiteName, blackName;
    quorvel::BoardCore* board = nullptr;
    bool boardReady = false;
    bool boardShown = false;
    int gameRow = -1;
    // Reads the log of a record row; each report is posted to the window.
    JobThread loadJob;
    std::atomic<bool> keepLoading{true};
    bool loadRunning = false;

    void languageChange() override;

signals:
    // After the load thread finished and the controls are enabled again.
    void signalLoadFinished();

private:
    struct Form {
        QLabel* pathLabel = nullptr;
        QLineEdit* pathLineEdit = nullptr;
        QPushButton* copyPathBtn = nullptr;
        QPushButton* openBtn = nullptr;
        QLabel* gameLabel = nullptr;
        QSpinBox* spinBox = nullptr;
        QPushButton* reloadBtn = nullptr;
        QLabel* infoLabel = nullptr;
        QToolButton* boardBtn = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QComboBox* comboBox = nullptr;
        QCheckBox* whiteCheckBox = nullptr;
        QCheckBox* blackCheckBox = nullptr;
        QCheckBox* outCheckBox = nullptr;
        QCheckBox* inCheckBox = nullptr;
        QLabel* briefLabel = nullptr;
        QToolButton* beginBtn = nullptr;
        QToolButton* endBtn = nullptr;
        QToolButton* copyLogBtn = nullptr;
        QSplitter* splitter = nullptr;
        QPlainTextEdit* plainTextEdit = nullptr;
        BoardViewWidget* boardViewWidget = nullptr;
        QLabel* helpLabel = nullptr;
    } ui;

    void buildForm();
    void resetLog();
    void appendRecord(LogRecord record);
    void loadFinished();
    void setLoadControlsEnabled(bool enabled);
    int choice() const;
    void rangeOf(int index, int& from, int& to) const;
};
