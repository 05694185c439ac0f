/*
 * Serves the match list to a view from a private copy of the manager's records and paints each
 * cell as a small HTML document. Edits by drop, move or removal go to tourMng and never to the
 * copy, which follows at the next model reset or ranged refresh. A drop resets the model itself,
 * while the moves and removals of a selection leave the copy as it is. The delegate reads the
 * copied rows straight from the model, not through item data.
 */
#include "tourui/views/tourtablemodel.h"

#include <QAbstractTextDocumentLayout>
#include <QDataStream>
#include <QMimeData>
#include <QPainter>
#include <QPoint>
#include <QSet>
#include <QTextDocument>

#include <algorithm>
#include <vector>

#include "engine/player/player.h"
#include "game/tourmng/tourmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

// Written by mimeData and demanded by dropMimeData, so a drag of another format is refused.
const char* const dragType = "text/string";

bool darkTheme()
{
    return Settings::instance && Settings::instance->theme_gen_dark;
}

QString u(const std::string& text)
{
    return QString::fromStdString(text);
}

bool isFailReason(ReasonType reason)
{
    return reason == ReasonType::illegalmove || reason == ReasonType::timeout || reason == ReasonType::crash;
}

// The copied row of a cell of the match-record table.
const MatchRecordRow* rowOf(const QModelIndex& index)
{
    // An invalid index has no model and one of another model class fails the cast; both give null,
    // and the delegate then adds no content of its own.
    auto* model = qobject_cast<const TourTableModel*>(index.model());
    return index.isValid() && model ? model->rowAt(index.row()) : nullptr;
}

}  // namespace

TourTableModel::TourTableModel(QObject* parent) : MyAbstractTableModel(parent), rows(tourMng.getMatchRecordRows()) {}

int TourTableModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(rows.size());
}

// The pointer leads into the copy, so use it at once: a reset may leave it dangling.
const MatchRecordRow* TourTableModel::rowAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<size_t>(row)];
}

// Runs inside endResetModel before modelReset is emitted, so views ask for the row count when the
// new copy is in place. The number of rows changes nowhere else.
void TourTableModel::resetInternalData()
{
    rows = tourMng.getMatchRecordRows();
}

void TourTableModel::refresh(int fromRow, int toRow)
{
    // With 10 rows, -1 to 99 becomes 0 to 9. An empty list gives toRow -1 and returns without a
    // report.
    fromRow = std::max(fromRow, 0);
    toRow = std::min(toRow, static_cast<int>(rows.size()) - 1);
    if (fromRow > toRow) return;
    for (int i = fromRow; i <= toRow; ++i) {
        // Fetched into a local first, so a row the manager cannot deliver keeps its former
        // content.
        MatchRecordRow copy;
        if (tourMng.getMatchRecordRow(i, copy)) rows[static_cast<size_t>(i)] = std::move(copy);
    }
    MyAbstractTableModel::refresh(fromRow, toRow);
}

int TourTableModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant TourTableModel::data(const QModelIndex& index, int role) const
{
    // Only the background comes from here; the delegate draws the text itself, so the display role
    // stays empty.
    if (!index.isValid() || role != Qt::BackgroundRole) return QVariant();
    const MatchRecordRow* row = rowAt(index.row());
    if (row && row->corrupted) return QColor(255, 128, 128, 128);
    const bool odd = index.row() % 2 == 1;
    // Odd Swiss rounds have their own pair of shades, which makes neighbouring rounds stand out as
    // bands. A corrupted record has already returned its colour above.
    if (row && tourMng.type == TourType::swiss && row->round % 2 == 1)
        return odd ? UiLib::tableAltenateRowColorSwiss1 : UiLib::tableAltenateRowColorSwiss0;
    if (odd) return UiLib::tableAltenateRowColor;
    return QVariant();
}

QVariant TourTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    if (section == 0) return tr("status");
    if (section == 1) return tr("players");
    return QVariant();
}

Qt::ItemFlags TourTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QStringList TourTableModel::mimeTypes() const
{
    return {QString::fromLatin1(dragType)};
}

