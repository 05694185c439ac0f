/*
 * Turns positions into rows of table Tree and shows them flat or as an expanding tree. A position
 * enters through queryEPDString, is read on the job thread by queryWithCondition, and returns
 * through the mutex-guarded result members to slot_showAfterQuerying, which fills queryModel
 * behind the sorting proxy. Making or taking back a move changes `board` first and then queries
 * the position it reached, while `previewBoard` only shows a selected move. The connection is used
 * on the job thread, so whatever replaces or closes it first ends the running task. `mode` decides
 * which controls show and which actions do anything.
 */
#include "dbui/tree/dbtreectrlwidget.h"

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/tables/epdtext.h"
#include "dbui/tree/dbtreedelegates.h"
#include "dbui/tree/dbtreeitem.h"
#include "dbui/tree/dbtreeitemmodel.h"
#include "dbui/tree/treerowsmodel.h"
#include "dialogs/chess960/chess960positiontablemodel.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/treenodetableview.h"

namespace {

// Every row of a position shares its EPD: it is shown once, on the brief line.
const QSet<QString> hiddenFieldSet = {"ID", "EPD", "WinSet", "DrawSet", "LossSet"};

// Column order matters here: setupTables puts wdlDelegate on column 7, which is WDL counting from
// EPD as 0. The constant 0 only gives that delegate a column to paint. EPD and the three sets are
// hidden in the view but stay in the record, where checkAndResetBoard960 reads EPD and
// selectTreeRowAt passes the whole record on.
const char* const treeRowsSql =
    "SELECT EPD, Move, ECO, Win, Draw, Loss, Win+Draw+Loss AS Total, 0 AS WDL, WinSet, DrawSet, LossSet "
    "FROM Tree WHERE EPD=?";

// A column sized to its contents as the view would size it, measuring with
// the delegate only the cell whose text is widest: a position's rows share
// one font, and the full measure lays out every cell's text on each query.
void resizeToWidestCell(QTableView* view, int column)
{
    QAbstractItemModel* model = view->model();
    const int rows = model ? model->rowCount() : 0;
    QHeaderView* header = view->horizontalHeader();
    // Without rows there is no widest cell to look for, so the view's own sizing decides.
    if (rows == 0) {
        view->resizeColumnToContents(column);
        return;
    }
    // A delegate set for the column wins over the view's general one, the same choice the view
    // makes when painting. A delegate that is no QStyledItemDelegate has no displayText(), so the
    // view then does the full measure.
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(view->itemDelegateForColumn(column));
    if (!delegate) delegate = qobject_cast<const QStyledItemDelegate*>(view->itemDelegate());
    if (!delegate) {
        view->resizeColumnToContents(column);
        return;
    }
    const QFontMetrics metrics(view->font());
    const QLocale locale = view->locale();
    // Each text is measured once (all rows of a position share their EPD).
    QSet<QString> measured;
    // Starting at -1 lets even an empty text, with advance 0, become the first candidate. The
    // strict comparison below keeps the earliest row on a tie.
    int widest = 0, widestAdvance = -1;
    for (int r = 0; r < rows; ++r) {
        const QVariant value = model->index(r, column).data(Qt::DisplayRole);
        const QString text = value.isValid() ? delegate->displayText(value, locale) : QString();
        if (measured.contains(text)) continue;
        measured.insert(text);
        const int advance = metrics.horizontalAdvance(text);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = r;
        }
    }
    // Just this one cell gets the full size hint. The grid line takes one more pixel, and the
    // header's own hint is the lower bound: a hint of 40 with the grid gives 41, but a header
    // needing 55 makes the column 55.
    const int content = view->sizeHintForIndex(model->index(widest, column)).width() + (view->showGrid() ? 1 : 0);
    header->resizeSection(column, std::max(content, header->sectionSizeHint(column)));
}

// Progress of a build is told once per this many games.
constexpr int64_t progressStep = 4096;

}  // namespace

