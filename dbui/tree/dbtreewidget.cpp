/*
 * Shows either a start page for building the tree or, in mode 3, the tree panel above a list of
 * games. Selecting a tree row goes to listGames, which collects the row's game IDs on a worker
 * with its own connection and posts them to showGameList, which fills the table on the GUI thread.
 * The same IDs are kept under a mutex for the SQL function treeInResultSet, which may be called
 * from a thread other than the GUI's. Anything that replaces or closes the list's connection first
 * waits for the list task.
 */
#include "dbui/tree/dbtreewidget.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <QVector>

#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/tablehelpers.h"
#include "dbui/tree/dbtreectrlwidget.h"
#include "gamedb/tree/idblob.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

DbTreeWidget::DbTreeWidget(QWidget* parent) : DbTreeWidgetBase(parent)
{
    // The widgets must exist before setupTables and the connections below use them.
    buildForm();
    setupTables();
    DbTreeCtrlWidget* p = ui.dbTreeCtrlWidget;
    // Creation starts here, when signalDoTask arrives, not in the button's handler; the spin boxes
    // are read at that moment.
    connect(this, &DbTreeWidgetBase::signalDoTask, this,
            [this] { ui.dbTreeCtrlWidget->startCreateTree(ui.depthSpinBox->value(), ui.cpuSpinBox->value()); });
    connect(this, &DbTreeWidget::signalAfterQuerying_gameList, this, &DbTreeWidget::slot_showAfterQuerying_gameList);
    connect(this, &DbTreeWidgetBase::signalAfterLoadingDb, this, &DbTreeWidget::slot_afterLoadingDb);
    connect(p, &DbTreeCtrlWidget::signalShowBoard, this, &DbTreeWidgetBase::signalShowBoard);
    connect(p, &DbTreeCtrlWidget::signalModeChanged, this, &DbTreeWidget::updateMode);
    // The panel hands over the row itself, so -1 tells listGames to use its blobs. An empty record
    // leaves the current list standing.
    connect(p, &DbTreeCtrlWidget::signalSelected, this, [this](const QItemSelection& selection) {
        const auto selected = ui.dbTreeCtrlWidget->selectTreeRowAt(selection);
        if (!selected.first.isEmpty()) listGames(selected.first, -1, selected.second);
    });
    // Only an ID is known here, so listGames reads the row from table Tree on its worker.
    connect(p, &DbTreeCtrlWidget::signalTreeSelected, this,
            [this](int id, const QString& column) { listGames(QSqlRecord(), id, column); });
    connect(p, &DbTreeCtrlWidget::signalMessage, this, &DbTreeWidgetBase::signalMessage);
    connect(p, &DbTreeCtrlWidget::signalProgress, this, &DbTreeWidgetBase::signalProgress);
    // The panel is refreshed before updateMode so that the mode is judged on the new tree;
    // signalTaskEnded comes last, when the page is already switched.
    connect(p, &DbTreeCtrlWidget::signalTreeCreated, this, [this] {
        ui.dbTreeCtrlWidget->afterLoadingDb(true);
        updateMode();
        emit signalTaskEnded();
    });
    connect(ui.startBtn, &QPushButton::clicked, this, &DbTreeWidget::on_startBtn_clicked);
    ui.splitter->setSizes({800, 800});
    languageChange();
    updateMode();
}

DbTreeWidget::~DbTreeWidget()
{
    // Both jobs must end first: the list task uses this object and listDb, which are taken apart
    // below.
    listTask.wait();
    ui.dbTreeCtrlWidget->stopAndWait();
    removeAllOldModels();
    closeListConnection();
}

