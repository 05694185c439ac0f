/*
 * Serves a fixed list of PGN tags as a checkable table with a tick, a name and a hint per row. The
 * constructor copies the static rows into the records, and after that only the ticks change: one
 * at a time through setData() when a view toggles a box, or in bulk through selectAll() and
 * selectByList(). A single change is announced by the class's own dataChanged(), a bulk change by
 * a model reset. Callers read the result back as records, names or a count, in table order.
 */
#include "prefs/database/tagselectormodel.h"

#include <QBrush>
#include <QSet>

namespace {

// Holds bare pointers to literals, so the table below is constant data; translation waits until a
// model is built.
struct TagRow {
    const char* name;
    const char* comment;
    bool fillable;
};

// The order here is the order on screen and the order of the returned lists. QT_TRANSLATE_NOOP
// only marks a hint for translation, so its context has to stay equal to the class name, or tr()
// in the constructor no longer finds the text.
const TagRow tagRows[] = {
    {"Event", "", true},
    {"EventDate", QT_TRANSLATE_NOOP("TagSelectorModel", "Event related information"), false},
    {"EventSponsor", QT_TRANSLATE_NOOP("TagSelectorModel", "Event related information"), false},
    {"Section", QT_TRANSLATE_NOOP("TagSelectorModel", "Event related information"), false},
    {"Stage", QT_TRANSLATE_NOOP("TagSelectorModel", "Event related information"), false},
    {"Board", QT_TRANSLATE_NOOP("TagSelectorModel", "Event related information"), false},
    {"Site", "", true},
    {"Round", "", true},
    {"WhiteTitle", QT_TRANSLATE_NOOP("TagSelectorModel", "Player related information"), false},
    {"White", QT_TRANSLATE_NOOP("TagSelectorModel", "Player name"), true},
    {"WhiteElo", QT_TRANSLATE_NOOP("TagSelectorModel", "Player related information"), true},
    {"BlackTitle", QT_TRANSLATE_NOOP("TagSelectorModel", "Player related information"), false},
    {"Black", QT_TRANSLATE_NOOP("TagSelectorModel", "Player name"), true},
    {"BlackElo", QT_TRANSLATE_NOOP("TagSelectorModel", "Player related information"), true},
    {"Result", "", true},
    {"Termination", QT_TRANSLATE_NOOP("TagSelectorModel", "Game conclusion. Recommend for engine games"), true},
    {"ECO", QT_TRANSLATE_NOOP("TagSelectorModel", "Opening information"), true},
    {"Opening", QT_TRANSLATE_NOOP("TagSelectorModel", "Opening information"), true},
    {"Variation", QT_TRANSLATE_NOOP("TagSelectorModel", "Opening information. Warning: it is NOT chess variant"), true},
    {"Date", "", true},
    {"UTCDate", "", true},
    {"Time", QT_TRANSLATE_NOOP("TagSelectorModel", "Recommend for engine games"), true},
    {"UTCTime", "", true},
    {"TimeControl", QT_TRANSLATE_NOOP("TagSelectorModel", "Recommend for engine games"), true},
    {"Annotator", "", false},
    {"PlyCount", "", true},
    {"Variant", QT_TRANSLATE_NOOP("TagSelectorModel", "Chess variant"), true},
};

}  // namespace

// Each tag starts ticked, so a new model reports 27 selected. Hints are translated once, here; a
// later language change does not reach the records of an existing model.
TagSelectorModel::TagSelectorModel(QObject* parent) : MyAbstractTableModel(parent)
{
    for (const TagRow& row : tagRows) {
        TagSelectorRecord record;
        record.selected = true;
        record.name = QString::fromLatin1(row.name);
        // Looks at the first character: an empty hint becomes an empty string without passing
        // through tr().
        record.comment = *row.comment ? tr(row.comment) : QString();
        record.fillable = row.fillable;
        records.append(record);
    }
}

TagSelectorModel::~TagSelectorModel() = default;

int TagSelectorModel::rowCount(const QModelIndex&) const
{
    return records.size();
}

int TagSelectorModel::columnCount(const QModelIndex&) const
{
    return 3;
}

// The tick column answers for the check state and has no text; columns 1 and 2 have text and no
// check state.
QVariant TagSelectorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= records.size()) return QVariant();
    const TagSelectorRecord& record = records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 1) return record.name;
        if (index.column() == 2) return record.comment;
        break;
    case Qt::CheckStateRole:
        if (index.column() == 0) return record.selected ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::ForegroundRole:
        // The column is not tested, so the colour covers the whole row: Annotator is dark red,
        // Event keeps the view's default.
        if (!record.fillable) return QBrush(Qt::darkRed);
        break;
    default:
        break;
    }
    return QVariant();
}

bool TagSelectorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
    if (index.row() < 0 || index.row() >= records.size()) return false;
    // Only a full check ticks the row; a partial check counts as unticked.
    records[index.row()].selected = value.toInt() == Qt::Checked;
    // This signal carries no index: listeners learn that a tick changed, not which one, and have
    // to ask the model again.
    emit dataChanged();
    return true;
}

QVariant TagSelectorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= records.size()) return QVariant();
        // Rows are numbered from 1, so section 0 reads "1" and section 26 reads "27".
        return QString("%1").arg(section + 1);
    }
    switch (section) {
    case 0:
        return tr("Select");
    case 1:
        return tr("Name");
    case 2:
        return tr("Comment");
    default:
        return QVariant();
    }
}

// No cell is selectable; the box in column 0 is the one part that takes input.
Qt::ItemFlags TagSelectorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 0) return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return Qt::ItemIsEnabled;
}

TagSelectorRecord TagSelectorModel::getConfig(int row) const
{
    // A row out of range yields a default record, recognisable by its empty name.
    if (row < 0 || row >= records.size()) return TagSelectorRecord();
    return records.at(row);
}

// A reset makes views read all rows again. Code that listens only to dataChanged() does not hear
// of it.
void TagSelectorModel::selectAll(bool select)
{
    for (TagSelectorRecord& record : records) record.selected = select;
    beginResetModel();
    endResetModel();
}

void TagSelectorModel::selectByList(const QStringList& names)
{
    // The set absorbs duplicates and makes each lookup cheap. Given "Event" and "Foo", Event ends
    // up ticked and the other rows unticked, while Foo matches no row and is ignored. An empty
    // list unticks everything.
    const QSet<QString> set(names.begin(), names.end());
    for (TagSelectorRecord& record : records) record.selected = set.contains(record.name);
    beginResetModel();
    endResetModel();
}

int TagSelectorModel::getSelectedCount() const
{
    int count = 0;
    for (const TagSelectorRecord& record : records) count += record.selected ? 1 : 0;
    return count;
}

QList<TagSelectorRecord> TagSelectorModel::getSelectedList() const
{
    QList<TagSelectorRecord> list;
    for (const TagSelectorRecord& record : records) {
        if (record.selected) list.append(record);
    }
    return list;
}

// Names come back in table order, not in the order given to selectByList(): passing "Site",
// "Event" returns "Event", "Site".
QStringList TagSelectorModel::getSelectedStringList() const
{
    QStringList list;
    for (const TagSelectorRecord& record : records) {
        if (record.selected) list.append(record.name);
    }
    return list;
}
