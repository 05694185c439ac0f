#include "dbui/main/dbmainwidget.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <memory>

#include "app/dialogs/passdlg.h"
#include "core/base/helpers.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/releasegate.h"
#include "dbui/tables/tablehelpers.h"
#include "gamedb/exporter.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

const QString memoryName = QStringLiteral("file::memory:");

}  // namespace

DbMainWidget::DbMainWidget(QWidget* parent) : SqlMainWidget(parent)
{
    connect(this, &SqlMainWidget::signalAfterLoadingDb, this, &DbMainWidget::afterLoading);
    connect(this, &DbMainWidget::signalErrorNotSupportedVariant, this, [this] {
        prompts::warning(this, tr("Not supported variant"), tr("Error: the variant of the database is not supported!"));
    });
}

DbMainWidget::~DbMainWidget()
{
    isRunning = false;
    exporter.isRunning = false;
    model->stop();
    job.wait();
    model->closeConnection();
    exporter.closeDb();
    closeBases();
}

void DbMainWidget::closeBases()
{
    query = QSqlQuery();
    kelbo::DbRead::closeDb();
    kelbo::Builder::closeDb();
}

void DbMainWidget::post(const QString& text, MsgType type)
{
    if (type == MsgType::error) failureSaid = true;
    postToGui(this, [this, text, type] { emit signalMessage(text, type); });
}

void DbMainWidget::openGameDb(const QString& path)
{
    // A build or export still running stops first: one job on the connection.
    isRunning = false;
    exporter.isRunning = false;
    model->stop();
    job.wait();
    dbType = kelbo::DbType::none;
    paraRecord.encryptKey.clear();

    const bool isFile = QFileInfo(path).isFile();
    DbKeyAnswer answer;
    if (isFile) {
        answer = PassDlg::askKey(this, path);
        if (answer.cancelled) return;
    }
    const QString key = answer.key;
    const bool storeKey = answer.typed && answer.store;
    needsKey = answer.needsKey;
    if (!isFile) {
        // Opening a missing file would leave an empty database in its place.
        setupForChangingDb(false);
        model->closeConnection();
        closeBases();
        ++loadGen;
        dataState = 3;
        failureSaid = true;
        emit signalMessage(tr("Error: File not found: %1").arg(path), MsgType::error);
        emit signalAfterLoadingDb(false);
        return;
    }
    startOpen(path, key, storeKey);
}

void DbMainWidget::startOpen(const QString& path, const QString& key, bool storeKey)
{
    setupForChangingDb(false);
    model->closeConnection();
    exporter.closeDb();
    closeBases();
    openPath = path;
    openKey = key;
    storeOpenKey = storeKey;
    wrongKey = false;
    failureSaid = false;
    const QString lower = path.toLower();
    const quorvel::ChessVariant variant = quorvel::chessVariant;
    const QString optionPgn = Settings::instance ? Settings::instance->db_optionPgn : QString();
    // Set before the job starts: the window reads them while it runs.
    dataState = 1;
    gameCnt = 0;
    processedGameCnt = 0;
    tableNames.clear();
    // Nothing of the database before stays in view while this one opens.
    ui.mainComboBox->clear();
    ui.briefLabel->clear();
    isRunning = true;
    const quint64 gen = ++loadGen;
    // What the tabs let go of waits until the window has taken in the new
    // database (its tabs connected, its first page asked for): held from
    // here, before the job's thread runs, to the end of the window's handling
    // of the load; freed beside the build or the tabs' setup, a million rows
    // contend with them for the heaps. The window is told once the job has
    // ended, so the next step (a second key prompt) finds the job idle.
    auto hold = std::make_shared<ReleaseGate::Hold>();
    auto ok = std::make_shared<bool>(false);
    job.start([this, lower, path, key, variant, optionPgn, ok] { *ok = loadJob(lower, path, key, variant, optionPgn); },
              [this, ok, gen, hold] {
                  // A load that a newer open replaced is not told.
                  postToGui(this, [this, ok, gen, hold] {
                      if (gen == loadGen) emit signalAfterLoadingDb(*ok);
                  });
              });
}