// Order matters: the form must exist before the tables are attached to it, and both before the
// signals are connected. updateMode comes last and, with `mode` still 0, hides the controls.
DbTreeCtrlWidget::DbTreeCtrlWidget(QWidget* parent) : QWidget(parent)
{
    // Messages of the build reach the GUI thread queued.
    qRegisterMetaType<MsgType>("MsgType");
    buildForm();
    setupTables();

    // Has no parent because the destructor deletes it by hand, after its load has ended and before
    // the connection is closed.
    itemModel = new DbTreeItemModel(nullptr);
    ui.treeView->setModel(itemModel);
    itemDelegate = new DbTreeItemDelegate(itemModel, this);
    ui.treeView->setItemDelegateForColumn(6, itemDelegate);
    // Widths of columns 0 to 5; column 6 is the one drawn by itemDelegate and keeps its default
    // width.
    const int widths[] = {300, 45, 70, 70, 70, 70};
    for (int c = 0; c < 6; ++c) ui.treeView->setColumnWidth(c, widths[c]);
    connect(ui.treeView, &QTreeView::expanded, this, &DbTreeCtrlWidget::expandNode);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(ui.treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DbTreeCtrlWidget::treeSelectionChanged);

    // The signal is emitted on the job thread while this object lives on the GUI thread, so the
    // automatic connection queues the call.
    connect(this, &DbTreeCtrlWidget::signalAfterQuerying, this, &DbTreeCtrlWidget::slot_showAfterQuerying);
    // The start position is asked for 100 ms later, from the event loop. With `this` as the
    // timer's context, nothing runs if the panel is destroyed in between.
    connect(this, &DbTreeCtrlWidget::signalBeginBtn, this,
            [this] { QTimer::singleShot(100, this, [this] { on_beginBtn_clicked(false); }); });
    connect(ui.makeBtn, &QToolButton::clicked, this, &DbTreeCtrlWidget::on_makeBtn_clicked);
    connect(ui.beginBtn, &QToolButton::clicked, this, &DbTreeCtrlWidget::on_beginBtn_clicked);
    connect(ui.prevBtn, &QToolButton::clicked, this, &DbTreeCtrlWidget::on_prevBtn_clicked);
    connect(ui.createTreeBtn, &QToolButton::clicked, this, &DbTreeCtrlWidget::on_createTreeBtn_clicked);

    // Set before the connection below, so that reading the setting does not save it straight back.
    // Without settings the flat view is used.
    ui.flatViewCheckBox->setChecked(Settings::instance ? Settings::instance->db_flattree : true);
    connect(ui.flatViewCheckBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (Settings::instance) {
            Settings::instance->db_flattree = checked;
            Settings::instance->save();
        }
        updateFlat();
    });
    languageChange();
    showPanels();
    updateMode();
}

// Tears down in dependency order: first the task and the tree's load end, then the item model that
// was given this connection goes, then the connection is closed. closeDb runs on the job thread
// because a Qt SQL connection may only be used from the thread that created it. The wait keeps the
// members alive until the close is done.
DbTreeCtrlWidget::~DbTreeCtrlWidget()
{
    stopAndWait();
    delete itemModel;
    itemModel = nullptr;
    taskFuture.start([this] { closeDb(); });
    taskFuture.wait();
    delete board;
    delete previewBoard;
}

