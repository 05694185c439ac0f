/*
 * Builds the tab container of the database window and routes what passes between its tabs, the
 * info bar and the window around it. An open goes to the Main tab, whose signalAfterLoadingDb
 * comes back into slot_setupForChangingDb; that slot clones the database into the other fixed tabs
 * and lets tab_update create, keep or drop the extra tabs to suit the type. Because the tabs work
 * on clones of one database, their jobs are stopped before the database is replaced or an extra
 * tab is deleted. Messages and progress end in one shared info bar, and picked games leave as this
 * widget's own signals.
 */
#include "dbui/window/dbwidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/board/boardcore.h"
#include "dbui/main/dbexportdlg.h"
#include "dbui/main/dbmainwidget.h"
#include "dbui/query/sqlpqlwidget.h"
#include "dbui/query/sqlquerywidget.h"
#include "dbui/stats/dbstatswidget.h"
#include "dbui/tables/tablehelpers.h"
#include "dbui/tree/dbtreewidget.h"
#include "dbui/window/dbtabhooks.h"
#include "gamedb/exporter.h"
#include "panels/tableview/infobar.h"
#include "app/dialogs/windowservices.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"

// The widget's signals are connected to its own slots, so showMessage and showProgress only emit.
// With Qt's automatic connection type an emission from a worker thread is queued and the info bar
// is touched on the GUI thread.
DbWidget::DbWidget(QWidget* parent) : QWidget(parent)
{
    // Must come first: the connections and the info bar calls below use the pointers it fills.
    buildForm();
    connect(this, &DbWidget::signalMessage, this, &DbWidget::slot_message);
    connect(this, &DbWidget::signalProgress, this, &DbWidget::slot_progress);
    connect(this, &DbWidget::signalSaveAs, this, &DbWidget::saveAs);
    connect(this, &DbWidget::signalMessageBox, this, &DbWidget::showMessageBox);
    connectTabs();

    ui.infoBarWidget->showStopBtn(false);
    ui.infoBarWidget->showProgress(false, 0);
    ui.infoBarWidget->hidenAll();
    languageChange();
    CustomEventMng::doConnect(this);
}

DbWidget::~DbWidget()
{
    // Every job ends before its tab and the connections go.
    stopAllJobs();
    // The extra tabs are deleted by hand while the fixed tabs and the info bar still exist; the
    // fixed tabs go later, as child widgets, in the base destructor.
    tab_delete();
}

void DbWidget::buildForm()
{
    resize(777, 553);
    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setSpacing(2);
    ui.verticalLayout->setContentsMargins(0, 0, 0, 0);

    ui.tabWidget = new QTabWidget(this);
    ui.tabWidget->setObjectName("tabWidget");

    // Wraps a content widget in a plain page of its own, stores that page through the reference
    // and returns the content with its concrete type. The separate page lets
    // slot_setupForChangingDb disable a whole tab.
    auto page = [this](QWidget*& tab, const char* name, auto* content, const char* contentName) {
        tab = new QWidget();
        tab->setObjectName(QString::fromLatin1(name));
        auto layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        content->setParent(tab);
        content->setObjectName(QString::fromLatin1(contentName));
        layout->addWidget(content);
        ui.tabWidget->addTab(tab, QString());
        return content;
    };
    // The order of these three calls fixes the indexes 0, 1 and 2, which languageChange,
    // tab_setFirstName and tab_delete use as bare numbers.
    ui.sqlMainWidget = page(ui.tabMain, "tabMain", new DbMainWidget(nullptr), "sqlMainWidget");
    ui.sqlQueryWidget = page(ui.tabSQLQuery, "tabSQLQuery", new SqlQueryWidget(nullptr), "sqlQueryWidget");
    ui.kelboPQLWidget = page(ui.tabPQL, "tabPQL", new SqlPQLWidget(nullptr), "kelboPQLWidget");
    ui.tabWidget->setCurrentIndex(0);
    ui.verticalLayout->addWidget(ui.tabWidget);

    ui.infoBarWidget = new InfoBar(this);
    ui.infoBarWidget->setObjectName("infoBarWidget");
    ui.infoBarWidget->setMaximumHeight(30);
    ui.verticalLayout->addWidget(ui.infoBarWidget);
}

