/*
 * Runs position queries, typed or taken from samples, on a worker thread and shows the records
 * found in a paged table. The text goes from the editor to `searchJob`; the search reports through
 * hooks that emit signals, and showQuery_PQL then turns the found ids into the model's list on the
 * GUI thread. The search's connection is cloned and closed on its own worker, while the model
 * reads through another. `stopRequest` and `isRunning` carry a stop from the GUI thread to the
 * search, and the jobs have to be stopped and waited for before the database is changed.
 */
#include "dbui/query/sqlpqlwidget.h"

#include <vector>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "dbui/query/pqlhelpdlg.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/tablehelpers.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

namespace {

// The last sample: its query is the main board's FEN, made when it is chosen.
const char* const mainBoardSample = "// Find the current main board\n";

// Both variant families get these seven after their own samples, so the main board entry ends
// either list: 4 + 7 = 11 for chess and 5 + 7 = 12 for xiangqi.
QStringList chessTailSamples()
{
    return {
        "// Total Black pieces from column a to c more than 8\nblack[a-c] > 8",
        "// Find a FEN string\nfen[r2qkb1r/1p2nppp/p3p3/4Pb2/2BB4/P7/1P3PPP/RN1Q1RK1 b kq - 0 12]",
        "// Find one from a set of FEN strings\nfen[rnbqkbnr/pp2pppp/2p5/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3, "
        "rn1qkbnr/pp2pppp/2p5/3pPb2/3P4/5N2/PPP2PPP/RNBQKB1R b KQkq - 1 4]",
        "// Find pattern: defending King as sub pattern\n{K[g1], P[f2, g2],R[e2],B[e3], <}",
        "// Find pattern: defending King as sub pattern and tolerance\n{K[g1], P[f2, g2],R[e2],B[e3], <, 1}",
        "// Find pattern: defending King, shifted around\n{K[g1], P[f2, g2],R[e2],B[e3], #}",
        mainBoardSample,
    };
}

// A sample's name: its first line without its "//".
QString sampleName(const QString& text)
{
    // "// Three Black Queens\nq = 3" gives "Three Black Queens". Each sample therefore has to
    // begin with a comment line, or its query would become its name.
    QString name = text.section('\n', 0, 0);
    name.remove("//");
    return name.trimmed();
}

}  // namespace

QStringList SqlPQLWidget::sampleTexts(quorvel::ChessVariant variant)
{
    if (quorvel::isChessFamily(variant)) {
        return QStringList{
                   "// Three Black Queens\nq = 3",
                   "// Four White pieces in row 6\n4 = white6",
                   "// White Pawns in d4, e5, f4, g4, Black King in b7\nP[d4, e5, f4, g4] = 4 and kb7",
                   "// Two Black Rooks in middle squares d4, d5, e4, e5\nr[d4, d5, e4, e5] = 2",
               }
             + chessTailSamples();
    }
    if (quorvel::isXqFamily(variant)) {
        return QStringList{
                   "// White has from 10 pieces and black has under 5\nwhite >= 10 and black < 5",
                   "// Black has at least 6 pieces more than white\nblack - white >= 6",
                   "// Five White pieces in row 7\nwhite7 = 5",
                   "// White Pawns in d8, e7, g8, Black King in f9\nP[d8, e7, g8] = 3 and kf9",
                   "// Two Black Rooks in middle points\nr[d4, d5, e4, e5, f4, f5] = 2",
               }
             + chessTailSamples();
    }
    // On an empty list setupForChangingDb keeps the samples that it had before.
    return {};
}

