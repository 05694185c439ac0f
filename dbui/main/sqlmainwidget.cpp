/*
 * Shows a standard query or a whole table of the open database through a paged model and keeps the
 * summary, tooltips, sort indicator and row reports in step with it. Either way of showing first
 * resets the old state, then gives the model a connection, then starts the read; pages and counts
 * arrive later through the model's signals. The fields `shown`, `shownTable`, `queryText` and
 * `closedQuery` record what is on screen, so that late reports can be judged and a closed view
 * shown again. Before the tab's connection is replaced, the job has to end and the model has to
 * let go of its own.
 */
#include "dbui/main/sqlmainwidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/tablehelpers.h"
#include "uikit/icons/iconlookup.h"

SqlMainWidget::SqlMainWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    model = new DbTableModel(ui.tableView);
    ui.tableView->setModel(model);
    connect(ui.copyBtn, &QToolButton::clicked, this, &SqlMainWidget::on_copyBtn_clicked);
    connect(model, &DbTableModel::failed, this, [this](const QString& text, bool interrupted) {
        // A stop asked for here is no error to tell.
        if (!interrupted) emit signalMessage(text, MsgType::error);
    });
    // A first page that is reported after showReset finds Shown::none and is ignored. Otherwise
    // the selection hookup and the column widths are done again, now with real rows to measure.
    connect(model, &DbTableModel::firstPageShown, this, [this] {
        if (shown != Shown::none) showComplete(shownFromGames);
    });
    connect(model, &DbTableModel::rowCountKnown, this, &SqlMainWidget::countKnown);
    connect(model, &DbTableModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) { rowsLoaded(first.row(), last.row()); });
    languageChange();
}

SqlMainWidget::~SqlMainWidget()
{
    // The order matters: the flag tells a running job to stop, the wait makes sure it no longer
    // uses the connection, and only then are the model's connection and the cursor released.
    isRunning = false;
    job.wait();
    model->closeConnection();
    query.finish();
}

void SqlMainWidget::buildForm()
{
    resize(513, 314);
    auto layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto top = new QHBoxLayout;
    ui.mainComboBox = new QComboBox(this);
    ui.mainComboBox->setObjectName("mainComboBox");
    ui.mainComboBox->setMinimumWidth(180);
    ui.briefLabel = new QLabel(this);
    ui.briefLabel->setObjectName("briefLabel");
    ui.briefLabel->setStyleSheet("QLabel{color:darkgreen}");
    ui.briefLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.briefLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    ui.copyBtn = new QToolButton(this);
    ui.copyBtn->setObjectName("copyBtn");
    ui.copyBtn->setIcon(IconLookup::icon(":/copy@2x.png"));
    top->addWidget(ui.mainComboBox);
    top->addWidget(ui.briefLabel, 1);
    top->addWidget(ui.copyBtn);
    layout->addLayout(top);
    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui.tableView->setSortingEnabled(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(false);
    // Sizing to contents measures the first page: the rows after it are not
    // in yet, and reading them would only ask for their pages.
    ui.tableView->horizontalHeader()->setResizeContentsPrecision(DbTableModel::pageSize);
    layout->addWidget(ui.tableView);
}

void SqlMainWidget::languageChange()
{
    ui.copyBtn->setToolTip(tr("Copy whole line to the clipboard"));
    // With nothing shown neither branch runs, and the view keeps the tooltip it had.
    if (shown == Shown::query) ui.tableView->setToolTip(tr("Data is sortable but NOT editable"));
    else if (shown == Shown::table) ui.tableView->setToolTip(tr("Data is sortable & editable. Double click to edit"));
}

void SqlMainWidget::updateUI() {}

void SqlMainWidget::stopJobs()
{
    isRunning = false;
    // Job and model are both asked to stop before either is waited for, so they wind down side by
    // side. The model's connection is closed last.
    model->stop();
    job.wait();
    model->closeConnection();
}

void SqlMainWidget::attachModel()
{
    // A model that already has a connection keeps it, so one show after another does not
    // reconnect.
    if (!model->hasConnection() && mDb.isOpen()) model->setConnection(mDb, dbKey);
}

void SqlMainWidget::showQuery(const QString& sql, long long rowCount)
{
    // The reset comes first because it clears the model and sets `shown` back to none; run later,
    // it would wipe what the next lines record.
    showReset();
    queryText = sql;
    attachModel();
    shown = Shown::query;
    model->showIdQuery(sql, "GID", rowCount);
    ui.tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.tableView->setToolTip(tr("Data is sortable but NOT editable"));
    // SQLite does not tell a query's size before it is read.
    const QString count = rowCount >= 0 ? QLocale().toString(rowCount) : QStringLiteral("unknown");
    ui.briefLabel->setText(tr("Standard query, rows: %1").arg(count));
    // The search ignores case and wants the word after the start of the text: in "SELECT * FROM
    // Games" it is found at position 14, so the flag is set.
    shownFromGames = sql.toLower().indexOf("games") > 0;
    showComplete(shownFromGames);
}

void SqlMainWidget::showTable(const QString& tableName)
{
    showReset();
    attachModel();
    shown = Shown::table;
    shownTable = tableName;
    queryText.clear();
    model->showTable(tableName);
    ui.tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    ui.tableView->setToolTip(tr("Data is sortable & editable. Double click to edit"));
    shownFromGames = tableName == "Games";
    showComplete(shownFromGames);
    // For the five tables named here the summary takes the count kept for the open database. Any
    // other table starts with what the model knows at this moment, and countKnown replaces it when
    // the real count arrives.
    long long rows = model->rowCount();
    if (tableName == "Games") rows = gameCnt;
    else if (tableName == "Events") rows = eventCnt;
    else if (tableName == "Sites") rows = siteCnt;
    else if (tableName == "Players") rows = playerCnt;
    else if (tableName == "Comments") rows = commentCnt;
    setTableSummary(rows);
}

void SqlMainWidget::setTableSummary(long long rows)
{
    ui.briefLabel->setText(QString("Table, rows: %1").arg(rows));
}

void SqlMainWidget::countKnown(long long rows)
{
    // A query's summary was already written by showQuery, so a count that comes in for it changes
    // nothing. For a table the count is stored in each case, but the summary is rewritten only
    // when showTable had no kept count.
    if (shown != Shown::table) return;
    itemCount = int(rows);
    static const QStringList counted = {"Games", "Events", "Sites", "Players", "Comments"};
    if (!counted.contains(shownTable)) setTableSummary(rows);
}

void SqlMainWidget::showComplete(bool games)
{
    fromGamesTable = games;
    // This method runs more than once for the same show. Without dropping the former connection,
    // one selection would be reported several times.
    QObject::disconnect(selectionConnection);
    if (QItemSelectionModel* selection = ui.tableView->selectionModel()) {
        selectionConnection = connect(selection, &QItemSelectionModel::selectionChanged, this,
                                      [this](const QItemSelection& selected) { rowsSelected(selected); });
    }
    fitColumns(games);
}

void SqlMainWidget::fitColumns(bool)
{
    ui.tableView->resizeColumnsToContents();
}

void SqlMainWidget::rowsSelected(const QItemSelection& selected)
{
    // The signal also comes when a selection is merely taken away; `selected` is then empty and
    // there is no row to report.
    if (selected.isEmpty()) return;
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty()) return;
    reportRow(indexes.first().row());
}