// The fixed tabs are addressed by number, the extra ones through indexOf, because their place
// depends on which of them were created.
void DbWidget::languageChange()
{
    ui.tabWidget->setToolTip(tr("Position Query Language"));
    ui.tabWidget->setTabText(1, tr("SQL Query"));
    ui.tabWidget->setTabText(2, tr("PQL"));
    tab_setFirstName();
    if (dbTreeWidget) ui.tabWidget->setTabText(ui.tabWidget->indexOf(dbTreeWidget), tr("Tree"));
    if (dbStatsWidget) ui.tabWidget->setTabText(ui.tabWidget->indexOf(dbStatsWidget), tr("Stats"));
    if (zlvTreeViewWidget) ui.tabWidget->setTabText(ui.tabWidget->indexOf(zlvTreeViewWidget), tr("Tree"));
}

// Wires the three fixed tabs only; the extra tabs are connected where they are created. It runs
// once, from the constructor: a second run would double the connections, and each signal would
// arrive twice.
void DbWidget::connectTabs()
{
    DbMainWidget* main = ui.sqlMainWidget;
    SqlQueryWidget* sql = ui.sqlQueryWidget;
    SqlPQLWidget* pql = ui.kelboPQLWidget;

    connect(main, &DbMainWidget::signalShowGameWithSqlRecord, this, &DbWidget::signalShowGameWithSqlRecord);
    connect(sql, &SqlQueryWidget::signalShowGameWithSqlRecord, this, &DbWidget::signalShowGameWithSqlRecord);
    connect(pql, &SqlPQLWidget::signalShowGameWithSqlRecord, this, &DbWidget::signalShowGameWithSqlRecord);
    connect(main, &DbMainWidget::signalMessage, this, &DbWidget::slot_message);
    connect(sql, &SqlQueryWidget::signalMessage, this, &DbWidget::slot_message);
    connect(pql, &SqlPQLWidget::signalMessage, this, &DbWidget::slot_message);
    connect(main, &DbMainWidget::signalProgress, this, &DbWidget::slot_progress);
    connect(sql, &SqlQueryWidget::signalProgress, this, &DbWidget::slot_progress);
    connect(pql, &SqlPQLWidget::signalProgress, this, &DbWidget::slot_progress);
    connect(main, &DbMainWidget::signalSetupTitle, this, &DbWidget::signalSetupTitle);
    connect(main, &DbMainWidget::signalAfterLoadingDb, this, &DbWidget::slot_setupForChangingDb);
    connect(main, &DbMainWidget::signalMessageBox, this, &DbWidget::signalMessageBox);

    // Each job stops at its next check; a running statement is interrupted.
    connect(ui.infoBarWidget, &InfoBar::signalStopBtnClicked, this, [main, sql, pql]() {
        // The answers are ignored here: the calls serve as requests to stop.
        main->couldCloseDown();
        pql->couldCloseDown();
        sql->couldCloseDown();
    });
    // This signal says "finished" while the one of the SQL tab below says "running", hence the
    // negation here and not there.
    connect(pql, &SqlPQLWidget::signalUpdateUI_PQL, this,
            [this](bool finished) { ui.infoBarWidget->showStopBtn(!finished); });
    connect(sql, &SqlQueryWidget::signalRunning, this, [this](bool running) {
        ui.infoBarWidget->showProgress(running, 0);
        ui.infoBarWidget->showStopBtn(running);
    });
}

// ---- opening ----

void DbWidget::openGameDb(const QString& path)
{
    // The button stays off until slot_setupForChangingDb(true) turns it on again, so a failed open
    // leaves it off.
    emit signalEnableSaveAsBtn(false);
    // A job left running would go on over the connection the open replaces.
    stopAllJobs();
    ui.sqlMainWidget->openGameDb(path);
}

// Read from the Main tab on each call and not cached, so tab_update sees the type of the database
// just loaded.
kelbo::DbType DbWidget::getDbType() const
{
    return ui.sqlMainWidget->dbType;
}

bool DbWidget::getCurrentPGN(int gameId, quorvel::ChessVariant& variant, QString& pgn)
{
    return ui.sqlMainWidget->getCurrentPGN(gameId, variant, pgn);
}

bool DbWidget::isEncryptedDb() const
{
    return ui.sqlMainWidget->isEncryptedDb();
}

