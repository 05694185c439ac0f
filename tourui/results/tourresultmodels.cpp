#include "tourui/results/tourresultmodels.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <mutex>

#include "core/base/enums.h"

using namespace quorvel;

namespace {

bool validIndex(const QModelIndex& index, int rowCount)
{
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.row() < rowCount;
}

QVariant alignment(int column)
{
    return column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

bool hasElo(const TourPlayer& p)
{
    return p.elo >= -9999;
}

std::string lowerName(std::string name)
{
    toLower(name);
    return name;
}

}  // namespace

// ---- result table ----

TourResultTableModel::TourResultTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

void TourResultTableModel::setupTourStats(TourStats* s)
{
    setupTourStats(s, s ? s->getTourPlayerList() : std::vector<TourPlayer>());
}

void TourResultTableModel::setupTourStats(TourStats* s, const std::vector<TourPlayer>& players)
{
    stats = s;
    rows = s ? players : std::vector<TourPlayer>();
}

void TourResultTableModel::sortTourPlayers(int column, bool ascending)
{
    if (!stats || !mutex.tryLock()) return;
    TourStats::sortTourPlayers(rows, column, ascending);
    mutex.unlock();
}

QString TourResultTableModel::getScoreString(ScoreResultType type, bool halfPoints, int value, int total)
{
    const double figure = halfPoints ? value / 2.0 : value;
    const QString number = halfPoints ? oneDecimal(figure) : QString::number(value);
    const QString percent = oneDecimal(figure * 100.0 / (total > 0 ? total : 1));
    switch (type) {
    case ScoreResultType::percent: return percent;
    case ScoreResultType::performant: return number + ", " + percent + "%";
    default: return number;
    }
}

int TourResultTableModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(rows.size());
}

int TourResultTableModel::columnCount(const QModelIndex&) const
{
    return 9;
}

QVariant TourResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!validIndex(index, rowCount())) return QVariant();
    if (role == Qt::TextAlignmentRole) return alignment(index.column());
    if (role != Qt::DisplayRole || !stats) return QVariant();
    const TourPlayer& p = rows[static_cast<size_t>(index.row())];
    const int games = std::max(p.gameCount, 1);
    switch (index.column()) {
    case 0: return QString::fromStdString(p.name);
    case 1: return p.gameCount;
    case 2: return getScoreString(stats->wdlType, false, p.winCount, games);
    case 3: return getScoreString(stats->wdlType, false, p.drawCount, games);
    case 4: return getScoreString(stats->wdlType, false, p.lossCount, games);
    case 5: return getScoreString(stats->scoreType, true, p.score(), p.winCount + p.drawCount + p.lossCount);
    case 6: return hasElo(p) ? QVariant(p.elo + p.eloOffset) : QVariant(QString());
    case 7: return hasElo(p) ? QVariant(p.eloPlus) : QVariant(QString());
    case 8: return hasElo(p) ? QVariant(p.eloMinus) : QVariant(QString());
    default: return QVariant();
    }
}

QVariant TourResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    const bool wdlPercent = stats && stats->wdlType == ScoreResultType::percent;
    const bool scorePercent = stats && stats->scoreType != ScoreResultType::point;
    switch (section) {
    case 0: return tr("name");
    case 1: return tr("games");
    case 2: return wdlPercent ? tr("wins%") : tr("wins");
    case 3: return wdlPercent ? tr("draws%") : tr("draws");
    case 4: return wdlPercent ? tr("losses%") : tr("losses");
    case 5: return scorePercent ? tr("score%") : tr("score");
    case 6: return tr("elo");
    case 7: return "+";
    case 8: return "-";
    default: return QVariant();
    }
}

// ---- cross table ----

TourCrossTableModel::TourCrossTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

void TourCrossTableModel::sortTourPlayers(int column, bool ascending)
{
    int key = -1;
    switch (column) {
    case 0: key = 0; break;
    case 1: key = 6; break;
    case 4: key = 5; break;
    case 5: key = 1; break;
    default: return;
    }
    if (!mutex.tryLock()) return;
    TourStats::sortTourPlayers(rows, key, ascending);
    mutex.unlock();
}

