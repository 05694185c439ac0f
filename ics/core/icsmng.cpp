#include "ics/core/icsmng.h"

#include <QMutexLocker>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/player/player.h"

IcsMng icsMng;

namespace {

// Sorts by a "less" of the column; descending swaps every comparison.
template <typename T>
void sortBy(QList<T>& list, Qt::SortOrder order, const std::function<bool(const T&, const T&)>& less)
{
    if (order == Qt::AscendingOrder) {
        std::sort(list.begin(), list.end(), less);
    } else {
        std::sort(list.begin(), list.end(), [&less](const T& a, const T& b) { return less(b, a); });
    }
}

// Names in any case, without a lowered copy of each at every comparison
// (a 10,000-player list makes some 300,000 of them).
bool lessNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

}  // namespace

SeekingPlayer IcsMng::addSeeking(const QString& line)
{
    SeekingPlayer seek(line);
    if (!seek.isValid()) return seek;
    seek.mine = seek.name == userHandle;
    QMutexLocker lock(&seekingMutex);
    seekingList.erase(std::remove_if(seekingList.begin(), seekingList.end(),
                                     [&](const SeekingPlayer& s) { return s.name == seek.name; }),
                      seekingList.end());
    seekingList.append(seek);
    maintainance_seeking();
    return seek;
}

bool IcsMng::maintainance_seeking()
{
    const QDateTime oldest = QDateTime::currentDateTime().addSecs(-600);
    const int before = seekingList.size();
    seekingList.erase(std::remove_if(seekingList.begin(), seekingList.end(),
                                     [&](const SeekingPlayer& s) { return s.createdAt < oldest; }),
                      seekingList.end());
    return seekingList.size() != before;
}

SeekingPlayer IcsMng::seeking_at(int row)
{
    QMutexLocker lock(&seekingMutex);
    return row >= 0 && row < seekingList.size() ? seekingList.at(row) : SeekingPlayer();
}

void IcsMng::sortSeekingPlayerList(int column, Qt::SortOrder order)
{
    using Less = std::function<bool(const SeekingPlayer&, const SeekingPlayer&)>;
    Less less;
    switch (column) {
    case 0: less = [](const SeekingPlayer& a, const SeekingPlayer& b) { return a.name < b.name; }; break;
    case 1: less = [](const SeekingPlayer& a, const SeekingPlayer& b) { return a.elo < b.elo; }; break;
    case 2: less = [](const SeekingPlayer& a, const SeekingPlayer& b) { return a.rated < b.rated; }; break;
    case 3: less = [](const SeekingPlayer& a, const SeekingPlayer& b) { return a.type < b.type; }; break;
    case 4:
        less = [](const SeekingPlayer& a, const SeekingPlayer& b) {
            return a.baseMinutes != b.baseMinutes ? a.baseMinutes < b.baseMinutes
                                                  : a.incrementSeconds < b.incrementSeconds;
        };
        break;
    case 5: less = [](const SeekingPlayer& a, const SeekingPlayer& b) { return a.createdAt < b.createdAt; }; break;
    case 6: less = [](const SeekingPlayer&, const SeekingPlayer&) { return false; }; break;
    default: return;
    }
    QMutexLocker lock(&seekingMutex);
    sortBy(seekingList, order, less);
}

bool IcsMng::seeking_offering(int index)
{
    QMutexLocker lock(&seekingMutex);
    for (SeekingPlayer& seek : seekingList) {
        if (seek.index == index) {
            seek.tryState = 1;
            return true;
        }
    }
    return false;
}

bool IcsMng::seeking_canTry() const
{
    return seekingState == 0 && seekingCoolDown <= 0;
}

bool IcsMng::seeking_doTry()
{
    if (!seeking_canTry()) return false;
    seekingCoolDown = -1;
    seekingTryCountdown = 10;
    seekingState = 1;
    return true;
}

