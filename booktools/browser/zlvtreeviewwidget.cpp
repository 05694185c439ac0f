/*
 * Lets the user walk through an opening book: a board holds the current position, and a table
 * lists the book's rows for it. loadOpening checks the file on a job thread and reports through
 * signalAfterLoadingDb; afterLoading then builds a new query model and goes to the root. From
 * there a step forward or back changes the board first and then queries its new position through
 * queryEPDString. The table shows the model through a sorting proxy, so view rows have to be
 * mapped back before they are used on the model. The widget owns the board, the model and the
 * proxy, and deletes them itself.
 */
#include "booktools/browser/zlvtreeviewwidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "booktools/browser/zlvtreequerymodel.h"
#include "gamedb/threadconnections.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/lockedreads.h"
#include "dbui/tables/epdtext.h"
#include "panels/movelist/movelistbasic.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

ZlvTreeViewWidget::ZlvTreeViewWidget(QWidget* parent) : ZlvTreeViewWidgetBase(parent)
{
    // The widgets must exist before languageChange, which sets their texts and calls updateUI.
    buildForm();
    languageChange();
    connect(ui.makeBtn, &QToolButton::clicked, this, &ZlvTreeViewWidget::on_makeBtn_clicked);
    connect(ui.beginBtn, &QToolButton::clicked, this, &ZlvTreeViewWidget::on_beginBtn_clicked);
    connect(ui.prevBtn, &QToolButton::clicked, this, &ZlvTreeViewWidget::on_prevBtn_clicked);
    connect(ui.editModeBtn, &QToolButton::clicked, this, &ZlvTreeViewWidget::on_editModeBtn_clicked);
    // Listens to its own signal, so afterLoading runs for the same report that outside listeners
    // get.
    connect(this, &ZlvTreeViewWidgetBase::signalAfterLoadingDb, this, &ZlvTreeViewWidget::afterLoading);
    updateUI();
}

// The order matters: the jobs end first because they use this object, then the table's handlers
// go, so that none runs while the view lets go of its model and the models are deleted.
ZlvTreeViewWidget::~ZlvTreeViewWidget()
{
    stopAndWait();
    disconnectTable();
    ui.tableView->setModel(nullptr);
    removeAllOldModels();
    delete board;
    board = nullptr;
    closeDb();
}

void ZlvTreeViewWidget::installFactory()
{
    dbtabs::factories().zlvTree = [](QWidget* parent) -> ZlvTreeViewWidgetBase* {
        return new ZlvTreeViewWidget(parent);
    };
}

void ZlvTreeViewWidget::buildForm()
{
    setObjectName("ZlvTreeViewWidget");
    resize(675, 503);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* controls = new QHBoxLayout;
    // Adds the button to the row at once, so the order of the calls is the order on screen. A null
    // icon leaves a button that shows its text.
    auto toolButton = [&](const char* name, const char* icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        if (icon) b->setIcon(IconLookup::icon(QString::fromLatin1(icon)));
        controls->addWidget(b);
        return b;
    };
    ui.makeBtn = toolButton("makeBtn", nullptr);
    ui.beginBtn = toolButton("beginBtn", ":/begin@2x.png");
    ui.prevBtn = toolButton("prevBtn", ":/prev@2x.png");
    ui.moveOrderLabel = new QLabel(this);
    ui.moveOrderLabel->setObjectName("moveOrderLabel");
    ui.moveOrderLabel->setMinimumWidth(20);
    // The stretch gives the label the spare width, which pushes the edit button to the right end.
    controls->addWidget(ui.moveOrderLabel, 1);
    ui.editModeBtn = toolButton("editModeBtn", nullptr);
    layout->addLayout(controls);

    ui.splitter = new QSplitter(Qt::Vertical, this);
    ui.splitter->setObjectName("splitter");
    ui.tableView = new QTableView(ui.splitter);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSortingEnabled(true);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.moveList = new MoveListBasic(ui.splitter);
    ui.moveList->setObjectName("moveList");
    ui.splitter->addWidget(ui.tableView);
    ui.splitter->addWidget(ui.moveList);
    // The splitter scales these to the height it has, so they act as a ratio of 4 to 1 and not as
    // pixels.
    ui.splitter->setSizes({800, 200});
    layout->addWidget(ui.splitter, 1);
}

void ZlvTreeViewWidget::languageChange()
{
    ui.makeBtn->setText(tr("Make selected line"));
    ui.beginBtn->setToolTip(tr("First/root position"));
    ui.prevBtn->setToolTip(tr("Back/previous move"));
    ui.editModeBtn->setToolTip(
        tr("Turn edit mode, if ON, select other table but Book in the tab Table to avoid being locked"));
    // The edit button's text and the table's tooltip depend on the mode, so updateUI translates
    // them.
    updateUI();
}

void ZlvTreeViewWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    ZlvTreeViewWidgetBase::changeEvent(event);
}

// ---- the book ----

