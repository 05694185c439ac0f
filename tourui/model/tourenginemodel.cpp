#include "tourui/model/tourenginemodel.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QPoint>
#include <QStringList>

#include <algorithm>
#include <set>

#include "core/base/enums.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"

int TourEngineModel::sortColumn = 0;
Qt::SortOrder TourEngineModel::sortOrder = Qt::AscendingOrder;

namespace {

const char* const mimeType = "text/string";
const int columnName = 3;
const int columnElo = 4;

std::string lowerName(const quorvel::Config* config)
{
    std::string name = config->name;
    quorvel::toLower(name);
    return name;
}

}  // namespace

TourEngineModel::TourEngineModel(QObject* parent, bool load)
    : MyAbstractTableModel(parent)
{
    if (load) updateConfigList(false);
}

void TourEngineModel::updateConfigList(bool noCombinations)
{
    using quorvel::ConfigSelection;
    std::set<ConfigSelection> kinds{ ConfigSelection::human, ConfigSelection::uci, ConfigSelection::wb,
                                     ConfigSelection::netEngine };
    if (!noCombinations) kinds.insert(ConfigSelection::mix);
    configList = quorvel::configMng.configList(quorvel::chessVariant, kinds);
    sortList();
    beginResetModel();
    endResetModel();
}

void TourEngineModel::addConfig(quorvel::Config* config)
{
    if (!config) return;
    configList.push_back(config);
    beginResetModel();
    endResetModel();
}

void TourEngineModel::remove(const std::string& name)
{
    auto it = std::find_if(configList.begin(), configList.end(),
                           [&name](const quorvel::Config* c) { return c->name == name; });
    if (it == configList.end()) return;
    configList.erase(it);
    beginResetModel();
    endResetModel();
}

bool TourEngineModel::isExist(const std::string& name) const
{
    return std::any_of(configList.begin(), configList.end(),
                       [&name](const quorvel::Config* c) { return c->name == name; });
}

std::string TourEngineModel::getEngineName(int row) const
{
    if (row < 0 || row >= static_cast<int>(configList.size())) return std::string();
    return configList[static_cast<size_t>(row)]->name;
}

void TourEngineModel::sortTable(int column, Qt::SortOrder order)
{
    if (column < 2 || column > columnElo || configList.empty()) return;
    sortColumn = column;
    sortOrder = order;
    sortList();
    beginResetModel();
    endResetModel();
}

void TourEngineModel::sortList()
{
    const bool ascending = sortOrder == Qt::AscendingOrder;
    auto byName = [ascending](const quorvel::Config* a, const quorvel::Config* b) {
        return ascending ? lowerName(a) < lowerName(b) : lowerName(b) < lowerName(a);
    };
    if (sortColumn == columnName) {
        std::stable_sort(configList.begin(), configList.end(), byName);
    } else if (sortColumn == columnElo) {
        std::stable_sort(configList.begin(), configList.end(),
                         [ascending, byName](const quorvel::Config* a, const quorvel::Config* b) {
                             if (a->elo != b->elo) return ascending ? a->elo < b->elo : a->elo > b->elo;
                             return byName(a, b);
                         });
    }
    // Other columns have no key: the list keeps its order.
}

int TourEngineModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(configList.size());
}

int TourEngineModel::columnCount(const QModelIndex&) const
{
    return 5;
}

QVariant TourEngineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(configList.size())) return QVariant();
    const quorvel::Config* config = configList[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == columnName) return QString::fromStdString(config->name);
        if (index.column() == columnElo && config->elo > 0) return config->elo;
        return QVariant();
    case Qt::ForegroundRole:
        if (config->isHuman()) return QColor(Qt::darkGreen);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == columnElo) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TourEngineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    switch (section) {
    case 0: return tr("Time Id");
    case 1: return tr("Locked");
    case 2: return tr("G");
    case 3: return tr("Name");
    case 4: return tr("Elo");
    default: return QVariant();
    }
}

QStringList TourEngineModel::mimeTypes() const
{
    return QStringList() << mimeType;
}

QMimeData* TourEngineModel::mimeData(const QModelIndexList& indexes) const
{
    auto* mime = new QMimeData();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    std::set<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.row() < 0 || index.column() < 0 || !index.model()) continue;
        if (index.row() >= static_cast<int>(configList.size()) || !rows.insert(index.row()).second) continue;
        const quorvel::Config* config = configList[static_cast<size_t>(index.row())];
        stream << QString::fromStdString(config->fullName) << index.data(Qt::UserRole + 1).toPoint()
               << QString::fromStdString(config->name) << static_cast<qint32>(config->elo);
    }
    mime->setData(mimeType, bytes);
    return mime;
}

bool TourEngineModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&)
{
    if (!data || !data->hasFormat(mimeType)) return false;
    if (action == Qt::IgnoreAction) return true;
    QByteArray bytes = data->data(mimeType);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    bool added = false;
    while (!stream.atEnd()) {
        QString fullName, name;
        QPoint point;
        qint32 elo = 0;
        stream >> fullName >> point >> name >> elo;
        if (stream.status() != QDataStream::Ok) break;
        // A network engine's full name is not the one it is listed under.
        quorvel::Config* config = quorvel::configMng.get(fullName.toStdString());
        if (!config) config = quorvel::configMng.get(name.toStdString());
        if (config) {
            configList.push_back(config);
            added = true;
        }
    }
    if (added) {
        sortList();
        beginResetModel();
        endResetModel();
    }
    emit dataChanged();
    return true;
}

Qt::ItemFlags TourEngineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}
