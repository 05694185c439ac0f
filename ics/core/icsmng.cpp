/*
 * Holds what a chess-server session has gathered: open seeks, boards on show, player and game
 * lists, and finished results. Seeks, boards and results are looked up under their own mutex and
 * handed out as copies, so a returned record stays usable after its list changes. A seek attempt
 * is a small state machine: seeking_doTry starts it, seeking_updateResult ends it, and timerTick
 * ends it as failed when no answer has come in time. Sorting compares rows by number and moves the
 * records once at the end.
 */
#include "ics/core/icsmng.h"

#include <QMutexLocker>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/player/player.h"

IcsMng icsMng;

namespace {

// Descending swaps the comparison.
IcsRowSort::Less inOrder(IcsRowSort::Less less, Qt::SortOrder order)
{
    if (order == Qt::AscendingOrder) return less;
    // Swapping the arguments keeps equal rows equal. Negating the result would put each of two
    // equal rows before the other, which is no valid sort order.
    return [less](int a, int b) { return less(b, a); };
}

// Sorts a list through its row numbers: each row is copied once, not at
// every step.
template <typename T>
void sortRows(QList<T>& list, const IcsRowSort::Less& less)
{
    IcsRowSort sort;
    sort.start(list.size(), less);
    sort.finish();
    // The comparison may read the list by its old row numbers, so the list is replaced only after
    // finish has settled the order.
    list = sort.apply(list);
}

// A name in any case, folded once per row when the sort first asks for it:
// folding both at every comparison (a 10,000-player list makes some 150,000
// of them) took tens of milliseconds.
std::string foldedName(const QString& text)
{
    // Handles are ASCII: folded by lowering, without a folded copy.
    std::string folded;
    folded.reserve(size_t(text.size()));
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // One character outside ASCII abandons the partial result and has Qt fold the whole text,
        // giving UTF-8.
        if (u >= 0x80) return text.toCaseFolded().toStdString();
        folded += char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    return folded;
}

template <typename T, typename Name>
std::function<const std::string&(int)> foldedNames(const QList<T>& list, Name name)
{
    struct Cache {
        std::vector<std::string> names;
        std::vector<char> made;
    };
    // Copies of the returned function share this cache, so a name folded through one copy is ready
    // for the others. The cache is filled without a lock, so one ordering belongs to one thread at
    // a time.
    auto cache = std::make_shared<Cache>();
    // Sized once and not resized later: a comparison holds references to two names at the same
    // time, and growing the vector would leave the first one dangling.
    cache->names.resize(size_t(list.size()));
    cache->made.resize(size_t(list.size()));
    // The reference return type has to be written out. A deduced type would be a copy, and the
    // std::function would then return a reference to a dead temporary.
    return [list, name, cache](int row) -> const std::string& {
        if (!cache->made[size_t(row)]) {
            cache->names[size_t(row)] = foldedName(name(list.at(row)));
            cache->made[size_t(row)] = 1;
        }
        return cache->names[size_t(row)];
    };
}

}  // namespace

SeekingPlayer IcsMng::addSeeking(const QString& line)
{
    SeekingPlayer seek(line);
    if (!seek.isValid()) return seek;
    seek.mine = seek.name == userHandle;
    QMutexLocker lock(&seekingMutex);
    // A name has at most one seek: the earlier one is removed and the new one goes to the end of
    // the list.
    seekingList.erase(std::remove_if(seekingList.begin(), seekingList.end(),
                                     [&](const SeekingPlayer& s) { return s.name == seek.name; }),
                      seekingList.end());
    seekingList.append(seek);
    maintainance_seeking();
    return seek;
}

// Drops seeks older than 600 seconds and tells whether there were such. It takes no lock itself;
// addSeeking calls it with seekingMutex held.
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
    // Every row ranks equal here, so this column expresses no order of its own.
    case 6: less = [](const SeekingPlayer&, const SeekingPlayer&) { return false; }; break;
    default: return;
    }
    QMutexLocker lock(&seekingMutex);
    const QList<SeekingPlayer>& list = seekingList;
    sortRows(seekingList, inOrder([&list, &less](int a, int b) { return less(list.at(a), list.at(b)); }, order));
}

// Marks the first seek with this index as being tried (tryState 1); seeking_updateResult later
// turns that into 3 for success or 2 for failure. False when no seek has the index.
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

