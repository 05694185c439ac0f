#pragma once
// Plain records passed around by the chess core and its callers. Every copy
// is deep, so records cross threads by value.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/enums.h"
#include "core/base/move.h"
#include "core/score/enginescore.h"

namespace quorvel {

// Variation stamp of a history record; all zero for the main line.
struct VariationRec {
    uint8_t level = 0;
    uint8_t index = 0;
    uint8_t flag = 0;

    bool isMainLine() const { return level == 0 && index == 0 && flag == 0; }
    bool operator==(const VariationRec& o) const { return level == o.level && index == o.index && flag == o.flag; }
    bool operator!=(const VariationRec& o) const { return !(*this == o); }
};

// The coach's scores of one move, the played and the best. Few records have
// them, so a record holds them apart: without them it carries a null pointer,
// with them a copy of the record copies them too.
class CoachScores {
public:
    CoachScores() = default;
    CoachScores(const CoachScores& o) : pair(o.pair ? std::make_unique<Pair>(*o.pair) : nullptr) {}
    CoachScores(CoachScores&&) noexcept = default;
    CoachScores& operator=(const CoachScores& o)
    {
        if (this != &o) pair = o.pair ? std::make_unique<Pair>(*o.pair) : nullptr;
        return *this;
    }
    CoachScores& operator=(CoachScores&&) noexcept = default;

    bool empty() const { return !pair; }
    // An unset score reads as a default one.
    const EngineScore& moveScore() const { return pair ? pair->move : none(); }
    const EngineScore& bestScore() const { return pair ? pair->best : none(); }
    // Made on first use.
    EngineScore& editMoveScore() { return made().move; }
    EngineScore& editBestScore() { return made().best; }

private:
    struct Pair {
        EngineScore move, best;
    };
    Pair& made()
    {
        if (!pair) pair = std::make_unique<Pair>();
        return *pair;
    }
    static const EngineScore& none();

    std::unique_ptr<Pair> pair;
};

// One ply of a game's history.
struct Hist : public HistBasic {
    Piece cap;
    int32_t enpassant = 0;
    int32_t status = 0;
    int32_t castled = 0;                // 1 towards the c-file, 2 towards the g-file
    int8_t castleRights[2] = {0, 0};    // indexed by Side
    uint64_t hashKey = 0;
    int32_t quietCnt = 0;
    int32_t flags = 0;                  // FlagPromotion | FlagEnpassant | FlagCastle
    int32_t plyCounter = -1;
    std::string comment;
    // The comment that opens a side line, before its first move: "({Or} 1... c5)".
    std::string leadComment;
    std::string fenText;
    MoveEvaluationSymbol mes = MoveEvaluationSymbol::none;
    // Where mes stood among the glyphs read: after the first mesAt of nags
    // ("$14 $2" comes back in that order).
    uint8_t mesAt = 0;
    // Annotation glyphs ($n) beyond the one mes holds, in the order read.
    std::vector<uint8_t> nags;
    std::vector<EngineScore> engineScores;
    // The comment is the text a file gave, engine information included: it is
    // written back as read, not rebuilt from engineScores.
    bool commentAsRead = false;
    VariationRec vr;
    int32_t coachVerdict = 0;
    CoachScores coach;
    int32_t bookHitCount = 0;           // book answers that hold this move

    static constexpr int32_t FlagPromotion = 1;
    static constexpr int32_t FlagEnpassant = 2;
    static constexpr int32_t FlagCastle = 4;

    // Written out so that a new record (one per move made) gets only its
    // member initialisers, not a zeroing of its whole size first.
    Hist() {}

    bool isValid() const { return move.isValid(); }

    // Engine information of this ply for a move comment (the PGN writer's).
    std::string computingString(CommentComputerInfoType type, bool pawnUnit, bool whiteView,
                                int precision, bool clockTime) const;
};

struct Result {
    ResultType result = ResultType::noresult;
    ReasonType reason = ReasonType::noreason;
    std::string comment;

    Result() = default;
    Result(ResultType result_, ReasonType reason_ = ReasonType::noreason, std::string comment_ = std::string())
        : result(result_), reason(reason_), comment(std::move(comment_)) {}

    bool isNone() const { return result == ResultType::noresult; }
    void reset() { result = ResultType::noresult; reason = ReasonType::noreason; comment.clear(); }
};

// Style of move texts; only xqRankFromOne matters to chess texts.
struct MoveFormat {
    int32_t xqLetterSet = 0;
    bool xqRankFromOne = false;
    char signs[4] = {'+', '-', '=', '*'};
};

extern MoveFormat moveFormat;
extern MoveFormat moveFormat_ucci;
extern MoveFormat moveFormat_wiki;

enum class Notation : int32_t {
    san = 0,
    lan = 1,
    coordinate = 2,
    traditional = 3     // and above: the xiangqi family's notations
};

enum class FlipMode : int32_t {
    none = 0,
    horizontal = 1,     // mirror the columns
    vertical = 2,       // mirror the rows, pieces change colour
    rotate = 3          // half a turn, pieces change colour
};

// One game as handed to the PGN reader and writer.
struct PgnRecord {
    int32_t gameID = 0;
    int32_t eventID = 0;
    int32_t siteID = 0;
    int32_t whiteID = 0;
    int32_t blackID = 0;
    std::unordered_map<std::string, std::string> tags;
    // Names of tags outside the known table in the order to write them (a
    // database's column order, the file's); the writer puts others after, by name.
    std::vector<std::string> otherTagOrder;
    std::string fen;
    std::string result;
    std::string moves;
    std::string extra;
    const char* movesPtr = nullptr;     // when set, the move text lives elsewhere
    int32_t extraCount = 0;

    const char* moveText() const { return movesPtr ? movesPtr : moves.c_str(); }
};

}  // namespace quorvel
