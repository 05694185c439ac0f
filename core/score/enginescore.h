#pragma once
// One engine evaluation line, held by value in history records and players.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/base/jsonable.h"
#include "core/base/move.h"

namespace quorvel {

enum class Notation : int32_t;
struct MoveFormat;

// One line of Lc0's per-move statistics; id -1 in an empty record.
struct LcStats {
    int32_t id = -1;
    Move move;
    std::string moveString;
    std::map<std::string, std::string> fields;   // field name -> value text
};

class EngineScore : public Jsonable {
public:
    static constexpr int32_t NoScore = 0x0FFFFFFF;

    EngineScore() = default;
    EngineScore(const EngineScore&) = default;
    EngineScore(EngineScore&&) noexcept = default;
    EngineScore& operator=(const EngineScore&) = default;
    EngineScore& operator=(EngineScore&&) noexcept = default;
    ~EngineScore() override = default;

    bool isValid() const override { return id > 0 || depth == 0; }
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;

    // Clears what one search produces.
    void reset();
    // reset() plus the values an engine reports apart from its lines.
    void resetAll();
    // Takes from other only what it carries.
    void merge(const EngineScore& other);

    bool empty() const;
    bool hasScore() const { return score != NoScore; }
    bool hasWDL() const { return win + draw + loss > 0; }
    bool hasMovesLeft() const { return movesLeft > 0; }
    bool hasNNUE() const { return nnuehits > 0; }

    // EPD operations (acd, acn, acs, nps, dm/ce, win/draw/loss, pm, pv).
    std::string toEPDString() const;
    void addToEPDMap(std::map<std::string, std::string>& epdMap) const;

    // "M+5" for a mate; else the score, turned to white's view when asked.
    static std::string score2string(int score, bool mating, bool pawnUnit, bool whiteSide,
                                    bool whiteView, int precision);
    std::string score2string(bool pawnUnit, bool whiteSide, bool whiteView, int precision) const;

    // The engine information of a move comment in the given style; empty
    // without a score or for an unknown style.
    std::string computingString(CommentComputerInfoType type, bool pawnUnit, int halfMoveClock,
                                bool whiteSide, bool whiteView, int precision, bool clockFormat) const;
    std::string computingString_standard(bool pawnUnit, bool whiteSide, bool whiteView,
                                         int precision, bool clockFormat) const;
    std::string computingString_tcec(int halfMoveClock, bool whiteSide) const;
    std::string computingString_enhancedpgn(int halfMoveClock) const;

    // The PV's moves in the notation, joined by single blanks; the move texts
    // themselves only for the chess family.
    std::string getPVString(Notation notation, const MoveFormat& format, bool chessFamily) const;

    // An engine sends many lines per move and few are ever shown: the PV
    // stays text (pvText, on the position fen) until a reader asks for pv.
    void setPvToRead(ChessVariant variant);
    // Fills pv from the text kept by setPvToRead, once; a text that gives no
    // move leaves the earlier pv.
    void readPv();
    bool hasPvToRead() const { return !pvTextToRead.empty(); }

    int32_t depth = 0;                  // "d"
    int32_t multiPv = 1;
    int32_t id = -1;                    // "id": the producing player's id number
    int32_t score = NoScore;            // "s": centipawns, or the signed mate distance when mating
    bool mating = false;                // "mating"
    int32_t selDepth = 0;               // "sd"
    int32_t time = 0;                   // "t", milliseconds
    int64_t nodes = 0;                  // "n"
    int64_t nps = 0;                    // "nps"
    uint64_t positionKey = 0;
    std::string pvText;
    std::string fen;
    std::string wdlText;
    std::vector<HistBasic> pv;          // "pv"
    std::string currMoveText;
    MoveFull currMove = MoveFull::illegalMove;
    std::string currMoveString;
    int32_t timeLeft = 0;               // milliseconds
    int32_t drawRuleCount = -1;
    int32_t resignRuleCount = -1;
    std::string ponderText;
    std::string materialText;
    LcStats lcStats;
    int32_t hashfull = -1;              // "hu", per mille; -1 unset
    int32_t ponderHitRate = -1;         // "pr"; -1 unset
    int32_t tbhits = -1;                // "tbhits"; -1 unset
    int32_t nnuehits = 0;               // "nnuehits"
    int32_t win = 0;                    // "win"
    int32_t draw = 0;                   // "draw"
    int32_t loss = 0;                   // "loss"
    int32_t movesLeft = -1;
    MoveFull ponderingMove = MoveFull::illegalMove;
    std::string ponderingMoveString;
    std::string pvTextToRead;           // newer than pv, on fen
    ChessVariant pvVariant = ChessVariant::standard;
};

}  // namespace quorvel