// Runs after each open, good or bad. On failure the SQL and PQL pages are disabled, existing extra
// tabs are told, and nothing is cloned or rebuilt. On success the clones are handed out before the
// tabs are set up.
void DbWidget::slot_setupForChangingDb(bool ok)
{
    assertGuiThread("DbWidget::slot_setupForChangingDb");
    updateInfoBar();
    ui.tabSQLQuery->setEnabled(ok);
    ui.tabPQL->setEnabled(ok);

    // Only tabs that already exist hear this. A tree made or cloned anew in tab_update gets the
    // signal again there, after its clone.
    if (dbStatsWidget) emit dbStatsWidget->signalAfterLoadingDb(ok);
    if (dbTreeWidget) emit dbTreeWidget->signalAfterLoadingDb(ok);

    if (!ok) return;
    emit signalEnableSaveAsBtn(true);
    DbMainWidget* main = ui.sqlMainWidget;
    // Both tabs receive their clone before setupForChangingDb is called on them, so the setup
    // meets the new database and not the previous one.
    main->cloneData(static_cast<kelbo::DbRead*>(ui.sqlQueryWidget), "SqlQuery");
    ui.kelboPQLWidget->cloneDataFrom(main);
    ui.kelboPQLWidget->setupForChangingDb(true);
    ui.sqlQueryWidget->setupForChangingDb(true);
    tab_update();
}

// ---- the extra tabs ----

void DbWidget::tab_setFirstName()
{
    // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut in the
    // tab text.
    ui.tabWidget->setTabText(0, getDbType() == kelbo::DbType::kelbo ? tr("Games && tables") : tr("Table"));
}

// Fits the extra tabs to the database type. Tabs of the right kind are kept and only given a new
// clone. Going from a game database to a ZLV book, tab_delete drops the tree and statistics tabs,
// then the browser is added at index 3. Pointers are tested again after each create call, because
// creation may leave them null.
void DbWidget::tab_update()
{
    tab_setFirstName();
    DbMainWidget* main = ui.sqlMainWidget;
    switch (getDbType()) {
    case kelbo::DbType::kelbo:
        if (zlvTreeViewWidget) tab_delete();
        if (!dbTreeWidget) createTreeTab();
        if (dbTreeWidget) dbTreeWidget->cloneDataFrom(main);
        if (!dbStatsWidget) createStatsTab();
        // The qualified name calls the DbCore version directly, matching the target, which is a
        // dbCore() and not a reader as for the ZLV tab.
        if (dbStatsWidget) main->kelbo::DbCore::cloneData(dbStatsWidget->dbCore(), "DbStats");
        if (dbTreeWidget) emit dbTreeWidget->signalAfterLoadingDb(true);
        break;
    case kelbo::DbType::zlv:
        if (dbStatsWidget || dbTreeWidget) tab_delete();
        if (!zlvTreeViewWidget) createZlvTreeTab();
        if (zlvTreeViewWidget) {
            main->cloneData(zlvTreeViewWidget->dbReader(), "ZlvTree");
            emit zlvTreeViewWidget->signalAfterLoadingDb(true);
        }
        break;
    default:
        if (zlvTreeViewWidget || dbStatsWidget || dbTreeWidget) tab_delete();
        break;
    }
}

// When a factory is set it decides, and its null result means no tab at all. The pointer then
// stays null, which the callers test.
void DbWidget::createTreeTab()
{
    const auto& make = dbtabs::factories().tree;
    dbTreeWidget = make ? make(ui.tabWidget) : new DbTreeWidget(ui.tabWidget);
    if (!dbTreeWidget) return;
    dbTreeWidget->setObjectName("dbTreeWidget");
    ui.tabWidget->addTab(dbTreeWidget, tr("Tree"));
    connect(dbTreeWidget, &DbTreeWidgetBase::signalShowGameWithSqlRecord, this,
            &DbWidget::signalShowGameWithSqlRecord);
    connect(dbTreeWidget, &DbTreeWidgetBase::signalShowBoard, this, &DbWidget::signalShowBoard);
    connect(dbTreeWidget, &DbTreeWidgetBase::signalMessage, this, &DbWidget::slot_message);
    connect(dbTreeWidget, &DbTreeWidgetBase::signalRequestCloseAllQueries, this, &DbWidget::slot_closeAllQueries);
    // What the Main tab showed before the build comes back after it.
    connect(dbTreeWidget, &DbTreeWidgetBase::signalTaskEnded, ui.sqlMainWidget, &SqlMainWidget::showAgain);
    connect(dbTreeWidget, &DbTreeWidgetBase::signalProgress, this, &DbWidget::slot_progress);
}

