/*
 * Shows the active analysis tree as an outline whose rows are copies, read from the tree one level
 * at a time as branches are opened. The rows hold node keys rather than node pointers, so the
 * tree's lock is needed just while copying. That lock is only tried, so the GUI does not wait for
 * it; a failed read is repeated by a timer. The tree pointer and its generation, remembered at the
 * last reset, tell whether the rows still belong to the active tree. The delegate draws each row's
 * HTML, and the view turns keys into moves along the top-level rows or into signals.
 */
#include "analysistree/treeview/dpatreemodel.h"

#include <mutex>

#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// Pawn units also apply while no settings object exists yet.
bool treePawnUnit()
{
    return !Settings::instance || Settings::instance->score_unit_pawn;
}

// The children of a node for the outline: none that leads back up.
template <class F>
void forTreeChildren(const dpa::Node* n, F f)
{
    // Plies are compared only on nodes flagged for it. There a node at ply 6 hides a child at ply
    // 3 but keeps one at ply 6 or 7; following the lower one could lead the outline round in a
    // circle.
    const bool filter = n->has(dpa::Node::lowerPlyChild);
    for (const auto& c : n->children) {
        if (filter && c.node->ply < n->ply) continue;
        f(c);
    }
}

}  // namespace

// The timer fires once per start, so each read that fails again has to start it anew.
DPATreeModel::DPATreeModel(QObject* parent) : QAbstractItemModel(parent), retry(new QTimer(this))
{
    retry->setSingleShot(true);
    retry->setInterval(100);
    connect(retry, &QTimer::timeout, this, &DPATreeModel::retryFetches);
}

DPATreeModel::~DPATreeModel() = default;

// Both parts must match: the same tree object with another generation no longer fits the copied
// rows.
bool DPATreeModel::isCurrent() const
{
    const dpa::Tree* active = dpa::treeMng.getActiveTree();
    return active && active == tree && active->generation.load() == generation;
}

// Reads the node, its parents and their children, so the caller holds the tree's lock, as fill and
// refreshTexts do.
QString DPATreeModel::nodeText(const dpa::Tree* tree, const dpa::Node* node, bool pawn)
{
    const quorvel::ChessVariant variant = tree && tree->record ? tree->record->variant : quorvel::ChessVariant::standard;
    const dpa::Node* via = nullptr;
    for (const dpa::Node* p : node->parents) {
        // The last parent with a lower ply wins, and the first parent stands in when there is
        // none: for a node at ply 4, parents at plies 7 and 3 give the one at 3.
        if (!via || p->ply < node->ply) via = p;
    }
    QString text;
    if (via) {
        bool found = false;
        forTreeChildren(via, [&](const dpa::MoveNode& c) {
            if (found || c.node != node) return;
            found = true;
            const char* colour = node->has(dpa::Node::lowerPlyChild) ? "#ff0000"
                                 : node->has(dpa::Node::bestLine)    ? "#0000ff"
                                                                     : "#000088";
            // Plies 1 and 2 both give move number 1, shown as "1." and "1..."; ply 3 gives "2.".
            QString number = QStringLiteral("%1.").arg((node->ply - 1) / 2 + 1);
            if (node->ply % 2 == 0) number += QStringLiteral("..");
            text = QStringLiteral("<font color=\"%1\">%2 %3</font>")
                       .arg(QLatin1String(colour), number, UiLib::moveToString(c.move, variant));
        });
    }
    // ScoreNull is tested before the sign is turned, so the marker for no score is never shown as
    // a number. A stored -35 is passed on as 35.
    if (node->score != dpa::ScoreNull)
        text += QStringLiteral(" <font color=\"darkgreen\">%1</font>")
                    .arg(QString::fromStdString(dpa::Node::toString(-node->score, pawn)));
    if (node->subtreeCnt > 1) text += QStringLiteral(" <font color=\"#aaaaaa\">#%1</font>").arg(node->subtreeCnt);
    // Wraps what has been built so far; the root and ignored marks come after it and stay outside
    // the bold part.
    if (node->has(dpa::Node::bestLine)) text = QStringLiteral("<strong>%1</strong>").arg(text);
    if (node->idx == 0 && tree && node == tree->root) text += QStringLiteral(" <font color=\"red\">root</font>");
    if (node->isClosed()) text += QStringLiteral(" <font color=\"red\">ignored</font>");
    return text;
}

