/*
 * Paints the win/draw/loss bar over cells that the stock delegate has already drawn. The two
 * index-based paint methods differ only in where the counts come from: one walks back through
 * proxies and looks up columns by header text, the other reads the tree item behind the index.
 * Both end in the static paint, which keeps no state besides the painter it restores.
 */
#include "dbui/tree/dbtreedelegates.h"

#include <QAbstractItemModel>
#include <QAbstractProxyModel>
#include <QPainter>
#include <QPen>

#include "dbui/tree/dbtreeitem.h"
#include "dbui/tree/dbtreeitemmodel.h"

namespace {

// The column of a field name in a model's horizontal header, -1 when none.
int columnNamed(const QAbstractItemModel* model, const QString& name)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == name) return c;
    }
    return -1;
}

}  // namespace

DbTreeDelegate::DbTreeDelegate(QAbstractItemModel* model, QObject* parent) : QStyledItemDelegate(parent), model(model)
{
}

void DbTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, int win, int draw, int loss,
                           int margin)
{
    const int total = win + draw + loss;
    // Leaves before the division by total when there are no games.
    if (win < 0 || draw < 0 || loss < 0 || total <= 0) return;
    const QRect r = option.rect;
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const QRect bar(QPoint(x1 + 4, y1 + margin), QPoint(x2 - 4, y2 - margin));
    if (!bar.isValid()) return;
    painter->save();
    painter->fillRect(bar, Qt::white);
    // Counts the bar's pixels with both edges included. For a cell from 0 to 99 the bar runs from
    // 4 to 95, so width is 92; with counts 1, 1, 2 the draws start at 27 and the losses at 50.
    const int width = x2 - x1 - 7;
    if (draw != 0) {
        const int from = x1 + 4 + win * width / total;
        painter->fillRect(QRect(QPoint(from, bar.top()), bar.bottomRight()), QColor(204, 204, 204));
    }
    // Each colour is filled through to the right edge over the one before, so rounding leaves no
    // gap. A non-zero loss keeps at least one pixel, since its start is rounded down.
    if (loss != 0) {
        const int from = x1 + 4 + (win + draw) * width / total;
        painter->fillRect(QRect(QPoint(from, bar.top()), bar.bottomRight()), QColor(102, 102, 102));
    }
    QPen pen(QColor(68, 68, 68), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A cosmetic rectangle drawn with drawRect covers one pixel more to the
    // right and below; the outline lies on the bar's own border pixels.
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    painter->restore();
}

void DbTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.isValid() || !model) return;
    // The painted row of the rows model, through the view's proxy.
    QModelIndex source = index;
    while (source.model() && source.model() != model) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model());
        if (!proxy) return;
        source = proxy->mapToSource(source);
    }
    if (!source.isValid()) return;
    auto value = [&](const char* name) {
        // A missing column counts as 0, so a table with none of the three gets no bar.
        const int column = columnNamed(model, QString::fromLatin1(name));
        return column < 0 ? 0 : model->index(source.row(), column).data(Qt::EditRole).toInt();
    };
    paint(painter, option, value("Win"), value("Draw"), value("Loss"), 6);
}

QSize DbTreeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(100, 20);
}

DbTreeItemDelegate::DbTreeItemDelegate(DbTreeItemModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model(model)
{
}

void DbTreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.isValid() || !index.internalPointer()) return;
    // Holds only for a view set directly on DbTreeItemModel, whose indexes carry the item; a
    // proxy's indexes carry a pointer of their own.
    const auto* item = static_cast<const DbTreeItem*>(index.internalPointer());
    DbTreeDelegate::paint(painter, option, item->win, item->draw, item->loss, 3);
}

QSize DbTreeItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(100, 20);
}
