#pragma once
// A game as its PGN needs it, taken once (a copy: the live game may go on or
// end meanwhile), and the one writer that turns such a value into text in a
// style the caller chooses.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/base/types.h"
#include "core/text/pgnwriter.h"

namespace quorvel {

struct PgnGame {
    // Every header tag but FEN and SetUp, which follow startFen.
    std::map<PGNTag, std::string> tags;
    // Tags outside the table (GameStartTime, ...), as read, in their order.
    std::vector<std::pair<std::string, std::string>> otherTags;
    // The names of the tags in the order the game's text gave them: after
    // the seven required tags the header keeps that order.
    std::vector<std::string> tagOrder;
    bool hasBoard = false;      // without a board only the header is written
    std::string startFen;       // written with SetUp when not empty
    ChessVariant variant = ChessVariant::standard;
    std::vector<Hist> history;
    std::string gameComment;    // the comment before the first move
    Result result;
};

struct PgnStyle {
    Notation notation = Notation::san;
    MoveFormat format;
    CommentComputerInfoType comments = CommentComputerInfoType::none;
    bool numbersAndComments = true;
};

// The seven required tags first (the roster every PGN reader expects), then
// the others in the order of pgnTagRecordVec; an empty or "*" value is
// written as "*" for a required tag and left out for the others.
std::string pgnHeaderText(const std::map<PGNTag, std::string>& tags);
// The seven required tags in table order, then the tags named in order (a
// known tag with its value in tags, under the name as given; another from
// otherTags), then the known tags left in table order and the other tags left.
std::string pgnHeaderText(const std::map<PGNTag, std::string>& tags,
                          const std::vector<std::pair<std::string, std::string>>& otherTags,
                          const std::vector<std::string>& order);
// The tag of the table of that name, compared without case; false for another name.
bool pgnTagOfName(const std::string& name, PGNTag& tag);

// The header, a blank line, the moves (four a line with engine comments,
// eight without) and the result.
std::string writePgn(const PgnGame& game, const PgnStyle& style);
// The same with the moves of history in place of game.history, so a caller
// holding a live board's lock writes its moves without copying them.
std::string writePgn(const PgnGame& game, const std::vector<Hist>& history, const PgnStyle& style);

}  // namespace quorvel