// False means only that the lock was busy and the read should be tried again. True also covers a
// tree that has changed or a node that is gone, where waiting would bring no rows.
bool DPATreeModel::fill(Item* item)
{
    dpa::Tree* active = dpa::treeMng.getActiveTree();
    if (!active || active != tree) return true;
    std::unique_lock<std::mutex> guard(active->treeMutex, std::try_to_lock);
    if (!guard) return false;
    // Checked again under the lock, since the generation may have moved on since the caller
    // looked.
    if (active->generation.load() != generation) return true;
    const dpa::Node* n = item == root.get() ? active->root : active->findNode(item->key);
    item->fetched = true;
    if (!n) return true;
    const bool pawn = treePawnUnit();
    forTreeChildren(n, [&](const dpa::MoveNode& c) {
        auto kid = std::make_unique<Item>();
        kid->parent = item;
        kid->row = static_cast<int>(item->kids.size());
        kid->key = c.node->hashKey;
        kid->childCount = c.node->childrenSizeForTree();
        kid->html = nodeText(active, c.node, pawn);
        item->kids.push_back(std::move(kid));
    });
    return true;
}

// The tree and generation are set before fill, which compares against them. Replacing root frees
// the items that old indexes point to, so it happens between the begin and end of the reset.
bool DPATreeModel::loadTree()
{
    beginResetModel();
    tree = dpa::treeMng.getActiveTree();
    generation = tree ? tree->generation.load() : 0;
    root = std::make_unique<Item>();
    rootWaiting = !fill(root.get());
    waiting.clear();
    endResetModel();
    if (rootWaiting) retry->start();
    return true;
}

// Returns false when the lock is busy and nothing was refreshed. A changed tree is loaded anew,
// which drops all copied branches; otherwise children added since a row was fetched do not appear
// here.
bool DPATreeModel::refreshTexts()
{
    if (!isCurrent()) {
        loadTree();
        return true;
    }
    dpa::Tree* active = dpa::treeMng.getActiveTree();
    std::unique_lock<std::mutex> guard(active->treeMutex, std::try_to_lock);
    if (!guard) return false;
    if (active->generation.load() != generation) {
        // loadTree tries the same mutex through fill, and a thread must not try a std::mutex it
        // already holds.
        guard.unlock();
        loadTree();
        return true;
    }
    const bool pawn = treePawnUnit();
    // Rows keep their places; only what they show is copied again.
    std::vector<Item*> stack{root.get()};
    std::vector<std::pair<Item*, int>> changed;
    while (!stack.empty()) {
        Item* item = stack.back();
        stack.pop_back();
        for (auto& kid : item->kids) {
            // A row whose node is no longer found keeps its last text.
            if (const dpa::Node* n = active->findNode(kid->key)) kid->html = nodeText(active, n, pawn);
            if (kid->fetched) stack.push_back(kid.get());
        }
        if (!item->kids.empty()) changed.emplace_back(item, static_cast<int>(item->kids.size()));
    }
    // Released before the signals, because their receivers may call back into this model, which
    // takes the lock itself.
    guard.unlock();
    for (const auto& c : changed) {
        const QModelIndex parent = c.first == root.get() ? QModelIndex() : createIndex(c.first->row, 0, c.first);
        // One signal covers all children of a parent: three kids report rows 0 to 2.
        emit dataChanged(index(0, 0, parent), index(c.second - 1, 0, parent));
    }
    return true;
}

void DPATreeModel::retryFetches()
{
    // Without the top level there are no rows to fetch for, so the whole load is repeated.
    if (rootWaiting) {
        loadTree();
        return;
    }
    std::vector<QPersistentModelIndex> pending;
    // Swapped out first, because fetchMore appends to waiting again when the lock is still busy.
    pending.swap(waiting);
    for (const QPersistentModelIndex& p : pending) {
        // Persistent indexes turn invalid when a reset drops their rows. A row listed twice does
        // no harm: the second call finds it fetched.
        if (p.isValid()) fetchMore(p);
    }
}

const DPATreeModel::Item* DPATreeModel::getItem(const QModelIndex& index) const
{
    // An invalid index stands for the hidden root, which callers check for null.
    if (index.isValid() && index.internalPointer()) return static_cast<const Item*>(index.internalPointer());
    return root.get();
}

QModelIndex DPATreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Item* p = getItem(parent);
    if (!p || column != 0 || row < 0 || row >= static_cast<int>(p->kids.size())) return QModelIndex();
    return createIndex(row, 0, p->kids[row].get());
}

