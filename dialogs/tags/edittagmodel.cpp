/*
 * Shows and edits a list of PGN tags as a two-column table, working straight in a vector that the
 * caller owns and that the model and the delegate share by pointer. The model counts how many rows
 * hold each tag, and those counts decide which rows are coloured as doubles. They are refreshed
 * only by verifyData(), so whoever listens to the two signalDataChanged() signals has to call it
 * after a change. Values are written through the model, while a tag picked in the combo box is
 * written to the vector by the delegate.
 */
#include "dialogs/tags/edittagmodel.h"

#include <QColor>
#include <QComboBox>

#include "core/text/pgnwriter.h"

using quorvel::PGNTag;
using quorvel::PGNTagRecord;
using quorvel::pgnTagRecordVec;

namespace {

const QColor doubleTagColor(255, 170, 170);
const QColor autoTagColor(204, 204, 204);

// The tag's number is used as the position in the table, so the table's order has to follow the
// enum. A number past the end gives null, which callers must check.
const PGNTagRecord* tagRecord(PGNTag tag)
{
    const auto n = static_cast<size_t>(tag);
    return n < pgnTagRecordVec.size() ? &pgnTagRecordVec[n] : nullptr;
}

}  // namespace

EditPgnTagTableModel::EditPgnTagTableModel(std::vector<quorvel::PGNTagValue>* tags_, QObject* parent)
    : MyAbstractTableModel(parent), tags(tags_)
{
    verifyData();
}

int EditPgnTagTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !tags ? 0 : static_cast<int>(tags->size());
}

int EditPgnTagTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant EditPgnTagTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !tags || index.row() >= rowCount() || index.column() >= 2) return QVariant();
    const quorvel::PGNTagValue& row = (*tags)[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 1) return QString::fromStdString(row.value);
        if (role == Qt::DisplayRole) {
            const PGNTagRecord* record = tagRecord(row.tag);
            return record ? QString::fromStdString(record->name) : QString();
        }
        // No edit text for the tag column: the delegate fills its combo box from the list, not
        // from this role.
        return QVariant();
    case Qt::BackgroundRole: {
        // Pink goes before grey: a shaded tag held by two rows has a count of 2 and shows as a
        // double in both.
        if (tagCounts.value(static_cast<int>(row.tag)) >= 2) return doubleTagColor;
        const PGNTagRecord* record = tagRecord(row.tag);
        if (record && (record->flags & PGNTagRecord::FlagShaded)) return autoTagColor;
        return QVariant();
    }
    default:
        return QVariant();
    }
}

bool EditPgnTagTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || !tags || index.row() >= rowCount() || index.column() > 1) return false;
    quorvel::PGNTagValue& row = (*tags)[static_cast<size_t>(index.row())];
    const std::string text = value.toString().toStdString();
    if (index.column() == 1) {
        if (text != row.value) {
            row.value = text;
            emit dataChanged(index, index);
            emit signalDataChanged();
        }
        return true;
    }
    // A tag is set by its name. An unknown name leaves the row as it was, and the call still
    // returns true.
    for (const PGNTagRecord& record : pgnTagRecordVec) {
        if (record.name != text) continue;
        if (record.tag != row.tag) {
            row.tag = record.tag;
            emit dataChanged(index, index);
            emit signalDataChanged();
        }
        break;
    }
    return true;
}

QVariant EditPgnTagTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    if (section == 0) return tr("Tag");
    if (section == 1) return tr("Value");
    return QVariant();
}

Qt::ItemFlags EditPgnTagTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool EditPgnTagTableModel::verifyData()
{
    tagCounts.clear();
    bool twice = false;
    if (!tags) return false;
    for (const quorvel::PGNTagValue& row : *tags) {
        // A tag not counted yet starts at 0, so rows A, B, A count to A = 2 and B = 1, and the
        // third row sets twice.
        if (++tagCounts[static_cast<int>(row.tag)] > 1) twice = true;
    }
    return twice;
}

void EditPgnTagTableModel::addNewTag()
{
    if (!tags) return;
    // Goes through the table in its order: with the first and third tags held, the new row gets
    // the second, with an empty value, at the end of the list.
    for (const PGNTagRecord& record : pgnTagRecordVec) {
        bool held = false;
        for (const quorvel::PGNTagValue& row : *tags) held = held || row.tag == record.tag;
        if (held) continue;
        // The row count changes, so the views must drop the indexes they hold.
        beginResetModel();
        tags->push_back({record.tag, std::string()});
        endResetModel();
        emit signalDataChanged();
        return;
    }
}

// ---- delegate ----

EditPgnTagDelegate::EditPgnTagDelegate(std::vector<quorvel::PGNTagValue>* tags_, QObject* parent)
    : QStyledItemDelegate(parent), tags(tags_)
{
}

bool EditPgnTagDelegate::isTagCell(const QModelIndex& index) const
{
    return index.isValid() && index.column() == 0 && tags && index.row() < static_cast<int>(tags->size());
}

QWidget* EditPgnTagDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    if (index.column() != 0) return QStyledItemDelegate::createEditor(parent, option, index);
    auto combo = new QComboBox(parent);
    // A tag picked from the list is taken at once; waiting for the editor to
    // lose focus made a pick look as if it did nothing.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo](int) {
        // commitData() and closeEditor() are non-const signals, while createEditor() is const. The
        // commit comes first, as closing gives the editor up.
        auto self = const_cast<EditPgnTagDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void EditPgnTagDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isTagCell(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A view may fill an open editor again; without the clearing the tags would then be listed
    // twice.
    combo->clear();
    const PGNTag current = (*tags)[static_cast<size_t>(index.row())].tag;
    for (const PGNTagRecord& record : pgnTagRecordVec) {
        combo->addItem(QString::fromStdString(record.name), static_cast<int>(record.tag));
        if (record.tag == current) combo->setCurrentIndex(combo->count() - 1);
    }
}

// The tag is written past the model's setData(), so no dataChanged is emitted. signalDataChanged()
// is the only notice, and it comes even when the same tag was picked again.
void EditPgnTagDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isTagCell(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QVariant tag = combo->currentData();
    if (!tag.isValid()) return;
    (*tags)[static_cast<size_t>(index.row())].tag = static_cast<PGNTag>(tag.toInt());
    emit signalDataChanged();
}