void DbWidget::createStatsTab()
{
    // A factory stands in for the tab in tests.
    const auto& make = dbtabs::factories().stats;
    dbStatsWidget = make ? make(ui.tabWidget) : new DbStatsWidget(ui.tabWidget);
    if (!dbStatsWidget) return;
    dbStatsWidget->setObjectName("dbStatsWidget");
    ui.tabWidget->addTab(dbStatsWidget, tr("Stats"));
    connect(dbStatsWidget, &DbStatsWidgetBase::signalMessage, this, &DbWidget::slot_message);
}

void DbWidget::createZlvTreeTab()
{
    const auto& make = dbtabs::factories().zlvTree;
    // Unlike the tree and statistics tabs this one has no built-in class to fall back on: without
    // a factory a ZLV book gets no browser tab.
    if (!make) return;
    zlvTreeViewWidget = make(ui.tabWidget);
    if (!zlvTreeViewWidget) return;
    zlvTreeViewWidget->setObjectName("zlvTreeViewWidget");
    ui.tabWidget->addTab(zlvTreeViewWidget, tr("Tree"));
    connect(zlvTreeViewWidget, &ZlvTreeViewWidgetBase::signalShowGameWithSqlRecord, this,
            &DbWidget::signalShowGameWithSqlRecord);
    connect(zlvTreeViewWidget, &ZlvTreeViewWidgetBase::signalMessage, this, &DbWidget::slot_message);
}

namespace {

// Stops the tab's job, drops its connections to the container and deletes it.
template <typename Tab>
void dropDbTab(Tab*& tab, QObject* container)
{
    if (!tab) return;
    // The job must have ended before the delete, or it would go on working on a destroyed object.
    tab->stopAndWait();
    // Done before the delete, so that nothing the tab emits while it is being destroyed reaches
    // the container.
    QObject::disconnect(tab, nullptr, container, nullptr);
    delete tab;
    // The parameter is a reference to the member, so this clears the member itself; the null tests
    // elsewhere and the next tab_update depend on it.
    tab = nullptr;
}

}  // namespace

// Leaves only the three fixed tabs. removeTab takes a page out without deleting it, and the
// following tabs move down: with tree and statistics the count is 5, index 3 is removed twice, and
// 3 remain. The widgets themselves are deleted by dropDbTab, which ignores null pointers.
void DbWidget::tab_delete()
{
    while (ui.tabWidget->count() > 3) ui.tabWidget->removeTab(3);
    dropDbTab(zlvTreeViewWidget, this);
    dropDbTab(dbTreeWidget, this);
    dropDbTab(dbStatsWidget, this);
}

QList<DbJobTab*> DbWidget::extraTabs() const
{
    QList<DbJobTab*> tabs;
    // The casts give the list one common element type; a null pointer stays null through them and
    // is filtered out below.
    for (DbJobTab* tab : {static_cast<DbJobTab*>(dbTreeWidget), static_cast<DbJobTab*>(dbStatsWidget),
                          static_cast<DbJobTab*>(zlvTreeViewWidget)}) {
        if (tab) tabs << tab;
    }
    return tabs;
}

// ---- jobs ----

void DbWidget::slot_closeAllQueries(int task)
{
    // The tree tab asks for this before its task.
    ui.sqlMainWidget->closeShowingQuery();
    ui.sqlQueryWidget->closeShowingQuery();
    ui.kelboPQLWidget->closeShowingQuery();
    if (dbTreeWidget) {
        dbTreeWidget->closeShowingQuery();
        // Sent last, so the task begins with the showing queries closed. With a task of 0 or less
        // the queries are closed and nothing is started.
        if (task > 0) emit dbTreeWidget->signalDoTask();
    }
}

bool DbWidget::couldCloseDown()
{
    // Every tab is asked, so that every running job hears that it must stop.
    bool idle = ui.sqlMainWidget->couldCloseDown();
    // The call stands left of && on purpose: the other way round, a busy Main tab would make idle
    // false and this tab would never be asked.
    idle = ui.sqlQueryWidget->couldCloseDown() && idle;
    idle = ui.kelboPQLWidget->couldCloseDown() && idle;
    for (DbJobTab* tab : extraTabs()) idle = tab->couldCloseDown() && idle;
    return idle;
}

