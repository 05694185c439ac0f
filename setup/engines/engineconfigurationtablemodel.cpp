/*
 * Shows the engines of the current chess variant as a table, one row each, and lets the user edit
 * them in place. The rows are pointers obtained from configMng, so an edit changes the engine's
 * own Config at once and is then saved. The delegate replaces the editor of the protocol column
 * with a combo box and looks engines up in the model's own list, so both agree on what a row
 * means. Reloading and sorting go through a model reset, after which earlier indexes are no longer
 * valid.
 */
#include "setup/engines/engineconfigurationtablemodel.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <functional>

#include "core/base/enums.h"
#include "engine/config/config.h"
#include "engine/config/mixconfig.h"
#include "engine/configs/configmng.h"
#include "uikit/lib/prompts.h"

using quorvel::Config;
using quorvel::configMng;

// Static, so the chosen order is shared by all instances, and a table opened later in the same run
// starts with it.
int EngineConfigurationTableModel::sortColumn = EngineConfigurationTableModel::name;
Qt::SortOrder EngineConfigurationTableModel::sortOrder = Qt::AscendingOrder;

namespace {

// Works on a copy: the stored name keeps its case, and only comparisons ignore it.
std::string lowerName(const Config* config)
{
    std::string text = config->name;
    quorvel::toLower(text);
    return text;
}

// The one-pixel outline makes a 14 by 14 rectangle cover 15 by 15 pixels, so it fits the 16-pixel
// image with the last row and column left transparent.
QPixmap colorSwatch(unsigned argb)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor::fromRgba(argb));
    painter.drawRect(0, 0, 14, 14);
    return pixmap;
}

}  // namespace

// ---- delegate ----

EngineConfigurationDelegate::EngineConfigurationDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Returns null while no list has been set or when the row is out of range. The editor methods
// below then fall back to the base class.
Config* EngineConfigurationDelegate::configAt(int row) const
{
    if (!configList || row < 0 || row >= static_cast<int>(configList->size())) return nullptr;
    return (*configList)[static_cast<size_t>(row)];
}

QWidget* EngineConfigurationDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    // The combo box starts empty; setEditorData adds its entries.
    if (index.isValid() && index.column() == EngineConfigurationTableModel::protocol) return new QComboBox(parent);
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void EngineConfigurationDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    Config* config = configAt(index.row());
    if (index.column() != EngineConfigurationTableModel::protocol || !combo || !config) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    for (const std::string& name : quorvel::protocolList()) combo->addItem(QString::fromStdString(name));
    // The enum value doubles as the position in the combo box, here and in setModelData.
    // protocolList must therefore keep the order of the Protocol values, or a different protocol
    // would be shown and stored.
    if (static_cast<int>(config->protocol) < 3) combo->setCurrentIndex(static_cast<int>(config->protocol));
}

// For the protocol column the choice goes straight into the Config and is saved here. The model's
// setData, which parses text, is bypassed.
void EngineConfigurationDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                               const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    Config* config = configAt(index.row());
    if (index.column() != EngineConfigurationTableModel::protocol || !combo || !config) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // -1 means that nothing is selected, and the engine keeps its protocol.
    if (combo->currentIndex() < 0) return;
    config->protocol = static_cast<quorvel::Protocol>(combo->currentIndex());
    configMng.save();
}

// ---- model ----

EngineConfigurationTableModel::EngineConfigurationTableModel(EngineConfigurationDelegate* delegate_,
                                                             QObject* parent)
    : MyAbstractTableModel(parent)
    , delegate(delegate_)
{
    updateConfigList();
}

// Used at construction, after an engine reset and after a rename. Assigning and sorting both
// happen between begin and end, so a view never sees a half-built list.
void EngineConfigurationTableModel::updateConfigList()
{
    std::vector<Config*> list = configMng.configList(quorvel::chessVariant);
    beginResetModel();
    configList = std::move(list);
    sortList();
    endResetModel();
    // The delegate gets the address of the vector, not a copy, so later reloads and sorts reach it
    // without another step. It must not be used after the model is gone.
    if (delegate) delegate->configList = &configList;
}

void EngineConfigurationTableModel::onEnginesReset()
{
    updateConfigList();   // a reset of its own
}

