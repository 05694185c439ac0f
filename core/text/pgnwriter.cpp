// The move-list text of a history (main line, side lines, comments, engine
// information), the two PGN game writers and the table of known tags.
#include "core/text/pgnwriter.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/text/pgngame.h"

namespace quorvel {

// Turns a game's move records into PGN move text and wraps that text, or a record's own, in tag
// lines to make a whole game. Both game writers, toSimplePgn and toPgn, put the tags first, then a
// blank line, then the moves from toMoveListString. That writer walks one flat list of records and
// places the brackets from each record's level and index alone. Tag values pass through pgnTagLine
// and comments through pgnCommentText, which do the escaping. The rows below must stay in the
// order of the PGNTag values, because toPgn uses a tag's value as an index into them.
const std::vector<PGNTagRecord> pgnTagRecordVec = {
    {PGNTag::Event, "Event", 9},
    {PGNTag::EventDate, "EventDate", 0},
    {PGNTag::EventSponsor, "EventSponsor", 0},
    {PGNTag::Site, "Site", 9},
    {PGNTag::Date, "Date", 13},
    {PGNTag::UTCDate, "UTCDate", 8},
    {PGNTag::Time, "Time", 12},
    {PGNTag::UTCTime, "UTCTime", 8},
    {PGNTag::Round, "Round", 9},
    {PGNTag::Section, "Section", 0},
    {PGNTag::Stage, "Stage", 0},
    {PGNTag::Board, "Board", 0},
    {PGNTag::WhiteTitle, "WhiteTitle", 0},
    {PGNTag::White, "White", 13},
    {PGNTag::WhiteElo, "WhiteElo", 8},
    {PGNTag::BlackTitle, "BlackTitle", 0},
    {PGNTag::Black, "Black", 13},
    {PGNTag::BlackElo, "BlackElo", 8},
    {PGNTag::Result, "Result", 13},
    {PGNTag::Termination, "Termination", 12},
    {PGNTag::ECO, "ECO", 12},
    {PGNTag::Opening, "Opening", 12},
    {PGNTag::Variation, "Variation", 12},
    {PGNTag::TimeControl, "TimeControl", 12},
    {PGNTag::Annotator, "Annotator", 0},
    {PGNTag::PlyCount, "PlyCount", 12},
    {PGNTag::Variant, "Variant", 12},
};

std::string pgnTagLine(const std::string& name, const std::string& value)
{
    std::string line = "[";
    for (char c : name) {
        // Plain ASCII ranges, so each byte of a non-ASCII letter becomes its own '_'; "My Tag"
        // turns into My_Tag.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        line += ok ? c : '_';
    }
    line += " \"";
    for (char c : value) {
        if (c == '\\' || c == '"') {
            line += '\\';
            line += c;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            line += ' ';
        } else {
            line += c;
        }
    }
    line += "\"]\n";
    return line;
}

// Example: a FEN ending in "b KQkq - 0 12" gives 2 * 11 + 1 = 23, so the next move is ply 24,
// Black's twelfth.
int pgnStartPly(const std::string& fen)
{
    std::istringstream fields(fen);
    std::string board, side, castling, enPassant, halfMoves;
    int fullMove = 1;
    if (!(fields >> board >> side)) return 0;
    // A FEN cut short after the side field, or with a move number that is unreadable or below 1,
    // counts as move 1: the result is then 0 or 1 by the side alone.
    if (!(fields >> castling >> enPassant >> halfMoves >> fullMove) || fullMove < 1) fullMove = 1;
    return 2 * (fullMove - 1) + (side == "b" ? 1 : 0);
}

std::string pgnCommentText(const std::string& text)
{
    if (text.find('}') == std::string::npos) return "{" + text + "}";
    // A '}' read from a ";" comment goes back into one, as long as no line end cuts it.
    if (text.find_first_of("\r\n") == std::string::npos) return ";" + text + "\n";
    // Holds both a '}' and a line end, so neither form can carry it unchanged; the braces are kept
    // and the '}' is given up.
    return "{" + pgnBraceSafe(text) + "}";
}

std::string pgnGameCommentText(const std::string& text)
{
    std::string out = pgnCommentText(text);
    // The ";" form already brings its line end, the brace form does not. The text is never empty
    // here, so back() is valid.
    if (out.back() != '\n') out += '\n';
    return out;
}

std::string pgnBraceSafe(const std::string& text)
{
    if (text.find('}') == std::string::npos) return text;
    std::string s = text;
    for (char& c : s)
        if (c == '}') c = ')';
    return s;
}

// Joins one text per engine score with ", ". Without scores the result is empty, and
// toMoveListString then writes no engine note for the move.
std::string Hist::computingString(CommentComputerInfoType type, bool pawnUnit, bool whiteView, int precision,
                                  bool clockTime) const
{
    std::string text;
    bool moverIsWhite = move.piece.side == Side::white;
    for (const auto& score : engineScores) {
        std::string s = score.computingString(type, pawnUnit, quietCnt, moverIsWhite, whiteView, precision, clockTime);
        if (!text.empty()) text += ", ";
        text += s;
    }
    return text;
}

namespace {

// Two decimals keep every centipawn when scores are written in pawns.
constexpr int kScorePrecision = 2;

}  // namespace

// Keeps two stacks while walking the records: the open lines, which decide the brackets, and a ply
// counter per level, which decides the move numbers. For e4, e5, a side line c5 at level 1, then
// Nf3, the counters run 1, 2, then 2 again for c5, and 3 for Nf3, which is written "2.Nf3".
std::string BoardCore::toMoveListString(const std::vector<Hist>& records, ChessVariant variant, Notation notation,
                                        const MoveFormat&, int movesPerLine, bool numbersAndComments,
                                        CommentComputerInfoType infoType, bool pawnUnit, int whiteView,
                                        int startPly)
{
    std::string out;
    // The lines open at this point: (level, index), the main line at the bottom.
    std::vector<std::pair<int, int>> open{{0, 0}};
    // Ply counter of each open level.
    std::vector<int> counters;
    int itemsOnLine = 0;

    for (const auto& hist : records) {
        int level = hist.vr.level, index = hist.vr.index;

        bool closed = false;
        // Leaves every line deeper than this record's. Levels must not be negative: the main
        // line's entry at the bottom has to stay, as back() is read throughout.
        while (open.back().first > level) {
            out += ")";
            open.pop_back();
            closed = true;
        }
        bool opened = false;
        // Same level but another index means a different side line, so one bracket closes and the
        // next opens. Its counter is dropped so that it is derived from the parent line again
        // instead of running on from the line before.
        if (level > 0 && open.back().first == level && open.back().second != index) {
            // The next side line of the same move.
            out += ")\n(";
            open.back().second = index;
            if (static_cast<int>(counters.size()) > level) counters.resize(level);
            opened = true;
        } else if (level == 0) {
            open.back().second = index;
        }
        // A record may lie several levels deeper than the last one; each level between gets its
        // own bracket, with index 0.
        while (open.back().first < level) {
            int next = open.back().first + 1;
            out += "\n(";
            open.emplace_back(next, next == level ? index : 0);
            opened = true;
        }
        // Back on an outer line after a bracket closed: start a new text line. A side line opened
        // just now has brought its own line break.
        if (closed && !opened) out += "\n";
        // Counters of deeper levels are stale once their line is left; a later side line must
        // start from its parent's present ply.
        if (static_cast<int>(counters.size()) > level + 1) counters.resize(level + 1);
        // A side line replaces the parent's last move, so it starts one ply below the parent's
        // counter and the increment that follows lands on the same ply. With the parent at 2, the
        // new level starts at 1 and its first move is 2.
        while (static_cast<int>(counters.size()) <= level)
            counters.push_back(counters.empty() ? startPly : counters.back() - 1);

        int& counter = counters[level];
        ++counter;

        if (itemsOnLine > 0) out += " ";
        if (numbersAndComments && hist.vr.flag && !hist.leadComment.empty()) {
            out += pgnCommentText(hist.leadComment);
            if (out.back() != '\n') out += ' ';
        }
        // Odd plies are White's: ply 25 gives (25 + 1) / 2 = 13, written "13.".
        if (numbersAndComments && (counter & 1)) out += std::to_string((counter + 1) / 2) + ".";
        // A game set up with Black to move begins "12...".
        else if (numbersAndComments && &hist == &records.front()) out += std::to_string(counter / 2) + "...";

        switch (notation) {
        case Notation::san:
            out += hist.moveString;
            break;
        case Notation::lan:
            out += toString_lan(hist.move, variant);
            break;
        default:
            // Outside the chess family this notation adds no move text.
            if (isChessFamily(variant)) out += ChessBoard::moveString_coordinate(hist.move);
            break;
        }

        if (numbersAndComments) {
            // The glyphs in the order read, the move's symbol among them.
            const int symbol = moveEvaluationSymbol2Nag(hist.mes);
            // The symbol's place is capped at the end of the list, and the loop runs one step past
            // the last glyph so that it can still come last. With glyphs 14 and 36, place 1 and
            // symbol 1 the text is " $14 $1 $36". A symbol of 0 writes nothing.
            const size_t at = std::min<size_t>(hist.mesAt, hist.nags.size());
            for (size_t i = 0; i <= hist.nags.size(); ++i) {
                if (i == at && symbol) out += " $" + std::to_string(symbol);
                if (i < hist.nags.size()) out += " $" + std::to_string(hist.nags[i]);
            }
        }

        // The engine information and the comment go out as one comment.
        std::string note;
        // A comment read from a file already holds its engine information.
        if (infoType != CommentComputerInfoType::none && !hist.commentAsRead)
            note = hist.computingString(infoType, pawnUnit, whiteView != 0, kScorePrecision, false);
        // The flag holds back only the stored comment, not the engine note above; toSimplePgn
        // relies on this to get scores without numbers or comments.
        if (numbersAndComments && !hist.comment.empty()) {
            if (!note.empty()) note += "; ";
            note += hist.comment;
        }
        bool lineEnded = false;
        if (!note.empty()) {
            out += ' ';
            out += pgnCommentText(note);
            // A ";" comment ends its text line itself. The count must then restart, and no second
            // line end may follow.
            lineEnded = out.back() == '\n';
            if (!lineEnded) out += ' ';
        }

        ++itemsOnLine;
        // Counts records, that is single moves of either side, those of side lines included; a
        // movesPerLine of 0 or less never wraps.
        if (lineEnded || (movesPerLine > 0 && itemsOnLine >= movesPerLine)) {
            if (!lineEnded) out += "\n";
            itemsOnLine = 0;
        }
    }
    // The list may end inside side lines; close them down to the main line.
    while (open.back().first > 0) {
        out += ")";
        open.pop_back();
    }
    return out;
}

// Passes the board's own history, variant and start ply, so that numbering continues from the
// position that was set up.
std::string BoardCore::toMoveListString(Notation notation, int movesPerLine, bool numbersAndComments,
                                        CommentComputerInfoType infoType, bool pawnUnit, int whiteView) const
{
    return toMoveListString(histList, variant, notation, moveFormat, movesPerLine, numbersAndComments, infoType,
                            pawnUnit, whiteView, _startPly());
}

std::string BoardCore::toMoveListString(Notation notation, const MoveFormat& format, int movesPerLine,
                                        bool numbersAndComments, CommentComputerInfoType infoType, bool pawnUnit,
                                        int whiteView) const
{
    return toMoveListString(histList, variant, notation, format, movesPerLine, numbersAndComments, infoType,
                            pawnUnit, whiteView, _startPly());
}

// Scores in move comments are written from White's side; the comment reader
// turns them back to the mover's.
std::string BoardCore::toSimplePgn() const
{
    std::string out = pgnTagLine("Event", "event") + pgnTagLine("White", "*") + pgnTagLine("Black", "*") +
                      pgnTagLine("Result", "*");
    if (!startFen.empty()) out += pgnTagLine("FEN", startFen);
    out += "\n";
    // Leaves out numbers, stored comments and glyphs, and asks for scores in White's view, not in
    // pawns.
    out += toMoveListString(Notation::san, moveFormat, 1000, false, commentComputerInfoType, false, 1);
    return out;
}

// Sorts the record's tags into blocks first and joins them at the end, since the order of the tag
// map is not the order wanted. Without a record, the header comes from the board alone.
std::string BoardCore::toPgn(const PgnRecord* record) const
{
    std::string eventLine, tagBlock, variantLine, positionBlock, resultValue;
    bool hasFen = false;
    std::string moveText;
    if (record) {
        // The seven-tag roster in its order, then the other known tags in
        // table order, the unknown ones, and the position tags last.
        static const char* const roster[] = {"Site", "Date", "Round", "White", "Black", "Result"};
        std::string rosterBlock, knownBlock, otherBlock;
        for (const char* name : roster) {
            auto it = record->tags.find(name);
            if (it != record->tags.end()) rosterBlock += pgnTagLine(it->first, it->second);
        }
        for (const auto& known : pgnTagRecordVec) {
            // The required tags are the seven of the roster: six are written above, and Event is
            // picked up in the loop below.
            if (known.flags & PGNTagRecord::FlagRequired) continue;
            auto it = record->tags.find(known.name);
            if (it == record->tags.end()) continue;
            // Held back to stand after the other tags, where the board's own variant line would
            // go.
            if (known.tag == PGNTag::Variant) variantLine = pgnTagLine(it->first, it->second);
            else knownBlock += pgnTagLine(it->first, it->second);
        }
        // The other tags in the order the record gives, those it leaves out by name.
        std::map<std::string, std::string> others;
        for (const auto& tag : record->tags) {
            std::string line = pgnTagLine(tag.first, tag.second);
            if (tag.first == "Event") {
                eventLine = line;
                continue;
            }
            if (tag.first == "FEN") hasFen = true;
            if (tag.first == "Result") resultValue = tag.second;
            if (tag.first == "FEN" || tag.first == "SetUp") {
                positionBlock += line;
                continue;
            }
            PGNTag known;
            // Known under another spelling of its name: kept as written.
            if (pgnTagOfName(tag.first, known) && pgnTagRecordVec[static_cast<size_t>(known)].name == tag.first)
                continue;
            others.emplace(tag.first, std::move(line));
        }
        // Erasing each tag once written means a name listed twice goes out once, and leaves the
        // unlisted ones for the loop after it.
        for (const std::string& name : record->otherTagOrder) {
            auto it = others.find(name);
            if (it == others.end()) continue;
            otherBlock += it->second;
            others.erase(it);
        }
        for (const auto& other : others) otherBlock += other.second;
        tagBlock = rosterBlock + knownBlock + otherBlock;
        moveText = record->moveText();
    }
    if (eventLine.empty()) eventLine = pgnTagLine("Event", "");

    std::string out = eventLine + tagBlock;
    if (variantLine.empty() && (variant == ChessVariant::chess960 || static_cast<int>(variant) == 1))
        variantLine = pgnTagLine("Variant", chessVariant2String(variant));
    out += variantLine + positionBlock;
    // A FEN tag of the record wins over the board's start position, so that just one is written.
    if (!hasFen && !startFen.empty()) {
        out += pgnTagLine("FEN", startFen);
        out += pgnTagLine("SetUp", "1");
    }
    out += "\n";

    // A record's move text is used as it stands. Only generated text gets the Result tag's value
    // added at its end.
    bool generated = moveText.empty();
    if (generated)
        moveText = toMoveListString(Notation::san, moveFormat, 8, true, CommentComputerInfoType::standard, true, 1);
    if (!gameComment.empty()) out += pgnGameCommentText(gameComment);
    out += moveText;
    if (generated && !resultValue.empty()) out += " " + resultValue;
    return out;
}

}  // namespace quorvel
