#pragma once
// The table view of the Main tab: a selector of what to show, a one-line
// summary, a copy button and a table over the paged model.  It shows the
// standard games query (read-only, sorted by the model) or any table of
// the database (editable in place), reports the chosen row as a record and
// copies a row.  It is also the reader that holds the tab's connection.
#include <QString>
#include <QWidget>

#include "core/base/enums.h"
#include "core/base/msgtype.h"
#include "gamedb/dbread.h"
#include "uikit/jobs/jobthread.h"

class DbTableModel;
class QComboBox;
class QItemSelection;
class QLabel;
class QSqlRecord;
class QTableView;
class QToolButton;

class SqlMainWidget : public QWidget, virtual public kelbo::DbRead {
    Q_OBJECT
public:
    explicit SqlMainWidget(QWidget* parent);
    // Stops the job and waits for it, then the model's worker.
    ~SqlMainWidget() override;

    // The rows of `sql` (the standard games query) paged by its "GID";
    // rowCount < 0: "unknown" in the summary.
    void showQuery(const QString& sql, long long rowCount);
    // A whole table, editable.
    void showTable(const QString& tableName);
    // Finishes a show: the row report and the column sizes.  Runs again
    // when the rows' columns are known.
    void showComplete(bool fromGamesTable);
    // Nothing shown, sort indicator back on column 0 ascending.
    void showReset();
    // Ends the shown statement and empties the table.
    void closeShowingQuery();
    // Shows again the query or table that closeShowingQuery finished, when
    // nothing else was shown since.
    void showAgain();
    // After a database opened (ok) or failed.
    void setupForChangingDb(bool ok);
    int getRecordNumber() const;
    // True when the job was idle; tells a running job to stop either way.
    bool couldCloseDown();
    virtual void updateUI();
    virtual void languageChange();

    DbTableModel* tableModel() const { return model; }
    QString shownQueryText() const { return queryText; }

public slots:
    void on_copyBtn_clicked(bool checked);

signals:
    void signalShowGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record);
    void signalMessage(const QString& text, MsgType type);
    void signalSetupTitle(quorvel::ChessVariant variant);
    void signalDataSize(int count);
    void signalAfterLoadingDb(bool ok);
    void signalProgress(long long done, long long total, bool finished);
    void signalMessageBox(const QString& text);

protected:
    struct Form {
        QComboBox* mainComboBox = nullptr;
        QLabel* briefLabel = nullptr;
        QToolButton* copyBtn = nullptr;
        QTableView* tableView = nullptr;
    } ui;

    // Waits for the job, then the model's worker, so that nothing but the
    // caller uses the connection.
    void stopJobs();
    // The model's worker follows the tab's connection.
    void attachModel();
    // Sizes the shown columns to their contents, each once: measuring reads
    // a column's cells on the GUI thread.
    virtual void fitColumns(bool fromGamesTable);

    JobThread job;
    QString queryText;
    DbTableModel* model = nullptr;
    // Rows of tables the Info table does not count.
    int itemCount = 0;

private:
    enum class Shown { none, query, table };

    void buildForm();
    void rowsSelected(const QItemSelection& selected);
    void reportRow(int row);
    void rowsLoaded(int first, int last);
    void countKnown(long long rows);
    void setTableSummary(long long rows);

    Shown shown = Shown::none;
    QString shownTable;
    QString closedQuery;
    bool shownFromGames = false;
    int pendingReportRow = -1;
    QMetaObject::Connection selectionConnection;
};
