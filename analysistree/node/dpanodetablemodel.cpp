/*
 * Shows the children of the active tree's current node as a table, from a private copy, so that
 * painting never takes the tree's lock. refresh makes the copy and sorts it; sortedRows maps
 * displayed rows to copied ones, and reads by the view and the delegate go through rowAt, which
 * gives nothing once the tree has moved on. Edits go to the tree itself, not to the copy. The
 * delegate draws the move column as HTML.
 */
#include "analysistree/node/dpanodetablemodel.h"

#include <algorithm>
#include <mutex>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

bool unitPawn()
{
    return !Settings::instance || Settings::instance->score_unit_pawn;
}

// The clamp keeps the result a valid index into a row's four evaluatedText entries, whatever the
// settings hold.
int evalViewMode()
{
    return Settings::instance ? std::clamp<int>(Settings::instance->vka_evalViewMode, 0, 3) : 0;
}

// Node::isSmaller on copied values: true when second has a score and first
// has none or a higher stored score.
bool scoreSmaller(int first, int second)
{
    if (first == second) return false;
    // Scores are shown negated, so a lower stored score ranks higher: first 80, second 50 gives
    // true, as -80 is below -50. A missing score ranks lowest.
    return second != dpa::ScoreNull && (first == dpa::ScoreNull || second < first);
}

}  // namespace

// Static, so every model shares one sort choice; another model follows it the next time it sorts.
int DPANodeTableModel::sortColumn = 2;
Qt::SortOrder DPANodeTableModel::sortOrder = Qt::DescendingOrder;

DPANodeTableModel::DPANodeTableModel(QObject* parent) : QAbstractItemModel(parent), retry(new QTimer(this))
{
    retry->setSingleShot(true);
    retry->setInterval(100);
    connect(retry, &QTimer::timeout, this, &DPANodeTableModel::refresh);
}

bool DPANodeTableModel::isCurrent() const
{
    // Only the active tree is dereferenced. The remembered pointer is merely compared, so it may
    // be stale.
    const dpa::Tree* active = dpa::treeMng.getActiveTree();
    return active && active == tree && active->generation.load() == generation;
}

// Gathers everything in locals and commits it at the end, so a failed attempt leaves the previous
// copy whole. Having no active tree or no current node counts as success and empties the table.
bool DPANodeTableModel::takeCopy()
{
    dpa::Tree* active = dpa::treeMng.getActiveTree();
    std::vector<Row> copy;
    int copiedSteps = 0;
    uint64_t copiedGeneration = 0;
    quorvel::ChessVariant copiedVariant = quorvel::ChessVariant::standard;
    if (active) {
        // Does not wait when another thread holds the tree: the caller gets false and refresh
        // tries again later.
        std::unique_lock<std::mutex> guard(active->treeMutex, std::try_to_lock);
        if (!guard) return false;
        // Read before the children, so if it moves on during the copying, isCurrent rejects the
        // result.
        copiedGeneration = active->generation.load();
        copiedSteps = static_cast<int>(active->displaySequence.size());
        copiedVariant = active->record ? active->record->variant : quorvel::ChessVariant::standard;
        if (const dpa::Node* current = active->currentNode) {
            const bool pawn = unitPawn();
            copy.reserve(current->children.size());
            for (const auto& c : current->children) {
                const dpa::Node* n = c.node;
                Row r;
                r.move = c.move;
                r.key = n->hashKey;
                r.score = n->score;
                r.oScore = n->oScore;
                std::copy(n->wdl, n->wdl + 3, r.wdl);
                r.depth = n->depth;
                r.height = n->height;
                r.flags = n->flags;
                r.children = n->childrenSize();
                r.subtreeCnt = n->subtreeCnt;
                r.wdlText = QString::fromStdString(n->getWDLString(true));
                if (n->score != dpa::ScoreNull) r.scoreText = QString::fromStdString(dpa::Node::toString(-n->score, pawn));
                // All four forms are prepared now and data picks one by the view mode, so a change
                // of mode needs no new copy. The pawn unit is baked into the texts and does need
                // one. Without an evaluation they stay empty.
                if (n->oScore != dpa::ScoreNull) {
                    const QString own = QString::fromStdString(dpa::Node::toString(-n->oScore, pawn));
                    r.evaluatedText[1] = QString::fromStdString(n->computingString_standard(pawn, true, 1));
                    r.evaluatedText[2] = own + QStringLiteral("/%1").arg(n->depth);
                    r.evaluatedText[3] = own;
                    r.evaluatedText[0] = own;
                }
                copy.push_back(std::move(r));
            }
        }
    }
    // Move texts need no lock.
    for (Row& r : copy) r.moveText = UiLib::moveToString(r.move, copiedVariant);
    // rows, tree and generation must change together, because isCurrent vouches for the rows by
    // the other two.
    rows.swap(copy);
    tree = active;
    generation = copiedGeneration;
    steps = copiedSteps;
    treeVariant = copiedVariant;
    return true;
}

