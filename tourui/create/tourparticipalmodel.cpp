/*
 * Shows and edits the per-engine tournament settings, which live in tourMng's maps and set under
 * the engine's name, not in the rows. The model reads them on each data() call and stores the
 * gauntlet tick itself, while the delegate's combo boxes write timer and locked side straight to
 * the maps. A missing entry stands for the default, so reading, editing and erasing have to agree
 * on what that default is.
 */
#include "tourui/create/tourparticipalmodel.h"

#include <QColor>
#include <QComboBox>

#include "core/base/enums.h"
#include "engine/config/config.h"
#include "game/tourmng/tourmng.h"

namespace {

// Column 3 has no constant here: data() leaves its text, like that of the Elo column, to
// TourEngineModel.
const int columnTimer = 0;
const int columnLocked = 1;
const int columnGauntlet = 2;
const int columnElo = 4;
// Ids are stored from 0 to 9 and shown as 1 to 10.
const int timerChoices = 10;

std::map<std::string, int32_t>& timerMap()
{
    // The game manager's map is the one edited and played; the definition's
    // copy follows it when the tournament is saved or started.
    return tourMng.GameMng::playerTimerIdMap;
}

}  // namespace

TourParticipalModel::TourParticipalModel(QObject* parent)
    : TourEngineModel(parent, false)
{
}

int TourParticipalModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(configList.size());
}

QVariant TourParticipalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(configList.size())) return QVariant();
    const quorvel::Config* config = configList[static_cast<size_t>(index.row())];
    const std::string& name = config->name;
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == columnTimer) {
            auto it = timerMap().find(name);
            // An engine without an entry shows timer 1, the same as a stored 0; a stored 3 shows
            // as 4.
            return it == timerMap().end() ? 1 : it->second + 1;
        }
        if (column == columnLocked) {
            auto it = tourMng.lockedSideMap.find(name);
            const quorvel::Side side = it == tourMng.lockedSideMap.end() ? quorvel::Side::none : it->second;
            return QString::fromStdString(quorvel::side2String(side, false));
        }
        if (column == columnGauntlet) return QVariant();
        return TourEngineModel::data(index, role);

    case Qt::TextAlignmentRole:
        if (column == columnTimer || column == columnLocked) return int(Qt::AlignCenter);
        return TourEngineModel::data(index, role);

    case Qt::BackgroundRole: {
        // Settings are kept by name, so two rows with one name share them. Such rows turn light
        // red in every column, because this test precedes the column colours.
        int count = 0;
        for (const quorvel::Config* c : configList) count += c->name == name ? 1 : 0;
        if (count > 1) return QColor(255, 200, 200);
        if (column == columnTimer) return QColor(255, 200, 255);
        if (column == columnLocked) return QColor(255, 255, 200);
        if (column == columnGauntlet) return QColor(200, 255, 255);
        return QVariant();
    }

    case Qt::CheckStateRole: {
        if (column != columnGauntlet) return QVariant();
        // For a repeated name the tick appears on its first row alone: with rows A, B, A and A in
        // the set, row 0 is checked and row 2 is not.
        bool first = true;
        for (int row = 0; row < index.row(); ++row) {
            if (configList[static_cast<size_t>(row)]->name == name) first = false;
        }
        return first && tourMng.gauntletNameSet.count(name) ? Qt::Checked : Qt::Unchecked;
    }

    case Qt::ForegroundRole:
        return TourEngineModel::data(index, role);

    default:
        return QVariant();
    }
}

bool TourParticipalModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() > columnElo) return false;
    // Other edits that get this far report success without storing anything here; timer and locked
    // side are written by TourEngineDelegate::setModelData.
    if (role != Qt::CheckStateRole || index.column() != columnGauntlet) return true;
    if (index.row() >= static_cast<int>(configList.size())) return true;
    const std::string name = configList[static_cast<size_t>(index.row())]->name;
    if (value.toInt() == Qt::Checked) {
        tourMng.gauntletNameSet.insert(name);
    } else {
        tourMng.gauntletNameSet.erase(name);
    }
    // A full reset makes attached views read all rows again, and they lose their selection and
    // current index with it.
    beginResetModel();
    endResetModel();
    emit dataChanged();
    return true;
}

Qt::ItemFlags TourParticipalModel::flags(const QModelIndex& index) const
{
    // An invalid index stands for the area outside the rows, which accepts drops too.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    const Qt::ItemFlags common = Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    switch (index.column()) {
    case columnTimer:
    case columnLocked:
        return common | Qt::ItemIsEditable;
    case columnGauntlet:
        return common | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    default:
        return common | Qt::ItemIsSelectable;
    }
}

// ---- the editors of "Time Id" and "Locked" ----

TourEngineDelegate::TourEngineDelegate(TourParticipalModel* model, QWidget* parent)
    : QStyledItemDelegate(parent)
    , participants(model)
{
}

// setEditorData and setModelData use the positions 0, 1 and 2 as plain numbers, so a change of
// order here must be made there as well.
const QStringList& TourEngineDelegate::sideChoices()
{
    static const QStringList choices{ "black", "white", "none" };
    return choices;
}

QWidget* TourEngineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    if (index.isValid() && (index.column() == columnTimer || index.column() == columnLocked)) {
        // Created empty; setEditorData adds the choices.
        return new QComboBox(parent);
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TourEngineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !index.isValid() || (index.column() != columnTimer && index.column() != columnLocked)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const std::string name = participants ? participants->getEngineName(index.row()) : std::string();
    if (index.column() == columnLocked) {
        combo->addItems(sideChoices());
        int current = 2;
        auto it = tourMng.lockedSideMap.find(name);
        if (!name.empty() && it != tourMng.lockedSideMap.end()) {
            current = it->second == quorvel::Side::white ? 1 : it->second == quorvel::Side::black ? 0 : 2;
        }
        combo->setCurrentIndex(current);
        return;
    }
    // The combo index equals the stored id, one below its label. A missing or out-of-range id
    // selects the first entry.
    for (int i = 1; i <= timerChoices; ++i) combo->addItem(QString::number(i));
    int current = 0;
    auto it = timerMap().find(name);
    if (!name.empty() && it != timerMap().end() && it->second >= 0 && it->second < timerChoices) current = it->second;
    combo->setCurrentIndex(current);
}

void TourEngineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !index.isValid() || (index.column() != columnTimer && index.column() != columnLocked)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const std::string name = participants ? participants->getEngineName(index.row()) : std::string();
    if (name.empty()) return;
    const int choice = combo->currentIndex();
    if (index.column() == columnLocked) {
        // No entry means no locked side, so "none" removes the name instead of storing a value.
        if (choice == 0 || choice == 1) {
            tourMng.lockedSideMap[name] = choice == 1 ? quorvel::Side::white : quorvel::Side::black;
        } else {
            tourMng.lockedSideMap.erase(name);
        }
        return;
    }
    // Index 0 is the default and is kept as a missing entry. Picking "4" gives index 3, which is
    // stored as 3 and shown by data() as 3 + 1 = 4.
    if (choice <= 0) {
        timerMap().erase(name);
    } else if (choice < timerChoices) {
        timerMap()[name] = choice;
    }
}
