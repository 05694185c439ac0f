/*
 * Answers the views' questions about four flat tables straight from icsMng. The base class checks
 * the index, folds the edit role into the display role and passes the rest to the table's own
 * cell, which picks the value, alignment or colour for that role. Headings go through title in the
 * same way. Sorting is passed on to icsMng, which owns the lists, so row numbers here are
 * positions in its current order and hold only until that order changes.
 */
#include "ics/ui/icstablemodels.h"

#include <QColor>

#include "core/base/enums.h"
#include "engine/player/player.h"
#include "ics/core/icsmng.h"

namespace {

const int alignLeft = Qt::AlignLeft | Qt::AlignVCenter;
const int alignRight = Qt::AlignRight | Qt::AlignVCenter;
const int alignCentre = Qt::AlignHCenter | Qt::AlignVCenter;

// A rating of zero or less leaves the cell empty instead of showing a number; 1500 stays a number.
QVariant rating(int elo)
{
    return elo > 0 ? QVariant(elo) : QVariant(QString());
}

// Minutes, then the increment in seconds: 3 and 2 give "3/2".
QString timer(int minutes, int seconds)
{
    return QStringLiteral("%1/%2").arg(minutes).arg(seconds);
}

// The user's part in a shown game: 0 not shown, 1 watching, 2 playing.
int shownAs(int gameNumber)
{
    // A game missing from icsMng's shown games gives 0; one found gives 2 when its playing flag is
    // set, otherwise 1.
    const std::optional<IcsShowingGame> shown = icsMng.showing_find(gameNumber);
    return !shown ? 0 : shown->playing ? 2 : 1;
}

}  // namespace

QModelIndex IcsTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // The index carries only row and column, with no pointer to a record, because the lists can
    // change under it.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex IcsTableModel::parent(const QModelIndex&) const
{
    // No cell has a parent, which makes the model a flat table.
    return QModelIndex();
}

Qt::ItemFlags IcsTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant IcsTableModel::data(const QModelIndex& index, int role) const
{
    // The counts are read now, not when the index was made: a list may have shrunk since, and cell
    // relies on this check before it reads a row.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return QVariant();
    // Both roles give the same value, so the cell methods need to handle only the display role.
    if (role == Qt::EditRole) role = Qt::DisplayRole;
    return cell(index.row(), index.column(), role);
}

QVariant IcsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Rows are numbered from 1: section 0 shows 1. The numbers belong to positions, not to
    // records, so they stay in place when the list is sorted.
    if (orientation == Qt::Vertical) return numberedRows() ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount()) return QVariant();
    const QString text = title(section);
    // A column whose title is empty gets no heading text at all.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// ---- games ----

int IcsGameTableModel::rowCount(const QModelIndex&) const
{
    return icsMng.gameList.size();
}

int IcsGameTableModel::columnCount(const QModelIndex&) const
{
    // Nine titled columns and a tenth without a title, for the game's state. A new column needs
    // its case in title and in cell, and the default branches moved along.
    return 10;
}

void IcsGameTableModel::sort(int column, Qt::SortOrder order)
{
    icsMng.game_sort(column, order);
}

QString IcsGameTableModel::title(int column) const
{
    switch (column) {
    case 0: return tr("Id");
    case 1: return tr("White");
    case 2: return tr("Elo");
    case 3: return tr("Black");
    case 4: return tr("Elo");
    case 5: return tr("Timer");
    case 6: return tr("Rated");
    case 7: return tr("Type");
    case 8: return tr("Length");
    default: return QString();
    }
}

QVariant IcsGameTableModel::cell(int row, int column, int role) const
{
    // A reference into the live list, good only for this call.
    const IcsGame& g = icsMng.gameList.at(row);
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0: return g.gameNumber;
        case 1: return g.white;
        case 2: return rating(g.whiteElo);
        case 3: return g.black;
        case 4: return rating(g.blackElo);
        case 5: return timer(g.baseMinutes, g.incrementSeconds);
        case 6: return g.rated ? tr("yes") : tr("no");
        case 7: return g.type;
        case 8: return g.moveNumber;
        default: {
            // Private wins over the shown state, here and in both colour roles below.
            if (g.isPrivate) return tr("private");
            const int shown = shownAs(g.gameNumber);
            return shown == 2 ? tr("playing") : shown == 1 ? tr("watching") : QString();
        }
        }
    // White's name leans right and Black's left, so both sit against the rating column between
    // them.
    case Qt::TextAlignmentRole:
        switch (column) {
        case 0:
        case 1: return alignRight;
        case 3:
        case 7:
        case 9: return alignLeft;
        default: return alignCentre;
        }
    // A game being played gets white text, readable only on the dark blue of the background role;
    // the two conditions must stay the same. A watched game gets blue text on the normal
    // background.
    case Qt::ForegroundRole: {
        if (g.isPrivate) return QColor(100, 100, 100);
        const int shown = shownAs(g.gameNumber);
        if (shown == 2) return QColor(Qt::white);
        if (shown == 1) return QColor(Qt::blue);
        return QVariant();
    }
    case Qt::BackgroundRole:
        return !g.isPrivate && shownAs(g.gameNumber) == 2 ? QVariant(QColor(Qt::darkBlue)) : QVariant();
    default:
        return QVariant();
    }
}

// ---- players ----

int IcsPlayerTableModel::rowCount(const QModelIndex&) const
{
    return icsMng.playerList.size();
}

int IcsPlayerTableModel::columnCount(const QModelIndex&) const
{
    return 4;
}

void IcsPlayerTableModel::sort(int column, Qt::SortOrder order)
{
    icsMng.player_sort(column, order);
}

QString IcsPlayerTableModel::title(int column) const
{
    switch (column) {
    case 0: return tr("Player");
    case 1: return tr("Elo");
    case 2: return tr("Type");
    default: return QString();
    }
}