// Copying and sorting both happen inside the reset, so views never meet a sortedRows that does not
// fit rows. After a failed copy the old rows are sorted again and the timer calls back here until
// a copy succeeds.
bool DPANodeTableModel::refresh()
{
    beginResetModel();
    const bool copied = takeCopy();
    sort();
    endResetModel();
    ++resets;
    // Starting a running timer would restart its wait, so frequent failed refreshes could put the
    // retry off again and again.
    if (!copied && !retry->isActive()) retry->start();
    return copied;
}

QModelIndex DPANodeTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // The index carries only the displayed row and column, no pointer, so nothing in it can dangle
    // after a new copy.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex DPANodeTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int DPANodeTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children; a valid parent must report zero rows for the table to stay flat.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int DPANodeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 8;
}

int DPANodeTableModel::rowToSortedRow(int row) const
{
    return row >= 0 && row < static_cast<int>(sortedRows.size()) ? sortedRows[row] : -1;
}

// The one gate to the copied rows: null for a row out of range and for any row once the copy is
// out of date. The pointer holds only until the next successful copy.
const DPANodeTableModel::Row* DPANodeTableModel::rowAt(int displayRow) const
{
    const int i = rowToSortedRow(displayRow);
    if (i < 0 || i >= static_cast<int>(rows.size()) || !isCurrent()) return nullptr;
    return &rows[i];
}

QVariant DPANodeTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) return column == 0 ? 0x81 : 0x84;
    // Alignment and stripes are answered before the row is looked up, so an outdated table keeps
    // its look while its cells go blank.
    if (role == Qt::BackgroundRole) return index.row() % 2 ? QVariant(UiLib::tableAltenateRowColor) : QVariant();
    const Row* r = rowAt(index.row());
    if (!r) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case 2: return r->scoreText;
        case 3: return r->wdlText;
        case 4: return r->height ? QVariant(r->height) : QVariant(QString());
        case 5: {
            if (r->oScore == dpa::ScoreNull) return QString();
            return r->evaluatedText[evalViewMode()];
        }
        case 6: return r->children;
        case 7: return r->subtreeCnt;
        // Columns 0 and 1 have no text here: the delegate draws the move, and the ignored mark is
        // a check state. Returning the move as well would paint it twice.
        default: return QVariant();
        }
    case Qt::ForegroundRole:
        // The order decides the colour: the best line is blue in every column, and the rest colour
        // the move only, with closed or outOfLimit winning over having children.
        if (r->flags & dpa::Node::bestLine) return QColor(Qt::blue);
        if (column != 0) return QVariant();
        if (r->flags & (dpa::Node::closed | dpa::Node::outOfLimit)) return QColor(Qt::darkRed);
        if (r->children) return QColor(Qt::darkBlue);
        return QVariant();
    case Qt::CheckStateRole:
        if (column != 1) return QVariant();
        return (r->flags & dpa::Node::closed) ? Qt::Checked : Qt::Unchecked;
    default: return QVariant();
    }
}

bool DPANodeTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 1) return false;
    // rowAt also proves that the copy still matches the active tree, so the key is not applied to
    // a different one.
    const Row* r = rowAt(index.row());
    dpa::Tree* active = dpa::treeMng.getActiveTree();
    if (!r || !active) return false;
    const bool on = value.toInt() == Qt::Checked;
    if (!active->setIgnored(r->key, on)) return false;
    // Slots may refresh the model and free the row, so r must not be used after this. The box
    // itself changes only with a new copy.
    emit signalTreeChanged();
    return true;
}

