/*
 * Edits a move's weight in a spin box and carries it into the book file. setModelData changes the
 * book in memory, saves it, and only then updates the tree item, so a failed step leaves the
 * displayed weight as it was. The book pointer is borrowed and is replaced through setOpening
 * whenever the model's book changes.
 */
#include "booktools/treeview/openingvaluedelegate.h"

#include <QSpinBox>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/treeview/treeitem.h"

namespace {

// Relies on the model storing a TreeItem in each index's internal pointer.
TreeItem* treeItemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<TreeItem*>(index.internalPointer()) : nullptr;
}

}  // namespace

OpeningValueDelegate::OpeningValueDelegate(QWidget* parent) : QStyledItemDelegate(parent) {}

bool OpeningValueDelegate::setOpening(quorvel::Book* book_)
{
    book = book_;
    return true;
}

QWidget* OpeningValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto spin = new QSpinBox(parent);
    spin->setMaximumWidth(100);
    spin->setRange(1, maxWeight);
    return spin;
}

void OpeningValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto spin = qobject_cast<QSpinBox*>(editor);
    if (TreeItem* item = treeItemOf(index); item && spin) {
        // The spin box clamps to its range, so a weight of 0 appears as 1.
        spin->setValue(static_cast<int>(item->weight()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void OpeningValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto spin = qobject_cast<QSpinBox*>(editor);
    TreeItem* item = treeItemOf(index);
    if (!spin || !item) return;
    // Takes in typed text that the spin box has not yet turned into its value.
    spin->interpretText();
    const int value = spin->value();
    if (value < 1 || value > maxWeight) return;

    auto polyglot = dynamic_cast<quorvel::BookPolyglot*>(book);
    if (polyglot && book->type == quorvel::BookType::polyglot) {
        const quorvel::Hist& hist = item->hist();
        // Kept for the undo: if 10 is changed to 25 and the save fails, the book goes back to 10
        // and the item never left it.
        const int old = static_cast<int>(item->weight());
        if (!polyglot->update(hist.hashKey, hist, value, quorvel::chessVariant)) {
            emit signalShowInfo(tr("Error: the book has no entry for this move; its weight stays %1").arg(old), true);
            return;
        }
        if (!polyglot->save()) {
            // Memory and file agree again on the old weight.
            polyglot->update(hist.hashKey, hist, old, quorvel::chessVariant);
            emit signalShowInfo(tr("Error: cannot write the book file; the weight stays %1").arg(old), true);
            return;
        }
        emit signalShowInfo(tr("Weight %1 written to the book").arg(value), false);
    }
    item->setWeight(static_cast<unsigned>(value));
    // The item already has the weight; this call only makes the views repaint the row.
    model->setData(index, value, Qt::EditRole);
}