void TourCrossTableModel::copyCrossTable()
{
    cross.clear();
    crossCopied = stats != nullptr;
    if (!stats) return;
    std::lock_guard<std::mutex> lock(stats->mutex);
    cross = stats->crossTable;
}

int TourCrossTableModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(rows.size());
}

int TourCrossTableModel::columnCount(const QModelIndex&) const
{
    return std::min(6 + static_cast<int>(rows.size()), maxColumns);
}

QVariant TourCrossTableModel::data(const QModelIndex& index, int role) const
{
    if (!validIndex(index, rowCount())) return QVariant();
    const int column = index.column();
    const int mode = stats ? stats->crosstableScore : 0;
    if (role == Qt::TextAlignmentRole) {
        if (column >= 6 && mode != 0) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return alignment(column);
    }
    if (role == Qt::BackgroundRole) {
        if (column == 6 + index.row()) return QColor(180, 180, 180, 100);
        return QVariant();
    }
    if (role != Qt::DisplayRole) return QVariant();
    const TourPlayer& p = rows[static_cast<size_t>(index.row())];
    switch (column) {
    case 0: return QString::fromStdString(p.name);
    case 1: return hasElo(p) ? QVariant(p.elo + p.eloOffset) : QVariant(QString());
    case 2: return hasElo(p) ? QVariant(p.eloPlus) : QVariant(QString());
    case 3: return hasElo(p) ? QVariant(p.eloMinus) : QVariant(QString());
    case 4: {
        const ScoreResultType type = stats ? stats->scoreType : ScoreResultType::point;
        QString text;
        if (type != ScoreResultType::percent) text = QString::fromStdString(p.scoreText);
        if (type == ScoreResultType::performant) text += " ";
        if (type != ScoreResultType::point) {
            const int total = std::max(p.winCount + p.drawCount + p.lossCount, 1);
            text += oneDecimal(100.0 * (p.winCount + p.drawCount / 2.0) / total);
        }
        return text;
    }
    case 5: return p.gameCount;
    default: break;
    }
    const int j = column - 6;
    if (!stats || j < 0 || j >= static_cast<int>(rows.size())) return QVariant();
    static const ScoreDetail none;
    ScoreDetail asked;
    const ScoreDetail* detail = &none;
    if (crossCopied) {
        // Sizing the table reads every cell: the key is built without a new
        // string each time.
        std::string& key = crossKey;
        const std::string& other = rows[static_cast<size_t>(j)].name;
        key.assign(p.name).append(1, '-').append(other);
        auto it = cross.find(key);
        if (it != cross.end()) detail = &it->second;
    } else {
        asked = stats->scoreBetweenPlayers(p.name, rows[static_cast<size_t>(j)].name);
        detail = &asked;
    }
    if (mode == 1) return QString::fromStdString(detail->finishedResults);
    if (mode == 2) return QString::fromStdString(detail->allResults);
    if (detail->winCount + detail->drawCount + detail->lossCount == 0) return QString();
    return oneDecimal(detail->winCount + detail->drawCount / 2.0);
}

QVariant TourCrossTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    switch (section) {
    case 0: return tr("name");
    case 1: return tr("elo");
    case 2: return "+";
    case 3: return "-";
    case 4: return stats && stats->scoreType == ScoreResultType::percent ? tr("score%") : tr("score");
    case 5: return tr("games");
    default: return QString::number(section - 5);
    }
}

// ---- technical table ----

QMutex TourTechResultTableModel::sharedMutex;
int TourTechResultTableModel::sortColumn = 0;
bool TourTechResultTableModel::sortAscending = true;
TourStats* TourTechResultTableModel::sortStats = nullptr;

TourTechResultTableModel::TourTechResultTableModel(QObject* parent) : MyAbstractTableModel(parent) {}

void TourTechResultTableModel::setResultVec(const std::vector<TourPlayer>& players)
{
    QMutexLocker locker(&sharedMutex);
    rows = players;
}

void TourTechResultTableModel::setTechStats(const std::unordered_map<std::string, EngineTechStats>& copied)
{
    QMutexLocker locker(&sharedMutex);
    figures = copied;
}

