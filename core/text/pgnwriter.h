#pragma once
// The table of known PGN tags and the small text rules of the PGN writer.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Value = the tag's place in pgnTagRecordVec.
enum class PGNTag : int32_t {
    Event = 0, EventDate, EventSponsor, Site, Date, UTCDate, Time, UTCTime, Round, Section, Stage,
    Board, WhiteTitle, White, WhiteElo, BlackTitle, Black, BlackElo, Result, Termination, ECO,
    Opening, Variation, TimeControl, Annotator, PlyCount, Variant
};

struct PGNTagRecord {
    PGNTag tag;
    std::string name;
    int32_t flags;

    static constexpr int32_t FlagRequired = 1;   // the header writer always writes it ("*" if unset)
    static constexpr int32_t FlagShaded = 4;     // the tag editor greys its row
    static constexpr int32_t FlagExtra = 8;      // carried, read by nobody
};

// The 27 known tags in header order.
extern const std::vector<PGNTagRecord> pgnTagRecordVec;

// One tag line: [Name "value"] and a line end. The value is escaped as PGN
// asks (\ and "), line breaks and tabs become blanks; a name keeps only
// letters, digits and '_' (others become '_') so the line stays readable.
std::string pgnTagLine(const std::string& name, const std::string& value);

// The plies played before a FEN's position: 2 x (full-move number - 1), one
// more with Black to move; 0 for an empty text.
int pgnStartPly(const std::string& fen);

// A comment as move text: in braces, or after ";" up to a line end when it
// holds a '}' (read from such a comment) and no line end of its own.
std::string pgnCommentText(const std::string& text);
// The same for the comment before the first move, on a line of its own.
std::string pgnGameCommentText(const std::string& text);

// Text safe inside a brace comment: '}' would end it early, so it becomes ')'.
std::string pgnBraceSafe(const std::string& text);

}  // namespace quorvel
