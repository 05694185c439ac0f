#include "ics/ui/icsplayercombo.h"

#include <QAbstractListModel>
#include <QComboBox>

#include "ics/core/icsmng.h"

namespace {

// The players as the box shows them, each text made when asked for.
class PlayerChoiceModel : public QAbstractListModel {
public:
    PlayerChoiceModel(const QList<IcsPlayer>& players, QObject* parent)
        : QAbstractListModel(parent), players(players)
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : players.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= players.size()) return QVariant();
        const IcsPlayer& player = players.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::EditRole) return IcsMng::playerChoiceText(player);
        if (role == Qt::UserRole) return player.name;
        return QVariant();
    }

private:
    const QList<IcsPlayer> players;
};

}  // namespace

void fillServerPlayers(QComboBox* box, const QString& current)
{
    // The row is known only once the choices are made: passed beside them
    // as an argument it could be read first.
    int currentRow = -1;
    const QList<IcsPlayer> players = icsMng.playerChoices(current, &currentRow);
    // The box deletes its old model, whose parent it is.
    box->setModel(new PlayerChoiceModel(players, box));
    if (currentRow >= 0) box->setCurrentIndex(currentRow);
}