void DbTreeCtrlWidget::buildForm()
{
    setObjectName("DbTreeCtrlWidget");
    resize(537, 357);
    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setSpacing(2);
    ui.verticalLayout->setContentsMargins(0, 0, 0, 0);

    ui.controlsLayout = new QHBoxLayout;
    ui.controlsLayout->setSpacing(6);
    auto toolButton = [&](const char* name, const char* icon) {
        auto* b = named<QToolButton>(this, name);
        if (icon) b->setIcon(IconLookup::icon(QString::fromLatin1(icon)));
        ui.controlsLayout->addWidget(b);
        return b;
    };
    ui.makeBtn = toolButton("makeBtn", ":/make.png");
    ui.beginBtn = toolButton("beginBtn", ":/begin@2x.png");
    ui.prevBtn = toolButton("prevBtn", ":/prev@2x.png");
    ui.briefLabel = named<QLabel>(this, "briefLabel");
    ui.briefLabel->setStyleSheet("color:darkgreen");
    QFont upright = ui.briefLabel->font();
    upright.setItalic(false);
    ui.briefLabel->setFont(upright);
    ui.briefLabel->setIndent(6);
    ui.briefLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    ui.briefLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.controlsLayout->addWidget(ui.briefLabel, 1);
    ui.flatViewCheckBox = named<QCheckBox>(this, "flatViewCheckBox");
    ui.controlsLayout->addWidget(ui.flatViewCheckBox);
    // Gets no icon; languageChange gives it a text instead.
    ui.createTreeBtn = toolButton("createTreeBtn", nullptr);
    ui.verticalLayout->addLayout(ui.controlsLayout);

    ui.viewsLayout = new QHBoxLayout;
    ui.pos960TableView = named<QTableView>(this, "pos960TableView");
    ui.pos960TableView->setMaximumWidth(300);
    ui.tableView = named<TreeNodeTableView>(this, "tableView");
    ui.treeView = named<QTreeView>(this, "treeView");
    // The cast gives both list entries one type, as the braced list needs it.
    for (QTableView* view : {ui.pos960TableView, static_cast<QTableView*>(ui.tableView)}) {
        view->setAlternatingRowColors(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSortingEnabled(true);
        view->horizontalHeader()->setSortIndicatorShown(true);
        view->horizontalHeader()->setStretchLastSection(true);
    }
    ui.pos960TableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->setArrowsWalkTree(false);
    ui.treeView->setAlternatingRowColors(true);
    ui.treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.treeView->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui.viewsLayout->addWidget(ui.pos960TableView);
    ui.viewsLayout->addWidget(ui.tableView);
    ui.viewsLayout->addWidget(ui.treeView);
    ui.verticalLayout->addLayout(ui.viewsLayout, 1);
    ui.pos960TableView->hide();
}

void DbTreeCtrlWidget::languageChange()
{
    ui.makeBtn->setToolTip(tr("Make the move on the selected row; similar to double click"));
    ui.flatViewCheckBox->setText(tr("flat"));
    ui.createTreeBtn->setText(tr("Recreate"));
    ui.createTreeBtn->setToolTip(tr("Recreate tree data"));
    const QString tip = tr("Select a row for game list, select column Win/Draw/Loss for more specific ones\n"
                           "Use keyboard enter, arrows, pages, W, A, S, D for faster navigate");
    ui.tableView->setToolTip(tip);
    ui.treeView->setToolTip(tip);
}

void DbTreeCtrlWidget::setupTables()
{
    queryModel = new TreeRowsModel(ui.tableView);
    proxyModel = new QSortFilterProxyModel(this);
    proxyModel->setDynamicSortFilter(true);
    proxyModel->setSourceModel(queryModel);
    ui.tableView->setModel(proxyModel);
    // Takes the source model, not the proxy, although the view shows proxy rows;
    // removeAllOldModels therefore deletes the delegate before the model.
    wdlDelegate = new DbTreeDelegate(queryModel, this);
    ui.tableView->setItemDelegateForColumn(7, wdlDelegate);

    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                // A cleared selection is not passed on, so signalSelected always carries at least
                // one cell.
                if (!selected.isEmpty()) emit signalSelected(selected);
            });
    // sectionClicked comes from a click on the header, not from sortByColumn, so the default sort
    // in slot_showAfterQuerying does not count as the user's choice.
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { sortChosen = true; });
    connect(ui.tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { makeRow(index.row()); });
    connect(ui.tableView, &TreeNodeTableView::signalKeyEnter, this, [this] {
        const QModelIndexList rows = ui.tableView->selectionModel()->selectedIndexes();
        if (!rows.isEmpty()) makeRow(rows.first().row());
    });
    // Goes through the buttons, so keyboard and mouse end in the same slots.
    connect(ui.tableView, &TreeNodeTableView::signalGoBack, this, [this](bool toStart) {
        (toStart ? ui.beginBtn : ui.prevBtn)->animateClick(100);
    });
}

// ---- database and mode ----

void DbTreeCtrlWidget::cloneDataFrom(kelbo::DbCore* core)
{
    stopAndWait();
    // With a null `core` the running task has been stopped, but the connection and mode stay as
    // they were.
    if (!core) return;
    // The clone is made where the queries and the build use it.
    taskFuture.start([this, core] {
        core->cloneData(static_cast<kelbo::DbCore*>(this), "DbTree");
        detectModeOnTask();
    });
    // The lambda holds the caller's raw pointer, so `core` must outlive the task; waiting here
    // ensures that and also makes `mode` current on return.
    taskFuture.wait();
    // The build opens its own connection to the file with this key.
    dbKey = core->dbKey;
    if (itemModel) itemModel->setDb(this);
}