// A new attempt needs state 0, so neither a running attempt (1) nor a game being played (3), and a
// cool-down that has run out.
bool IcsMng::seeking_canTry() const
{
    return seekingState == 0 && seekingCoolDown <= 0;
}

bool IcsMng::seeking_doTry()
{
    if (!seeking_canTry()) return false;
    seekingCoolDown = -1;
    // Counted down by timerTick: without an answer, the tenth tick ends the attempt as failed.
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
    // An answer in state 1 frees the next attempt at once. In another state, such as 3 while
    // playing, the state is kept and a cool-down of 1 holds seeking_canTry back until the next
    // tick.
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
    // Acts only on the step from 1 to 0, so the timeout fires once; 0 means that no countdown is
    // running.
    if (seekingTryCountdown > 0 && --seekingTryCountdown == 0) seeking_updateResult(false);
}

// State 3 makes seeking_canTry refuse. showing_clear with this game number, or resetForLogin, sets
// it back to 0.
void IcsMng::setPlaying(int gameNumber)
{
    playingGameNumber = gameNumber;
    seekingState = 3;
}

int IcsMng::showing_clear(int gameNumber)
{
    // Done before the lookup, so the end of the user's game frees seeking even when its board is
    // not on show.
    if (gameNumber == playingGameNumber) {
        seekingState = 0;
        playingGameNumber = -1;
    }
    // showing_find and showing_remove each lock showingMutex, so it is not held here. The copy
    // still gives the ID after the entry is removed.
    const std::optional<IcsShowingGame> shown = showing_find(gameNumber);
    if (!shown) return -1;
    showing_remove(gameNumber);
    return shown->gameIdNumber;
}

// Unlike showing_close, this leaves no memory of the game in closedShowingMap.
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

std::optional<IcsShowingGame> IcsMng::showing_find(int gameNumber)
{
    QMutexLocker lock(&showingMutex);
    auto it = showingMap.constFind(gameNumber);
    if (it == showingMap.constEnd()) return std::nullopt;
    return *it;
}

void IcsMng::showing_add(const IcsShowingGame& record)
{
    QMutexLocker lock(&showingMutex);
    // A number that is shown again must not still count as closed.
    closedShowingMap.remove(record.gameNumber);
    showingMap.insert(record.gameNumber, record);
}

void IcsMng::showing_close(int gameNumber)
{
    QMutexLocker lock(&showingMutex);
    auto it = showingMap.find(gameNumber);
    if (it == showingMap.end()) return;
    // The names are read through the iterator, so they have to be saved before the erase makes it
    // invalid.
    closedShowingMap.insert(gameNumber, qMakePair(it->white, it->black));
    showingMap.erase(it);
}

// The names must match as well as the number, so a different game that later gets the same number
// is not taken for the closed one.
bool IcsMng::showing_isClosed(int gameNumber, const QString& white, const QString& black)
{
    QMutexLocker lock(&showingMutex);
    auto it = closedShowingMap.constFind(gameNumber);
    return it != closedShowingMap.constEnd() && it->first == white && it->second == black;
}

void IcsMng::showing_forgetClosed(int gameNumber)
{
    QMutexLocker lock(&showingMutex);
    closedShowingMap.remove(gameNumber);
}

QList<int> IcsMng::showing_numbers()
{
    QMutexLocker lock(&showingMutex);
    return showingMap.keys();
}

// Returns a copy made under the lock; a row outside the list gives a default record, so a stale
// row number does no harm.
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

// Builds a comparison that holds its own copy of the list, so it does not depend on the caller's
// list staying unchanged. Ties in type go to the rating and ties in rating to the name; descending
// order reverses the ties as well. An unknown column gives an empty function, which player_sort
// takes as leaving the list alone.
IcsRowSort::Less IcsMng::playerOrder(const QList<IcsPlayer>& list, int column, Qt::SortOrder order)
{
    if (column < 0 || column > 2) return {};
    const auto name = foldedNames(list, [](const IcsPlayer& p) { return p.name; });
    auto byName = [name](int a, int b) { return name(a) < name(b); };
    auto byElo = [list, byName](int a, int b) {
        const int ea = list.at(a).elo, eb = list.at(b).elo;
        return ea != eb ? ea < eb : byName(a, b);
    };
    switch (column) {
    case 0: return inOrder(byName, order);
    case 1: return inOrder(byElo, order);
    default:
        return inOrder(
            [list, byElo](int a, int b) {
                const QString &ta = list.at(a).type, &tb = list.at(b).type;
                return ta != tb ? ta < tb : byElo(a, b);
            },
            order);
    }
}