QMimeData* TourTableModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // A selected row arrives with one index per column but must be written once.
    QSet<int> written;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || written.contains(index.row())) continue;
        written.insert(index.row());
        const MatchRecordRow* row = rowAt(index.row());
        if (!row) continue;
        const QString names = u(row->players[1]) + " vs " + u(row->players[0]);
        const QPoint point = data(index, Qt::UserRole + 1).toPoint();
        // dropMimeData reads these three in the same order and uses just the row.
        stream << names << point << static_cast<qint32>(index.row());
    }
    auto* mime = new QMimeData();
    mime->setData(QString::fromLatin1(dragType), bytes);
    return mime;
}

// The target is the row of parent, the item dropped on; a drop outside the items has row -1 and
// changes nothing. False is returned only for missing data or a foreign format.
bool TourTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    if (!data || !data->hasFormat(QString::fromLatin1(dragType))) return false;
    if (action == Qt::IgnoreAction) return true;
    const int count = tourMng.getMatchRecordListSize();
    const int target = parent.row();
    if (target < 0 || target >= count) return true;

    QByteArray bytes = data->data(QString::fromLatin1(dragType));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    std::vector<int> block;
    while (!stream.atEnd()) {
        QString names;
        QPoint point;
        qint32 row = -1;
        stream >> names >> point >> row;
        // A truncated record ends the reading, and the rows read before it still count.
        if (stream.status() != QDataStream::Ok) break;
        if (row >= 0 && row < count && std::find(block.begin(), block.end(), row) == block.end()) block.push_back(row);
    }
    std::sort(block.begin(), block.end());
    if (block.empty() || (block.size() == 1 && block.front() == target)) return true;

    // The dragged records move as one block: below the target row when
    // dragged downwards, above it otherwise, as a single row moves.
    std::vector<int> rest;
    rest.reserve(static_cast<size_t>(count));
    int above = 0;
    for (int i = 0; i < count; ++i) {
        if (std::binary_search(block.begin(), block.end(), i)) {
            if (i < target) ++above;
        } else {
            rest.push_back(i);
        }
    }
    const bool targetInBlock = std::binary_search(block.begin(), block.end(), target);
    // Target's index among the rows that stay. With six rows, block 1,2 and target 4, above is 2
    // and at is 2, raised to 3 below: the order becomes 0,3,4,1,2,5. Block 4,5 on target 1 keeps
    // at 1 and gives 0,4,5,1,2,3. A target inside the block keeps its own row, and the others
    // gather around it.
    int at = target - above;
    if (!targetInBlock && block.front() < target) ++at;
    at = std::max(0, std::min(at, static_cast<int>(rest.size())));
    std::vector<int> wanted(rest.begin(), rest.begin() + at);
    wanted.insert(wanted.end(), block.begin(), block.end());
    wanted.insert(wanted.end(), rest.begin() + at, rest.end());

    // Every place before j is final, so each move only shifts later rows.
    std::vector<int> current(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) current[static_cast<size_t>(i)] = i;
    int moved = 0;
    for (int j = 0; j < count; ++j) {
        if (current[static_cast<size_t>(j)] == wanted[static_cast<size_t>(j)]) continue;
        // Both lists hold the same rows and agree before j, so the search always succeeds. For
        // 0,3,4,1,2,5 the moves are 3 to 1, then 4 to 2.
        const auto from = std::find(current.begin() + j, current.end(), wanted[static_cast<size_t>(j)]);
        const int pos = static_cast<int>(from - current.begin());
        // A refused move ends the loop; the moves already made stay and are shown by the reset
        // below.
        if (!tourMng.matchRecordList_move(pos, j)) break;
        // Saved first, because erase invalidates the iterator.
        const int id = *from;
        current.erase(from);
        current.insert(current.begin() + j, id);
        ++moved;
    }
    if (moved > 0) {
        beginResetModel();
        endResetModel();
    }
    return true;
}

QList<int> TourTableModel::sortedRows(const QList<QModelIndex>& rows)
{
    QList<int> list;
    for (const QModelIndex& index : rows) {
        if (index.isValid() && !list.contains(index.row())) list.append(index.row());
    }
    std::sort(list.begin(), list.end());
    return list;
}

void TourTableModel::moveSelectedMatchRecords(const QList<QModelIndex>& rows, bool up)
{
    const QList<int> list = sortedRows(rows);
    if (up) {
        // Ascending for up: rows 2,3 move 2 to 1, then 3 to 2. Downwards the last row goes first,
        // or row 2 would push row 3 out of its place.
        for (int row : list) tourMng.matchRecordList_move(row, row - 1);
    } else {
        for (int i = list.size() - 1; i >= 0; --i) tourMng.matchRecordList_move(list[i], list[i] + 1);
    }
}