QVariant IcsPlayerTableModel::cell(int row, int column, int role) const
{
    // Alignment depends on the column alone, so it is answered before the player is fetched.
    if (role == Qt::TextAlignmentRole) return column == 1 ? alignCentre : alignLeft;
    if (role != Qt::DisplayRole) return QVariant();
    const IcsPlayer p = icsMng.player_at(row);
    switch (column) {
    case 0: return p.name;
    case 1: return rating(p.elo);
    case 2: return p.type;
    default: return QVariant();
    }
}

// ---- seeks ----

int IcsSeekingPlayerTableModel::rowCount(const QModelIndex&) const
{
    return icsMng.seekingList.size();
}

int IcsSeekingPlayerTableModel::columnCount(const QModelIndex&) const
{
    // Six titled columns and a last one without a title, which tells how an attempt to take the
    // seek went.
    return 7;
}

void IcsSeekingPlayerTableModel::sort(int column, Qt::SortOrder order)
{
    icsMng.sortSeekingPlayerList(column, order);
}

QString IcsSeekingPlayerTableModel::title(int column) const
{
    switch (column) {
    case 0: return tr("Player");
    case 1: return tr("Elo");
    case 2: return tr("Rated");
    case 3: return tr("Type");
    case 4: return tr("Timer");
    case 5: return tr("Created at");
    default: return QString();
    }
}

QVariant IcsSeekingPlayerTableModel::cell(int row, int column, int role) const
{
    if (role == Qt::TextAlignmentRole) return column == 0 ? alignLeft : alignCentre;
    const SeekingPlayer s = icsMng.seeking_at(row);
    // A seek that is not valid leaves its whole row blank.
    if (!s.isValid()) return QVariant();
    if (role == Qt::ForegroundRole) {
        // The user's own seek keeps its colour whatever its try state; for the others, failed is
        // light grey and trying is dark green. States 0 and 3 keep the view's colour.
        if (s.mine) return QColor(Qt::darkRed);
        if (s.tryState == 2) return QColor(Qt::lightGray);
        if (s.tryState == 1) return QColor(Qt::darkGreen);
        return QVariant();
    }
    if (role != Qt::DisplayRole) return QVariant();
    // Indexed by tryState, so the order of the texts is fixed: 0 nothing, 1 trying, 2 failed, 3
    // succeeded.
    static const QString tryStates[] = {QString(), tr("trying"), tr("failed"), tr("sucessed")};
    switch (column) {
    case 0: return s.name;
    case 1: return rating(s.elo);
    case 2: return s.rated ? tr("rated") : tr("unrated");
    case 3: return s.type;
    case 4: return timer(s.baseMinutes, s.incrementSeconds);
    case 5: return s.createdAt.toString(QStringLiteral("hh:mm"));
    // The range check guards the array: a state outside 0 to 3 shows an empty text.
    default: return s.tryState >= 0 && s.tryState <= 3 ? tryStates[s.tryState] : QString();
    }
}

// ---- results ----

int IcsResultTableViewModel::rowCount(const QModelIndex&) const
{
    return icsMng.gameResult_count();
}

int IcsResultTableViewModel::columnCount(const QModelIndex&) const
{
    return 9;
}

QString IcsResultTableViewModel::title(int column) const
{
    switch (column) {
    case 0: return tr("White");
    case 1: return tr("Result");
    case 2: return tr("Black");
    case 3: return tr("Rated");
    case 4: return tr("Type");
    case 5: return tr("Length");
    case 6: return tr("Timer");
    case 7: return tr("At");
    case 8: return tr("Reason");
    default: return QString();
    }
}

QVariant IcsResultTableViewModel::cell(int row, int column, int role) const
{
    // The two names lean toward the result column between them.
    if (role == Qt::TextAlignmentRole) return column == 0 ? alignRight : column == 2 ? alignLeft : alignCentre;
    const IcsGameResult r = icsMng.gameResult_at(row);
    // A result lacking either name is drawn as an empty row.
    if (r.white.isEmpty() || r.black.isEmpty()) return QVariant();
    const quorvel::ResultType type = r.result.result;
    if (role == Qt::ForegroundRole) {
        // Outside the result column, grey marks a game kept without PGN, which cannot be opened on
        // the board.
        if (column != 1) return r.pgn.isEmpty() ? QVariant(QColor(Qt::darkGray)) : QVariant();
        // Red marks the user's losses. The result is read from White's side, and the user is taken
        // to be the side that is not remote: with a remote White, a win is the user's loss;
        // otherwise the user is White and a loss is a loss. Draws keep the normal colour.
        const bool whiteRemote = quorvel::RemotePlayer::isRemoteName(r.white.toStdString());
        const bool lost = (whiteRemote && type == quorvel::ResultType::win) ||
                          (!whiteRemote && type == quorvel::ResultType::loss);
        return lost ? QVariant(QColor(Qt::red)) : QVariant();
    }
    if (role != Qt::DisplayRole) return QVariant();
    switch (column) {
    case 0: return r.white;
    case 1: return QString::fromStdString(quorvel::resultType2String(type, false));
    case 2: return r.black;
    case 3: return r.rated ? tr("yes") : tr("no");
    case 4: return r.type;
    case 5: return r.length;
    case 6: return timer(r.baseMinutes, r.incrementSeconds);
    case 7: return r.endTime.toString(QStringLiteral("hh:mm"));
    default:
        // This reason has its text in the result's own comment; the others have a fixed text for
        // their type.
        if (r.result.reason == quorvel::ReasonType::extracomment) return QString::fromStdString(r.result.comment);
        return QString::fromStdString(quorvel::reasonType2String(r.result.reason));
    }
}
