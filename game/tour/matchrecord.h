#pragma once
// One scheduled game of a tournament: who plays it with which colour, from
// which opening, under which time controls, its place in the schedule and,
// once played, its moves and result. Saved as one element of the playing
// file's "recordList". Arrays indexed by Side: black at 0, white at 1.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

    // The record as the playing file saves it: its element of "recordList"
    // in the text the file's writer gives it there, made once per change of
    // the record and shared by its copies. A long tournament keeps it from
    // one write to the next: its finished games never change.
    struct SavedText {
        uint64_t revision = 0;
        uint64_t fieldsPrint = 0;   // savedFieldsPrint() of the fields it was made from
        bool indented = true;
        std::string json;
    };

    // What a finished game's engines did on one side, for the tournament's
    // technical figures: summed over the moves with a searched score.
    struct EngineFigures {
        int64_t nodes = 0;
        int64_t depth = 0;
        int64_t moves = 0;
        double seconds = 0;
    };
    // A finished game's moves in the compact form a record keeps them in:
    // their text in the playing file's notation (made under the move-text
    // settings of the time), the move comments the text leaves out, their
    // count and the engines' figures by Side. The moves themselves are read
    // back from the text on demand.
    struct CompactGame {
        std::string text;
        std::vector<std::pair<int32_t, std::string>> comments;   // by ply index
        int32_t moveCount = 0;
        ChessVariant variant = ChessVariant::standard;
        CommentComputerInfoType infoType = CommentComputerInfoType::none;
        EngineFigures figures[2];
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

    // Every change of a saved field calls this: the players, the opening,
    // the timer ids, the result, the indexes, round, pair, length and the
    // moves. It drops the kept text and gives the record a new revision
    // (copies share theirs).
    void changed();
    uint64_t revisionNumber() const { return revision; }
    // A print of the saved fields (the moves by their counts) and of the
    // move-text settings: a change that missed changed() still shows.
    uint64_t savedFieldsPrint() const;
    // The kept text while it fits the record and the settings, else null.
    std::shared_ptr<const SavedText> currentSavedText(bool indented) const;
    // Kept for later saves; the caller guards the record as for a write.
    void keepSavedText(std::shared_ptr<const SavedText> text) const { savedText = std::move(text); }
    // The saved fields with the opening's moves; the game's moves are the
    // caller's to add (copied under the records lock, made into text later).
    SavedMatchRecord savedForm() const;

    // Keeps moves in the compact form and lets gameMoves go; the caller
    // marks the change when the moves are new to the record.
    void compactGame(const std::vector<Hist>& moves);
    // The game's moves whether kept whole or compact; a compact game is
    // replayed on board (of the record's variant, left on the final position).
    int32_t moveCount() const;
    std::vector<Hist> readGameMoves(BoardCore* board) const;
    // The engines' figures by Side.
    void engineFigures(EngineFigures figures[2]) const;
    static void countEngineFigures(const std::vector<Hist>& moves, EngineFigures figures[2]);
    const std::shared_ptr<const CompactGame>& compactGameForm() const { return compact; }

    // Exchanges the two names and the two timer ids (and marks the change).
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
    // The moves when kept whole (a record being filled, a viewer's copy);
    // empty once compacted.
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
    mutable std::shared_ptr<const SavedText> savedText;
    std::shared_ptr<const CompactGame> compact;
};

// A record as the playing file saves it: copied in a moment under the
// records lock, turned into JSON and text later.
struct SavedMatchRecord {
    std::string players[2];
    std::string startFen;
    int32_t timerIds[2] = {-1, -1};
    Result result;
    int32_t gameIdx = 0;
    int32_t round = 0;
    int32_t pairId = 0;
    int32_t gameLen = 0;
    std::vector<MoveFull> startMoves;
    std::vector<Hist> gameMoves;   // or, for a compacted record, game
    std::shared_ptr<const MatchRecord::CompactGame> game;
    ChessVariant variant = ChessVariant::standard;
    CommentComputerInfoType infoType = CommentComputerInfoType::none;

    Json::Value toJson() const;
};

}  // namespace quorvel