QVariant DPANodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case 0: return tr("Moves");
    case 1: return tr("Ignored");
    case 2: return tr("Score");
    case 3: return tr("WDL%");
    case 4: return tr("Height");
    case 5: return tr("Evaluated");
    case 6: return tr("Children");
    case 7: return tr("Subnodes");
    default: return QVariant();
    }
}

Qt::ItemFlags DPANodeTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 1) return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void DPANodeTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column > 7) return;
    sortColumn = column;
    sortOrder = order;
    sort();
}

// A strict order, as std::sort requires: equal rows give false either way round. Descending order
// therefore swaps the operands instead of negating the result, which would make equal rows precede
// each other.
bool DPANodeTableModel::before(int a, int b) const
{
    if (sortOrder == Qt::DescendingOrder) std::swap(a, b);
    const Row& f = rows[a];
    const Row& s = rows[b];
    auto scoreRule = [&] { return scoreSmaller(f.score, s.score); };
    switch (sortColumn) {
    case 0: return f.moveText < s.moveText;
    case 1: {
        const bool fc = f.flags & dpa::Node::closed, sc = s.flags & dpa::Node::closed;
        // Ascending order puts closed rows last; rows with the same mark fall back to the score.
        if (fc != sc) return sc;
        return scoreRule();
    }
    case 2: return scoreRule();
    case 3:
        if (f.wdl[0] != s.wdl[0]) return f.wdl[0] < s.wdl[0];
        if (f.wdl[1] != s.wdl[1]) return f.wdl[1] < s.wdl[1];
        // The third value counts the other way: 40/30/30 ranks below 40/30/20.
        return f.wdl[2] > s.wdl[2];
    case 4: return f.height != s.height ? f.height < s.height : scoreRule();
    case 5: return scoreSmaller(f.oScore, s.oScore);
    case 6: return f.children != s.children ? f.children < s.children : scoreRule();
    case 7: return f.subtreeCnt != s.subtreeCnt ? f.subtreeCnt < s.subtreeCnt : scoreRule();
    default: return false;
    }
}

void DPANodeTableModel::sort()
{
    // Rebuilt from 0, 1, 2 each time, so it is a full permutation even when the number of rows
    // changed. Stored scores 80, none, 50 in descending order give 2, 0, 1: the first displayed
    // row is rows[2].
    sortedRows.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) sortedRows[i] = static_cast<int>(i);
    // The copy does not change under the sort.
    if (rows.size() >= 2) std::sort(sortedRows.begin(), sortedRows.end(), [this](int a, int b) { return before(a, b); });
}

// ---- delegate ----

DPANodeTableDelegate::DPANodeTableDelegate(DPANodeTableModel* model_, QObject* parent)
    : QStyledItemDelegate(parent), model(model_)
{
}

QString DPANodeTableDelegate::htmlText(int row) const
{
    const DPANodeTableModel::Row* r = model->rowAt(row);
    if (!r) return QString();
    // The count of steps played gives the move number and side: 0 gives "1.", 1 gives "1...", 7
    // gives "4...". It was copied along with the rows, so the two agree.
    const int n = model->stepCount();
    QString text = QStringLiteral("%1%2&nbsp;&nbsp;%3")
                       .arg(n / 2 + 1)
                       .arg(n % 2 ? QStringLiteral("...") : QStringLiteral("."))
                       .arg(r->moveText);
    if (Settings::instance && Settings::instance->graphicNotation) {
        text = QStringLiteral("<p style=\"font-family:%1\">%2</p>")
                   .arg(UiLib::getFontName(Settings::instance->move_list_fontType, true), text);
    }
    return text;
}

void DPANodeTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class goes first, as its background and selection would otherwise cover the move.
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.isValid() || index.column() != 0) return;
    QTextDocument doc;
    doc.setHtml(htmlText(index.row()));
    doc.setTextWidth(option.rect.width());
    // drawContents paints from the document's own origin, so the painter is moved to the cell and
    // must be restored for the cells that follow.
    painter->save();
    painter->translate(option.rect.topLeft());
    doc.drawContents(painter);
    painter->restore();
}

QSize DPANodeTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.column() != 0) return QStyledItemDelegate::sizeHint(option, index);
    QTextDocument doc;
    doc.setHtml(htmlText(index.row()));
    // Uses the same text and width as paint, so that the measured height fits the lines drawn
    // there.
    doc.setTextWidth(option.rect.width());
    return QSize(static_cast<int>(doc.size().width()), static_cast<int>(doc.size().height()));
}
