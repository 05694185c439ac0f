#pragma once
// The SQL Query tab: the user's own SQL (running it is the feature) on the
// open database, or a sample for its kind. The statement runs on the result
// model's worker, which owns its connection; the tab shows the rows, a
// summary and a report with the row count, the time and any error, and
// exports the games or EPD records its last statement selected.
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/base/enums.h"
#include "core/base/msgtype.h"
#include "game/base/timemeasure.h"
#include "gamedb/dbread.h"
#include "uikit/jobs/jobthread.h"

class DbTableModel;
class QComboBox;
class QItemSelection;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;

class SqlQueryWidget : public QWidget, public kelbo::DbRead {
    Q_OBJECT
public:
    explicit SqlQueryWidget(QWidget* parent = nullptr);
    // Stops a running statement and waits for it and for an export.
    ~SqlQueryWidget() override;

    // True when no statement or export was running; clears the running flag
    // either way, which interrupts a running statement.
    bool couldCloseDown();
    // Interrupts a running statement and waits for it and for an export to
    // end, as before the tab's connection is replaced or closed.
    void stopAndWait();
    // Lets the shown result go of the database: no more rows are fetched.
    void closeShowingQuery();
    // The rows of the last statement: the driver's count when it has one,
    // else the rows loaded so far; 0 without a shown result.
    int getRecordNumber() const;
    // The sample box, Clear, Run and the editor usable or not.
    void updateUI_sqlQuery(bool enable);
    void setupSampleComboBox(const QStringList& names, const QStringList& queries);
    // For a game database: the columns shown by the settings' field set.
    void _updateShowingFields(bool flag);
    // Exports what the last statement selected into a new file on a worker
    // (".pgn" or ".kelbo.db3" from a game database, ".epd" or ".epd.db3"
    // from an EPD database); reported by signalMessage.
    void saveAs(const QString& path, const QString& key);

    // The result table's model; null before the first run.
    DbTableModel* resultModel() const { return model; }
    // The text of the last run.
    QString lastRunText() const { return runText; }

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalShowGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record);
    // A run finished, with its SQL text.
    void signalAfterQuerying(const QString& sql);
    // A statement started (true) or ended (false): the container shows its stop.
    void signalRunning(bool running);
    void signalDataSize(int count);
    void signalProgress(long long done, long long total, bool finished);

public slots:
    // Called with true after a database was opened and its connection cloned
    // into the tab: the samples of its kind; false lets go of the database.
    virtual void setupForChangingDb(bool loaded);
    virtual void slot_showAfterQuerying(const QString& sql);
    void on_execSqlBtn_clicked(bool checked);
    void on_clearSqlBtn_clicked(bool checked);
    void on_copyBtn_clicked(bool checked);

private:
    struct Form {
        QPushButton* execSqlBtn = nullptr;
        QPushButton* clearSqlBtn = nullptr;
        QComboBox* sampleComboBox = nullptr;
        QLabel* briefLabel2 = nullptr;
        QToolButton* copyBtn = nullptr;
        QSplitter* splitter = nullptr;
        QPlainTextEdit* sqlTextEdit = nullptr;
        QTableView* queryTableView = nullptr;
        QPlainTextEdit* runTextEdit = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    void sampleChosen(int index);
    void selectionChanged(const QItemSelection& selected);
    void setModel(DbTableModel* newModel);
    // Whether a statement or an export is still running.
    bool jobRunning() const;
    // The stop button clears the running flag: a running statement is
    // interrupted at the next look.
    void checkStopRequest();
    // Ends a running statement with the interrupted report, before its
    // result is dropped.
    void endRunEarly();
    // The report's result line and the summary of the statement run last.
    void showResultLine();

    DbTableModel* model = nullptr;
    QString runText;
    QString runError;
    bool runIsSelect = true;
    qint64 runRowsChanged = -1;
    int64_t runElapsedMs = 0;
    bool runActive = false;
    quorvel::TimeMeasure::Clock::time_point runStart;
    QStringList sampleQueries;
    QTimer* stopWatch = nullptr;
    JobThread exportJob;
    // The variant and the kind of the open database, for the GUI thread.
    quorvel::ChessVariant shownVariant = quorvel::ChessVariant::standard;
    kelbo::DbType shownType = kelbo::DbType::none;
};
