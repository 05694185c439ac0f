/*
 * Serves a flat table over the records that dpa::treeMng holds, looking a record up again by row
 * number for each cell, so an index keeps no pointer to a record. Edits go through setData, which
 * changes the manager, has it save and then announces the new list on the custom event bus.
 * Switching the active project also hooks a listener onto the new active tree and starts it. From
 * then on the tree's notifications come in on its own threads and leave as custom events, with the
 * manager's save handed to the GUI thread.
 */
#include "analysistree/project/dpaprojecttablemodel.h"

#include <atomic>
#include <memory>

#include <QColor>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

DPAProjectTableModel::DPAProjectTableModel(QObject* parent)
    : QAbstractItemModel(parent), savePending(std::make_shared<std::atomic<bool>>(false))
{
}

QModelIndex DPAProjectTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount, so a negative or too large
    // position gives an invalid index.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex DPAProjectTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

DPAProjectTableModel::~DPAProjectTableModel()
{
    // The listener posts to this model: it goes first.
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) tree->setHappenedCallback(nullptr);
}

int DPAProjectTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(dpa::treeMng.recordCount());
}

int DPAProjectTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant DPAProjectTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    // The manager may answer null for a row, so the result is checked before use here and in
    // setData.
    const dpa::TreeRecord* r = dpa::treeMng.getRecordByRow(index.row());
    if (!r) return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case 0: return r->idx;
        case 1: return r->active;
        case 2: return QString::fromStdString(r->name);
        case 3: return static_cast<int>(r->nodeCnt);
        case 4: return QString::fromStdString(quorvel::chessVariant2String(r->variant));
        default: return QVariant();
        }
    case Qt::TextAlignmentRole:
        return column == 2 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        if (r->active) return QColor(Qt::white);
        return QVariant();
    // The first match wins: the green of the active row covers its count and variant cells too,
    // and the striping reaches just the first three columns of odd rows.
    case Qt::BackgroundRole:
        if (r->active) return QColor(Qt::darkGreen);
        if (column == 3 || column == 4) return QColor(222, 222, 222, 128);
        if (index.row() % 2) return UiLib::tableAltenateRowColor;
        return QVariant();
    default: return QVariant();
    }
}

bool DPAProjectTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // Only "active" and "name" can be written, the same two columns that flags() marks as
    // editable.
    if (!index.isValid() || (index.column() != 1 && index.column() != 2)) return false;
    dpa::TreeRecord* r = dpa::treeMng.getRecordByRow(index.row());
    if (!r) return false;
    if (index.column() == 1) {
        // An expansion by files writes into the tree it started on: another
        // project must not take its place meanwhile.
        const QString refusal = activationRefusal ? activationRefusal() : QString();
        if (!refusal.isEmpty()) {
            emit signalRefused(refusal);
            return false;
        }
        // The tree is started only when the manager reports a switch; the save and the list event
        // below follow either way.
        if (dpa::treeMng.activeByRow(index.row(), value.toBool())) flipActiveProject();
    } else {
        const QString name = value.toString();
        // An empty name is ignored and the record keeps the one it has.
        if (!name.isEmpty()) dpa::treeMng.renameByRow(index.row(), name.toStdString());
    }
    dpa::treeMng.save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaProjectListChanged, 0);
    return true;
}

QVariant DPAProjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case 0: return tr("idx");
    case 1: return tr("active");
    case 2: return tr("name");
    case 3: return tr("nodes");
    case 4: return tr("variant");
    default: return QVariant();
    }
}

Qt::ItemFlags DPAProjectTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // data() answers nothing for Qt::CheckStateRole, so the cell shows no check box; the value is
    // changed through the delegate's editor.
    if (index.column() == 1) f |= Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
    if (index.column() == 2) f |= Qt::ItemIsEditable;
    return f;
}

void DPAProjectTableModel::sort(int, Qt::SortOrder)
{
    // Rows stay in the manager's order whatever column is asked for; the call only resets the
    // model.
    refresh();
}

int DPAProjectTableModel::customEventOf(dpa::Event event)
{
    switch (event) {
    case dpa::Event::nodeEvaluated: return CustomEventType::vkaScoreChanged;
    case dpa::Event::nodesChanged: return CustomEventType::vkaTreeDataChanged;
    case dpa::Event::stateChanged: return CustomEventType::vkaTreeStateChanged;
    case dpa::Event::dataLoaded: return CustomEventType::vkaTreeLoaded;
    case dpa::Event::currentNodeChanged: return CustomEventType::vkaCurrentNodeChanged;
    case dpa::Event::expandStuck: return CustomEventType::vkaCannotExpand;
    case dpa::Event::allEvaluated: return CustomEventType::vkaAllEvaluated;
    }
    return 0;
}

void DPAProjectTableModel::installListener(dpa::Tree* tree)
{
    if (!tree) return;
    DPAProjectTableModel* self = this;
    // The flag is shared by pointer, so the callback and a posted save can still use it after the
    // model is gone.
    auto pending = savePending;
    tree->setHappenedCallback([self, pending](dpa::Event event) {
        const int type = customEventOf(event);
        if (!type) return;
        if (event == dpa::Event::nodesChanged) {
            // The tree has set the record's node count under its lock, which
            // it may still hold: the manager's save goes to the GUI thread,
            // ahead of the event, and one at a time.
            if (self && !pending->exchange(true)) {
                postToGui(self, [pending] {
                    // Cleared before saving: a change that arrives during the save then posts
                    // another one instead of being missed.
                    pending->store(false);
                    dpa::treeMng.save();
                });
            }
        }
        CustomEventMng::doEmitCustomEvent(type, 0);
    });
}

void DPAProjectTableModel::flipActiveProject()
{
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) {
        // The listener goes in before the tree is started, so that the first notifications find
        // it. With no active tree, after a deactivation, only the event is sent.
        installListener(tree);
        tree->kickStart();
        dpa::treeMng.tickSoon();
    }
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaActiveProjectChanged, 0);
}

QWidget* DPAProjectDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void DPAProjectDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
}

void DPAProjectDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QStyledItemDelegate::setModelData(editor, model, index);
}
