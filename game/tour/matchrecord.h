#pragma once
// One scheduled game of a tournament: who plays it with which colour, from
// which opening, under which time controls, its place in the schedule and,
// once played, its moves and result. Saved as one element of the playing
// file's "recordList". Arrays indexed by Side: black at 0, white at 1.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "core/base/obj.h"
#include "core/base/types.h"

namespace quorvel {

class BoardCore;
struct SavedMatchRecord;

class MatchRecord : public Obj {
public:
    enum State : int32_t { unplayed = 0, playing = 1, completed = 2, error = 3 };

    // The two move lists as the playing file saves them, made under the
    // move-text settings of the time. A long tournament keeps them from one
    // write to the next: its finished games never change.
    struct MoveTexts {
        uint64_t revision = 0;
        ChessVariant variant = ChessVariant::standard;
        CommentComputerInfoType infoType = CommentComputerInfoType::none;
        size_t startCount = 0;
        size_t gameCount = 0;
        std::string start;
        std::string game;
    };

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

    // Every change of startMoves or gameMoves calls this: it drops the kept
    // move texts and gives the moves a new revision (copies share theirs).
    void movesChanged();
    uint64_t movesRevision() const { return revision; }
    // The kept texts while they fit the moves and the settings, else null.
    std::shared_ptr<const MoveTexts> currentMoveTexts() const;
    static std::shared_ptr<const MoveTexts> makeMoveTexts(const std::vector<Hist>& start,
                                                          const std::vector<Hist>& game, uint64_t revision);
    // Kept for later saves; the caller guards the record as for a write.
    void keepMoveTexts(std::shared_ptr<const MoveTexts> texts) const { moveTexts = std::move(texts); }
    // The saved fields without the move records, with these texts.
    SavedMatchRecord savedForm(std::shared_ptr<const MoveTexts> texts) const;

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
    std::vector<Hist> startMoves;   // a change of either list calls movesChanged()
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

    static uint64_t nextRevision();

    uint64_t revision = nextRevision();
    mutable std::shared_ptr<const MoveTexts> moveTexts;
};

// A record as the playing file saves it: copied in a moment, with no move
// records, and turned into JSON later.
struct SavedMatchRecord {
    std::string players[2];
    std::string startFen;
    int32_t timerIds[2] = {-1, -1};
    Result result;
    int32_t gameIdx = 0;
    int32_t round = 0;
    int32_t pairId = 0;
    int32_t gameLen = 0;
    std::shared_ptr<const MatchRecord::MoveTexts> moves;

    Json::Value toJson() const;
};

}  // namespace quorvel
