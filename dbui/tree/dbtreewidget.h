#pragma once
// The Tree tab of a game database: a start panel while the database has no
// position tree, else the tree panel above the list of the games behind the
// selected move (all of them, or those of its Win, Draw or Loss cell).
//
// The list is a paged table over the sorted union of the row's ID blobs;
// the union is made on the tab's list thread.  The tab also keeps the SQL
// text of the list, "... WHERE treeInResultSet(g.ID)", with the function
// registered for this tab (its own user data) on the list's connection.
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

#include "dbui/window/dbtabhooks.h"
#include "uikit/jobs/jobthread.h"

class DbTableModel;
class DbTreeCtrlWidget;
class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;
class QVBoxLayout;
struct sqlite3;
struct sqlite3_context;
typedef struct Mem sqlite3_value;  // as sqlite3.h declares it

class DbTreeWidget : public DbTreeWidgetBase {
    Q_OBJECT
public:
    explicit DbTreeWidget(QWidget* parent = nullptr);
    ~DbTreeWidget() override;

    void cloneDataFrom(kelbo::DbCore* core) override;
    void closeShowingQuery() override;
    bool couldCloseDown() override;
    void stopAndWait() override;

    // The SQLite function: 1 when the game ID is in the list's ID set, else
    // 0; NULL unless it has one argument; an error for a non-integer.
    static void treeInResultSet(sqlite3_context* context, int argc, sqlite3_value** argv);
    static bool registerTreeInResultSet(sqlite3* handle, DbTreeWidget* tab);
    // floor(size / 4) little-endian IDs of a blob.
    static void byteArrayToIdSet(std::vector<int32_t>& ids, const QByteArray& blob);

    // The list's SQL text and its connection (with the function registered).
    QString gameListSql() const;
    QSqlDatabase gameListConnection() const { return listDb; }
    bool inIdSet(int64_t id);
    std::vector<int32_t> currentIdSet();

    DbTreeCtrlWidget* panel() const { return ui.dbTreeCtrlWidget; }
    DbTableModel* gameList() const { return gameListModel; }
    bool isListing() const { return listTask.isRunning(); }
    // How many lists were handed to the table so far.
    int listsShown() const { return shownLists; }

signals:
    void signalAfterQuerying_gameList();

public slots:
    void slot_updateMode();
    void on_startBtn_clicked(bool);
    void slot_afterLoadingDb(bool ok);
    void slot_showAfterQuerying_gameList();
    void updateUI() {}
    void removeAllOldModels();
    void showReset();
    void updateMode();

private:
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QWidget* startWidget = nullptr;
        QLabel* label = nullptr;
        QPushButton* startBtn = nullptr;
        QLabel* label_2 = nullptr;
        QSpinBox* depthSpinBox = nullptr;
        QLabel* label_3 = nullptr;
        QSpinBox* cpuSpinBox = nullptr;
        QSplitter* splitter = nullptr;
        DbTreeCtrlWidget* dbTreeCtrlWidget = nullptr;
        QTableView* gameListTableView = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    void setupTables();
    // The list of the games of a Tree row (its record) or of a Tree row ID.
    void listGames(const QSqlRecord& record, int treeId, const QString& column);
    void showGameList(const std::vector<int32_t>& ids);
    void showSelectedGame();
    void closeListConnection();

    std::mutex idMutex;
    std::vector<int32_t> idSet;   // sorted
    JobThread listTask;
    std::mutex taskMutex;
    DbTableModel* gameListModel = nullptr;
    QSqlDatabase listDb;
    QString listPath, listKey;
    int shownLists = 0;
};
