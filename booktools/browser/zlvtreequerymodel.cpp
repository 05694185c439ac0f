/*
 * Fetches the rows of a stored SELECT on a worker thread and serves the fetched copy to a Qt view,
 * with cells that can be written back. A query passes from doQuery through refresh to the worker,
 * and takeRows swaps the result in on the GUI thread. An edit enters at setData, is checked by
 * refusal when its column holds text, goes through update to the file, and ends in another
 * refresh. The counters and the shown rows are touched on the GUI thread alone, so they need no
 * lock; the worker gets copies of what it needs.
 */
#include "booktools/browser/zlvtreequerymodel.h"

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include "booktools/zlv/zlvformat.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/tables/epdtext.h"
#include "gamedb/dbcore.h"
#include "uikit/jobs/guithread.h"

namespace {

// Decides which branch setData takes: these columns are parsed as whole numbers, the rest are
// written as text. The comparison is case-sensitive.
bool zlvIntColumn(const QString& column)
{
    return column == "Active" || column == "Win" || column == "Draw" || column == "Loss";
}

// A write waits this long for a reader elsewhere to let go of the file.
const char* const zlvWriterBusyTimeout = "PRAGMA busy_timeout = 2000";

}  // namespace

ZlvTreeQueryModel::ZlvTreeQueryModel(const QString& path, const QString& key, QObject* parent)
    : QAbstractTableModel(parent), readers(QStringLiteral("ZlvTreeQueryModel:"), QString())
{
    // The one kept worker thread keeps its connection between queries (a
    // keyed file is slow to open).
    setupDb(path, key);
}

ZlvTreeQueryModel::~ZlvTreeQueryModel()
{
    // Rows still on their way now carry an old number, so takeRows would drop them.
    ++generation;
    // Qt lets a connection be used only on the thread that made it, so the closing is handed to
    // the worker as its last task and waited for.
    worker.start([this] { readers.closeThisThread(); });
    worker.wait();
    closeWriter();
}

// Rows already shown stay until the next query. The result tells of the write connection; an empty
// path gives false.
bool ZlvTreeQueryModel::setupDb(const QString& path, const QString& key)
{
    dbPath = path;
    dbKey = key;
    readers.setFile(path, key);
    closeWriter();
    return openWriter();
}

bool ZlvTreeQueryModel::openWriter()
{
    if (dbPath.isEmpty()) return false;
    const QString name = kelbo::DbCore::uniqueConnectionName(QStringLiteral("ZlvTreeQueryModel-write:"));
    writer = kelbo::DbCore::openDB(name, kelbo::privateCacheUri(dbPath), dbKey);
    if (!writer.isOpen()) return false;
    QSqlQuery q(writer);
    // SQLite keeps this setting per connection, so it is set again after each opening. An edit can
    // therefore hold up the GUI thread for about two seconds.
    q.exec(QString::fromLatin1(zlvWriterBusyTimeout));
    return true;
}

// Can be called with nothing open: a default handle has an empty name, and then nothing is
// removed.
void ZlvTreeQueryModel::closeWriter()
{
    const QString name = writer.connectionName();
    writer.close();
    // The name was read first because this drops the handle; Qt warns when a connection is removed
    // while a handle still refers to it.
    writer = QSqlDatabase();
    if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
}

void ZlvTreeQueryModel::setEditMode(bool on)
{
    editing = on;
}

// ---- queries ----

void ZlvTreeQueryModel::doQuery(const QString& text, const QVariantList& values)
{
    queryText = text;
    queryValues = values;
    refresh();
}

void ZlvTreeQueryModel::refresh()
{
    // Before the first doQuery there is no statement to run, so an early call does nothing.
    if (queryText.isEmpty()) return;
    // Numbers this query. Two quick calls get, say, 4 and 5; when the rows of 4 arrive, generation
    // is already 5 and takeRows ignores them.
    const uint64_t mine = ++generation;
    ++running;
    // Text and values are captured by copy, since doQuery may replace the members while the worker
    // is still reading.
    std::function<void()> task = [this, mine, text = queryText, values = queryValues] {
        QSqlRecord header;
        QVector<QSqlRecord> fetched;
        QString error;
        {
            auto lease = readers.acquire();
            if (!lease.isOpen()) {
                error = tr("Cannot open the book");
            } else {
                QSqlQuery q(lease.db());
                q.setForwardOnly(true);
                // When prepare fails, exec is skipped and lastError still holds the reason.
                bool ok = q.prepare(text);
                for (const QVariant& v : values) q.addBindValue(v);
                ok = ok && q.exec();
                if (!ok) {
                    error = q.lastError().text();
                } else {
                    // Taken from the statement, not from a row, so a position without rows still
                    // gets its column headers.
                    header = q.record();
                    while (q.next()) fetched.push_back(q.record());
                }
                q.finish();
            }
        }
        postToGui(this, [this, mine, header, fetched, error] { takeRows(mine, header, fetched, error); });
    };
    worker.start(std::move(task));
}

void ZlvTreeQueryModel::takeRows(uint64_t mine, const QSqlRecord& header, const QVector<QSqlRecord>& fetched,
                                 const QString& error)
{
    // Counted down before the check for age: outdated queries were counted up too, and isBusy
    // would otherwise stay true.
    --running;
    if (mine != generation) return;
    beginResetModel();
    // A failed query shows no rows.
    columns = error.isEmpty() ? header : QSqlRecord();
    rows = error.isEmpty() ? fetched : QVector<QSqlRecord>();
    endResetModel();
    emit signalCompletdeQuery();
}

