/*
 * Holds the demo tournament's course inside the game manager: setup turns the engine names into a
 * fixed list of pairings, an index walks that list round and round, and finished games feed the
 * statistics. Setup has to come first, since without pairings the next players are two empty
 * names; stopping empties the list again.
 */
#include "game/mng/demotour.h"

#include "core/board/boardcore.h"
#include "game/mng/gamemng.h"

namespace quorvel {

std::vector<std::pair<std::string, std::string>> demoTourPairings(const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (names.size() == 1) {
        pairs.emplace_back(names.front(), names.front());
        return pairs;
    }
    // Names A, B, C give A-B, B-A, A-C, C-A, B-C, C-B: n names make n * (n - 1) games.
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            pairs.emplace_back(names[i], names[j]);
            pairs.emplace_back(names[j], names[i]);
        }
    }
    return pairs;
}

void GameMng::demoTour_init(const std::vector<std::string>& names, const TimeControllerRecord& timeControl)
{
    if (names.empty()) return;
    demoTourStats.resetAllStats();
    demoTourPlayers = names;
    // One before the first pair, because demoTour_nextGamePlayers steps forward before it reads.
    demoTourIdx = -1;
    demoTourPairs = demoTourPairings(names);
    demoTourTimeControllerRecord.cloneFrom(timeControl);
    save();
}

std::pair<std::string, std::string> GameMng::demoTour_nextGamePlayers()
{
    if (demoTourPairs.empty()) return {};
    int next = demoTourIdx + 1;
    // With six pairs, index 5 steps to 6 and wraps to 0; an index below -1 also restarts at the
    // first pair.
    if (next >= static_cast<int>(demoTourPairs.size()) || demoTourIdx < -1) next = 0;
    demoTourIdx = next;
    return demoTourPairs[static_cast<size_t>(next)];
}

void GameMng::demoTour_updateResult(const Game* game)
{
    if (!game || !game->getBoard() || game->getBoard()->result.isNone()) return;
    demoTourStats.updateTourStats(game, demoTourTimeControllerRecord);
    demoTourStats.addCrossScoreTable(game);
    // The report computes the Elo estimate again over the statistics.
    const std::atomic<bool> keepRunning{true};
    demoTourStats.createTournamentStats(nullptr, &keepRunning);
}

bool GameMng::demoTour_isPlaying() const
{
    if (demoTourPairs.empty()) return false;
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (const Game* game : gameList) {
        if (game->getGameType() == GameType::demoTournament) return true;
    }
    return false;
}

void GameMng::demoTour_stop()
{
    demoTourStats.resetAllStats();
    demoTourPairs.clear();
}

}  // namespace quorvel
