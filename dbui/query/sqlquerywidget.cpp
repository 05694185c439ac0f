/*
 * Runs the SQL the user typed or picked on the result model's worker and turns the model's signals
 * back into one finished run. A run starts in on_execSqlBtn_clicked, which sets runActive and
 * isRunning before it hands the text over; signalAfterQuerying, connected to
 * slot_showAfterQuerying, ends it and clears both. Reports that arrive while runActive is false
 * only refresh the result line, the columns or the message. A stop goes through isRunning, which a
 * timer polls, or straight to the model. An export reuses the text of the last run on its own job,
 * and neither starts while the other is running.
 */
#include "dbui/query/sqlquerywidget.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/tablehelpers.h"
#include "gamedb/exporter.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

namespace {

const char* const exportError = "Error: Can not export";

// The file an ATTACH statement names: `attach` tells whether the text is
// one; `file` is empty when it names none in quotes. A URI ("file:x?mode=ro")
// gives its path; "" and ":memory:" reach no file.
bool attachedFileOf(const QString& sql, bool& attach, QString& file)
{
    // Two patterns tell three cases apart: no ATTACH, an ATTACH with a quoted name, and an ATTACH
    // whose name is something else. In the last case the first pattern matches and the second does
    // not, and the function returns false.
    static const QRegularExpression head(QStringLiteral("^\\s*ATTACH\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // ATTACH 'a.db3' AS x fills group 1 and ATTACH DATABASE "a.db3" AS x fills group 2. An
    // expression such as 'a' || 'b' fits neither, because AS has to follow the closing quote; its
    // value would be known only to SQLite.
    static const QRegularExpression named(
        QStringLiteral("^\\s*ATTACH\\s+(?:DATABASE\\s+)?(?:'((?:[^']|'')*)'|\"((?:[^\"]|\"\")*)\")\\s+AS\\s"),
        QRegularExpression::CaseInsensitiveOption);
    attach = head.match(sql).hasMatch();
    file.clear();
    if (!attach) return true;
    const QRegularExpressionMatch m = named.match(sql);
    if (!m.hasMatch()) return false;
    // A group that took no part has the start -1, while an empty name in single quotes has a valid
    // start and no length, so the start is tested and not the text. Doubled quotes are SQL's
    // escape: 'it''s.db3' names it's.db3.
    file = m.capturedStart(1) >= 0 ? m.captured(1).replace("''", "'") : m.captured(2).replace("\"\"", "\"");
    if (file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        file = file.mid(5);
        file = file.left(file.indexOf('?') < 0 ? file.size() : file.indexOf('?'));
        if (file.startsWith(QLatin1String("///"))) file = file.mid(2);
    }
    return true;
}

}  // namespace

SqlQueryWidget::SqlQueryWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    languageChange();

    model = new DbTableModel(this);
    ui.queryTableView->setModel(model);
    // Connected only after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(ui.queryTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { selectionChanged(selected); });
    connect(ui.sampleComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SqlQueryWidget::sampleChosen);
    connect(this, &SqlQueryWidget::signalAfterQuerying, this, &SqlQueryWidget::slot_showAfterQuerying);
    connect(ui.execSqlBtn, &QPushButton::clicked, this, &SqlQueryWidget::on_execSqlBtn_clicked);
    connect(ui.clearSqlBtn, &QPushButton::clicked, this, &SqlQueryWidget::on_clearSqlBtn_clicked);
    connect(ui.copyBtn, &QToolButton::clicked, this, &SqlQueryWidget::on_copyBtn_clicked);

    // A run ends when the statement has run (a query with its first rows)
    // or failed; later failures (a sort, a page) are only told.
    connect(model, &DbTableModel::statementExecuted, this, [this](bool isSelect, qint64 changed) {
        if (!runActive) return;
        runIsSelect = isSelect;
        runRowsChanged = changed;
        // A statement without rows ends here. A query goes on until firstPageShown, so that the
        // table has its first rows when the result line is written.
        if (!isSelect) emit signalAfterQuerying(runText);
    });
    // A query's count is final once its rows are all read.
    connect(model, &DbTableModel::rowCountKnown, this, [this](qint64) {
        // During a run nothing is needed, since showResultLine asks for the final count itself
        // when the run ends. Afterwards this turns a line such as "500 rows returned so far" into
        // "1234 rows returned".
        if (!runActive && runIsSelect && runError.isEmpty() && !runText.isEmpty()) showResultLine();
    });
    connect(model, &DbTableModel::firstPageShown, this, [this] {
        if (runActive) {
            emit signalAfterQuerying(runText);
        } else if (shownType == kelbo::DbType::kelbo) {
            // A sorted result comes back with its columns all shown.
            _updateShowingFields(runText.toLower().indexOf("games") > 0);
        }
    });
    connect(model, &DbTableModel::failed, this, [this](const QString& error, bool interrupted) {
        if (runActive) {
            // Set before the signal goes out, because slot_showAfterQuerying takes an empty
            // runError to mean success.
            runError = interrupted ? tr("Query stopped (interrupted)") : error;
            emit signalAfterQuerying(runText);
        } else {
            emit signalMessage(error, MsgType::error);
        }
    });

    // Clearing isRunning sends no signal, so the flag is polled during a run. A stop request
    // reaches the model after about 100 ms at most while the event loop is turning.
    stopWatch = new QTimer(this);
    stopWatch->setInterval(100);
    connect(stopWatch, &QTimer::timeout, this, &SqlQueryWidget::checkStopRequest);

    updateUI_sqlQuery(true);
}

SqlQueryWidget::~SqlQueryWidget()
{
    // Comes first because the export job works on this object until it ends: it clones the
    // connection from it and emits its signals.
    stopAndWait();
    // The model ends its worker before the tab's parts go; its last reports
    // must not reach them.
    model->disconnect(this);
    delete model;
    model = nullptr;
}

void SqlQueryWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.splitter = named<QSplitter>(this, "splitter", Qt::Vertical);