QModelIndex DPATreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer()) return QModelIndex();
    const Item* item = static_cast<const Item*>(child.internalPointer());
    Item* p = item->parent;
    // Top-level rows report no parent, as the root item itself is not a row.
    if (!p || p == root.get()) return QModelIndex();
    return createIndex(p->row, 0, p);
}

int DPATreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0) return 0;
    const Item* p = getItem(parent);
    return p ? static_cast<int>(p->kids.size()) : 0;
}

int DPATreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool DPATreeModel::hasChildren(const QModelIndex& parent) const
{
    const Item* p = getItem(parent);
    if (!p) return false;
    // Once fetched, the real rows decide; before that, the child count noted when the row was
    // copied does, and rows of an outdated tree offer no expansion.
    if (p->fetched) return !p->kids.empty();
    return p->childCount > 0 && isCurrent();
}

bool DPATreeModel::canFetchMore(const QModelIndex& parent) const
{
    const Item* p = getItem(parent);
    return p && !p->fetched && p->childCount > 0 && isCurrent();
}

void DPATreeModel::fetchMore(const QModelIndex& parent)
{
    Item* p = const_cast<Item*>(getItem(parent));
    if (!p || p->fetched) return;
    // Read into a scratch item first, because the view must be told the number of new rows before
    // they appear in the model.
    Item scratch;
    scratch.key = p->key;
    if (!fill(&scratch)) {
        waiting.emplace_back(parent);
        if (!retry->isActive()) retry->start();
        return;
    }
    p->fetched = true;
    // An empty result must not be announced: its last row would be -1.
    if (scratch.kids.empty()) return;
    beginInsertRows(parent, 0, static_cast<int>(scratch.kids.size()) - 1);
    p->kids = std::move(scratch.kids);
    // fill pointed the kids at scratch, which ends with this call; parent() would follow a
    // dangling pointer without this.
    for (auto& kid : p->kids) kid->parent = p;
    endInsertRows();
}

QVariant DPATreeModel::data(const QModelIndex&, int) const
{
    // Empty on purpose for every role: the text goes to the delegate through htmlText.
    return QVariant();
}

Qt::ItemFlags DPATreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QString DPATreeModel::htmlText(const QModelIndex& index) const
{
    if (!index.isValid() || !index.internalPointer()) return QStringLiteral("null");
    return static_cast<const Item*>(index.internalPointer())->html;
}

// ---- delegate ----

void DPATreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class draws the background and selection first, and the HTML goes on top. An index
    // of another model type gets the base drawing alone.
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.isValid()) return;
    const auto* model = qobject_cast<const DPATreeModel*>(index.model());
    if (!model) return;
    QTextDocument doc;
    doc.setHtml(model->htmlText(index));
    doc.setTextWidth(option.rect.width());
    painter->save();
    // The document draws from its own origin, so the painter is moved to the row and restored
    // afterwards for the next one.
    painter->translate(option.rect.topLeft());
    doc.drawContents(painter);
    painter->restore();
}

// ---- view ----

void DPATreeView::keyPressEvent(QKeyEvent* event)
{
    QAbstractItemModel* m = model();
    const int top = m ? m->rowCount() : 0;
    const QModelIndex current = currentIndex();
    const bool selected = selectionModel() && selectionModel()->hasSelection();
    switch (event->key()) {
    case Qt::Key_Tab:
        if (top > 0) {
            int next = 0;
            if (selected && current.isValid()) {
                // From a nested row, Tab first climbs to its top-level ancestor and then takes the
                // next one, wrapping round: with three rows, row 2 leads to row 0.
                QModelIndex topLevel = current;
                while (topLevel.parent().isValid()) topLevel = topLevel.parent();
                next = topLevel.row() + 1 < top ? topLevel.row() + 1 : 0;
            }
            setCurrentIndex(m->index(next, 0));
        }
        break;
    case Qt::Key_Backtab:
    case Qt::Key_Left: emit signalGoBack(false); break;
    case Qt::Key_Home: emit signalGoBack(true); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right: emit signalKeyEnter(); break;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        if (top > 0) setCurrentIndex(m->index(top - 1, 0));
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!selected && top > 0) setCurrentIndex(m->index(0, 0));
        break;
    case Qt::Key_PageUp:
        if (top > 0) setCurrentIndex(m->index(0, 0));
        break;
    default: break;
    }
    // Reached for all keys, also those handled above, so the base class acts on the index just
    // set.
    QTreeView::keyPressEvent(event);
}