void DbTreeCtrlWidget::detectMode()
{
    taskFuture.start([this] { detectModeOnTask(); });
    taskFuture.wait();
}

void DbTreeCtrlWidget::detectModeOnTask()
{
    if (!mDb.isOpen()) {
        mode = 0;
        return;
    }
    // Without the table, isRunning tells a build in progress (2) from an idle database (1).
    // startCreateTree therefore clears the flag before it calls this.
    if (mDb.tables(QSql::Tables).contains("Tree")) mode = 3;
    else mode = isRunning ? 2 : 1;
}

// Shows the row of controls only in mode 3, and the list of start positions only when the variant
// is chess960 as well. That list's model is made on first need and kept, so its signals are
// connected once.
void DbTreeCtrlWidget::updateMode()
{
    const bool ready = mode == 3;
    for (QWidget* w : std::initializer_list<QWidget*>{ui.makeBtn, ui.beginBtn, ui.prevBtn, ui.briefLabel,
                                                      ui.createTreeBtn})
        w->setVisible(ready);
    if (ready && chessVariant == quorvel::ChessVariant::chess960) {
        if (!pos960Model) {
            pos960Model = new Chess960PositionTableModel(this);
            ui.pos960TableView->setModel(pos960Model);
            // Set before sortIndicatorChanged is connected, so it does not start a sort and reset
            // of the new model.
            ui.pos960TableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
            ui.pos960TableView->hideColumn(4);
            ui.pos960TableView->resizeColumnsToContents();
            connect(ui.pos960TableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                    &DbTreeCtrlWidget::sortAndResizeResultTable960);
            connect(ui.pos960TableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &DbTreeCtrlWidget::pos960SelectionChanged);
        }
        ui.pos960TableView->show();
    } else {
        ui.pos960TableView->hide();
    }
}

// showReset has to come first, since it ends the old task and empties the table. detectMode waits
// for its answer, so updateMode and the test for mode 3 see the new database's state.
void DbTreeCtrlWidget::afterLoadingDb(bool ok)
{
    if (!ok) {
        dataState = 3;
        return;
    }
    showReset();
    detectMode();
    updateMode();
    createBriefInfo(nullptr);
    if (mode == 3) emit signalBeginBtn();
}

void DbTreeCtrlWidget::showReset()
{
    stopAndWait();
    // An answer may still be queued for the GUI thread after the wait; slot_showAfterQuerying
    // drops it because querySql is empty.
    querySql.clear();
    queryModel->setRows(QSqlRecord(), {});
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
}

void DbTreeCtrlWidget::stopAndWait()
{
    // The flag is a request, and the wait is what guarantees the end. A position query does not
    // look at the flag and runs to its end.
    isRunning = false;
    taskFuture.wait();
    if (itemModel) itemModel->waitForLoad();
}

// ---- querying a position ----

void DbTreeCtrlWidget::queryEPDString(const QString& fen)
{
    // The SQL compares EPD for equality, so stray blanks would find no row. The same string later
    // tells whether an answer belongs to the latest query.
    queryEpd = fen2Epd(fen).trimmed();
    // Empties the brief line; slot_showAfterQuerying writes the position's totals only if it finds
    // the line still empty.
    createBriefInfo(nullptr);
    querySql = QString::fromLatin1(treeRowsSql);
    queryWithCondition();
}

void DbTreeCtrlWidget::queryWithCondition()
{
    if (taskFuture.isRunning()) {
        isRunning = false;
        taskFuture.wait();
    }
    // Copied on the GUI thread, so the task does not read members that a later query may change.
    const QString sql = querySql;
    const QString epd = queryEpd;
    isRunning = true;
    taskFuture.start([this, sql, epd] {
        QSqlQuery q(mDb);
        q.prepare(sql);
        q.addBindValue(epd);
        const bool ok = q.exec();
        // On failure signalAfterQuerying is not sent, so the table keeps its earlier rows and the
        // user gets the error text.
        if (!ok) {
            isRunning = false;
            emit signalMessage(q.lastError().text(), MsgType::error);
            return;
        }
        // A handful of rows: all of them, detached from the connection.
        QVector<QSqlRecord> rows;
        while (q.next()) rows.append(q.record());
        // Taken after the last row, where the record still has the field names. A position without
        // rows thus still gives the view its columns.
        QSqlRecord fields = q.record();
        // Releases the statement here, on the thread that owns the connection, before the result
        // is announced.
        q = QSqlQuery();
        {
            // Handed over whole: the task keeps no share of the rows.
            std::lock_guard<std::mutex> lock(resultMutex);
            resultFields = std::move(fields);
            resultRows = std::move(rows);
            resultEpd = epd;
        }
        isRunning = false;
        emit signalAfterQuerying();
    });
}