    auto queryPane = new QWidget(ui.splitter);
    auto queryLayout = new QVBoxLayout(queryPane);
    queryLayout->setContentsMargins(0, 0, 0, 0);
    auto row = new QHBoxLayout;
    ui.execSqlBtn = named<QPushButton>(queryPane, "execSqlBtn");
    ui.execSqlBtn->setIcon(IconLookup::icon(":/replay@2x.png"));
    ui.clearSqlBtn = named<QPushButton>(queryPane, "clearSqlBtn");
    ui.sampleComboBox = named<QComboBox>(queryPane, "sampleComboBox");
    ui.sampleComboBox->setMinimumWidth(200);
    ui.briefLabel2 = named<QLabel>(queryPane, "briefLabel2");
    ui.briefLabel2->setStyleSheet("QLabel{color:darkgreen}");
    ui.briefLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.briefLabel2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.copyBtn = named<QToolButton>(queryPane, "copyBtn");
    ui.copyBtn->setIcon(IconLookup::icon(":/copy@2x.png"));
    row->addWidget(ui.execSqlBtn);
    row->addWidget(ui.clearSqlBtn);
    row->addWidget(ui.sampleComboBox);
    row->addWidget(ui.briefLabel2, 1);
    row->addWidget(ui.copyBtn);
    queryLayout->addLayout(row);
    ui.sqlTextEdit = named<QPlainTextEdit>(queryPane, "sqlTextEdit");
    queryLayout->addWidget(ui.sqlTextEdit, 1);

    ui.queryTableView = named<QTableView>(ui.splitter, "queryTableView");
    ui.queryTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.queryTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.queryTableView->setSortingEnabled(true);
    ui.queryTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ui.runTextEdit = named<QPlainTextEdit>(ui.splitter, "runTextEdit");
    ui.runTextEdit->setReadOnly(true);

    // These calls settle the order from top to bottom, which setSizes relies on: 300, 800 and 200
    // are the shares of the query pane, the table and the report.
    ui.splitter->addWidget(queryPane);
    ui.splitter->addWidget(ui.queryTableView);
    ui.splitter->addWidget(ui.runTextEdit);
    ui.splitter->setSizes({300, 800, 200});
    layout->addWidget(ui.splitter);
}

void SqlQueryWidget::languageChange()
{
    ui.execSqlBtn->setText(tr("Run"));
    ui.clearSqlBtn->setText(tr("Clear"));
    ui.sqlTextEdit->setPlaceholderText(tr("Enter an SQL query to run"));
    ui.queryTableView->setToolTip(tr("Data is sortable but NOT editable"));
    // The box is still empty when the constructor calls this; the prompt at index 0 exists only
    // once the samples have been set up.
    if (ui.sampleComboBox->count() > 0) ui.sampleComboBox->setItemText(0, tr("-Select a sample query-"));
}