bool DbMainWidget::loadJob(const QString& lower, const QString& path, const QString& key,
                           quorvel::ChessVariant variant, const QString& optionPgn)
{
    bool ok = false;
    if (lower.endsWith(".pgn") || lower.endsWith(".epd")) {
        paraRecord.task = kelbo::Task::create;
        paraRecord.chessVariant = variant;
        paraRecord.optionFlag = kelbo::opt_moves;
        paraRecord.setupFromSettingsString(optionPgn);
        paraRecord.inputPaths = QStringList{path};
        paraRecord.outputPaths = QStringList{memoryName};
        if (lower.endsWith(".pgn")) createDb_KELBO();
        else createDb_EPD();
        ok = isRunning && mDb.isOpen();
        if (!ok && isRunning) post(tr("Error: Cannot create the database from %1").arg(path), MsgType::error);
    } else {
        chessVariant = variant;
        ok = isRunning && openSQLiteDb(path, key);
    }
    if (ok) tableNames = mDb.tables(QSql::Tables);
    isRunning = false;
    return ok;
}

bool DbMainWidget::openSQLiteDb(const QString& path, const QString& key)
{
    const quorvel::ChessVariant programVariant = chessVariant;
    dbPath = path;
    dbKey = key;
    auto fail = [this] {
        kelbo::Builder::closeDb();
        dbPath.clear();
        dbKey.clear();
        dbType = kelbo::DbType::none;
        return false;
    };
    // The messages name the file by its name alone: the window shows its
    // path, and a long path pushed the reason out of the one-line message.
    const QString name = QFileInfo(path).fileName();
    // Said as it is, rather than taken for an encrypted file or a new database.
    if (QFileInfo(path).size() == 0) {
        post(tr("Error: %1 is an empty file").arg(name), MsgType::error);
        return fail();
    }
    mDb = openDB(path, path, key);
    if (!mDb.isOpen()) {
        const QString error = mDb.lastError().text();
        if (needsKey) {
            wrongKey = true;
            post(tr("Error: wrong key, or %1 is not a database").arg(name), MsgType::error);
        } else if (!error.trimmed().isEmpty()) {
            post(tr("Error: %1: %2").arg(name, error), MsgType::error);
        }
        return fail();
    }
    {
        // The first read shows a wrong key, or a file that is no database.
        QSqlQuery probe(mDb);
        if (!probe.exec("SELECT count(*) FROM sqlite_master") || !probe.next()) {
            const QString error = probe.lastError().databaseText();
            probe = QSqlQuery();
            const QString why = openFailureText(name, error);
            // Only a file SQLite cannot read at all may be a wrong key.
            wrongKey = needsKey && why.isEmpty();
            post(why.isEmpty() ? tr("Error: wrong key, or %1 is not a database").arg(name) : why, MsgType::error);
            return fail();
        }
    }
    {
        // A file cut short opens, and shows its damage only when its missing
        // pages are read: its header counts more pages than it holds.
        QSqlQuery pages(mDb);
        qint64 count = -1, size = -1;
        if (pages.exec("PRAGMA page_count") && pages.next()) count = pages.value(0).toLongLong();
        if (pages.exec("PRAGMA page_size") && pages.next()) size = pages.value(0).toLongLong();
        pages = QSqlQuery();
        if (count > 0 && size > 0 && QFileInfo(path).size() < count * size) {
            post(tr("Error: %1 is damaged (SQLite: database disk image is malformed)").arg(name), MsgType::error);
            return fail();
        }
    }
    dbType = kelbo::DbRead::getDbType(mDb);
    queryInfoTable();
    if (dbType == kelbo::DbType::kelbo) {
        fieldSet.clear();
        extractGameTableInfo(mDb);
        const bool otherFamily = quorvel::isChessFamily(chessVariant) != quorvel::isChessFamily(programVariant);
        if (searchField == kelbo::SearchField::none || otherFamily) {
            if (otherFamily) postToGui(this, [this] { emit signalErrorNotSupportedVariant(); });
            else post(tr("Error: %1 is not a game database (no move column in table Games)").arg(name),
                      MsgType::error);
            return fail();
        }
    }
    if (dbType != kelbo::DbType::kelbo && path.toLower().endsWith(".kelbo.db3")) {
        post(tr("Error: %1 is not a game database (no table Games)").arg(name), MsgType::error);
        return fail();
    }
    if (dbType == kelbo::DbType::kelbo) post(tr("Ready! Games: %L1").arg(qMax(0, int(gameCnt))), MsgType::success);
    else post(tr("Ready! Tables: %L1").arg(mDb.tables(QSql::Tables).size()), MsgType::success);
    return true;
}