SqlPQLWidget::SqlPQLWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    languageChange();

    // These two signals are emitted by the search's hooks on other threads. The queued connection
    // makes the slots run in the GUI thread's event loop, where widgets may be touched.
    connect(this, &SqlPQLWidget::signalUpdateUI_PQL, this, &SqlPQLWidget::updateControls, Qt::QueuedConnection);
    connect(this, &SqlPQLWidget::signalShowQuery_PQL, this, &SqlPQLWidget::showQuery_PQL, Qt::QueuedConnection);
    connect(ui.sampleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SqlPQLWidget::sampleChosen);
    connect(ui.execPQLBtn, &QPushButton::clicked, this, &SqlPQLWidget::on_execPQLBtn_clicked);
    connect(ui.clearPQLBtn, &QPushButton::clicked, this, &SqlPQLWidget::on_clearPQLBtn_clicked);
    connect(ui.pqlHelpBtn, &QToolButton::clicked, this, &SqlPQLWidget::on_pqlHelpBtn_clicked);
    connect(ui.copyBtn_PQL, &QToolButton::clicked, this, &SqlPQLWidget::on_copyBtn_PQL_clicked);
    connect(ui.editBoardBtn, &QToolButton::clicked, this, &SqlPQLWidget::on_editBoardBtn_clicked);

    model = new DbTableModel(this);
    ui.pqlTableView->setModel(model);
    // This has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(ui.pqlTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { selectionChanged(selected); });
    connect(model, &DbTableModel::firstPageShown, this, &SqlPQLWidget::resultShown);
    connect(model, &DbTableModel::failed, this,
            [this](const QString& error, bool) { emit signalMessage(error, MsgType::error); });
}

SqlPQLWidget::~SqlPQLWidget()
{
    // Once the search has ended, its connection is closed by one more job on the same worker,
    // because a Qt SQL connection may be used only by the thread that created it.
    stopAndWait();
    searchJob.start([this] { closeSearchConnection(); });
    searchJob.wait();
    // The model ends its worker before the tab's parts go; its last reports
    // must not reach them.
    model->disconnect(this);
    delete model;
    model = nullptr;
}

void SqlPQLWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto row = new QHBoxLayout;
    ui.execPQLBtn = named<QPushButton>(this, "execPQLBtn");
    ui.execPQLBtn->setIcon(IconLookup::icon(":/replay@2x.png"));
    ui.clearPQLBtn = named<QPushButton>(this, "clearPQLBtn");
    ui.sampleComboBox = named<QComboBox>(this, "sampleComboBox");
    ui.sampleComboBox->setMinimumWidth(200);
    ui.pqlHelpBtn = named<QToolButton>(this, "pqlHelpBtn");
    ui.pqlHelpBtn->setIcon(IconLookup::icon(":/question.png"));
    ui.briefLabel2_2 = named<QLabel>(this, "briefLabel2_2");
    ui.briefLabel2_2->setStyleSheet("QLabel{color:darkgreen}");
    ui.briefLabel2_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.briefLabel2_2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                              Qt::LinksAccessibleByKeyboard);
    ui.editBoardBtn = named<QToolButton>(this, "editBoardBtn");
    ui.editBoardBtn->setIcon(IconLookup::icon(":/edit@2x.png"));
    ui.copyBtn_PQL = named<QToolButton>(this, "copyBtn_PQL");
    ui.copyBtn_PQL->setIcon(IconLookup::icon(":/copy@2x.png"));
    row->addWidget(ui.execPQLBtn);
    row->addWidget(ui.clearPQLBtn);
    row->addWidget(ui.sampleComboBox);
    row->addWidget(ui.pqlHelpBtn);
    row->addWidget(ui.briefLabel2_2, 1);
    row->addWidget(ui.editBoardBtn);
    row->addWidget(ui.copyBtn_PQL);
    layout->addLayout(row);

    ui.pqlSplitter = named<QSplitter>(this, "pqlSplitter", Qt::Vertical);
    ui.pqlTextEdit = named<QTextEdit>(ui.pqlSplitter, "pqlTextEdit");
    ui.pqlTextEdit->setAcceptRichText(false);
    ui.pqlTableView = named<QTableView>(ui.pqlSplitter, "pqlTableView");
    ui.pqlTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.pqlTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.pqlTableView->setSortingEnabled(true);
    // Sizing to contents measures the first page, the rows that are in.
    ui.pqlTableView->horizontalHeader()->setResizeContentsPrecision(DbTableModel::pageSize);
    ui.pqlSplitter->addWidget(ui.pqlTextEdit);
    ui.pqlSplitter->addWidget(ui.pqlTableView);
    // The splitter treats these as shares of the height it has, so the editor gets about a tenth
    // and the table the rest.
    ui.pqlSplitter->setSizes({100, 900});
    layout->addWidget(ui.pqlSplitter, 1);
}