void DbTreeWidget::buildForm()
{
    setObjectName("DbTreeWidget");
    resize(831, 795);
    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setSpacing(0);
    ui.verticalLayout->setContentsMargins(0, 0, 0, 0);

    // The start page and the splitter share one layout; updateMode shows at most one of them.
    ui.startWidget = named<QWidget>(this, "startWidget");
    ui.startWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto startLayout = new QVBoxLayout(ui.startWidget);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->addSpacerItem(new QSpacerItem(20, 38, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.label = named<QLabel>(ui.startWidget, "label");
    ui.label->setAlignment(Qt::AlignCenter);
    ui.label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    startLayout->addWidget(ui.label);
    auto buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    ui.startBtn = named<QPushButton>(ui.startWidget, "startBtn");
    buttonRow->addWidget(ui.startBtn);
    buttonRow->addStretch();
    startLayout->addLayout(buttonRow);
    auto spinRow = new QHBoxLayout;
    spinRow->addStretch();
    ui.label_2 = named<QLabel>(ui.startWidget, "label_2");
    ui.depthSpinBox = named<QSpinBox>(ui.startWidget, "depthSpinBox");
    ui.depthSpinBox->setRange(1, 99);
    ui.depthSpinBox->setValue(5);
    ui.label_3 = named<QLabel>(ui.startWidget, "label_3");
    ui.cpuSpinBox = named<QSpinBox>(ui.startWidget, "cpuSpinBox");
    ui.cpuSpinBox->setRange(0, 99);
    ui.cpuSpinBox->setValue(0);
    formrows::add(spinRow, {ui.label_2, ui.depthSpinBox, ui.label_3, ui.cpuSpinBox});
    spinRow->addStretch();
    startLayout->addLayout(spinRow);
    startLayout->addSpacerItem(new QSpacerItem(20, 39, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.verticalLayout->addWidget(ui.startWidget);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Vertical);
    ui.splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto panelHolder = new QWidget(ui.splitter);
    auto panelLayout = new QVBoxLayout(panelHolder);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ui.dbTreeCtrlWidget = named<DbTreeCtrlWidget>(panelHolder, "dbTreeCtrlWidget");
    panelLayout->addWidget(ui.dbTreeCtrlWidget);
    ui.splitter->addWidget(panelHolder);
    ui.gameListTableView = named<QTableView>(ui.splitter, "gameListTableView");
    ui.gameListTableView->setAlternatingRowColors(true);
    ui.gameListTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.gameListTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.gameListTableView->setSortingEnabled(true);
    ui.gameListTableView->horizontalHeader()->setStretchLastSection(true);
    // Sizing to contents measures the first page, the rows that are in.
    ui.gameListTableView->horizontalHeader()->setResizeContentsPrecision(DbTableModel::pageSize);
    ui.splitter->addWidget(ui.gameListTableView);
    ui.verticalLayout->addWidget(ui.splitter);
}

void DbTreeWidget::languageChange()
{
    ui.label->setText(tr("Tree data has not been created.\nWhen starting, all viewing tables will be closed for a "
                         "short time to avoid locking data.\nYou may reopen them right after"));
    ui.label_2->setText(tr("To ply:"));
    ui.label_3->setText(tr("Cores:"));
    ui.cpuSpinBox->setToolTip(tr("Let zero for all cores (including hyperthreads)"));
    // The start button's text depends on the mode, so it is translated there.
    updateMode();
}

void DbTreeWidget::setupTables()
{
    gameListModel = new DbTableModel(ui.gameListTableView);
    ui.gameListTableView->setModel(gameListModel);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would listen to the old one.
    connect(ui.gameListTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DbTreeWidget::showSelectedGame);
    connect(gameListModel, &DbTableModel::firstPageShown, this, &DbTreeWidget::signalAfterQuerying_gameList);
    connect(gameListModel, &DbTableModel::failed, this, [this](const QString& text, bool interrupted) {
        // An interrupted query is not shown to the user as an error.
        if (!interrupted) emit signalMessage(text, MsgType::error);
    });
}

// ---- the database ----

void DbTreeWidget::cloneDataFrom(kelbo::DbCore* core)
{
    // The list's connection is dropped after its task ends. listGames opens one only when listDb
    // is invalid, so a connection left here would go on reading the previous database.
    listTask.wait();
    closeListConnection();
    DbTreeCtrlWidget* p = ui.dbTreeCtrlWidget;
    p->cloneDataFrom(core);
    // Path and key are kept for the list's worker, which opens its own connection on the next
    // listing instead of sharing the panel's.
    listPath = p->mDb.databaseName();
    listKey = p->dbKey;
    if (gameListModel) {
        if (p->mDb.isOpen()) gameListModel->setConnection(p->mDb, p->dbKey);
        else gameListModel->closeConnection();
    }
    p->detectMode();
    updateMode();
}

void DbTreeWidget::closeListConnection()
{
    // The name is read while the handle still has it, and the handle is cleared before
    // removeDatabase, because Qt warns about a connection that is still referenced. An empty name
    // means none was opened.
    const QString name = listDb.connectionName();
    listDb.close();
    listDb = QSqlDatabase();
    if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
}

void DbTreeWidget::slot_afterLoadingDb(bool ok)
{
    ui.dbTreeCtrlWidget->afterLoadingDb(ok);
    if (ok) updateMode();
}

void DbTreeWidget::slot_updateMode()
{
    updateMode();
}

void DbTreeWidget::updateMode()
{
    DbTreeCtrlWidget* p = ui.dbTreeCtrlWidget;
    // The panel works out its mode first; the value read next depends on it.
    p->updateMode();
    const int mode = p->getMode();
    // Mode 3 shows the tree and its games, mode 0 shows neither page, and any other mode shows the
    // start page.
    ui.startWidget->setVisible(mode != 0 && mode != 3);
    ui.splitter->setVisible(mode == 3);
    if (mode != 3) ui.startBtn->setText(mode == 2 ? tr("Stop creating tree") : tr("Start creating tree"));
}

void DbTreeWidget::on_startBtn_clicked(bool)
{
    DbTreeCtrlWidget* p = ui.dbTreeCtrlWidget;
    // While a tree is being made the button only clears the flag; the handler does not wait for
    // the work to end.
    if (p->getMode() == 2 && p->isRunning) {
        p->isRunning = false;
        return;
    }
    // No list may still be reading when the other queries are asked to close.
    listTask.wait();
    emit signalRequestCloseAllQueries(123);
}

// ---- jobs ----

void DbTreeWidget::closeShowingQuery()
{
    showReset();
}

void DbTreeWidget::showReset()
{
    if (!gameListModel) return;
    // The query is stopped before its rows are cleared, so it cannot go on filling an emptied
    // table.
    gameListModel->stop();
    gameListModel->clear();
}

bool DbTreeWidget::couldCloseDown()
{
    DbTreeCtrlWidget* p = ui.dbTreeCtrlWidget;
    // The exchange both asks a running job to stop and tells whether there was one. The first call
    // during a job therefore returns false, and a later call returns true once the tasks have
    // ended. A running list is only checked for, not stopped.
    const bool idle = !p->isRunning.exchange(false) && !p->isTaskRunning() && !listTask.isRunning();
    return idle;
}

void DbTreeWidget::stopAndWait()
{
    ui.dbTreeCtrlWidget->stopAndWait();
    listTask.wait();
}

void DbTreeWidget::removeAllOldModels()
{
    ui.dbTreeCtrlWidget->removeAllOldModels();
    // The view lets go of the model before it is deleted; the null pointer then makes showReset
    // and showGameList skip the table.
    ui.gameListTableView->setModel(nullptr);
    delete gameListModel;
    gameListModel = nullptr;
}

// ---- the game list ----

void DbTreeWidget::byteArrayToIdSet(std::vector<int32_t>& ids, const QByteArray& blob)
{
    kelbo::appendIdsFromBlob(ids, blob);
}

QString DbTreeWidget::gameListSql() const
{
    // The base query must have no WHERE of its own and must name its games table g. It runs only
    // on a connection that has been through registerTreeInResultSet.
    return ui.dbTreeCtrlWidget->queryString + " WHERE treeInResultSet(g.ID)";
}

bool DbTreeWidget::inIdSet(int64_t id)
{
    // Checked before the cast, which would cut 4294967301 down to 5 and so match game 5.
    if (id < INT32_MIN || id > INT32_MAX) return false;
    std::lock_guard<std::mutex> lock(idMutex);
    // The binary search needs idSet in ascending order, so showGameList must be given sorted IDs.
    return std::binary_search(idSet.begin(), idSet.end(), static_cast<int32_t>(id));
}

std::vector<int32_t> DbTreeWidget::currentIdSet()
{
    // Returns a copy, so the caller can go through it without holding the lock.
    std::lock_guard<std::mutex> lock(idMutex);
    return idSet;
}

void DbTreeWidget::treeInResultSet(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // The tab is the pointer given at registration, so it must outlive the connection's use of the
    // function.
    auto* tab = static_cast<DbTreeWidget*>(sqlite3_user_data(context));
    if (argc != 1 || !tab) {
        sqlite3_result_null(context);
        return;
    }
    // The check is on the stored type: NULL or the text '12' fails the whole statement instead of
    // counting as no match.
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        sqlite3_result_error(context, "invalid argument", -1);
        return;
    }
    sqlite3_result_int(context, tab->inIdSet(sqlite3_value_int64(argv[0])) ? 1 : 0);
}

bool DbTreeWidget::registerTreeInResultSet(sqlite3* handle, DbTreeWidget* tab)
{
    if (!handle) return false;
    // Any number of arguments reaches the function, which answers NULL
    // for a count other than one.
    return sqlite3_create_function(handle, "treeInResultSet", -1, SQLITE_UTF8, tab, treeInResultSet, nullptr,
                                   nullptr) == SQLITE_OK;
}

namespace {

// The ID blobs a list takes from a Tree row: WinSet, DrawSet and LossSet,
// or only the one of the column "Win", "Draw" or "Loss". Deep copies, so
// that nothing the list's thread holds is shared with the GUI thread's rows.
std::vector<std::string> treeRowBlobs(const QSqlRecord& row, const std::string& column)
{
    // Any other column, such as "Move" or an empty name, takes all three sets; "Draw" takes
    // DrawSet alone.
    const bool all = column != "Win" && column != "Draw" && column != "Loss";
    std::vector<std::string> blobs;
    for (const char* name : {"Win", "Draw", "Loss"}) {
        // A column missing from the record gives a null value and is skipped like an empty one.
        const QVariant value = row.value(QString::fromLatin1(name) + "Set");
        if ((all || column == name) && !value.isNull()) {
            const QByteArray bytes = value.toByteArray();
            blobs.emplace_back(bytes.constData(), static_cast<size_t>(bytes.size()));
        }
    }
    return blobs;
}

}  // namespace

void DbTreeWidget::listGames(const QSqlRecord& record, int treeId, const QString& column)
{
    // One list at a time: the GUI thread waits here for the previous one, so the worker's
    // connection has a single user.
    listTask.wait();
    // QString shares its data between copies, so path, key and column are turned into separate
    // strings before the worker gets them.
    const std::string path = listPath.toStdString();
    const std::string key = listKey.toStdString();
    const std::string name = column.toStdString();
    const std::vector<std::string> given = treeId >= 0 ? std::vector<std::string>() : treeRowBlobs(record, name);
    listTask.start([this, given, treeId, name, path, key] {
        std::lock_guard<std::mutex> lock(taskMutex);
        // Opened on first use and kept for later lists, until closeListConnection makes it invalid
        // again.
        if (!listDb.isValid())
            listDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("DbTreeList"),
                                           QString::fromStdString(path), QString::fromStdString(key));
        if (!listDb.isOpen()) return;
        // Repeated for each list; SQLite replaces an earlier registration with the same name and
        // argument count.
        registerTreeInResultSet(kelbo::DbCore::getHandle(listDb), this);
        std::vector<std::string> blobs = given;
        if (treeId >= 0) {
            QSqlQuery q(listDb);
            q.prepare("SELECT * FROM Tree WHERE ID=?");
            q.addBindValue(treeId);
            // A row that is gone (the tree was rebuilt) leaves the list as it is.
            if (!q.exec() || !q.next()) return;
            blobs = treeRowBlobs(q.record(), name);
        }
        std::vector<QByteArray> bytes;
        for (const std::string& blob : blobs) bytes.emplace_back(blob.data(), static_cast<int>(blob.size()));
        std::vector<int32_t> ids = kelbo::idUnion(bytes);
        // The IDs travel by value, and the table is touched only on the GUI thread.
        postToGui(this, [this, ids] { showGameList(ids); });
    });
}

void DbTreeWidget::showGameList(const std::vector<int32_t>& ids)
{
    assertGuiThread("DbTreeWidget::showGameList");
    {
        // The lock covers only the swap of the set, so SQL calls to inIdSet are not held up while
        // the table is filled.
        std::lock_guard<std::mutex> lock(idMutex);
        idSet = ids;
    }
    // Counted even when the model is already gone.
    ++shownLists;
    if (!gameListModel) return;
    QVector<qint64> list;
    list.reserve(static_cast<int>(ids.size()));
    for (int32_t id : ids) list.append(id);
    gameListModel->showIdList(ui.dbTreeCtrlWidget->queryString, "GID", list);
}

void DbTreeWidget::slot_showAfterQuerying_gameList()
{
    // Hides and sizes the columns by the showing mode, each once.
    updateShowingFields(gameListModel, ui.gameListTableView, getDbShowingFieldSet(), true);
}

void DbTreeWidget::showSelectedGame()
{
    // Row selection yields one index per column, all in the same row, so the first is enough. An
    // empty selection, as after the list is cleared, leaves the shown game alone.
    const QModelIndexList rows = ui.gameListTableView->selectionModel()->selectedIndexes();
    if (rows.isEmpty() || !gameListModel) return;
    emit signalShowGameWithSqlRecord(ui.dbTreeCtrlWidget->chessVariant, gameListModel->record(rows.first().row()));
}