// Shows the latest result, which need not be the one whose signal led here. If queries A and B
// both finish before the first call, that call takes B's rows and the second finds resultEpd empty
// and returns. If only A has finished when B is asked for, A's EPD differs from queryEpd and its
// rows are dropped.
void DbTreeCtrlWidget::slot_showAfterQuerying()
{
    assertGuiThread("DbTreeCtrlWidget::slot_showAfterQuerying");
    QSqlRecord fields;
    QVector<QSqlRecord> rows;
    QString epd;
    {
        std::lock_guard<std::mutex> lock(resultMutex);
        fields = std::move(resultFields);
        rows = std::move(resultRows);
        epd = std::move(resultEpd);
        // A moved-from object has no specified content, so the members are emptied explicitly for
        // the next call.
        resultFields = QSqlRecord();
        resultRows.clear();
        resultEpd.clear();
    }
    // A newer query has been asked for: its own answer follows.
    if (!queryModel || querySql.isEmpty() || epd != queryEpd) return;
    queryModel->setRows(fields, rows);
    // The moves as a reader writes them, from the position the rows share.
    if (std::unique_ptr<quorvel::BoardCore> at{quorvel::createBoard(chessVariant)}; at && !epd.isEmpty()) {
        QVector<QString> texts;
        texts.reserve(rows.size());
        for (const QSqlRecord& r : rows) {
            // checkMake changes the board, so each row starts again from the shared position.
            at->newGame(epd.toStdString());
            const quorvel::Move m =
                at->moveFromString_coordinate(r.value("Move").toString().toStdString(), quorvel::moveFormat_ucci);
            const bool made = m.isValid() && at->checkMake(m.from, m.dest, m.promotion);
            // A move that cannot be read or made gets an empty text rather than being skipped,
            // which keeps texts[i] beside rows[i].
            texts << (made ? QString::fromStdString(at->histList.back().moveString) : QString());
        }
        queryModel->setMoveTexts(texts);
    }
    ui.briefLabel->setToolTip(epd);
    // Most played first until the user picks a column.
    const int total = fields.indexOf(QStringLiteral("Total"));
    if (!sortChosen && total >= 0) ui.tableView->sortByColumn(total, Qt::DescendingOrder);
    // Only the shown columns are sized: sizing a hidden ID set would lay out
    // its bytes as one long text.
    for (int c = 0; c < fields.count(); ++c) {
        const bool hidden = hiddenFieldSet.contains(fields.fieldName(c));
        ui.tableView->setColumnHidden(c, hidden);
        if (!hidden) resizeToWidestCell(ui.tableView, c);
    }
    // An empty line means no row has been selected since the query. The rows are then summed:
    // 10/5/5 and 4/3/3 give 14 wins, 8 draws and 8 losses, shown as 30 games with 46.7%, 26.7% and
    // 26.7%.
    if (!queryEpd.isEmpty() && chessVariant != quorvel::ChessVariant::chess960 && ui.briefLabel->text().isEmpty()) {
        int win = 0, draw = 0, loss = 0;
        for (const QSqlRecord& r : rows) {
            win += r.value("Win").toInt();
            draw += r.value("Draw").toInt();
            loss += r.value("Loss").toInt();
        }
        createBriefInfo(QString(), win, draw, loss);
    }
}

// ---- walking the tree ----

bool DbTreeCtrlWidget::ensureBoards()
{
    if (board && board->variant != chessVariant) {
        delete board;
        delete previewBoard;
        board = previewBoard = nullptr;
    }
    if (!board) {
        board = quorvel::createBoard(chessVariant);
        previewBoard = quorvel::createBoard(chessVariant);
    }
    return board && previewBoard;
}