void SqlQueryWidget::updateUI_sqlQuery(bool enable)
{
    ui.sampleComboBox->setEnabled(enable);
    ui.clearSqlBtn->setEnabled(enable);
    ui.execSqlBtn->setEnabled(enable);
    ui.sqlTextEdit->setEnabled(enable);
    // Only the start of a run replaces the report. When the controls are enabled again the text is
    // left for the code that ends the run to write.
    if (!enable) ui.runTextEdit->setPlainText(tr("Running the SQL query..."));
}

void SqlQueryWidget::setupForChangingDb(bool loaded)
{
    // Has to precede the button states below: ending a run enables Run again through
    // updateUI_sqlQuery, which would undo the disabling for a closed database.
    endRunEarly();
    ui.execSqlBtn->setEnabled(loaded);
    ui.copyBtn->setEnabled(loaded);
    if (loaded) {
        shownVariant = chessVariant;
        shownType = dbType;
        // The statements run on the model's worker, over its own connection.
        model->setConnection(mDb, dbKey);
    } else {
        ui.sqlTextEdit->clear();
        model->closeConnection();
        // With this kind the switch below falls to its default branch and lists no samples, and
        // _updateShowingFields does nothing.
        shownType = kelbo::DbType::none;
    }

    QStringList names;
    sampleQueries.clear();
    switch (shownType) {
    case kelbo::DbType::zlv:
    case kelbo::DbType::epdDb: {
        const bool epd = shownType == kelbo::DbType::epdDb;
        const QString table = epd ? "EPD" : "Book";
        const QString id = epd ? "EID" : "ID";
        names << "A record by ID" << "A record by EPD" << "A record with LIKE" << "All records in table EPD"
              << "All records in table Info";
        // Paired with names by position, so both lists must keep the same length and order. The
        // bare % of the LIKE pattern survives arg() because no digit follows it.
        sampleQueries
            << QString("SELECT * FROM %1 WHERE %2 = 12").arg(table, id)
            << QString("SELECT * FROM %1 WHERE EPD = "
                       "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - hmvc 0; fmvn 1'")
                   .arg(table)
            << QString("SELECT * FROM %1 WHERE EPD LIKE 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -%'")
                   .arg(table)
            << QString("SELECT * FROM %1").arg(table) << "SELECT * FROM Info";
        break;
    }
    case kelbo::DbType::kelbo:
        if (!queryString.isEmpty()) {
            names << "Standard" << "A game by ID" << "All games by a player" << "All games with LIKE"
                  << "All records in table Game" << "All records in table Players" << "All records in table Events"
                  << "All records in table Sites" << "All records in table Info";
            // The WHERE clauses are appended without a leading space, so queryString has to end in
            // white space.
            sampleQueries << queryString << queryString + "WHERE g.ID = 1"
                          << queryString + "WHERE White = 'Hollbrand, Tevor' OR Black = 'Hollbrand, Tevor'"
                          << queryString + "WHERE White LIKE 'Hollbrand%'"
                          << "SELECT * FROM Games" << "SELECT * FROM Players" << "SELECT * FROM Events"
                          << "SELECT * FROM Sites" << "SELECT * FROM Info";
        }
        break;
    default:
        emit signalDataSize(0);
        break;
    }
    setupSampleComboBox(names, sampleQueries);
}

void SqlQueryWidget::setupSampleComboBox(const QStringList& names, const QStringList& queries)
{
    setupComboBox(ui.sampleComboBox, tr("-Select a sample query-"), names, queries);
}

void SqlQueryWidget::sampleChosen(int index)
{
    // Index 0 is the prompt. The reset below comes back through this slot with 0, and without this
    // check it would overwrite the editor.
    if (index <= 0) return;
    ui.sqlTextEdit->setPlainText(ui.sampleComboBox->itemData(index).toString());
    // Going back to the prompt lets the same sample be chosen twice in a row, as the box signals
    // only a change of index. The timer is bound to this widget and does not fire once it is gone.
    QTimer::singleShot(2000, this, [this] { ui.sampleComboBox->setCurrentIndex(0); });
}

bool SqlQueryWidget::jobRunning() const
{
    // isRunning would not do here: it is cleared as soon as a stop is asked for, while the
    // statement may still be ending.
    return runActive || exportJob.isRunning();
}