bool ZlvTreeViewWidget::couldCloseDown()
{
    // Never blocks, unlike stopAndWait: it answers whether the check and the model's query are
    // done, and a missing model counts as idle. Asking also clears isRunning.
    isRunning = false;
    return !opener.isRunning() && (!model || !model->isBusy());
}

void ZlvTreeViewWidget::stopAndWait()
{
    isRunning = false;
    opener.wait();
    // This also delivers rows that were already fetched, so handlers of the model's signals can
    // run during the call.
    if (model) model->waitForDone();
}

// Closes the previous connection first. The path and key are kept even when opening fails.
bool ZlvTreeViewWidget::openDB(const QString& path, const QString& key)
{
    closeDb();
    dbPath = path;
    dbKey = key;
    mDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName(QStringLiteral("ZlvTreeViewWidget:")), path, key);
    return mDb.isOpen();
}

void ZlvTreeViewWidget::loadOpening(const QString& path, const QString& key)
{
    isRunning = false;
    // A check still under way is waited for, so two never overlap; the caller is blocked until
    // then.
    opener.wait();
    dataState = 1;
    isRunning = true;
    resetCnts();
    // The check's connection lives and ends on the job's thread; the widget
    // keeps only what it learnt.
    opener.start([this, path, key] {
        bool ok = false;
        // Stands when the book names no variant, for instance when the Info table is missing; such
        // a book still loads.
        quorvel::ChessVariant variant = quorvel::chessVariant;
        const QString name = kelbo::DbCore::uniqueConnectionName(QStringLiteral("ZlvTreeViewWidget-check:"));
        {
            QSqlDatabase db = kelbo::DbCore::openDB(name, kelbo::privateCacheUri(path), key);
            if (db.isOpen()) {
                QSqlQuery q(db);
                // Serves as a probe and its count is not read: it fails when there is no Book
                // table, while an empty book passes.
                ok = q.exec(QStringLiteral("SELECT COUNT(*) FROM Book"));
                q.finish();
                if (ok && q.exec(QStringLiteral("SELECT Value FROM Info WHERE Name = 'Variant'")) && q.next())
                    variant = quorvel::string2ChessVariant(q.value(0).toString().toStdString());
                q.finish();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // The members are set on the GUI thread, where the rest of the widget reads them. After a
        // failed check they keep their old values, and the signal is sent all the same.
        postToGui(this, [this, ok, path, key, variant] {
            isRunning = false;
            if (ok) {
                dbPath = path;
                dbKey = key;
                chessVariant = variant;
                dbType = kelbo::DbType::zlv;
            }
            emit signalAfterLoadingDb(ok);
        });
    });
}

void ZlvTreeViewWidget::afterLoading(bool ok)
{
    // A failed load returns before showReset, so the table and models of the book shown before
    // stay in place.
    if (!ok) {
        dataState = 3;
        return;
    }
    showReset();
    const QString path = dbPath.isEmpty() ? mDb.databaseName() : dbPath;
    auto* fresh = new ZlvTreeQueryModel(path, dbKey, ui.tableView);
    fresh->setVariant(chessVariant);
    // A new model starts with editing off, so the mode chosen earlier is handed on.
    fresh->setEditMode(editMode);
    setupTable(fresh);
    // These connections end when the model is deleted, so they need no place in tableConnections.
    connect(fresh, &ZlvTreeQueryModel::signalCompletdeQuery, ui.tableView, &QTableView::resizeColumnsToContents);
    connect(fresh, &ZlvTreeQueryModel::signalCompletdeQuery, this, &ZlvTreeViewWidget::updateUI);
    connect(fresh, &ZlvTreeQueryModel::signalMessage, this, &ZlvTreeViewWidgetBase::signalMessage);
    // Comes last because it sends the first query, which needs the model that setupTable stored.
    on_beginBtn_clicked();
}

// ---- the table ----

void ZlvTreeViewWidget::disconnectTable()
{
    // The view outlives its models, so its double-click handler would pile up: after a second
    // setupTable, one double click would call makeRow twice.
    for (const auto& c : tableConnections) disconnect(c);
    tableConnections.clear();
}

void ZlvTreeViewWidget::setupTable(ZlvTreeQueryModel* queryModel)
{
    disconnectTable();
    model = queryModel;
    proxy = new QSortFilterProxyModel(this);
    proxy->setDynamicSortFilter(true);
    proxy->setSourceModel(model);
    // Setting a model gives the view a new selection model, so the connection to selectionModel()
    // has to follow.
    ui.tableView->setModel(proxy);
    tableConnections << connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                [this](const QItemSelection& selected) {
                                    if (!selected.isEmpty() && model && proxy) {
                                        // The selection counts rows in sorted order. If the view's
                                        // row 0 is row 7 of the model, the record wanted is that
                                        // of 7.
                                        const QModelIndex first = proxy->mapToSource(selected.indexes().first());
                                        emit signalShowGameWithSqlRecord(chessVariant, model->record(first.row()));
                                    }
                                    updateUI();
                                });
    tableConnections << connect(ui.tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // In edit mode a double click opens the cell's editor and must not play the move as well.
        if (editMode || !proxy) return;
        makeRow(proxy->mapToSource(index).row());
    });
}

