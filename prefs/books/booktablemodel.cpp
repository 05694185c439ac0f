/*
 * Presents the manager's books for the current variant as table rows, without a copy of its own:
 * rowCount and bookAt ask the manager each time, and setData writes straight into the book. A drag
 * puts the row number into mime data, and dropMimeData reads it back to reorder the books. Edits
 * and drops send bookListChanged as a custom event, while signalDataChanged reports edits to
 * whoever is connected to the model.
 */
#include "prefs/books/booktablemodel.h"

#include <QDataStream>
#include <QMimeData>

#include "game/mng/gamemng.h"
#include "uikit/events/customeventmng.h"

namespace {

// The order fixes the column positions and must match the headers array below and the column
// numbers and widths used by BookMngWidget. columnCount comes last, so its value is the number of
// columns, 8.
enum Column { name = 0, type, active, white, black, bubble, items, path, columnCount };

}  // namespace

const char* const BookTableModel::mimeType = "application/vnd.text.list";

BookTableModel::BookTableModel(quorvel::GameMng* mng_, QObject* parent) : MyAbstractTableModel(parent), mng(mng_) {}

quorvel::Book* BookTableModel::bookAt(int row) const
{
    if (!mng || row < 0) return nullptr;
    return mng->bookMng.bookAt(quorvel::chessVariant, row);
}

int BookTableModel::rowCount(const QModelIndex&) const
{
    return mng ? mng->bookMng.bookCnt(quorvel::chessVariant) : 0;
}

int BookTableModel::columnCount(const QModelIndex&) const
{
    return Column::columnCount;
}

QVariant BookTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return false;
    const quorvel::Book* book = bookAt(index.row());
    if (!book) return false;
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == Column::name) return QString::fromStdString(book->name);
        if (column == Column::path) return QString::fromStdString(book->path);
        // Only name and path have a value to edit; the other columns give text for display alone.
        if (role != Qt::DisplayRole) break;
        if (column == Column::type) return QString::fromStdString(quorvel::Book::bookType2String(book->type));
        if (column == Column::items) {
            const auto size = book->size();
            // A size of 0 is shown as N/A instead of a number.
            return size == 0 ? QVariant(QStringLiteral("N/A")) : QVariant(static_cast<qlonglong>(size));
        }
        break;
    // Columns without a switch break out with an empty value, so the view draws no check box for
    // them.
    case Qt::CheckStateRole: {
        bool on = false;
        if (column == Column::active) on = book->mode.load();
        else if (column == Column::white) on = book->white.load();
        else if (column == Column::black) on = book->black.load();
        else if (column == Column::bubble) on = book->bubble.load();
        else break;
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        if (column == Column::type || column == Column::white || column == Column::black || column == Column::items) {
            return static_cast<int>(Qt::AlignCenter);
        }
        break;
    default:
        break;
    }
    return QVariant();
}

bool BookTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid()) return false;
    quorvel::Book* book = bookAt(index.row());
    if (!book) return false;
    const int column = index.column();

    if (column == Column::name || column == Column::path) {
        const QString text = value.toString();
        // An empty text is refused, so the book keeps its old name or path.
        if (text.isEmpty()) return false;
        (column == Column::name ? book->name : book->path) = text.toStdString();
        CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
        emit signalDataChanged();
        return true;
    }
    if (role != Qt::CheckStateRole) return false;
    // Qt::Checked is 2 and Qt::Unchecked 0; a partly checked value, 1, counts as off.
    const bool on = value.toInt() == Qt::Checked;
    switch (column) {
    case Column::active:
        book->mode = on;
        break;
    case Column::white:
        book->white = on;
        break;
    case Column::black:
        book->black = on;
        break;
    case Column::bubble:
        book->bubble = on;
        break;
    default:
        break;
    }
    // The switch is set before the save and the event, so both see the new state.
    mng->save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
    emit signalDataChanged();
    return true;
}

QVariant BookTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    // QT_TR_NOOP only marks the words for translation; tr looks them up on each call, so the
    // headers follow the current language.
    static const char* const headers[] = {QT_TR_NOOP("Name"),   QT_TR_NOOP("Type"),  QT_TR_NOOP("Active"),
                                          QT_TR_NOOP("White"),  QT_TR_NOOP("Black"), QT_TR_NOOP("Bubble"),
                                          QT_TR_NOOP("#Items"), QT_TR_NOOP("Path")};
    if (section < 0 || section >= Column::columnCount) return QVariant();
    return tr(headers[section]);
}

QStringList BookTableModel::mimeTypes() const
{
    return {QString::fromLatin1(mimeType)};
}

QMimeData* BookTableModel::mimeData(const QModelIndexList& indexes) const
{
    auto data = new QMimeData;
    QByteArray bytes;
    // One valid index is enough, because BookMngWidget selects a single whole row and its indexes
    // share the row number. The row travels as a QString, which dropMimeData has to read in the
    // same form.
    for (const QModelIndex& index : indexes) {
        if (!index.isValid()) continue;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << QString::number(index.row());
        break;
    }
    data->setData(QString::fromLatin1(mimeType), bytes);
    return data;
}

bool BookTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction) return true;
    if (!data || !data->hasFormat(QString::fromLatin1(mimeType))) return false;
    QByteArray bytes = data->data(QString::fromLatin1(mimeType));
    if (bytes.isEmpty()) return false;
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString text;
    stream >> text;
    const int from = text.toInt(nullptr, 10);
    // A row outside the list is refused. Without a manager rowCount is 0, so this also returns
    // before mng is used below.
    if (from < 0 || from >= rowCount()) return false;

    beginResetModel();
    // A row of -1 means the drop was not between two rows. A drop between the first and second
    // book gives 1; one on the empty area below five books has no parent either and gives 5.
    const int to = row != -1 ? row : parent.isValid() ? parent.row() : rowCount();
    mng->bookMng.reorder(quorvel::chessVariant, from, to);
    endResetModel();
    CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
    return true;
}

Qt::DropActions BookTableModel::supportedDropActions() const
{
    // The table in BookMngWidget drops with CopyAction, so that one must stay in the set.
    return Qt::CopyAction | Qt::MoveAction;
}

bool BookTableModel::insertRows(int row, int count, const QModelIndex&)
{
    beginInsertRows(QModelIndex(), row, row + count - 1);
    endInsertRows();
    return true;
}

bool BookTableModel::removeRows(int row, int count, const QModelIndex&)
{
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    endRemoveRows();
    return true;
}

Qt::ItemFlags BookTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the area outside the rows. It alone accepts drops, so the view
    // places a drop between rows and not on a book.
    if (!index.isValid()) return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    switch (index.column()) {
    case Column::name:
    case Column::path:
        return f | Qt::ItemIsEditable;
    case Column::active:
    case Column::white:
    case Column::black:
    case Column::bubble:
        return f | Qt::ItemIsUserCheckable;
    default:
        return f;
    }
}