void SqlQueryWidget::on_execSqlBtn_clicked(bool)
{
    QString text = ui.sqlTextEdit->toPlainText().trimmed();
    trimComments(text);
    if (text.isEmpty() || jobRunning()) return;

    // Another file is reached only when the user, asked with its name, agrees;
    // one that does not exist is not made.
    bool attach = false;
    QString file;
    const bool named = attachedFileOf(text, attach, file);
    QString refusal;
    if (attach && !named) {
        refusal = tr("ATTACH is run here only with the file's name in quotes");
    } else if (attach && !file.isEmpty() && file != QLatin1String(":memory:")) {
        // SQLite by default creates a missing file on ATTACH, so the check has to come before the
        // statement reaches it. An empty name and ":memory:" skip both this check and the
        // question.
        if (!QFileInfo::exists(file)) {
            refusal = tr("ATTACH of %1: no such file (none is made)").arg(file);
        } else if (!prompts::warningQuestion(this, tr("SQL Query"),
                                             tr("The statement attaches the database file\n%1\nStatements can then "
                                                "read and change it. Attach it?")
                                                 .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())))) {
            refusal = tr("ATTACH of %1 was not run").arg(file);
        }
    }
    // A refused statement never becomes a run: runText keeps the previous statement, which is
    // still the one saveAs exports.
    if (!refusal.isEmpty()) {
        ui.briefLabel2->setText(QString());
        ui.runTextEdit->setPlainText(QString("Execution finished with errors.\nError: %1").arg(refusal));
        emit signalMessage(refusal, MsgType::error);
        return;
    }

    // All of the run's state is set before showStatement, the last call, because the handlers of
    // the model's signals read it. A runRowsChanged of -1 stands for no count, so that 0 can mean
    // that no row was changed.
    runStart = quorvel::TimeMeasure::getNow();
    runText = text;
    runError.clear();
    runIsSelect = true;
    runRowsChanged = -1;
    runActive = true;
    isRunning = true;
    updateUI_sqlQuery(false);
    emit signalDataSize(0);
    stopWatch->start();
    emit signalRunning(true);
    model->showStatement(text, attach);
}

void SqlQueryWidget::checkStopRequest()
{
    if (!runActive) {
        stopWatch->stop();
        return;
    }
    if (!isRunning) {
        stopWatch->stop();
        model->stop();
    }
}

void SqlQueryWidget::slot_showAfterQuerying(const QString& sql)
{
    // A run is closed once. When endRunEarly has already ended it, a later signalAfterQuerying
    // finds runActive false and changes nothing.
    if (!runActive) return;
    // Cleared before any signal goes out, so that a receiver that asks jobRunning no longer sees
    // this statement.
    runActive = false;
    isRunning = false;
    stopWatch->stop();
    updateUI_sqlQuery(true);
    emit signalRunning(false);

    runElapsedMs = quorvel::TimeMeasure::measure_elapse_current_diff(runStart);
    if (!runError.isEmpty()) {
        ui.briefLabel2->setText(QString());
        ui.runTextEdit->setPlainText(QString("Execution finished with errors.\nError: %1").arg(runError));
        emit signalMessage(runError, MsgType::error);
    } else {
        showResultLine();
    }
    // The position is -1 when the text has no "games" and 14 in "SELECT * FROM Games", so the test
    // is true for the second and false for a query on Players alone.
    if (shownType == kelbo::DbType::kelbo) _updateShowingFields(sql.toLower().indexOf("games") > 0);
    emit signalDataSize(getRecordNumber());
}

void SqlQueryWidget::showResultLine()
{
    // A query says the rows it returned (so far, while they are still read);
    // any other statement the rows it changed.
    QString result;
    QString summary;
    if (runIsSelect) {
        // rowCount grows while rows are still being fetched, so the number is marked "so far" or
        // "+" until the model knows it to be final.
        const int rows = model->rowCount();
        const bool final = model->isRowCountKnown();
        result = final ? QString("%1 rows returned").arg(rows) : QString("%1 rows returned so far").arg(rows);
        summary = final ? QString("User query, rows: %1").arg(rows) : QString("User query, rows: %1+").arg(rows);
    } else if (runRowsChanged >= 0) {
        result = QString("%1 rows changed").arg(runRowsChanged);
        summary = QString("User statement, rows changed: %1").arg(runRowsChanged);
    } else {
        result = QString("statement run");
        summary = QString("User statement");
    }
    ui.briefLabel2->setText(summary);
    // The clock text and the SQL go in by one two-argument call, which replaces both places in a
    // single pass. A %1 inside the user's SQL, as in LIKE '%1', therefore stays as typed.
    ui.runTextEdit->setPlainText(QString("Execution finished without errors.\nResult: %1 in %2ms (%3)\n\n%4")
                                     .arg(result)
                                     .arg(runElapsedMs)
                                     .arg(UiLib::secondToClockString(static_cast<int>(runElapsedMs / 1000), ":"),
                                          runText));
}