void SqlPQLWidget::languageChange()
{
    ui.execPQLBtn->setText(tr("Run"));
    ui.clearPQLBtn->setText(tr("Clear"));
    ui.sampleComboBox->setToolTip(tr("Sample queries in Position Query Language"));
    ui.pqlHelpBtn->setToolTip(tr("Quick help"));
    ui.editBoardBtn->setToolTip(tr("Edit chessboard for getting a FEN"));
    ui.pqlTextEdit->setPlaceholderText(tr("Enter a query in Position Query Language (PQL) to run"));
    ui.pqlTableView->setToolTip(tr("Data is sortable but NOT editable"));
}

// ---- report hooks: worker and pool threads, signals only ----

void SqlPQLWidget::showMessage(const QString& text, MsgType type)
{
    emit signalMessage(text, type);
}

void SqlPQLWidget::showProgress(long long done, long long total, bool finished)
{
    emit signalProgress(done, total, finished);
}

void SqlPQLWidget::controlsEnabled(bool enabled)
{
    emit signalUpdateUI_PQL(enabled);
}

void SqlPQLWidget::resultsChanged()
{
    emit signalShowQuery_PQL();
}

// A stop can come while the query is still being parsed. The search then sets `isRunning` back to
// true, and this hook clears it again because `stopRequest` is still set; without that,
// stopAndWait would sit through the whole search.
void SqlPQLWidget::dataSizeChanged(int count)
{
    // The search sets its running flag after parsing, over a stop asked
    // for before; this report follows at once.
    if (stopRequest) isRunning = false;
    emit signalDataSize(count);
}

// ---- GUI thread ----

void SqlPQLWidget::updateControls(bool enabled)
{
    assertGuiThread("SqlPQLWidget::updateControls");
    ui.execPQLBtn->setEnabled(enabled);
    ui.clearPQLBtn->setEnabled(enabled);
    ui.sampleComboBox->setEnabled(enabled);
    ui.pqlTextEdit->setEnabled(enabled);
}

void SqlPQLWidget::cloneDataFrom(kelbo::DbRead* source)
{
    // Jobs are stopped even when there is no source; in that case nothing is cloned and the
    // present connection stays.
    stopAndWait();
    if (!source) return;
    // This thread's own connections to the old file are closed here.
    closeThreadConnections();
    // Closing and cloning share one job, so the old connection is gone before the new one is made,
    // both on the search's thread. The wait means that `source` is used only during this call and
    // that the clone is finished when it returns.
    searchJob.start([this, source] {
        closeSearchConnection();
        source->cloneData(static_cast<kelbo::DbRead*>(this), "PqlQuery");
    });
    searchJob.wait();
}

void SqlPQLWidget::closeSearchConnection()
{
    // The cursor is replaced by an empty one first, since a live query still refers to the
    // connection about to be closed.
    query = QSqlQuery();
    kelbo::DbCore::closeDb();
}

void SqlPQLWidget::setupForChangingDb(bool enable)
{
    ui.execPQLBtn->setEnabled(enable);
    // From here until the next result is shown, getRecordNumber answers 0.
    keptQueryText.clear();
    if (enable) {
        shownVariant = chessVariant;
        shownType = dbType;
        // The model reads through a connection of its own to the new file.
        model->setConnection(mDb, dbKey);
        // The ids found so far belong to the former file and would pick unrelated records in the
        // new one.
        clearResults();
        const QStringList samples = sampleTexts(chessVariant);
        if (!samples.isEmpty()) sampleQueries = samples;
        emit signalDataSize(0);
    } else {
        model->closeConnection();
    }
    // The box is filled again in either case; after false it lists the samples of the last
    // database while the Run button is disabled.
    QStringList names;
    for (const QString& text : sampleQueries) names << sampleName(text);
    setupSampleComboBox(names, sampleQueries);
}