void DbTreeCtrlWidget::on_beginBtn_clicked(bool)
{
    if (mode != 3 || !ensureBoards()) return;
    if (chessVariant == quorvel::ChessVariant::chess960) {
        if (pos960Model && pos960Model->rowCount() > 0) {
            // Selecting row 0 when it is already selected would change nothing and send no signal.
            // Clearing first makes pos960SelectionChanged run, and that starts the query; its call
            // for the cleared selection returns early.
            ui.pos960TableView->selectionModel()->clearSelection();
            ui.pos960TableView->selectRow(0);
        }
        return;
    }
    board->newGame(std::string());
    queryEPDString(QString::fromStdString(board->getEPD(true, false, false)));
}

void DbTreeCtrlWidget::on_prevBtn_clicked(bool)
{
    // At the start of the walk the history is empty and the button does nothing.
    if (mode != 3 || !board || board->histList.empty()) return;
    board->takeBack();
    queryEPDString(QString::fromStdString(board->getFen(true, 0, 1, false)));
}

void DbTreeCtrlWidget::on_makeBtn_clicked(bool)
{
    if (mode != 3) return;
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedIndexes();
    if (!rows.isEmpty()) makeRow(rows.first().row());
}

int DbTreeCtrlWidget::sourceRow(int shownRow) const
{
    // Sorting happens in the proxy, so shown and stored rows differ: if the most played move is
    // the query's fourth row, shown row 0 maps to source row 3. Anything that reads queryModel
    // needs the mapped number.
    return proxyModel->mapToSource(proxyModel->index(shownRow, 0)).row();
}

// Plays the move of a shown row and queries the position reached. If the move cannot be made, the
// table stays on the current position.
void DbTreeCtrlWidget::makeRow(int row)
{
    if (mode != 3 || !board || !proxyModel) return;
    const int source = sourceRow(row);
    checkAndResetBoard960(source);
    if (!makeRow(board, source)) return;
    queryEPDString(QString::fromStdString(board->getFen(true, 0, 1, false)));
}

// Takes a row of queryModel, not a shown one, and works on either board: `board` to walk on,
// `previewBoard` just to show the move. An empty or unreadable move returns false before the board
// is touched.
bool DbTreeCtrlWidget::makeRow(quorvel::BoardCore* onBoard, int row)
{
    if (!onBoard) return false;
    QString epd, move, result;
    extractEPDMove(queryModel->record(row), epd, move, result);
    if (move.isEmpty()) return false;
    const quorvel::Move m = onBoard->moveFromString_coordinate(move.toStdString(), quorvel::moveFormat_ucci);
    if (!m.isValid()) return false;
    // Cleared first, so a result left by an earlier row does not stay when this one has none.
    onBoard->result = quorvel::Result();
    if (!result.isEmpty()) onBoard->result.result = quorvel::string2ResultType(result.toStdString());
    return onBoard->checkMake(m.from, m.dest, m.promotion);
}

// Chess960 games start from many positions, so the board may hold another back rank than the row
// does. The text searched for, both pawn ranks full with four empty ranks between them, marks a
// start position, and the board is set to it. A row from later in the game normally has no such
// text and leaves the board alone.
void DbTreeCtrlWidget::checkAndResetBoard960(int row)
{
    if (!board || board->variant != quorvel::ChessVariant::chess960) return;
    const QVariant epd = queryModel->record(row).value("EPD");
    if (!epd.isNull() && epd.toString().contains("pppppppp/8/8/8/8/PPPPPPPP")) board->newGame(epd.toString().toStdString());
}

std::pair<QSqlRecord, QString> DbTreeCtrlWidget::selectTreeRowAt(const QItemSelection& selection)
{
    if (selection.isEmpty() || !proxyModel) return {};
    const QModelIndex shown = selection.indexes().first();
    const QModelIndex source = proxyModel->mapToSource(shown);
    const int row = source.row();
    checkAndResetBoard960(row);
    if (board) {
        // The move is made on a copy, so selecting a row does not advance the walk; only `board`
        // decides what is queried next.
        previewBoard = quorvel::cloneBoardFrom(previewBoard, board);
        if (makeRow(previewBoard, row)) emit signalShowBoard(previewBoard, -1);
    }
    const QSqlRecord record = queryModel->record(row);
    createBriefInfo(&record);
    return {record, record.fieldName(source.column())};
}