// Works in two passes: all tabs are told to stop first, so their jobs wind down side by side, and
// only then is each one waited for.
void DbWidget::stopAllJobs()
{
    couldCloseDown();
    // The Main tab waits for its own job before it opens or goes.
    ui.kelboPQLWidget->stopAndWait();
    ui.sqlQueryWidget->stopAndWait();
    for (DbJobTab* tab : extraTabs()) tab->stopAndWait();
}

// ---- the info bar ----

void DbWidget::showMessage(const QString& text, bool ok)
{
    emit signalMessage(text, ok ? MsgType::success : MsgType::info);
}

void DbWidget::showProgress(long long done, long long total, bool finished)
{
    emit signalProgress(done, total, finished);
}

void DbWidget::slot_message(const QString& text, MsgType type)
{
    ui.infoBarWidget->showMsg(text, type);
}

void DbWidget::slot_progress(long long done, long long total, bool finished)
{
    ui.infoBarWidget->showJobProgress(done, total, finished);
}

// Takes the state from the running flags of the three fixed tabs and not from the last signal, so
// the bar is right whichever job has just ended.
void DbWidget::updateInfoBar()
{
    const bool running = ui.sqlMainWidget->isRunning || ui.sqlQueryWidget->isRunning || ui.kelboPQLWidget->isRunning;
    ui.infoBarWidget->showProgress(running, 0);
    ui.infoBarWidget->showStopBtn(running);
    // An open that said why it failed keeps its reason in view.
    if (!running && ui.sqlMainWidget->dataState == 3 && !ui.sqlMainWidget->saidWhyOpenFailed()) {
        ui.infoBarWidget->showMsg(tr("Error: Data is not ready"), MsgType::error);
    }
}

// ---- export ----

void DbWidget::saveAs()
{
    // Exports the records of one tab to a file. An empty database or a target equal to the open
    // file brings a warning; a missing database name, a cancelled dialog or an empty path ends the
    // call silently.
    DbMainWidget* main = ui.sqlMainWidget;
    if (main->getRecordNumber() == 0) {
        prompts::warning(this, QString(), tr("Error: Database is empty"));
        return;
    }
    const QString dbName = main->getDatabaseName();
    if (dbName.isEmpty()) return;

    DbExportDlg dlg(getDbType(), dbName == QLatin1String("file::memory:"), main->getRecordNumber() == 0,
                    ui.sqlQueryWidget->getRecordNumber() == 0, ui.kelboPQLWidget->getRecordNumber() == 0, this);
    if (prompts::runDialog(&dlg) != QDialog::Accepted) return;
    const int source = dlg.getExportSource();
    const QString path = dlg.outPath();
    if (path.isEmpty() || source == 3) return;
    // The plain comparison catches an identical spelling; isSameFile judges paths that differ as
    // text. The export must not write to the file it reads from.
    if (path == dbName || kelbo::Exporter::isSameFile(*main, path)) {
        prompts::warning(this, QString(), tr("Error: File name is the same with current database"));
        return;
    }
    // The source number picks the tab: 0 is Main, 1 the SQL query, 2 PQL. Source 3 has already
    // returned above.
    switch (source) {
    case 0:
        main->saveAs(path, QString());
        break;
    case 1:
        ui.sqlQueryWidget->saveAs(path, QString());
        break;
    case 2:
        ui.kelboPQLWidget->saveAs(path, QString());
        break;
    default:
        break;
    }
}

// ---- column setting ----

void DbWidget::onCustomEvent(CustomEvent event)
{
    if (event.type == CustomEventType::dbShowingFieldsChanged) _updateShowingFields(fromGamesTable);
}

void DbWidget::_updateShowingFields(bool flag)
{
    ui.sqlMainWidget->_updateShowingFields(flag);
    ui.sqlQueryWidget->_updateShowingFields(flag);
    ui.kelboPQLWidget->_updateShowingFields(flag);
}

void DbWidget::showMessageBox(const QString& text)
{
    // Parented through WindowServices, not to this widget as the warnings in saveAs are.
    prompts::warning(WindowServices::parentWidget(), tr("Unable to initialize Database"),
                     tr("Error initializing database: ") + text);
}
