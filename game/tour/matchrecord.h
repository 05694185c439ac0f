#pragma once
// One scheduled game of a tournament: who plays it with which colour, from
// which opening, under which time controls, its place in the schedule and,
// once played, its moves and result. Saved as one element of the playing
// file's "recordList". Arrays indexed by Side: black at 0, white at 1.
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/base/obj.h"
#include "core/base/types.h"

namespace quorvel {

class BoardCore;

class MatchRecord : public Obj {
public:
    enum State : int32_t { unplayed = 0, playing = 1, completed = 2, error = 3 };

    // An empty record; readers then call load.
    MatchRecord();
    // name1 plays White unless swap; each timer id goes with its name.
    MatchRecord(const std::string& name1, const std::string& name2, bool swap, int timerId1, int timerId2);
    MatchRecord(const MatchRecord&) = default;
    MatchRecord& operator=(const MatchRecord&) = default;
    ~MatchRecord() override = default;

    const char* className() const override { return "MatchRecord"; }
    bool isValid() const override;
    std::string toString() const override;

    bool isCorrupted() const;
    bool isTimeout() const;
    bool isCrashed() const;
    bool isThereRemovePlayer() const;

    // Playable again: opening, schedule and timer ids are kept.
    void reset4Reuse();

    // Reads one "recordList" element. board is a work board of the
    // tournament's variant owned by the caller (may be null: no moves are
    // replayed then); a game text leaves its final position on it.
    // False, with the wrong fields named in why and the state "error",
    // when a field is of the wrong kind; nothing is replayed then.
    bool load(BoardCore* board, const Json::Value& obj);
    bool load(BoardCore* board, const Json::Value& obj, std::string& why);
    Json::Value saveToJson() const;

    // Exchanges the two names and the two timer ids.
    void swapPlayers();

    const std::string& whiteName() const { return players[1]; }
    const std::string& blackName() const { return players[0]; }

    std::string openingText;    // from the opening source; memory only
    std::string infoText;       // shown by the tournament windows; memory only
    bool gpu = false;
    bool human = false;
    int32_t state = unplayed;
    std::string players[2];
    std::string startFen;
    std::vector<Hist> startMoves;
    std::vector<Hist> gameMoves;
    bool openingPending = true;
    int32_t timerIds[2] = {-1, -1};
    Result result;
    bool marked = false;
    int32_t gameIdx = 0;
    int32_t listIdx = 0;
    int32_t gameLen = 0;
    int32_t round = 0;
    int32_t pairId = 0;
    int32_t pairGameIdx = 0;

private:
    void detectGpuHuman();
};

}  // namespace quorvel