void SqlPQLWidget::setupSampleComboBox(const QStringList& names, const QStringList& texts)
{
    setupComboBox(ui.sampleComboBox, tr("-Select a sample query in PQL-"), names, texts);
}

void SqlPQLWidget::sampleChosen(int index)
{
    // Index 0 is the title entry and -1 means an empty box. Refilling the box and the timer below
    // also raise this signal, and ignoring them leaves the editor's text alone.
    if (index <= 0) return;
    QString text = ui.sampleComboBox->itemData(index).toString();
    QString query = text;
    trimComments(query);
    // Only a sample made of nothing but comments gets here, such as the main board one. It becomes
    // "// Find the current main board" followed by a line with fen[...] for the position now on
    // the main board. Without a scene or a board the bare comment line goes into the editor.
    if (query.isEmpty()) {
        SceneBasic* scene = WindowServices::instance ? WindowServices::instance->mainScene() : nullptr;
        if (const quorvel::BoardCore* board = scene ? scene->getShowBoard() : nullptr) {
            text = QString("// %1\nfen[%2]")
                       .arg(ui.sampleComboBox->itemText(index), QString::fromStdString(board->getFen(false, false)));
        }
    }
    ui.pqlTextEdit->setPlainText(text);
    // After two seconds the box returns to its title. The signal comes only when the index
    // changes, so without this the same sample could not be chosen twice in a row.
    QTimer::singleShot(2000, this, [this] { ui.sampleComboBox->setCurrentIndex(0); });
}

void SqlPQLWidget::on_execPQLBtn_clicked(bool)
{
    const QString text = ui.pqlTextEdit->toPlainText().trimmed();
    if (text.isEmpty()) return;
    // One search at a time: the parser is not parsed again while evaluated.
    isRunning = false;
    searchJob.wait();
    // Cleared only after the wait. If it were cleared sooner, a former search that was still
    // parsing would no longer be stopped by dataSizeChanged and would run to its end.
    stopRequest = false;
    searchJob.start([this, text] {
        searchPosition(text);
        // The reader's cursor must not hold the file after the search.
        query = QSqlQuery();
    });
}

void SqlPQLWidget::on_clearPQLBtn_clicked(bool)
{
    ui.pqlTextEdit->clear();
}

void SqlPQLWidget::on_pqlHelpBtn_clicked(bool)
{
    PQLHelpDlg dlg(this);
    prompts::runDialog(&dlg);
}

void SqlPQLWidget::on_editBoardBtn_clicked(bool)
{
    if (!WindowServices::instance) return;
    const QString fen = WindowServices::instance->editPositionFen();
    if (fen.isEmpty()) return;
    // The new FEN goes on a line of its own below the trimmed text; an empty editor receives the
    // FEN alone. An empty FEN has already returned above, leaving the text as it was.
    QString text = ui.pqlTextEdit->toPlainText().trimmed();
    if (!text.isEmpty()) text += '\n';
    ui.pqlTextEdit->setPlainText(text + fen);
}

void SqlPQLWidget::on_copyBtn_PQL_clicked(bool)
{
    const int row = selectedRow();
    if (row >= 0) copy(model->record(row));
}

bool SqlPQLWidget::couldCloseDown()
{
    // Set before the base class clears the running flag, so that a search still in its parsing
    // step is caught too. A running export also makes the answer false, though it is not waited
    // for here.
    stopRequest = true;
    const bool wasIdle = kelbo::PqlSearch::couldCloseDown();
    return wasIdle && !searchJob.isRunning() && !exportJob.isRunning();
}

void SqlPQLWidget::stopAndWait()
{
    // Two flags are needed: `isRunning` ends a search that is under way, `stopRequest` one that
    // has yet to set it. The caller is blocked until both jobs are done, so signals queued for the
    // GUI thread meanwhile are handled only after this returns.
    stopRequest = true;
    isRunning = false;
    searchJob.wait();
    exportJob.wait();
}