void EngineConfigurationTableModel::sortTable(int column, Qt::SortOrder order)
{
    // An empty list returns before the new order is stored, so the previous column and direction
    // stay in force.
    if (column >= columnTotal || configList.empty()) return;
    sortColumn = column;
    sortOrder = order;
    beginResetModel();
    sortList();
    endResetModel();
}

// Runs inside a reset begun by the caller, because it moves rows without telling the views. Elo
// ties are settled by protocol and then by name: two engines at 2800 with the same protocol end up
// in name order, ignoring case.
void EngineConfigurationTableModel::sortList()
{
    auto protocolName = [](const Config* c) { return quorvel::nameFromProtocol(c->protocol); };
    auto byName = [](const Config* a, const Config* b) { return lowerName(a) < lowerName(b); };
    auto byProtocol = [&](const Config* a, const Config* b) {
        const std::string pa = protocolName(a), pb = protocolName(b);
        if (pa != pb) return pa < pb;
        return byName(a, b);
    };
    // Every lambda has a type of its own; std::function lets one variable hold whichever the
    // switch picks.
    std::function<bool(const Config*, const Config*)> less;
    switch (sortColumn) {
    case name: less = byName; break;
    case protocol: less = byProtocol; break;
    case elo:
        // The copy of byProtocol still refers to the local lambdas above, so this comparison must
        // not be kept beyond the function.
        less = [byProtocol](const Config* a, const Config* b) {
            if (a->elo != b->elo) return a->elo < b->elo;
            return byProtocol(a, b);
        };
        break;
    case color: less = [](const Config* a, const Config* b) { return a->color < b->color; }; break;
    case command: less = [](const Config* a, const Config* b) { return a->command < b->command; }; break;
    case workingFolder:
        less = [](const Config* a, const Config* b) { return a->workingFolder < b->workingFolder; };
        break;
    // The column is still remembered by sortTable, but the rows stay in the order they had.
    default: return;   // GPU: no key
    }
    if (sortOrder == Qt::AscendingOrder) {
        std::sort(configList.begin(), configList.end(), less);
    } else {
        // Descending order swaps the arguments instead of negating the result. A negated less
        // would call equal elements smaller than each other, which std::sort does not allow. The
        // tie-breakers are reversed along with the main key.
        std::sort(configList.begin(), configList.end(), [&less](const Config* a, const Config* b) { return less(b, a); });
    }
}

// The pointer is not owned by the caller. Null marks a row outside the list, and callers test for
// it.
Config* EngineConfigurationTableModel::getConfig(int row) const
{
    if (row < 0 || row >= static_cast<int>(configList.size())) return nullptr;
    return configList[static_cast<size_t>(row)];
}

int EngineConfigurationTableModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(configList.size());
}

int EngineConfigurationTableModel::columnCount(const QModelIndex&) const
{
    return columnTotal;
}

Qt::ItemFlags EngineConfigurationTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    const Config* config = getConfig(index.row());
    // Net engines can be selected but not edited, and their GPU box cannot be toggled either.
    if (!config || config->netEngine) return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    if (index.column() == gpu) result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant EngineConfigurationTableModel::data(const QModelIndex& index, int role) const
{
    // An invalid index and a row outside the list both end as a null config, so one test covers
    // them.
    const Config* config = index.isValid() ? getConfig(index.row()) : nullptr;
    if (!config) return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case name: return QString::fromStdString(config->name);
        case protocol:
            return config->protocol == quorvel::Protocol::none
                       ? QString()
                       : QString::fromStdString(quorvel::nameFromProtocol(config->protocol));
        case elo:
            if (role == Qt::EditRole) return config->elo;
            // An Elo of 0 counts as unknown and is shown blank, while the editor above still
            // receives the number 0.
            return config->elo > 0 ? QVariant(config->elo) : QVariant();
        case command: return QString::fromStdString(config->command);
        case workingFolder: return QString::fromStdString(config->workingFolder);
        default: return QVariant();
        }
    case Qt::CheckStateRole:
        // The GPU column has no text, only this box. The other columns must return an empty value,
        // or the view would draw a box there too.
        if (column == gpu) return config->gpu ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DecorationRole:
        // A net engine whose details have not arrived has no colour yet.
        if (column == color && !(config->netEngine && config->detailsPending)) return colorSwatch(config->color);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == name) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == protocol || column == elo) return int(Qt::AlignCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant EngineConfigurationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Rows are numbered from 1: section 0 shows "1".
    if (orientation == Qt::Vertical) return QString("%1").arg(section + 1);
    switch (section) {
    case name: return tr("Name");
    case protocol: return tr("Protocol");
    case gpu: return tr("GPU");
    case elo: return tr("Elo");
    case color: return tr("Color");
    case command: return tr("Command");
    case workingFolder: return tr("Working Folder");
    default: return QVariant();
    }
}