bool IcsMng::seeking_updateResult(bool success)
{
    QMutexLocker lock(&seekingMutex);
    int changed = 0;
    for (SeekingPlayer& seek : seekingList) {
        if (seek.tryState == 1) {
            seek.tryState = success ? 3 : 2;
            changed++;
        }
    }
    if (seekingState == 1) {
        seekingState = 0;
        return true;
    }
    seekingCoolDown = 1;
    return changed > 0;
}

void IcsMng::timerTick(int)
{
    if (seekingCoolDown > 0) seekingCoolDown--;
    if (seekingTryCountdown > 0 && --seekingTryCountdown == 0) seeking_updateResult(false);
}

void IcsMng::setPlaying(int gameNumber)
{
    playingGameNumber = gameNumber;
    seekingState = 3;
}

int IcsMng::showing_clear(int gameNumber)
{
    if (gameNumber == playingGameNumber) {
        seekingState = 0;
        playingGameNumber = -1;
    }
    int idNumber = -1;
    {
        QMutexLocker lock(&showingMutex);
        auto it = showingMap.constFind(gameNumber);
        if (it == showingMap.constEnd()) return -1;
        idNumber = it->gameIdNumber;
    }
    showing_remove(gameNumber);
    return idNumber;
}

bool IcsMng::showing_remove(int gameNumber)
{
    QMutexLocker lock(&showingMutex);
    return showingMap.remove(gameNumber) > 0;
}

IcsShowingGame IcsMng::showing_getWithGameIdNumber(int idNumber)
{
    QMutexLocker lock(&showingMutex);
    for (const IcsShowingGame& game : showingMap) {
        if (game.gameIdNumber == idNumber) return game;
    }
    return IcsShowingGame();
}

IcsPlayer IcsMng::player_at(int row)
{
    QMutexLocker lock(&playerMutex);
    return row >= 0 && row < playerList.size() ? playerList.at(row) : IcsPlayer();
}

IcsGame IcsMng::game_at(int row)
{
    QMutexLocker lock(&gameMutex);
    return row >= 0 && row < gameList.size() ? gameList.at(row) : IcsGame();
}

void IcsMng::player_sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column > 2) return;
    // Each name folded once: folding both names at every comparison made
    // sorting 10,000 players take tens of milliseconds.
    struct Keyed {
        QString key;
        IcsPlayer player;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(playerList.size()));
    for (const IcsPlayer& p : playerList) keyed.push_back({p.name.toCaseFolded(), p});
    using Less = std::function<bool(const Keyed&, const Keyed&)>;
    auto byName = [](const Keyed& a, const Keyed& b) { return a.key < b.key; };
    Less less;
    switch (column) {
    case 0: less = byName; break;
    case 1:
        less = [byName](const Keyed& a, const Keyed& b) {
            return a.player.elo != b.player.elo ? a.player.elo < b.player.elo : byName(a, b);
        };
        break;
    default:
        less = [byName](const Keyed& a, const Keyed& b) {
            if (a.player.type != b.player.type) return a.player.type < b.player.type;
            return a.player.elo != b.player.elo ? a.player.elo < b.player.elo : byName(a, b);
        };
        break;
    }
    if (order == Qt::AscendingOrder) std::sort(keyed.begin(), keyed.end(), less);
    else std::sort(keyed.begin(), keyed.end(), [&less](const Keyed& a, const Keyed& b) { return less(b, a); });
    for (int i = 0; i < playerList.size(); i++) playerList[i] = std::move(keyed[size_t(i)].player);
}

