/*
 * Collects tournament results into per-player totals and a table of pair scores, and answers
 * queries on them. A game reaches the totals through updateTourStats and the pair tables through
 * addCrossScoreTable; the two are separate calls, and their Game overloads extract names and
 * result before passing them to the overloads that do the counting. Pair entries are stored under
 * both name orders, each from the view of the player named first.
 */
#include "game/stats/tourstats.h"

#include <algorithm>
#include <cctype>

#include "core/board/boardcore.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "game/model/game.h"

namespace quorvel {

namespace {

// A missing game or player gives an empty name, which updateTourStats takes as an absent opponent.
std::string playerName(const Game* game, Side side)
{
    const Player* player = game ? game->getPlayer(side) : nullptr;
    return player ? player->getName() : std::string();
}

ResultType gameResultType(const Game* game)
{
    const BoardCore* board = game ? game->getBoard() : nullptr;
    return board ? board->result.result : ResultType::noresult;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string lowered(std::string s)
{
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Clearing engineStatsMap also invalidates pointers handed out earlier by getStats.
void TourStats::resetAllStats()
{
    engineStatsMap.clear();
    playerMap.clear();
    playerNames.clear();
    crossTable.clear();
    matchDetailMap.clear();
}

void TourStats::updateTourStats(const Game* game, const TimeControllerRecord& tc)
{
    if (!game) return;
    Result result;
    if (const BoardCore* board = game->getBoard()) result = board->result;
    updateTourStats(playerName(game, Side::white), playerName(game, Side::black), result, tc,
                    playerMap, playerNames);
}

void TourStats::updateTourStats(const std::string& white, const std::string& black, const Result& result,
                                const TimeControllerRecord& tc,
                                std::unordered_map<std::string, TourPlayer>& players,
                                std::set<std::string>& names)
{
    // Index 0 is black and index 1 white. The loop below compares the index with Side::white, so
    // this order has to match the enum's values.
    std::string sideNames[2] = {black, white};

    if (!distinguishRemotes) {
        for (auto& name : sideNames) {
            if (!RemotePlayer::isRemoteName(name)) continue;
            // Cuts at the last colon, so "x:y:name" becomes "name". A name that ends in a colon is
            // kept whole rather than becoming empty, which would read as a missing player.
            auto pos = name.rfind(':');
            if (pos != std::string::npos && pos + 1 < name.size()) name = name.substr(pos + 1);
        }
    }

    // An unfinished game makes its players known by name but creates no totals for them.
    if (result.result == ResultType::noresult) {
        for (const auto& name : sideNames)
            if (!name.empty()) names.insert(name);
        return;
    }

    // An armageddon draw goes against the side that had to win.
    ResultType outcome = result.result;
    // Results are seen from white: when white had to win, a draw becomes a loss, which credits
    // black with the win. The totals therefore show no draw for such a game.
    if (outcome == ResultType::draw && tc.multimode == MultiType::armageddon) {
        if (tc.armageddonResultType == ArmageddonResultType::whitemustwin)
            outcome = ResultType::loss;
        else if (tc.armageddonResultType == ArmageddonResultType::blackmustwin)
            outcome = ResultType::win;
    }

    const bool faultLoss = result.reason == ReasonType::illegalmove || result.reason == ReasonType::timeout
                           || result.reason == ReasonType::crash;

    for (int sd = 0; sd < 2; sd++) {
        const std::string& name = sideNames[sd];
        if (name.empty()) continue;
        names.insert(name);
        auto it = players.find(name);
        if (it == players.end()) it = players.emplace(name, TourPlayer(name)).first;
        TourPlayer& player = it->second;

        const bool isWhite = sd == static_cast<int>(Side::white);
        if (isWhite) player.whiteGameCount++;
        else player.blackGameCount++;
        // A bye still counts as a game, and its result is credited to the player who is present.
        if (sideNames[1 - sd].empty()) player.byeCount++;
        player.gameCount++;

        if (outcome == ResultType::draw) {
            player.drawCount++;
        } else {
            const bool whiteWon = outcome == ResultType::win;
            // True for the winner's side in both cases: white when white won, black when white did
            // not.
            if (whiteWon == isWhite) {
                player.winCount++;
            } else {
                player.lossCount++;
                if (faultLoss) player.faultLossCount++;
            }
        }
    }
}

void TourStats::addCrossScoreTable(const Game* game)
{
    if (!game) return;
    addCrossScoreTable(playerName(game, Side::white), playerName(game, Side::black), gameResultType(game),
                       crossTable, matchDetailMap);
}

void TourStats::addCrossScoreTable(const std::string& white, const std::string& black, ResultType result,
                                   std::unordered_map<std::string, ScoreDetail>& cross,
                                   std::unordered_map<std::string, MatchDetail>& details)
{
    std::string key1, key2;
    key1.reserve(white.size() + black.size() + 1);
    key2.reserve(white.size() + black.size() + 1);
    key1.append(white).append(1, '-').append(black);
    key2.append(black).append(1, '-').append(white);

    // Entries are changed in place (a database of a million games calls this
    // once per game). A player against himself has one key: as ever, only
    // the second player's side of the game is kept then.
    const bool oneKey = key1 == key2;
    ScoreDetail firstScratch;
    // Both references stay usable although the second lookup may insert and rehash, because
    // std::unordered_map does not move its elements.
    ScoreDetail& c1 = oneKey ? firstScratch : cross[key1];
    ScoreDetail& c2 = cross[key2];

    // Returns before details is touched, so an unfinished game leaves a "-" in allResults but no
    // pair entry for the rating counts.
    if (result == ResultType::noresult) {
        c1.allResults += "-";
        c2.allResults += "-";
        return;
    }
    MatchDetail detailScratch;
    addCrossScore(result, c1, c2, oneKey ? detailScratch : details[key1], details[key2]);
}

// c1 and d1 hold white's view, c2 and d2 black's. A white win thus adds "1" and whiteWinsAsWhite
// on one side, "0" and whiteWinsAsBlack on the other.
void TourStats::addCrossScore(ResultType result, ScoreDetail& c1, ScoreDetail& c2, MatchDetail& d1, MatchDetail& d2)
{
    auto mark = [](ScoreDetail& c, const char* m) {
        c.allResults += m;
        c.finishedResults += m;
    };
    switch (result) {
    case ResultType::win:
        c1.winCount++;
        mark(c1, "1");
        c2.lossCount++;
        mark(c2, "0");
        d1.whiteWinsAsWhite++;
        d2.whiteWinsAsBlack++;
        break;
    case ResultType::draw:
        c1.drawCount++;
        mark(c1, "=");
        c2.drawCount++;
        mark(c2, "=");
        d1.drawsAsWhite++;
        d2.drawsAsBlack++;
        break;
    case ResultType::loss:
        c2.winCount++;
        mark(c2, "1");
        c1.lossCount++;
        mark(c1, "0");
        d1.blackWinsAsWhite++;
        d2.blackWinsAsBlack++;
        break;
    default:
        return;
    }
    // Reached for a win, draw or loss alone, so gameCount grows in step with the six colour-split
    // counters.
    d1.gameCount++;
    d2.gameCount++;
}

// Uses find, so asking about a pair that never met adds no entry. The score is returned by value
// and seen from a's side; swapping the names gives b's view.
ScoreDetail TourStats::scoreBetweenPlayers(std::string a, std::string b)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = crossTable.find(a + "-" + b);
    return it == crossTable.end() ? ScoreDetail() : it->second;
}

// The copies come in the hash map's arbitrary order; use sortTourPlayers where the order matters.
std::vector<TourPlayer> TourStats::getTourPlayerList()
{
    std::vector<TourPlayer> list;
    list.reserve(playerMap.size());
    for (const auto& kv : playerMap) list.push_back(kv.second);
    return list;
}

// A column outside 0 to 8 leaves the list as it is. Ties may end in any order, since std::sort is
// not stable.
void TourStats::sortTourPlayers(std::vector<TourPlayer>& players, int column, bool smallerFirst)
{
    if (column < 0 || column > 8) return;

    if (column == 0) {
        std::sort(players.begin(), players.end(), [smallerFirst](const TourPlayer& a, const TourPlayer& b) {
            const std::string la = lowered(a.name), lb = lowered(b.name);
            return smallerFirst ? la < lb : lb < la;
        });
        return;
    }

    auto key = [column](const TourPlayer& p) -> int64_t {
        switch (column) {
        case 1: return p.gameCount;
        case 2: return p.winCount;
        case 3: return p.drawCount;
        case 4: return p.lossCount;
        case 5: return p.score();
        case 6: return p.elo;
        case 7: return p.eloPlus;
        default: return p.eloMinus;
        }
    };
    std::sort(players.begin(), players.end(), [&key, smallerFirst](const TourPlayer& a, const TourPlayer& b) {
        // Descending order swaps the operands instead of negating the comparison: a negated "less"
        // would be true for equal keys, which std::sort does not allow.
        return smallerFirst ? key(a) < key(b) : key(b) < key(a);
    });
}

// The pointer leads into engineStatsMap and is null for an unknown name; it holds until the entry
// is removed.
EngineTechStats* TourStats::getStats(const std::string& engineName)
{
    auto it = engineStatsMap.find(engineName);
    return it == engineStatsMap.end() ? nullptr : &it->second;
}

void TourStats::setupAllElos()
{
    for (auto& kv : playerMap) {
        const Config* config = configMng.get(kv.first);
        // Players without a configuration get 0, which also overwrites a value set by an earlier
        // call.
        kv.second.configElo = config ? config->elo : 0;
    }
}

}  // namespace quorvel