// Combinations name their members: they follow the rename, or they would
// play on without that member.
void EngineConfigurationTableModel::renameMembers(const std::string& oldName, const std::string& newName)
{
    // Both names are turned into keys before comparing, so a member matches even if it is spelled
    // differently but has the same key. It then takes newName as typed. Nothing is saved here;
    // setData does that once at its end.
    const std::string oldKey = quorvel::ConfigMng::toKey(oldName);
    for (Config* mix : configMng.configList(quorvel::ChessVariant::unknown, {quorvel::ConfigSelection::mix})) {
        for (quorvel::MixConfig& member : mix->engines) {
            if (quorvel::ConfigMng::toKey(member.name) == oldKey) member.name = newName;
        }
    }
}

// Handles typed text and the GPU box alike, since the role is ignored. Values are checked first: a
// refused one leaves the engine unchanged and brings up a message, an accepted one is followed by
// a save.
bool EngineConfigurationTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const int column = index.column();
    // Colour is changed only through doubleClick.
    if (!index.isValid() || column == color) return false;
    Config* config = getConfig(index.row());
    if (!config) return false;

    QString errorMsg;
    const QString text = value.toString();
    // Only the working folder may be cleared. The GPU box passes this test in both states, because
    // unchecked arrives as "0", not as empty text.
    if (text.isEmpty() && column != workingFolder) {
        errorMsg = column == protocol ? tr("Incorrect protocol string") : tr("String cannot be empty");
    } else {
        switch (column) {
        case protocol: {
            const auto p = quorvel::protocolFromString(text.toStdString());
            if (p == quorvel::Protocol::none) {
                errorMsg = tr("Incorrect protocol string");
            } else {
                config->protocol = p;
            }
            break;
        }
        case gpu: config->gpu = value.toInt() != 0; break;
        // Text that is no number converts to 0, and negative input is raised to 0: "-5" stores 0,
        // which the table shows as blank.
        case elo: config->elo = std::max(0, value.toInt()); break;
        case command: config->command = text.toStdString(); break;
        case workingFolder: config->workingFolder = text.toStdString(); break;
        case name: {
            const std::string newName = text.toStdString();
            std::string key = newName;
            quorvel::toLower(key);
            // The engine itself is skipped, so changing only the case of its name, "Fish" to
            // "fish", is not reported as taken.
            for (const Config* other : configList) {
                if (other != config && lowerName(other) == key) {
                    errorMsg = tr("Name is taken by another engine");
                    break;
                }
            }
            // An engine of another variant is not in this list but holds its
            // name all the same: the rename would fail without a word.
            if (errorMsg.isEmpty() && key != lowerName(config) && configMng.isNameExistent(newName)) {
                errorMsg = tr("Name is taken by another engine");
            }
            // A copy, because the rename may overwrite config->name while renameMembers still
            // needs the old one.
            const std::string oldName = config->name;
            if (errorMsg.isEmpty() && configMng.renameEngine(oldName, newName)) {
                renameMembers(oldName, newName);
                // The new name can change the sort position, so the list is fetched and sorted
                // again. From here on index may point at a different engine.
                updateConfigList();
            }
            break;
        }
        default: break;
        }
    }

    if (!errorMsg.isEmpty()) {
        prompts::warning(nullptr, tr("Error"), errorMsg);
    } else {
        configMng.save();
    }
    return true;
}

// Acts on the colour column alone, and works on net engines too, since it does not consult flags.
void EngineConfigurationTableModel::doubleClick(const QModelIndex& index)
{
    if (index.column() != color) return;
    Config* config = getConfig(index.row());
    if (!config) return;
    const QColor picked = prompts::colour(nullptr, QColor::fromRgba(config->color));
    // With no valid colour returned, nothing is changed or saved.
    if (!picked.isValid()) return;
    config->color = picked.rgb() | 0xff000000u;
    configMng.save();
    // A reset around no change makes the views read every cell again, including the new swatch.
    // The rows are not sorted here, so the engine keeps its place even when colour is the sort
    // column.
    beginResetModel();
    endResetModel();
}
