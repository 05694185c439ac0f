#pragma once
// The definition of one tournament (type, variant, PGN texts, games per pair,
// colours, seeding, players and their filters, time control) and the
// operations that build its match list and pair its knockout and Swiss rounds.
// The tournament manager derives from it. No locking here: the caller holds
// the tournament's record lock around every operation on a match list.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/base/enums.h"
#include "game/base/timecontroller.h"
#include "game/tour/tourplayer.h"
#include "game/tour/tourtypes.h"

namespace quorvel {

class MatchRecord;

class TourMngData {
public:
    TourMngData();
    // For another thread than the GUI's, which must not read the global
    // variant: the variant of a definition that names none.
    explicit TourMngData(ChessVariant variant);
    virtual ~TourMngData() = default;
    TourMngData(const TourMngData&) = default;
    TourMngData& operator=(const TourMngData&) = default;

    // ---- definition ----
    bool loadJson(const Json::Value& obj);
    // The same, with the engines of that variant for a definition without players.
    bool loadJson(const Json::Value& obj, ChessVariant playersVariant);
    void addJson(Json::Value& obj) const;
    // A configured engine name or a remote name.
    static bool verifyName(const std::string& name);
    // The locked-side rule for one scheduled game.
    bool isAccepted(const MatchRecord& record) const;
    // The inclusive-player rule for one scheduled game.
    bool isIncluded(const MatchRecord& record) const;

    // "playerTimerId": name to time-control index in multi mode.
    static void loadJson_playerTimerId(const Json::Value& root, std::map<std::string, int>& map);
    static void saveJson_playerTimerId(Json::Value& root, const std::map<std::string, int>& map);

    // ---- match lists ----
    // The most games a match list may hold: a longer one is refused before
    // any record is made.
    static constexpr int64_t MaxMatchListSize = 1000000;
    // The games the whole tournament plans for n players, without tie-breaks.
    int64_t plannedGameCount(int64_t n) const;
    // Builds (create) or counts (!create) the games of the tournament, or the
    // first round of a knockout or Swiss; 0 on failure.
    int createMatchList(std::vector<MatchRecord*>& list, bool create);
    // The games of one pair from a prepared record, with a new pair id.
    void addMatchRecord(std::vector<MatchRecord*>& list, MatchRecord& record);
    // Appends a copy numbered with the list length when the inclusive rule passes.
    void addMatchRecord_simple(std::vector<MatchRecord*>& list, MatchRecord& record);
    void _shuffleGame(std::vector<MatchRecord*>& list);
    // Games of a player joining a round robin or gauntlet; the pairs added.
    int addMatchListForNewEngine(std::vector<MatchRecord*>& list, const std::string& name);
    int getLastRound(const std::vector<MatchRecord*>& list) const;

    // ---- knockout and Swiss ----
    int pairingMatchList(std::vector<MatchRecord*>& list, const std::vector<std::string>& names, bool create,
                         SeedingMode seedingMode, bool seeding1stRound);
    int pairingMatchList(std::vector<MatchRecord*>& list, std::vector<TourPlayer> players, int round, bool create,
                         SeedingMode seedingMode, bool seeding1stRound);
    // The pairing of players (positions = their idx) that avoids played
    // pairs: always a largest possible one, in the preferred order of the
    // seeding mode. current/used hold pairs and players already fixed
    // (normally empty). True when every player is paired.
    bool pairingMatchListRecusive(std::vector<unsigned long long>& best, std::vector<unsigned long long>& current,
                                  std::set<int>& used, const std::vector<TourPlayer>& players,
                                  const std::set<unsigned long long>& playedPairs, SeedingMode seedingMode);
    // True when x has had Black against y more often than White; a coin on a tie.
    static bool shouldSwapSides(const std::vector<MatchRecord*>& list, const std::string& x, const std::string& y);
    std::vector<TourPlayer> getKnockoutWinnerList(std::vector<MatchRecord*>& list);
    bool createNextKnockoutMatchList(std::vector<MatchRecord*>& list);
    bool createNextSwisstMatchList(std::vector<MatchRecord*>& list, std::vector<TourPlayer>& players);
    // True when a knockout or Swiss list whose games are all played would
    // get another round: its last round was not the tournament's last.
    bool hasNextRound(std::vector<MatchRecord*> list);
    // True when a new round was appended.
    bool createNextRoundMatches(std::vector<MatchRecord*>& list, std::vector<TourPlayer> players);
    // After each completed game: a tie-break game for a level knockout pair.
    void checkToExtendMatches(std::vector<MatchRecord*>& list, int gameIdx);
    // The bye counts from the bye records of a list read back from a file.
    void countByes(const std::vector<MatchRecord*>& list);

    // ---- fields ----
    ChessVariant variant;
    std::set<std::string> gauntletNameSet;      // memory only
    TourType type = TourType::unknown;
    std::string event = "Chess Tournament";
    std::string site;
    ShuffleType shuffle = ShuffleType::none;
    int32_t gamePerPair = 1;
    int32_t swissRounds = 6;
    bool swapPairSides = true;
    SeedingMode seedingMode = SeedingMode::none;
    bool seeding1stRound = true;
    std::vector<std::string> participantList;   // in order, duplicates kept
    // What was wrong with "players" at the last loadJson: unknown names,
    // names given twice, entries that are no names. A tournament file with
    // any of these is refused; memory only.
    std::vector<std::string> playerErrors;
    std::map<std::string, int32_t> byeCountMap; // memory only
    bool lockedMode = false;
    std::map<std::string, Side> lockedSideMap;
    bool inclusiveMode = false;
    std::set<std::string> inclusivePlayers;
    Side inclusiveSide = Side::none;
    std::map<std::string, int> playerTimerIdMap;
    TimeControllerRecord timeControllerRecord;

private:
    // The known players of the player list, in order, duplicates kept.
    std::vector<std::string> knownNames() const;
    // Timer id of a player in single or multi mode.
    int playerTimerId(const std::string& name) const;
    void carouselOrder(std::vector<MatchRecord*>& list) const;
    // The preferred largest pairing of the active players avoiding played pairs.
    static void pairWithPlayedPairs(std::vector<unsigned long long>& best, const std::vector<char>& active,
                                    const std::set<unsigned long long>& playedPairs, SeedingMode mode);
    void scheduleSwissPairs(std::vector<MatchRecord*>& list, const std::vector<TourPlayer>& players,
                            const std::vector<unsigned long long>& pairs, int round);
};

}  // namespace quorvel
