#include "ics/core/icsmng.h"

#include <QMutexLocker>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine/player/player.h"

IcsMng icsMng;

namespace {

// Sorts a list through its row numbers: less(i, j) compares rows i and j,
// descending swaps it, and each row is copied once, not at every step.
template <typename T, typename Less>
void sortRows(QList<T>& list, Qt::SortOrder order, Less less)
{
    std::vector<int> rows(size_t(list.size()));
    std::iota(rows.begin(), rows.end(), 0);
    if (order == Qt::AscendingOrder) std::sort(rows.begin(), rows.end(), less);
    else std::sort(rows.begin(), rows.end(), [&less](int a, int b) { return less(b, a); });
    QList<T> sorted;
    sorted.reserve(list.size());
    for (int row : rows) sorted.append(list.at(row));
    list = sorted;
}

// Names in any case, each folded once: folding both at every comparison
// (a 10,000-player list makes some 150,000 of them) took tens of
// milliseconds.
template <typename T, typename Name>
std::vector<std::string> foldedNames(const QList<T>& list, Name name)
{
    std::vector<std::string> names;
    names.reserve(size_t(list.size()));
    for (const T& item : list) {
        const QString& text = name(item);
        // Handles are ASCII: folded by lowering, without a folded copy.
        std::string folded;
        folded.reserve(size_t(text.size()));
        bool ascii = true;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            folded += char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
        }
        names.push_back(ascii ? folded : text.toCaseFolded().toStdString());
    }
    return names;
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
    const QList<SeekingPlayer>& list = seekingList;
    sortRows(seekingList, order, [&list, &less](int a, int b) { return less(list.at(a), list.at(b)); });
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
    const QList<IcsPlayer>& list = playerList;
    const std::vector<std::string> names = foldedNames(list, [](const IcsPlayer& p) { return p.name; });
    auto byName = [&names](int a, int b) { return names[size_t(a)] < names[size_t(b)]; };
    auto byElo = [&list, &byName](int a, int b) {
        const int ea = list.at(a).elo, eb = list.at(b).elo;
        return ea != eb ? ea < eb : byName(a, b);
    };
    switch (column) {
    case 0: sortRows(playerList, order, byName); break;
    case 1: sortRows(playerList, order, byElo); break;
    default:
        sortRows(playerList, order, [&list, &byElo](int a, int b) {
            const QString &ta = list.at(a).type, &tb = list.at(b).type;
            return ta != tb ? ta < tb : byElo(a, b);
        });
        break;
    }
}

void IcsMng::game_sort(int column, Qt::SortOrder order)
{
    const QList<IcsGame>& list = gameList;
    auto byNumber = [&list](int a, int b) { return list.at(a).gameNumber < list.at(b).gameNumber; };
    // A key, ties by the game number.
    auto then = [&list, &byNumber](auto key) {
        return [&list, &byNumber, key](int a, int b) {
            const auto ka = key(list.at(a)), kb = key(list.at(b));
            return ka != kb ? ka < kb : byNumber(a, b);
        };
    };
    auto byName = [this, order](auto name) {
        const std::vector<std::string> names = foldedNames(gameList, name);
        sortRows(gameList, order, [&names](int a, int b) { return names[size_t(a)] < names[size_t(b)]; });
    };
    switch (column) {
    case 0: sortRows(gameList, order, byNumber); break;
    case 1: byName([](const IcsGame& g) { return g.white; }); break;
    case 2: sortRows(gameList, order, then([](const IcsGame& g) { return g.whiteElo; })); break;
    case 3: byName([](const IcsGame& g) { return g.black; }); break;
    case 4: sortRows(gameList, order, then([](const IcsGame& g) { return g.blackElo; })); break;
    case 5: sortRows(gameList, order, then([](const IcsGame& g) { return g.baseMinutes; })); break;
    case 6: sortRows(gameList, order, then([](const IcsGame& g) { return g.rated; })); break;
    case 7: sortRows(gameList, order, then([](const IcsGame& g) { return g.type; })); break;
    case 8: sortRows(gameList, order, then([](const IcsGame& g) { return g.moveNumber; })); break;
    default: return;
    }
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