void SqlQueryWidget::on_clearSqlBtn_clicked(bool)
{
    ui.sqlTextEdit->clear();
}

void SqlQueryWidget::on_copyBtn_clicked(bool)
{
    const QModelIndexList rows = ui.queryTableView->selectionModel()->selectedIndexes();
    if (!rows.isEmpty()) copy(model->record(rows.first().row()));
}

void SqlQueryWidget::selectionChanged(const QItemSelection& selected)
{
    // A selection change that only deselects rows brings an empty list, whose first() must not be
    // asked for.
    if (selected.isEmpty()) return;
    emit signalShowGameWithSqlRecord(shownVariant, model->record(selected.indexes().first().row()));
}

bool SqlQueryWidget::couldCloseDown()
{
    // The exchange stands on the left so that it runs in any case; behind jobRunning, the short
    // circuit would leave the flag set whenever a job is active.
    const bool idle = !isRunning.exchange(false) && !jobRunning();
    if (runActive) model->stop();
    return idle;
}

void SqlQueryWidget::stopAndWait()
{
    isRunning = false;
    if (runActive) model->stop();
    exportJob.wait();
}

void SqlQueryWidget::closeShowingQuery()
{
    endRunEarly();
    model->clear();
}

void SqlQueryWidget::endRunEarly()
{
    if (!runActive) return;
    model->stop();
    // The model's own report of the stop would come for a result now dropped.
    runError = "interrupted";
    // The slot runs within this emit, as both ends are this object on the same thread. On return
    // the run is closed and the caller may replace or clear the result.
    emit signalAfterQuerying(runText);
}

int SqlQueryWidget::getRecordNumber() const
{
    // Clearing the editor brings the count to 0 even though the table may still show rows.
    if (ui.sqlTextEdit->toPlainText().isEmpty() || runText.isEmpty() || model->kind() == DbTableModel::Kind::none)
        return 0;
    return model->rowCount();
}

void SqlQueryWidget::_updateShowingFields(bool flag)
{
    if (shownType != kelbo::DbType::kelbo) return;
    updateShowingFields(model, ui.queryTableView, getDbShowingFieldSet(), flag);
}

void SqlQueryWidget::saveAs(const QString& path, const QString& key)
{
    if (runText.isEmpty() || jobRunning()) {
        emit signalMessage(exportError, MsgType::error);
        return;
    }
    const QString lower = path.toLower();
    const bool gameDb = shownType == kelbo::DbType::kelbo;
    const bool epdDb = shownType == kelbo::DbType::epdDb;
    // The extension has to fit the kind of the open database: ".pgn" is refused for an EPD
    // database. The lower-cased path is compared, so "Cup.PGN" passes.
    const bool known = (gameDb && (lower.endsWith(".pgn") || lower.endsWith(".kelbo.db3"))) ||
                       (epdDb && (lower.endsWith(".epd") || lower.endsWith(".epd.db3")));
    if (!known) {
        emit signalMessage("Error: Unknown file extension", MsgType::error);
        return;
    }
    if (!runText.contains(gameDb ? "Games" : "EPD")) {
        emit signalMessage(gameDb ? "Error: Query string is empty or doesn't contain Games table"
                                  : "Error: Query string is empty or doesn't contain EPD table",
                           MsgType::error);
        return;
    }
    const QString sql = runText;
    // A database made from a keyed one is keyed the same, as the Main tab's
    // copy is; its key is stored for it when the source's is.
    const QString copyKey = key.isEmpty() ? dbKey : key;
    const QString keyToStore = storedKeyFor(dbPath, copyKey, lower);
    // The texts and the flag are captured by value, because the job runs on its own thread while
    // the members they come from belong to the GUI thread.
    exportJob.start([this, sql, path, copyKey, keyToStore, gameDb] {
        // The export's connection is opened here, on its own thread, and
        // the export reads through it alone.
        kelbo::Exporter exporter;
        cloneData(&exporter, "exporter");
        exporter.isRunning = true;
        const bool ok = gameDb ? exporter.kelbo2kelbo_pgn(exporter, sql, path, copyKey)
                               : exporter.epd2epd_file(exporter, sql, path, copyKey);
        if (ok) storeKeyLater(this, path, keyToStore);
        if (ok) emit signalMessage("Exported successfully", MsgType::success);
        else emit signalMessage(exportError, MsgType::error);
    });
}