bool ZlvTreeQueryModel::isBusy() const
{
    return running > 0;
}

void ZlvTreeQueryModel::waitForDone()
{
    worker.wait();
    // The finished task has only posted its rows. Delivering them here runs takeRows before the
    // return, so running is back to 0; call it on the GUI thread.
    QCoreApplication::sendPostedEvents(this);
}

// ---- the table ----

QSqlRecord ZlvTreeQueryModel::record(int row) const
{
    // A row out of range, such as -1, gives an empty record, so callers need no check of their
    // own.
    return row >= 0 && row < rows.size() ? rows[row] : QSqlRecord();
}

int ZlvTreeQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int ZlvTreeQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns.count();
}

QVariant ZlvTreeQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size() || index.column() >= columns.count()) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    return rows[index.row()].value(index.column());
}

QVariant ZlvTreeQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns.count())
        return columns.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ZlvTreeQueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // ID stays fixed because update finds the row by it.
    if (editing && index.isValid() && columns.fieldName(index.column()) != "ID") f |= Qt::ItemIsEditable;
    return f;
}

// ---- edits ----

QString ZlvTreeQueryModel::refusal(int row, const QString& column, const QString& text, QString& stored) const
{
    // Blanks around a move are dropped; other text columns keep them and pass without further
    // checks.
    stored = column == "Move" ? text.trimmed() : text;
    if (column != "EPD" && column != "Move") return QString();
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(rowVariant));
    // Blanks and move counters typed or pasted with a position are no part
    // of the text the book is searched by.
    const QString epd = column == "EPD" ? fen2Epd(text.simplified()) : rows[row].value("EPD").toString();
    // An EPD lacks the two move counters of a full FEN, so neutral ones are added for the check:
    // "... w - -" becomes "... w - - 0 1".
    const std::string fen = epd.toStdString() + " 0 1";
    if (!board || !board->isFenValid(fen)) {
        return column == "EPD" ? tr("Not a valid position: %1").arg(text) : tr("The row has no valid position");
    }
    board->newGame(fen);
    if (column == "EPD") {
        // The text is read back from the board, so different spellings of one position end up
        // stored alike.
        stored = QString::fromStdString(zolv::positionText(board.get()));
        return QString();
    }
    const quorvel::Move m = board->moveFromString_coordinate(stored.toStdString(), quorvel::moveFormat_ucci);
    if (!board->isLegalMove(m.from, m.dest, m.promotion)) {
        return tr("Not a legal move in the row's position: %1").arg(text);
    }
    // Marks or a capital promotion letter after the move would make a row
    // that games added later do not find.
    stored = QString::fromStdString(zolv::moveText(m, rowVariant));
    return QString();
}

bool ZlvTreeQueryModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() >= rows.size() || index.column() >= columns.count()) return false;
    const QString column = columns.fieldName(index.column());
    if (column == "ID") return false;
    // Takes the first column as the ID, so the stored statement has to select ID first, as SELECT
    // * does on the Book table.
    const int id = rows[index.row()].value(0).toInt();
    bool ok = false;
    QVariant written;
    if (zlvIntColumn(column)) {
        bool number = false;
        // " 12 " gives 12, while an empty cell, "12.5" or a number too large for int is turned
        // down.
        const int v = value.toString().trimmed().toInt(&number);
        if (!number) errorText = tr("Not a whole number: %1").arg(value.toString());
        // The write is skipped for a bad number, which also keeps the reason: update would clear
        // errorText.
        ok = number && setInt(id, column, v);
        written = v;
    } else {
        QString text;
        errorText = refusal(index.row(), column, value.toString(), text);
        ok = errorText.isEmpty() && setString(id, column, text);
        written = text;
    }
    if (!ok) {
        emit signalMessage(tr("Cannot change %1 of row %2: %3").arg(column).arg(id).arg(errorText), MsgType::error);
        return false;
    }
    // Shown at once; the query again brings what the file now holds.
    rows[index.row()].setValue(index.column(), written);
    emit dataChanged(index, index);
    // A row whose EPD was changed may no longer match the statement, and then leaves the table
    // when the new rows arrive.
    refresh();
    return true;
}

bool ZlvTreeQueryModel::update(int id, const QString& column, const QVariant& value)
{
    errorText.clear();
    // Tries again here, so a file that could not be opened earlier can still be written once it
    // opens.
    if (!writer.isOpen() && !openWriter()) {
        errorText = tr("Cannot open the book");
        return false;
    }
    QSqlQuery q(writer);
    // A column name cannot be bound as a value, so it is quoted into the text; the new value and
    // the ID are bound.
    const QString sql = "UPDATE Book SET " + kelbo::DbCore::quoteIdentifier(column) + " = ? WHERE ID = ?";
    bool ok = q.prepare(sql);
    q.addBindValue(value);
    q.addBindValue(id);
    ok = ok && q.exec();
    if (!ok) errorText = q.lastError().text();
    else if (q.numRowsAffected() < 1) errorText = tr("No row with ID %1").arg(id);
    // An UPDATE that matches no row is no SQL error, hence the count above. An empty errorText is
    // what means success.
    return errorText.isEmpty();
}

bool ZlvTreeQueryModel::setInt(int id, const QString& column, int value)
{
    return update(id, column, value);
}

bool ZlvTreeQueryModel::setString(int id, const QString& column, const QString& text)
{
    return update(id, column, text);
}
