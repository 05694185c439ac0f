#pragma once
// The upper half of the Tree tab: walks table Tree of the open game
// database as a flat table of a position's moves or as an expanding tree,
// makes and takes back moves, writes a one-line summary, and builds the
// tree.  The panel is itself the tree job (kelbo::DbTree) and owns the
// tab's connection to the database.
//
// One background task at a time (a position's rows or a build) runs on the
// panel's job thread over the panel's connection; it hands a copy of the
// rows to the GUI thread.  The report hooks run on the task and the pool
// and only emit signals, which reach the GUI thread queued.
#include <QItemSelection>
#include <QSqlRecord>
#include <QString>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <utility>

#include "core/base/msgtype.h"
#include "gamedb/tree/dbtree.h"
#include "uikit/jobs/taskworker.h"

class Chess960PositionTableModel;
class DbTreeDelegate;
class DbTreeItemDelegate;
class DbTreeItemModel;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class TreeNodeTableView;
class TreeRowsModel;

namespace quorvel {
class BoardCore;
}

class DbTreeCtrlWidget : public QWidget, public kelbo::DbTree {
    Q_OBJECT
public:
    explicit DbTreeCtrlWidget(QWidget* parent = nullptr);
    ~DbTreeCtrlWidget() override;

    // Takes a clone of the window's connection and finds the tree's state.
    // The panel's connection is opened, used and closed on its task's
    // thread only.
    void cloneDataFrom(kelbo::DbCore* core);
    void afterLoadingDb(bool ok);
    // 0 no database, 1 no table Tree, 2 building, 3 table Tree present.
    // Waits for the task's thread, which looks at the file.
    void detectMode();
    void updateMode();
    int getMode() const { return mode; }
    void startCreateTree(int plyDepth, int cpu);
    // Stops the running task and waits for it (and for the tree view's load).
    void stopAndWait();
    bool isTaskRunning() const { return taskFuture.isRunning(); }

    // The selected flat-table row's record and its selected column's name.
    std::pair<QSqlRecord, QString> selectTreeRowAt(const QItemSelection& selection);
    void removeAllOldModels();
    bool isFlatTree() const;
    bool updateFlat();
    void showPanels();
    void expandNode(const QModelIndex& index);
    void sortAndResizeResultTable960();
    void queryEPDString(const QString& fen);

    void showMessage(const QString& text, MsgType type) override;
    void showProgress(long long done, long long total, bool finished) override;
    void printStats(bool finished) override;

    // For the tab and the tests.
    TreeRowsModel* rowsModel() const { return queryModel; }
    QSortFilterProxyModel* rowsProxy() const { return proxyModel; }
    DbTreeItemModel* treeModel() const { return itemModel; }
    const quorvel::BoardCore* currentBoard() const { return board; }
    QString queriedEpd() const { return queryEpd; }
    QString briefText() const;

signals:
    void signalModeChanged();
    void signalTreeCreated();
    void signalAfterQuerying();
    void signalTreeSelected(int id, const QString& column);
    void signalSelected(const QItemSelection& selection);
    void signalShowBoard(const quorvel::BoardCore* board, int gameId);
    void signalBeginBtn();
    void signalMessage(const QString& text, MsgType type);
    void signalProgress(long long done, long long total, bool finished);

public slots:
    void on_makeBtn_clicked(bool);
    void on_beginBtn_clicked(bool);
    void on_prevBtn_clicked(bool);
    void on_createTreeBtn_clicked(bool);
    void slot_showAfterQuerying();

private:
    // detectMode on the task's thread.
    void detectModeOnTask();
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* controlsLayout = nullptr;
        QHBoxLayout* viewsLayout = nullptr;
        QToolButton* makeBtn = nullptr;
        QToolButton* beginBtn = nullptr;
        QToolButton* prevBtn = nullptr;
        QLabel* briefLabel = nullptr;
        QCheckBox* flatViewCheckBox = nullptr;
        QToolButton* createTreeBtn = nullptr;
        QTableView* pos960TableView = nullptr;
        TreeNodeTableView* tableView = nullptr;
        QTreeView* treeView = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    void setupTables();
    void showReset();
    void queryWithCondition();
    void makeRow(int row);
    bool makeRow(quorvel::BoardCore* onBoard, int row);
    void checkAndResetBoard960(int row);
    void createBriefInfo(const QSqlRecord* record);
    void createBriefInfo(const QString& move, int win, int draw, int loss);
    void treeSelectionChanged();
    void pos960SelectionChanged();
    bool ensureBoards();
    int sourceRow(int shownRow) const;

    std::atomic<int> mode{0};
    quorvel::BoardCore* board = nullptr;
    quorvel::BoardCore* previewBoard = nullptr;
    QString querySql;
    QString queryEpd;
    bool sortChosen = false;   // the user sorted the table by a column
    TaskWorker taskFuture;
    TreeRowsModel* queryModel = nullptr;
    QSortFilterProxyModel* proxyModel = nullptr;
    DbTreeDelegate* wdlDelegate = nullptr;
    DbTreeItemModel* itemModel = nullptr;
    DbTreeItemDelegate* itemDelegate = nullptr;
    Chess960PositionTableModel* pos960Model = nullptr;

    // What the last query task read, handed over under the mutex.
    std::mutex resultMutex;
    QSqlRecord resultFields;
    QVector<QSqlRecord> resultRows;
    QString resultEpd;
    int64_t lastReportedGames = -1;
};
