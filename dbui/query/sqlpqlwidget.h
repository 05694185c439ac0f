#pragma once
// The PQL tab: a position query over the open database, run on a worker of
// its own; the found records are shown as the database's own rows in a
// paged table, and the found games can be exported.
//
// The search's report hooks run on the worker and on the task pool; each
// only emits a signal, which reaches the GUI thread queued.
#include <atomic>

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/base/enums.h"
#include "core/base/msgtype.h"
#include "gamedb/pql/pqlsearch.h"
#include "uikit/jobs/jobthread.h"
#include "uikit/jobs/taskworker.h"

class DbTableModel;
class QComboBox;
class QItemSelection;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class QTextEdit;
class QToolButton;

class SqlPQLWidget : public QWidget, public kelbo::PqlSearch {
    Q_OBJECT
public:
    explicit SqlPQLWidget(QWidget* parent = nullptr);
    // Stops the search and waits for it and for an export.
    ~SqlPQLWidget() override;

    // Called with true after a database was opened and its connection cloned
    // into the tab: empties the results, loads the samples of the database's
    // variant; false lets go of the database.
    virtual void setupForChangingDb(bool enable);
    // Takes a clone of the source's connection. The search's connection is
    // cloned, used and closed on the search's thread alone; the results are
    // read through the interface thread's own (currentDB).
    void cloneDataFrom(kelbo::DbRead* source);
    // True when no search was running; clears the running flag either way,
    // which stops a running search.
    bool couldCloseDown();
    // Stops the search and waits for it and for an export to end, as before
    // the tab's connection is replaced or closed.
    void stopAndWait();
    // The number of found records shown; 0 without a shown result.
    int getRecordNumber() const;
    // Lets the shown result go of the database.
    void closeShowingQuery();
    // For a game database: the columns shown by the settings' field set.
    void _updateShowingFields(bool allFields);
    // Exports the found games on a worker: ".pgn" as PGN text, ".db3" as a
    // new game database keyed with key; reported by signalMessage.
    void saveAs(const QString& path, const QString& key);
    // Fills the sample box: a title entry, then each name with its text.
    void setupSampleComboBox(const QStringList& names, const QStringList& texts);

    // The sample texts of a variant's family (chess 11, xiangqi 12); empty
    // for any other variant.
    static QStringList sampleTexts(quorvel::ChessVariant variant);

    // The result table's model.
    DbTableModel* resultModel() const { return model; }
    // The query text the result table shows.
    QString shownQueryText() const { return keptQueryText; }

    void showMessage(const QString& text, MsgType type) override;
    void showProgress(long long done, long long total, bool finished) override;

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalProgress(long long done, long long total, bool finished);
    void signalShowGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record);
    // The controls may (true) or may not be used: a game search runs.
    void signalUpdateUI_PQL(bool enabled);
    void signalShowQuery_PQL();
    void signalDataSize(int count);

public slots:
    void showQuery_PQL();
    void on_execPQLBtn_clicked(bool checked);
    void on_clearPQLBtn_clicked(bool checked);
    void on_pqlHelpBtn_clicked(bool checked);
    void on_copyBtn_PQL_clicked(bool checked);
    void on_editBoardBtn_clicked(bool checked);

protected:
    void controlsEnabled(bool enabled) override;
    void resultsChanged() override;
    void dataSizeChanged(int count) override;

private:
    // On the search's thread: its cursor and its connection.
    void closeSearchConnection();
    struct Form {
        QPushButton* execPQLBtn = nullptr;
        QPushButton* clearPQLBtn = nullptr;
        QComboBox* sampleComboBox = nullptr;
        QToolButton* pqlHelpBtn = nullptr;
        QLabel* briefLabel2_2 = nullptr;
        QToolButton* editBoardBtn = nullptr;
        QToolButton* copyBtn_PQL = nullptr;
        QSplitter* pqlSplitter = nullptr;
        QTextEdit* pqlTextEdit = nullptr;
        QTableView* pqlTableView = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    void updateControls(bool enabled);
    void sampleChosen(int index);
    void selectionChanged(const QItemSelection& selected);
    void resultShown();
    // The row the table's selection starts at; -1 for none.
    int selectedRow() const;

    DbTableModel* model = nullptr;
    QString keptQueryText;
    // The variant and the kind of the open database, for the GUI thread
    // (the search reads its own from the database).
    quorvel::ChessVariant shownVariant = quorvel::ChessVariant::standard;
    kelbo::DbType shownType = kelbo::DbType::none;
    QStringList sampleQueries;
    // Set by a stop before the search has set its running flag.
    std::atomic<bool> stopRequest{false};
    TaskWorker searchJob;
    JobThread exportJob;
};