void IcsMng::game_sort(int column, Qt::SortOrder order)
{
    using Less = std::function<bool(const IcsGame&, const IcsGame&)>;
    // A key, ties by the game number.
    auto then = [](auto key) {
        return Less([key](const IcsGame& a, const IcsGame& b) {
            const auto ka = key(a), kb = key(b);
            return ka != kb ? ka < kb : a.gameNumber < b.gameNumber;
        });
    };
    Less less;
    switch (column) {
    case 0: less = [](const IcsGame& a, const IcsGame& b) { return a.gameNumber < b.gameNumber; }; break;
    case 1: less = [](const IcsGame& a, const IcsGame& b) { return lessNoCase(a.white, b.white); }; break;
    case 2: less = then([](const IcsGame& g) { return g.whiteElo; }); break;
    case 3: less = [](const IcsGame& a, const IcsGame& b) { return lessNoCase(a.black, b.black); }; break;
    case 4: less = then([](const IcsGame& g) { return g.blackElo; }); break;
    case 5: less = then([](const IcsGame& g) { return g.baseMinutes; }); break;
    case 6: less = then([](const IcsGame& g) { return g.rated; }); break;
    case 7: less = then([](const IcsGame& g) { return g.type; }); break;
    case 8: less = then([](const IcsGame& g) { return g.moveNumber; }); break;
    default: return;
    }
    sortBy(gameList, order, less);
}

QList<IcsPlayer> IcsMng::playerChoices(const QString& current, int* currentRow) const
{
    QList<IcsPlayer> choices = playerList;
    int found = -1;
    for (int i = 0; i < choices.size() && found < 0; i++)
        if (choices.at(i).name == current) found = i;
    if (!current.isEmpty() && found < 0) {
        found = choices.size();
        choices.append(IcsPlayer{current, QString(), 0});
    }
    if (currentRow) *currentRow = found;
    return choices;
}

QString IcsMng::playerChoiceText(const IcsPlayer& player)
{
    QString text = player.name;
    if (player.elo != 0) text += QStringLiteral(", ") + QString::number(player.elo);
    if (!player.type.isEmpty()) text += QStringLiteral(", ") + player.type;
    return text;
}

void IcsMng::gameResult_add(const IcsGameResult& result)
{
    QMutexLocker lock(&resultMutex);
    // Only the 50 newest keep their game text.
    if (resultList.size() >= 50) resultList[resultList.size() - 50].pgn.clear();
    resultList.append(result);
}

IcsGameResult IcsMng::gameResult_at(int row)
{
    QMutexLocker lock(&resultMutex);
    return row >= 0 && row < resultList.size() ? resultList.at(row) : IcsGameResult();
}

void IcsMng::gameResult_clear()
{
    QMutexLocker lock(&resultMutex);
    resultList.clear();
}

int IcsMng::gameResult_count()
{
    QMutexLocker lock(&resultMutex);
    return resultList.size();
}

QString IcsMng::gameResult_sumary()
{
    int wins = 0, draws = 0, losses = 0;
    {
        QMutexLocker lock(&resultMutex);
        for (const IcsGameResult& r : resultList) {
            const quorvel::ResultType type = r.result.result;
            if (type == quorvel::ResultType::draw) {
                draws++;
            } else if (type == quorvel::ResultType::win || type == quorvel::ResultType::loss) {
                // The user is black when white is the server's side.
                const bool userBlack = quorvel::RemotePlayer::isRemoteName(r.white.toStdString());
                ((type == quorvel::ResultType::win) != userBlack ? wins : losses)++;
            }
            // An aborted or adjourned game ("*") is no result and counts nowhere.
        }
    }
    const int total = wins + draws + losses;
    const double divisor = total == 0 ? 1.0 : double(total);
    auto percent = [divisor](int n) { return QString::number(n * 100.0 / divisor, 'f', 1); };
    return QStringLiteral("Total: %1, wins: %2 (%3%), draws: %4 (%5%), losses: %6 (%7%)")
        .arg(total)
        .arg(wins)
        .arg(percent(wins))
        .arg(draws)
        .arg(percent(draws))
        .arg(losses)
        .arg(percent(losses));
}

void IcsMng::resetForLogin()
{
    seekingState = 0;
    clearAll();
}

void IcsMng::clearAll()
{
    QMutexLocker showing(&showingMutex);
    {
        QMutexLocker seeking(&seekingMutex);
        seekingList.clear();
    }
    showingMap.clear();
    playerList.clear();
    gameList.clear();
}
