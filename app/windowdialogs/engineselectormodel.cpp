#include "app/windowdialogs/engineselectormodel.h"

#include <algorithm>

#include "core/base/enums.h"

int EngineSelectorModel::sortColumn = 0;
Qt::SortOrder EngineSelectorModel::sortOrder = Qt::AscendingOrder;

namespace {

std::string lowered(const std::string& name)
{
    std::string text = name;
    quorvel::toLower(text);
    return text;
}

// Ascending: marked before unmarked (column 0), then by name without
// letter case; descending reverses both.
bool comesFirst(const quorvel::Config* a, const quorvel::Config* b)
{
    const bool ascending = EngineSelectorModel::sortOrder == Qt::AscendingOrder;
    if (EngineSelectorModel::sortColumn == 0 && a->selected != b->selected) {
        return ascending ? a->selected : b->selected;
    }
    const std::string x = lowered(a->name), y = lowered(b->name);
    return ascending ? x < y : y < x;
}

}  // namespace

EngineSelectorModel::EngineSelectorModel(QObject* parent)
    : MyAbstractTableModel(parent)
{
}

void EngineSelectorModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

void EngineSelectorModel::updateConfigList(const std::set<quorvel::ConfigSelection>& selections)
{
    configs = quorvel::configMng.configList(quorvel::chessVariant, selections);
    sortTable();
    resetModel();
}

void EngineSelectorModel::sortTable()
{
    std::sort(configs.begin(), configs.end(), comesFirst);
}

void EngineSelectorModel::sortTable(int column, Qt::SortOrder order)
{
    if ((column != 0 && column != 1) || configs.empty()) return;
    sortColumn = column;
    sortOrder = order;
    sortTable();
}

void EngineSelectorModel::setSelections(const QStringList& names)
{
    for (quorvel::Config* config : configs) {
        config->selected = names.contains(QString::fromStdString(config->name), Qt::CaseSensitive)
                           || names.contains(QString::fromStdString(config->fullName), Qt::CaseSensitive);
    }
    sortTable();
    resetModel();
}

std::vector<quorvel::Config*> EngineSelectorModel::getSelectedList() const
{
    std::vector<quorvel::Config*> list;
    for (quorvel::Config* config : configs) {
        if (config->selected) list.push_back(config);
    }
    return list;
}

int EngineSelectorModel::getSelectedCount() const
{
    return static_cast<int>(std::count_if(configs.begin(), configs.end(),
                                          [](const quorvel::Config* c) { return c->selected; }));
}

quorvel::Config* EngineSelectorModel::getConfig(int row) const
{
    if (row < 0 || row >= static_cast<int>(configs.size())) return nullptr;
    return configs[static_cast<size_t>(row)];
}

void EngineSelectorModel::selectAll(bool on)
{
    for (quorvel::Config* config : configs) config->selected = on;
    resetModel();
    emit dataChanged();
}

QString EngineSelectorModel::getInfoString() const
{
    return tr("selected %1 of %2 engines").arg(getSelectedCount()).arg(rowCount());
}

int EngineSelectorModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(configs.size());
}

int EngineSelectorModel::columnCount(const QModelIndex&) const
{
    return 2;
}

Qt::ItemFlags EngineSelectorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    if (index.column() == 0) return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant EngineSelectorModel::data(const QModelIndex& index, int role) const
{
    const quorvel::Config* config = index.isValid() ? getConfig(index.row()) : nullptr;
    if (!config) return QVariant();
    if (index.column() == 0 && role == Qt::CheckStateRole) return config->selected ? Qt::Checked : Qt::Unchecked;
    if (index.column() == 1 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        return QString::fromStdString(config->name);
    }
    return QVariant();
}

QVariant EngineSelectorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    if (section == 1) return tr("Name");
    return QVariant();
}

bool EngineSelectorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    quorvel::Config* config = index.isValid() ? getConfig(index.row()) : nullptr;
    if (!config || index.column() != 0 || role != Qt::CheckStateRole) return false;
    config->selected = value.toInt() == Qt::Checked;
    emit dataChanged();
    return true;
}