void DbTreeCtrlWidget::treeSelectionChanged()
{
    const QModelIndexList selected = ui.treeView->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    const QModelIndex index = selected.first();
    DbTreeItem* item = itemModel->itemOf(index);
    if (!item) return;
    // A tree view expands rows by their first column, while the selected cell may be in another
    // one.
    const QModelIndex first = index.sibling(index.row(), 0);
    // expand() does nothing on a row that is already expanded, so when the model's expand returns
    // true the row is collapsed first and the next line really opens it again.
    if (itemModel->expand(item)) ui.treeView->collapse(first);
    ui.treeView->expand(first);
    if (!previewBoard) ensureBoards();
    itemModel->selectionChanged(previewBoard, index);
    emit signalShowBoard(previewBoard, -1);
    QString column;
    // The tree's counts are in columns 2 to 4, one less than in the flat table, which starts with
    // EPD. For the other columns the name stays empty.
    switch (index.column()) {
    case 2: column = "Win"; break;
    case 3: column = "Draw"; break;
    case 4: column = "Loss"; break;
    default: break;
    }
    emit signalTreeSelected(item->id, column);
    createBriefInfo(QString::fromStdString(board ? board->toString_coordinate(item->hist.move)
                                                 : previewBoard->toString_coordinate(item->hist.move)),
                    item->win, item->draw, item->loss);
}

// The inner expand emits `expanded` and so comes back here; this ends as soon as the item model's
// expand returns false.
void DbTreeCtrlWidget::expandNode(const QModelIndex& index)
{
    DbTreeItem* item = itemModel->itemOf(index);
    if (!itemModel->expand(item)) return;
    ui.treeView->collapse(index);
    ui.treeView->expand(index);
}

void DbTreeCtrlWidget::pos960SelectionChanged()
{
    const QModelIndexList rows = ui.pos960TableView->selectionModel()->selectedIndexes();
    if (rows.isEmpty() || !pos960Model) return;
    const int row = rows.first().row();
    // The view's row indexes `rows` directly because there is no proxy here: sortVec reorders the
    // model's own list.
    if (row >= 960 || row >= static_cast<int>(pos960Model->rows.size())) return;
    const QString fen = QString::fromStdString(pos960Model->rows[static_cast<size_t>(row)].fen);
    // The start position as the tree wrote it: through the board's own EPD.
    if (ensureBoards()) {
        board->newGame(fen.toStdString());
        queryEPDString(QString::fromStdString(board->getEPD(true, false, false)));
    } else {
        queryEPDString(fen);
    }
}