int SqlPQLWidget::getRecordNumber() const
{
    // An empty editor also counts as no result, even while the table still has rows.
    if (ui.pqlTextEdit->toPlainText().isEmpty() || keptQueryText.isEmpty() || model->kind() == DbTableModel::Kind::none)
        return 0;
    return static_cast<int>(const_cast<SqlPQLWidget*>(this)->foundIds().size());
}

void SqlPQLWidget::closeShowingQuery()
{
    model->clear();
    keptQueryText.clear();
}

void SqlPQLWidget::_updateShowingFields(bool allFields)
{
    if (shownType != kelbo::DbType::kelbo) return;
    updateShowingFields(model, ui.pqlTableView, getDbShowingFieldSet(), allFields);
}

void SqlPQLWidget::saveAs(const QString& path, const QString& key)
{
    // The export blocks its thread; a second one is refused, not queued.
    if (exportJob.isRunning()) {
        emit signalMessage("Error: cannot export", MsgType::error);
        return;
    }
    // A database made from a keyed one is keyed the same, as the Main tab's
    // copy is; its key is stored for it when the source's is.
    const QString copyKey = key.isEmpty() ? dbKey : key;
    // Worked out here, before the job starts, so that the worker uses copies only. The lower-cased
    // path serves the key lookup alone; the file is written under the path as given.
    const QString keyToStore = storedKeyFor(dbPath, copyKey, path.toLower());
    exportJob.start([this, path, copyKey, keyToStore] {
        // The key is stored only after the export has succeeded, so a failed one leaves no entry
        // for its path.
        if (kelbo::PqlSearch::saveAs(path, copyKey)) storeKeyLater(this, path, keyToStore);
    });
}

void SqlPQLWidget::showQuery_PQL()
{
    assertGuiThread("SqlPQLWidget::showQuery_PQL");
    const QString sql = resultQueryText();
    // Without a result text the table is left as it is.
    if (sql.isEmpty()) return;
    QString select;
    QString idColumn;
    // Each kind of database has its own rows and its own id column, which must be the column that
    // the found ids refer to. For any other kind the method leaves before `keptQueryText` is
    // touched.
    switch (shownType) {
    case kelbo::DbType::kelbo: select = queryString; idColumn = "GID"; break;
    case kelbo::DbType::epdDb: select = "SELECT * FROM EPD"; idColumn = "EID"; break;
    case kelbo::DbType::zlv: select = "SELECT * FROM Book"; idColumn = "ID"; break;
    default: return;
    }
    // The set is ordered and free of duplicates, so the model gets rising ids, each once: records
    // found as 7, 3, 7 are listed as 3, 7.
    const std::set<int> found = foundIds();
    QVector<qint64> ids;
    ids.reserve(static_cast<int>(found.size()));
    for (int id : found) ids.append(id);
    keptQueryText = sql;
    model->showIdList(select, idColumn, ids);
}

// Called when the model has its first page, because the columns and the cells to measure exist
// only then.
void SqlPQLWidget::resultShown()
{
    // Found games: the showing mode hides and sizes their columns, each once.
    if (shownType == kelbo::DbType::kelbo) _updateShowingFields(true);
    else ui.pqlTableView->resizeColumnsToContents();
}

int SqlPQLWidget::selectedRow() const
{
    const QModelIndexList rows = ui.pqlTableView->selectionModel()->selectedIndexes();
    // Rows are selected whole and one at a time, so any selected index names the right row.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SqlPQLWidget::selectionChanged(const QItemSelection& selected)
{
    // Taking a selection away also raises the signal, with nothing in `selected`; first() on an
    // empty list would be invalid.
    if (selected.isEmpty()) return;
    const int row = selected.indexes().first().row();
    // The variant is the GUI thread's own copy, since the search works with `chessVariant` on its
    // thread.
    emit signalShowGameWithSqlRecord(shownVariant, model->record(row));
}