QString DbMainWidget::openFailureText(const QString& name, const QString& sqliteError)
{
    switch (kelbo::DbCore::fileTroubleOf(sqliteError)) {
    case kelbo::DbCore::FileTrouble::damaged: return tr("Error: %1 is damaged (SQLite: %2)").arg(name, sqliteError);
    case kelbo::DbCore::FileTrouble::busy: return tr("Error: %1 is locked by another program, try again").arg(name);
    case kelbo::DbCore::FileTrouble::none: break;
    }
    return QString();
}

void DbMainWidget::afterLoading(bool ok)
{
    assertGuiThread("DbMainWidget::afterLoading");
    SqlMainWidget::setupForChangingDb(true);
    if (!ok) {
        dataState = 3;
        // A refused key asks again, after the others have heard of the failure.
        if (wrongKey) QTimer::singleShot(0, this, &DbMainWidget::askKeyAgain);
        return;
    }
    if (storeOpenKey && dbType != kelbo::DbType::none) PassDlg::keyOpened(openPath, openKey, true);
    attachModel();
    initDb(true);
}

void DbMainWidget::askKeyAgain()
{
    if (job.isRunning() || openPath.isEmpty()) return;
    const DbKeyAnswer answer = PassDlg::askKey(this, openPath, true);
    if (answer.cancelled || !answer.needsKey) return;
    startOpen(openPath, answer.key, answer.typed && answer.store);
}

void DbMainWidget::initDb(bool show)
{
    QObject::disconnect(selectorConnection);
    ui.mainComboBox->clear();
    ui.mainComboBox->setCurrentIndex(-1);
    if (dbType == kelbo::DbType::kelbo) ui.mainComboBox->addItem(tr("Query: Standard"), QStringLiteral("query"));
    int special = -1;
    int position = 0;
    for (const QString& name : tableNames) {
        if (name == "sqlite_sequence") continue;
        ui.mainComboBox->addItem("Table: " + name, name);
        if (name == "EPD" || name == "Book") special = position;
        position++;
    }
    selectorConnection = connect(ui.mainComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                                 &DbMainWidget::selectorChanged);
    if (!show) return;
    const QSignalBlocker blocker(ui.mainComboBox);
    if (dbType == kelbo::DbType::kelbo) {
        showQuery(queryString, gameCnt);
        ui.mainComboBox->setCurrentIndex(0);
    } else if (special >= 0) {
        showTable(ui.mainComboBox->itemData(special).toString());
        ui.mainComboBox->setCurrentIndex(special);
    }
}

void DbMainWidget::selectorChanged(int index)
{
    if (ui.mainComboBox->currentData().toString() == "query") showQuery(queryString, gameCnt);
    else if (index >= 0) showTable(ui.mainComboBox->itemData(index).toString());
}

void DbMainWidget::closeDb()
{
    if (QThread::currentThread() != thread()) {
        // The builder's own closing on the job thread.
        kelbo::Builder::closeDb();
        return;
    }
    isRunning = false;
    exporter.isRunning = false;
    model->stop();
    job.wait();
    closeShowingQuery();
    model->closeConnection();
    closeBases();
}

bool DbMainWidget::couldCloseDown()
{
    exporter.isRunning = false;
    return SqlMainWidget::couldCloseDown();
}

void DbMainWidget::fitColumns(bool games)
{
    if (dbType == kelbo::DbType::kelbo) updateShowingFields(model, ui.tableView, getDbShowingFieldSet(), games);
    else SqlMainWidget::fitColumns(games);
}

void DbMainWidget::_updateShowingFields(bool games)
{
    if (dbType == kelbo::DbType::kelbo) updateShowingFields(model, ui.tableView, getDbShowingFieldSet(), games);
}