bool TourTableModel::removeSelectedMatchRecords(const QList<QModelIndex>& rows)
{
    const QList<int> list = sortedRows(rows);
    bool removed = false;
    // From the bottom up, since an erased row shifts those after it: erasing 2 before 5 would
    // leave the old row 5 at 4.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (tourMng.matchRecordList_erase(list[i])) removed = true;
    }
    return removed;
}

QString TourTableDelegate::htmlText(const QModelIndex& index) const
{
    const MatchRecordRow* row = rowOf(index);
    return row ? htmlText(*row, index.column()) : QString();
}

QString TourTableDelegate::htmlText(const MatchRecordRow& row, int column)
{
    const bool dark = darkTheme();
    if (column == 0) {
        switch (row.state) {
        case MatchRecord::playing:
            return QString("<font color=\"white\" size=1>%1</font>").arg(tr("playing"));
        case MatchRecord::completed: {
            const QString result = row.result.result == ResultType::draw
                                       ? UiLib::drawStringInUnicode
                                       : u(resultType2String(row.result.result, false));
            QString text = QString("<font color=\"%1\">%2</font>").arg(dark ? "light blue" : "dark blue", result);
            if (isFailReason(row.result.reason)) {
                const QString reason =
                    row.result.comment.empty() ? u(reasonType2String(row.result.reason)) : u(row.result.comment);
                // The comment is free text, so it is escaped to keep its characters from being
                // read as markup.
                text += QString("<br/><font color=\"red\" size=1>%1</font>").arg(reason.toHtmlEscaped());
            }
            // Two moves share one number, rounded up: 40 gives #20 and 41 gives #21.
            text += QString("<br/><font size=1>#%1</font>").arg((row.moveCount + 1) / 2);
            return text;
        }
        case MatchRecord::error:
            return QString("<font color=\"red\">%1</font>").arg(tr("error"));
        default:
            return QString();
        }
    }

    const QString white = u(RemotePlayer::getPureRemoteName(row.players[1])).toHtmlEscaped();
    const QString black = u(RemotePlayer::getPureRemoteName(row.players[0])).toHtmlEscaped();
    QString whiteColor, blackColor;
    if (row.state == MatchRecord::playing) {
        // White text suits the opaque green that paint lays under a running game, whatever the
        // theme.
        whiteColor = blackColor = "white";
    } else {
        whiteColor = dark ? "#aaaaff" : "#0000aa";
        blackColor = dark ? "white" : "black";
        if (row.human) {
            if (Human::isHumanName(row.players[1])) whiteColor = "darkgreen";
            if (Human::isHumanName(row.players[0])) blackColor = "darkgreen";
        }
    }
    // One arg call with all four values replaces the markers in a single pass, so a name that
    // contains %1 stays as it is.
    return QString("<font color=\"%1\">%2</font><br/><font color=\"%3\">%4</font>")
        .arg(whiteColor, white, blackColor, black);
}

void TourTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class goes first with the model's background and the selection. The translucent
    // tints below let these show through, while the playing colour covers them.
    QStyledItemDelegate::paint(painter, option, index);
    const MatchRecordRow* row = rowOf(index);
    if (!row) return;

    switch (row->state) {
    case MatchRecord::playing: painter->fillRect(option.rect, QColor(0, 100, 0)); break;
    case MatchRecord::completed: painter->fillRect(option.rect, QColor(100, 100, 100, 60)); break;
    case MatchRecord::error: painter->fillRect(option.rect, QColor(100, 0, 0, 60)); break;
    default: break;
    }

    QTextDocument doc;
    doc.setHtml(htmlText(*row, index.column()));
    doc.setTextWidth(option.rect.width());
    // The document draws from its own origin, so the painter is shifted to the cell and then
    // restored for the cells that follow.
    painter->save();
    painter->translate(option.rect.topLeft());
    doc.drawContents(painter);
    painter->restore();
}

QSize TourTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid()) return QStyledItemDelegate::sizeHint(option, index);
    QTextDocument doc;
    doc.setHtml(htmlText(index));
    // The same wrapping width as in paint makes the height fit the lines that will be drawn.
    doc.setTextWidth(option.rect.width());
    return QSize(static_cast<int>(doc.size().width()), static_cast<int>(doc.size().height()));
}