void DbTreeCtrlWidget::sortAndResizeResultTable960()
{
    if (!pos960Model) return;
    QHeaderView* header = ui.pos960TableView->horizontalHeader();
    pos960Model->sortVec(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
    pos960Model->doBeginResetModel();
    pos960Model->doEndResetModel();
    // The reset has dropped the selection, so no start position is selected after a sort; the flat
    // table keeps its rows.
    ui.pos960TableView->resizeColumnsToContents();
}

// ---- brief line ----

void DbTreeCtrlWidget::createBriefInfo(const QSqlRecord* record)
{
    if (!record) {
        createBriefInfo(QString(), 0, 0, 0);
        return;
    }
    // A field that is null or absent from the record counts as 0.
    auto count = [record](const char* name) {
        const QVariant v = record->value(name);
        return v.isNull() ? 0 : v.toInt();
    };
    createBriefInfo(record->value("Move").toString(), count("Win"), count("Draw"), count("Loss"));
}

void DbTreeCtrlWidget::createBriefInfo(const QString& move, int win, int draw, int loss)
{
    // With no games the text stays empty. That avoids dividing by zero and is also the sign
    // slot_showAfterQuerying looks for.
    const int total = win + draw + loss;
    QString text;
    if (total > 0) {
        // One decimal each, rounded separately, so the shares need not add up to 100: one win, one
        // draw and one loss give 33.3% three times.
        auto share = [total](int n) { return QString::number(static_cast<float>(n) * 100.0f / total, 'f', 1); };
        if (!move.isEmpty()) text = tr("Move: %1, ").arg(move);
        text += tr("games: %1, win: %2%,  draw: %3%, loss: %4%").arg(total).arg(share(win), share(draw), share(loss));
    }
    ui.briefLabel->setText(text);
}

QString DbTreeCtrlWidget::briefText() const
{
    return ui.briefLabel->text();
}

// ---- Recreate and the build ----

void DbTreeCtrlWidget::on_createTreeBtn_clicked(bool)
{
    if (!prompts::question(this, QString(),
                           tr("Current tree data will be deleted then recreate a new one!\nAre you sure?")))
        return;
    // Nothing is deleted yet: only the mode changes and is announced, and table Tree stays until a
    // build replaces it.
    mode = 1;
    emit signalModeChanged();
}

// Runs a build as the panel's one background task. A second call during a build is ignored, while
// a running position query is waited for. isRunning goes up again only after the waits, so the new
// build does not see the stop request meant for the old task.
void DbTreeCtrlWidget::startCreateTree(int plyDepth, int cpu)
{
    if (isRunning && mode == 2) return;
    // The tree view's reads of table Tree end before the table is replaced.
    isRunning = false;
    taskFuture.wait();
    if (itemModel) itemModel->waitForLoad();
    isRunning = true;
    mode = 2;
    lastReportedGames = -1;
    emit signalModeChanged();
    taskFuture.start([this, plyDepth, cpu] {
        // A depth of 0 or less is raised to 1.
        paraRecord.plyDepth = std::max(1, plyDepth);
        paraRecord.cpu = cpu;
        createTree();
        // Must come before the mode is looked up: if the build left no table Tree, a flag still
        // set would report mode 2, building, instead of 1.
        isRunning = false;
        detectModeOnTask();
        emit signalTreeCreated();
    });
}

// ---- reports (job thread and pool) ----

void DbTreeCtrlWidget::showMessage(const QString& text, MsgType type)
{
    emit signalMessage(text, type);
}

void DbTreeCtrlWidget::showProgress(long long done, long long total, bool finished)
{
    emit signalProgress(done, total, finished);
}

void DbTreeCtrlWidget::printStats(bool finished)
{
    const int64_t done = processedGameCnt.load();
    if (!finished) {
        // Reports when `done` enters a new block of 4096. From the start value -1, 4095 games are
        // still in block 0 and say nothing, 4096 reports, 5000 does not, and 8192 reports again.
        // The final call skips this test.
        if (done / progressStep <= lastReportedGames / progressStep) return;
        lastReportedGames = done;
    }
    // The added 1 keeps the divisor above zero in the first millisecond. 20000 games at an
    // elapsedMs of 4000 give 5000 games per second.
    const int64_t elapsedMs = (getNow() - startTime) / 1000000 + 1;
    const QString speed = UiLib::numberToStringWithKM(done * 1000 / elapsedMs);
    if (finished) {
        // A build that ended without saving has said why already.
        if (lastFailure.isEmpty()) emit signalMessage(tr("Tree created."), MsgType::success);
    } else {
        // Whole percent, rounded down: 8192 of 20000 games show as 40. An unknown or zero total
        // shows 0.
        const int64_t percent = gameCnt > 0 ? done * 100 / gameCnt : 0;
        emit signalMessage(tr("Creating tree...") + tr(" %1%, speed: %2 games/s, nodes: %3")
                                                       .arg(percent)
                                                       .arg(speed, UiLib::numberToStringWithKM(nodeCount.load())),
                           MsgType::info);
    }
    emit signalProgress(done, gameCnt, finished);
}

// The view lets go of the proxy first, then the objects go before what they refer to: delegate,
// proxy, source. The null pointers are what makeRow, selectTreeRowAt and slot_showAfterQuerying
// test before using a model.
void DbTreeCtrlWidget::removeAllOldModels()
{
    ui.tableView->setModel(nullptr);
    delete wdlDelegate;
    delete proxyModel;
    delete queryModel;
    wdlDelegate = nullptr;
    proxyModel = nullptr;
    queryModel = nullptr;
}

bool DbTreeCtrlWidget::isFlatTree() const
{
    return ui.flatViewCheckBox->isChecked();
}

bool DbTreeCtrlWidget::updateFlat()
{
    showPanels();
    return isFlatTree();
}

void DbTreeCtrlWidget::showPanels()
{
    // Exactly one of the two views is shown. Switching only changes visibility, so both keep their
    // contents and nothing is queried again.
    ui.tableView->setVisible(isFlatTree());
    ui.treeView->setVisible(!isFlatTree());
}