bool DbMainWidget::getCurrentPGN(int gameId, quorvel::ChessVariant& variant, QString& pgn)
{
    variant = chessVariant;
    pgn.clear();
    // The job owns the connection while it runs.
    if (job.isRunning() || !mDb.isOpen()) return true;
    quorvel::PgnRecord record;
    record.gameID = gameId;
    record.eventID = record.siteID = record.whiteID = record.blackID = -1;
    kelbo::QueryGameRecord reader(mDb, searchField, dbType, queryString);
    pgn = reader.queryAndCreatePGNByGameID(record, chessVariant);
    return true;
}

void DbMainWidget::printStats(bool done)
{
    const long long elapsed = (getNow() - startTime) / 1000000 + 1;
    const long long read = processedGameCnt.load();
    const QString speed = UiLib::numberToStringWithKM(read * 1000 / elapsed);
    QString text = (done ? tr("Completed creating.") : tr("Creating an internal database from files...")) +
                   tr(" #games: %1, speed: %2 games/s").arg(read).arg(speed);
    // Games read but not stored, and what of the games the database could
    // not keep, are named: the list shows only what was stored.
    const QString errors = done ? errorSummary() : QString();
    if (!errors.isEmpty()) text += ", " + errors;
    const QString unkept = done ? unkeptSummary() : QString();
    if (!unkept.isEmpty()) text += ", " + unkept;
    post(text, done ? MsgType::success : MsgType::info);
}

void DbMainWidget::showProgress(long long done, long long total, bool finished)
{
    postToGui(this, [this, done, total, finished] { emit signalProgress(done, total, finished); });
}

void DbMainWidget::saveAs(const QString& path, const QString& key)
{
    exporter.isRunning = false;
    if (!mDb.isOpen() || path.isEmpty()) return;
    // Another spelling of the open file (a link, "./") is the same file: the
    // copy then waited on its own lock and failed with a bare SQLite code.
    if (path == mDb.databaseName() || kelbo::Exporter::isSameFile(*this, path)) {
        prompts::warning(this, QString(), tr("Error: File name is the same with current database"));
        return;
    }
    const QString lower = path.toLower();
    if (!lower.endsWith(".pgn") && !lower.endsWith(".db3")) {
        prompts::warning(this, QString(), tr("Error: File name extension must be .pgn or .kelbo.db3 (for KELBO)"));
        return;
    }
    emit signalMessage(tr("Exporting..."), MsgType::info);
    // A copy of a keyed database is keyed the same; its key is stored for
    // the copy when the source's is.
    const QString copyKey = key.isEmpty() ? dbKey : key;
    QString keyToStore;
    if (!copyKey.isEmpty() && Settings::instance && !Settings::instance->getEncryptKey(dbPath).isEmpty())
        keyToStore = copyKey;
    job.wait();
    job.start([this, lower, path, copyKey, keyToStore] { exportJob(lower, path, copyKey, keyToStore); });
}

void DbMainWidget::exportJob(const QString& lower, const QString& path, const QString& key,
                             const QString& targetKeyToStore)
{
    bool ok = false;
    QString reason;
    if (lower.endsWith(".pgn")) {
        // The exporter reads through a connection of its own, made here.
        exporter.paraRecord = kelbo::ParaRecord();
        exporter.isRunning = true;
        if (exporter.openKELBO(mDb.databaseName(), dbKey)) {
            ok = exporter.exportToPGN(path, nullptr);
            if (!ok && !exporter.isRunning) reason = tr("stopped");
        } else {
            reason = tr("the database does not open for reading");
        }
        exporter.isRunning = false;
        exporter.closeDb();
    } else {
        const int rc = kelbo::Exporter::backupDb(mDb, path, key);
        ok = rc == 0;
        if (!ok) reason = tr("SQLite code %1").arg(rc);
    }
    if (!ok) {
        post(tr("Error: Can not export to %1 (%2)").arg(path, reason), MsgType::error);
        return;
    }
    if (!targetKeyToStore.isEmpty()) {
        postToGui(this, [path, targetKeyToStore] {
            if (Settings::instance) Settings::instance->storeEncryptKey(path, targetKeyToStore);
        });
    }
    post(tr("Export completed!"), MsgType::success);
}