IcsRowSort::Less IcsMng::gameOrder(const QList<IcsGame>& list, int column, Qt::SortOrder order)
{
    auto byNumber = [list](int a, int b) { return list.at(a).gameNumber < list.at(b).gameNumber; };
    // A key, ties by the game number.
    auto then = [list, byNumber](auto key) -> IcsRowSort::Less {
        return [list, byNumber, key](int a, int b) {
            const auto ka = key(list.at(a)), kb = key(list.at(b));
            // Two games with the same key, say numbers 12 and 93 both rated 1500, come out as 12,
            // 93 ascending and 93, 12 descending.
            return ka != kb ? ka < kb : byNumber(a, b);
        };
    };
    // Capturing list by reference is enough here, because this helper runs only inside this call
    // and foldedNames keeps its own copy.
    auto byName = [&list](auto field) -> IcsRowSort::Less {
        const auto name = foldedNames(list, field);
        return [name](int a, int b) { return name(a) < name(b); };
    };
    IcsRowSort::Less less;
    switch (column) {
    case 0: less = byNumber; break;
    case 1: less = byName([](const IcsGame& g) { return g.white; }); break;
    case 2: less = then([](const IcsGame& g) { return g.whiteElo; }); break;
    case 3: less = byName([](const IcsGame& g) { return g.black; }); break;
    case 4: less = then([](const IcsGame& g) { return g.blackElo; }); break;
    case 5: less = then([](const IcsGame& g) { return g.baseMinutes; }); break;
    case 6: less = then([](const IcsGame& g) { return g.rated; }); break;
    case 7: less = then([](const IcsGame& g) { return g.type; }); break;
    case 8: less = then([](const IcsGame& g) { return g.moveNumber; }); break;
    default: return {};
    }
    return inOrder(less, order);
}

void IcsMng::player_sort(int column, Qt::SortOrder order)
{
    if (const IcsRowSort::Less less = playerOrder(playerList, column, order)) sortRows(playerList, less);
}

void IcsMng::game_sort(int column, Qt::SortOrder order)
{
    if (const IcsRowSort::Less less = gameOrder(gameList, column, order)) sortRows(gameList, less);
}

// Offers the player list with the current name preselected. A name that is not in the list is
// appended to the returned copy with no type and rating 0; an empty name without a match gives row
// -1.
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

// Leaves out what is not known: "Fred, 1803, U" in full, just "Fred" with rating 0 and no type.
QString IcsMng::playerChoiceText(const IcsPlayer& player)
{
    QString text = player.name;
    if (player.elo != 0) text += QStringLiteral(", ") + QString::number(player.elo);
    if (!player.type.isEmpty()) text += QStringLiteral(", ") + player.type;
    return text;
}

// Older results stay as records, so row numbers and totals do not shift. With 50 results stored,
// the text of row 0 is cleared and the new one becomes row 50; clearing one per call is enough, as
// earlier calls did the rest.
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
            // The type is seen from white's side, so it is turned round when the user is black: a
            // win by white is then the user's loss, and a loss by white the user's win.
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
    // With no counted game the divisor 1 gives 0.0 percent instead of a division by zero.
    const double divisor = total == 0 ? 1.0 : double(total);
    // Each share is rounded by itself, so three equal shares read 33.3 each and add up to 99.9.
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

// The finished results are left in place; gameResult_clear is what empties them.
void IcsMng::resetForLogin()
{
    seekingState = 0;
    clearAll();
}

void IcsMng::clearAll()
{
    // Code that needs both mutexes must take them in this order, showingMutex before seekingMutex,
    // or two threads could block each other.
    QMutexLocker showing(&showingMutex);
    {
        QMutexLocker seeking(&seekingMutex);
        seekingList.clear();
    }
    showingMap.clear();
    closedShowingMap.clear();
    playerList.clear();
    gameList.clear();
}