const EngineTechStats* TourTechResultTableModel::figuresOf(const std::string& name) const
{
    auto it = figures.find(name);
    return it == figures.end() ? nullptr : &it->second;
}

int TourTechResultTableModel::rowCount(const QModelIndex&) const
{
    QMutexLocker locker(&sharedMutex);
    return static_cast<int>(rows.size());
}

int TourTechResultTableModel::columnCount(const QModelIndex&) const
{
    return 8;
}

QVariant TourTechResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!validIndex(index, rowCount())) return QVariant();
    if (role == Qt::TextAlignmentRole) return alignment(index.column());
    if (role == Qt::ForegroundRole) return index.column() == 7 ? QVariant(QBrush(Qt::red)) : QVariant();
    if (role != Qt::DisplayRole) return QVariant();

    TourPlayer p;
    EngineTechStats s;
    bool found = false;
    {
        QMutexLocker locker(&sharedMutex);
        if (index.row() >= static_cast<int>(rows.size())) return QVariant();
        p = rows[static_cast<size_t>(index.row())];
        if (const EngineTechStats* f = figuresOf(p.name)) {
            s = *f;
            found = true;
        }
    }
    if (!found) return QVariant();
    const int64_t moves = std::max<int64_t>(s.moveCount, 1);
    const int64_t games = std::max<int64_t>(s.gameCount, 1);
    switch (index.column()) {
    case 0: return QString::fromStdString(p.name);
    case 1: return static_cast<qlonglong>((s.nodeTotal / moves + 500) / 1000);
    case 2: return static_cast<qlonglong>(s.nodeTotal / std::max(s.timeTotal, 0.1));
    case 3: return oneDecimal(static_cast<double>(s.depthTotal) / moves);
    case 4: return oneDecimal(s.timeTotal / (s.moveCount < 2 ? 1 : s.moveCount));
    case 5: return oneDecimal(static_cast<double>(s.moveCount) / games);
    case 6: return oneDecimal(s.timeTotal / games);
    case 7: return p.faultLossCount > 0 ? QVariant(p.faultLossCount) : QVariant(QString());
    default: return QVariant();
    }
}

QVariant TourTechResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    static const char* const names[] = {"name",       "KN/move",    "NPS",       "depths/move",
                                        "time/move",  "moves/game", "time/game", "fails"};
    return section >= 0 && section < 8 ? tr(names[section]) : QVariant();
}

void TourTechResultTableModel::sort(int column, bool ascending)
{
    if (column > 7 || !stats) return;
    sortColumn = column;
    sortAscending = ascending;
    sortStats = stats;
    sort();
}

void TourTechResultTableModel::sort()
{
    QMutexLocker locker(&sharedMutex);
    const int column = sortColumn;
    const bool ascending = sortAscending;
    // A player without figures sorts as the smallest value.
    auto figure = [this, column](const TourPlayer& p) -> double {
        if (column == 7) return p.faultLossCount;
        const EngineTechStats* s = figuresOf(p.name);
        if (!s) return -1;
        const double moves = static_cast<double>(std::max<int64_t>(s->moveCount, 1));
        const double games = static_cast<double>(std::max<int64_t>(s->gameCount, 1));
        switch (column) {
        case 1: return static_cast<double>(s->nodeTotal / std::max<int64_t>(s->moveCount, 1));
        case 2: return s->nodeTotal * 100.0 / std::max(s->timeTotal, 0.1);
        case 3: return static_cast<double>(s->depthTotal * 100 / std::max<int64_t>(s->moveCount, 1));
        case 4: return s->timeTotal * 100 / moves;
        case 5: return static_cast<double>(s->moveCount * 100 / std::max<int64_t>(s->gameCount, 1));
        case 6: return s->timeTotal * 100 / games;
        default: return 0;
        }
    };
    std::sort(rows.begin(), rows.end(), [&](const TourPlayer& a, const TourPlayer& b) {
        if (column != 0) {
            const double fa = figure(a), fb = figure(b);
            if (fa != fb) return ascending ? fa < fb : fa > fb;
        }
        const std::string la = lowerName(a.name), lb = lowerName(b.name);
        return ascending ? la < lb : lb < la;
    });
}