// A row whose page is not in yet is reported when it arrives.
void SqlMainWidget::reportRow(int row)
{
    // fetchRow asks for the missing page, and rowsLoaded calls back here once it is in. Only the
    // latest choice is remembered: if row 900 is still awaited when loaded row 20 is chosen, row
    // 20 is reported and row 900 is dropped.
    if (!model->isRowLoaded(row)) {
        pendingReportRow = row;
        model->fetchRow(row);
        return;
    }
    pendingReportRow = -1;
    emit signalShowGameWithSqlRecord(chessVariant, model->record(row));
}

void SqlMainWidget::rowsLoaded(int first, int last)
{
    // The range test picks out the page that holds the awaited row: 250 matches a report for rows
    // 200 to 299. With nothing awaited the value is -1, which lies before row 0 and so matches no
    // real range.
    if (pendingReportRow >= first && pendingReportRow <= last && model->isRowLoaded(pendingReportRow))
        reportRow(pendingReportRow);
}

void SqlMainWidget::showReset()
{
    QObject::disconnect(selectionConnection);
    pendingReportRow = -1;
    shown = Shown::none;
    shownTable.clear();
    closedQuery.clear();
    model->clear();
    // Quietly: the indicator alone must not sort the next rows.
    QHeaderView* header = ui.tableView->horizontalHeader();
    // With sorting enabled, a changed indicator makes the view sort its model. The blocker lasts
    // to the end of the method and so covers the next call.
    const QSignalBlocker blocker(header);
    header->setSortIndicator(0, Qt::AscendingOrder);
}

void SqlMainWidget::closeShowingQuery()
{
    // The test keeps the remembered text when this runs twice in a row, as `queryText` is already
    // empty the second time. `shown` and `shownTable` are left alone, since showAgain goes by
    // them.
    if (!queryText.isEmpty()) closedQuery = queryText;
    query.finish();
    queryText.clear();
    pendingReportRow = -1;
    model->stop();
    model->clear();
}

void SqlMainWidget::showAgain()
{
    if (!mDb.isOpen() || model->kind() != DbTableModel::Kind::none) return;
    // Copies: showing resets both.
    const QString sql = closedQuery, table = shownTable;
    // The query returns with the present game count, not with the count it was first shown with.
    if (shown == Shown::query && !sql.isEmpty()) showQuery(sql, gameCnt);
    else if (shown == Shown::table && !table.isEmpty()) showTable(table);
}

void SqlMainWidget::setupForChangingDb(bool ok)
{
    ui.mainComboBox->setEnabled(ok);
    if (ok) emit signalSetupTitle(chessVariant);
    else model->clear();
    emit signalDataSize(mDb.isOpen() ? getRecordNumber() : 0);
}

int SqlMainWidget::getRecordNumber() const
{
    if (!mDb.isOpen()) return 0;
    switch (dbType) {
    case kelbo::DbType::kelbo: return gameCnt;
    case kelbo::DbType::epdDb: return epdCnt;
    // Other kinds of database report the count of the table shown last, as countKnown stored it;
    // it starts at 0.
    default: return itemCount;
    }
}

bool SqlMainWidget::couldCloseDown()
{
    // The state is read before the stop goes out, so the answer describes the moment of the call.
    // Nothing is waited for here: after false the job may still be winding down.
    const bool idle = !job.isRunning();
    isRunning = false;
    model->stop();
    return idle;
}

void SqlMainWidget::on_copyBtn_clicked(bool)
{
    QItemSelectionModel* selection = ui.tableView->selectionModel();
    if (!selection || !selection->hasSelection()) return;
    const QModelIndexList indexes = selection->selectedIndexes();
    if (indexes.isEmpty()) return;
    // Cells are selected one at a time, but the record of the cell's whole row is copied.
    copy(model->record(indexes.first().row()));
}