void ZlvTreeViewWidget::showReset()
{
    disconnectTable();
    // The view lets go of the proxy before removeAllOldModels deletes it.
    ui.tableView->setModel(nullptr);
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    removeAllOldModels();
}

void ZlvTreeViewWidget::removeAllOldModels()
{
    // The proxy goes before the model it reads from. Both pointers are cleared, so a second call
    // does nothing.
    delete proxy;
    proxy = nullptr;
    delete model;
    model = nullptr;
}

// The result fits makeRow and the model's record, not the view, whose rows may be sorted
// differently.
int ZlvTreeViewWidget::selectedRow() const
{
    if (!proxy || !ui.tableView->selectionModel()) return -1;
    const QModelIndexList selected = ui.tableView->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return -1;
    return proxy->mapToSource(selected.first()).row();
}

// Copes with a missing board or model, as during construction. It also runs after each finished
// query, because the model's reset drops the selection that makeBtn depends on.
void ZlvTreeViewWidget::updateUI()
{
    ui.makeBtn->setEnabled(selectedRow() >= 0);
    const bool history = board && quorvel::plyCount(board) > 0;
    ui.beginBtn->setEnabled(history);
    ui.prevBtn->setEnabled(history);
    ui.editModeBtn->setText(editMode ? tr("Edit tree mode ON") : tr("Edit tree mode OFF"));
    UiLib::setRedBorderStyle(ui.editModeBtn, editMode);
    ui.tableView->setToolTip(editMode ? tr("Edit mode ON (editable). Double click to edit. Select other table than "
                                           "'Book' in the tab Table to avoid being locked")
                                      : tr("Edit mode OFF (not editable). Double click to make the move"));
}

// ---- moving through the book ----

void ZlvTreeViewWidget::showBoard()
{
    // Needs a board. The ply count marks the end of the line played so far.
    ui.moveList->setupMoveList(board, static_cast<unsigned long>(quorvel::plyCount(board)));
}

void ZlvTreeViewWidget::on_beginBtn_clicked()
{
    // The board is kept between visits to the root and replaced only when the book has another
    // variant.
    if (!board || board->variant != chessVariant) {
        delete board;
        board = quorvel::createBoard(chessVariant);
    }
    startFen.clear();
    board->newGame(startFen.toStdString());
    ui.moveList->setupMoveList(board, 0);
    std::string epd;
    // The text is copied out under the board's lock, and the query is sent after the lock is
    // released.
    quorvel::withBoardLocked(board, [&epd](const quorvel::BoardCore& b) { epd = b.getEPD(true, false, false); });
    queryEPDString(QString::fromStdString(epd));
}

void ZlvTreeViewWidget::on_prevBtn_clicked()
{
    // At the root there is nothing to take back, so neither the board nor the query changes.
    if (!board || quorvel::plyCount(board) == 0) return;
    board->takeBack();
    showBoard();
    queryEPDString(QString::fromStdString(board->getFen(true, 0, 1, false)));
}

void ZlvTreeViewWidget::queryEPDString(const QString& fen)
{
    // Callers pass an EPD or a full FEN; fen2Epd brings both to the form of the EPD column. The
    // rows come later, so on return the table still shows those of the previous position.
    if (model) model->doQuery(QStringLiteral("SELECT * FROM Book WHERE EPD = ?"), {fen2Epd(fen)});
    updateUI();
}

void ZlvTreeViewWidget::makeRow(int row)
{
    if (!model || !board) return;
    QString epd, move, result;
    extractEPDMove(model->record(row), epd, move, result);
    if (move.isEmpty()) return;
    // The move is read against the board's present position, not the row's EPD; the two agree once
    // the rows for that position have arrived.
    const quorvel::Move m = board->moveFromString_coordinate(move.toStdString(), quorvel::moveFormat);
    quorvel::withBoardLocked(board, [&result](quorvel::BoardCore& b) {
        // Cleared first, so a row without a result does not leave the one set by an earlier row.
        b.result.reset();
        if (!result.isEmpty()) b.result.result = quorvel::string2ResultType(result.toStdString());
    });
    // A move the board refuses sends no query and leaves the move list as it is.
    if (board->checkMake(m.from, m.dest, m.promotion)) {
        queryEPDString(QString::fromStdString(board->getFen(true, 0, 1, false)));
        showBoard();
    }
    updateUI();
}

void ZlvTreeViewWidget::on_makeBtn_clicked()
{
    const int row = selectedRow();
    // With nothing selected the row is -1 and the click has no effect.
    if (row >= 0) makeRow(row);
}

void ZlvTreeViewWidget::on_editModeBtn_clicked()
{
    editMode = !editMode;
    // Without a model the mode is still remembered, and afterLoading passes it to the next one.
    if (model) model->setEditMode(editMode);
    updateUI();
}
