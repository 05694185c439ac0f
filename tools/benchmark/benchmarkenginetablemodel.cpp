/*
 * Lists the configured engines that can be run locally, with their name, benchmark parameters and
 * command. The constructor collects pointers from the global configuration list once, and the
 * table works on that selection from then on. Cell reads and edits go through configAt(), so an
 * edit changes the shared configuration itself and is saved at once. Sorting reorders only the
 * pointers, and the last column and order are kept for all instances.
 */
#include "tools/benchmark/benchmarkenginetablemodel.h"

#include <algorithm>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"

namespace {
// Shared by every instance: a window opened later sorts as the last did.
int sortColumn = 0;
Qt::SortOrder sortOrder = Qt::AscendingOrder;
}  // namespace

BenchmarkEngineTableModel::BenchmarkEngineTableModel(QObject* parent) : MyAbstractTableModel(parent)
{
    // The rows are a snapshot: an engine configured later does not appear in an existing model.
    // The configurations must stay alive as long as the model, because only their pointers are
    // held.
    const int n = static_cast<int>(quorvel::configMng.size());
    for (int i = 0; i < n; i++) {
        quorvel::Config* config = quorvel::configMng.getAt(i);
        // An engine lent by another computer has no program here: its line
        // would be the parameters alone, run as a command of their own.
        if (!config || config->isHuman() || config->netEngine) continue;
        // Kept in memory; the engines file gets it with the next save.
        if (config->benchmark.empty()) config->benchmark = defaultParameters(config->detectEngineFamily());
        configs.push_back(config);
    }
}

const char* BenchmarkEngineTableModel::defaultParameters(int engineFamily)
{
    return engineFamily == quorvel::Config::familyLc0 ? "benchmark" : "bench";
}

int BenchmarkEngineTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would be a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(configs.size());
}

int BenchmarkEngineTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

quorvel::Config* BenchmarkEngineTableModel::configAt(int row) const
{
    // The sign is checked before the cast, since -1 as size_t would become a huge index.
    if (row < 0 || row >= static_cast<int>(configs.size())) return nullptr;
    return configs[static_cast<size_t>(row)];
}

Qt::ItemFlags BenchmarkEngineTableModel::flags(const QModelIndex& index) const
{
    // An invalid index stands for the area outside the rows, which accepts drops only.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == parametersColumn) f |= Qt::ItemIsEditable;
    return f;
}

QVariant BenchmarkEngineTableModel::data(const QModelIndex& index, int role) const
{
    const quorvel::Config* config = index.isValid() ? configAt(index.row()) : nullptr;
    if (!config) return QVariant();
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    // The edit role gets the same text as the display role, so an editor opens with the current
    // parameters.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    switch (index.column()) {
    case nameColumn:
        return QString::fromStdString(config->name);
    case parametersColumn:
        return QString::fromStdString(config->benchmark);
    case cmdColumn:
        return QString::fromStdString(config->command);
    default:
        return QVariant();
    }
}

bool BenchmarkEngineTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    quorvel::Config* config = index.isValid() ? configAt(index.row()) : nullptr;
    if (!config || index.column() != parametersColumn) return false;
    const std::string text = value.toString().toStdString();
    // Unchanged text returns false and avoids writing the file. An empty text is accepted, but the
    // next model built will fill in the family's default again.
    if (text == config->benchmark) return false;
    config->benchmark = text;
    quorvel::configMng.save();
    return true;
}

QVariant BenchmarkEngineTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    switch (section) {
    case nameColumn:
        return tr("Name");
    case parametersColumn:
        return tr("Parameters");
    case cmdColumn:
        return tr("Cmd");
    default:
        return QVariant();
    }
}

void BenchmarkEngineTableModel::sortTable(int column, Qt::SortOrder order)
{
    // A refused column or an empty table leaves the remembered sorting untouched.
    if (column < 0 || column > 2 || configs.empty()) return;
    sortColumn = column;
    sortOrder = order;
    // Names compare without regard to case, parameters and commands exactly as written.
    auto key = [column](const quorvel::Config* c) {
        if (column == nameColumn) return QString::fromStdString(c->name).toLower().toStdString();
        return column == parametersColumn ? c->benchmark : c->command;
    };
    const bool descending = order == Qt::DescendingOrder;
    beginResetModel();
    std::sort(configs.begin(), configs.end(), [&](const quorvel::Config* a, const quorvel::Config* b) {
        // Descending order swaps the operands instead of negating the result. A negated "less"
        // would be true for equal keys, which breaks the strict ordering std::sort requires.
        return descending ? key(b) < key(a) : key(a) < key(b);
    });
    endResetModel();
}

void BenchmarkEngineTableModel::sortTable()
{
    // Before any sort has been made this means by name, ascending.
    sortTable(sortColumn, sortOrder);
}
