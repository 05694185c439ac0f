/*
 * Turns a game into PGN text: a tag header, the moves, then a termination marker. The header puts
 * required tags first, then the tags in the order they were read, then whatever is left, with done
 * flags so that no entry is written twice. The game writer builds on that header, adds a start
 * position if the tags lack one, and leaves the moves to BoardCore.
 */
#include "core/text/pgngame.h"

#include <algorithm>
#include <cctype>

#include "core/board/boardcore.h"

namespace quorvel {

std::string pgnHeaderText(const std::map<PGNTag, std::string>& tags)
{
    return pgnHeaderText(tags, {}, {});
}

// Names match without regard to ASCII case, so "white" finds "White". On false, tag is left unset,
// so callers must test the result first.
bool pgnTagOfName(const std::string& name, PGNTag& tag)
{
    for (const auto& record : pgnTagRecordVec) {
        if (record.name.size() != name.size()) continue;
        bool same = true;
        // The cast matters: tolower is undefined for negative char values, which bytes above 0x7F
        // can be.
        for (size_t i = 0; same && i < name.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(name[i])) ==
                   std::tolower(static_cast<unsigned char>(record.name[i]));
        if (same) {
            tag = record.tag;
            return true;
        }
    }
    return false;
}

std::string pgnHeaderText(const std::map<PGNTag, std::string>& tags,
                          const std::vector<std::pair<std::string, std::string>>& otherTags,
                          const std::vector<std::string>& order)
{
    auto valueOf = [&tags](PGNTag tag) {
        auto it = tags.find(tag);
        // A missing and an empty value both become "*". Required tags are written even so, while
        // writeKnown drops them.
        return it == tags.end() || it->second.empty() ? std::string("*") : it->second;
    };
    std::string out;
    // Indexed by tag value, not by table position, so each PGNTag value must stay below the size
    // of the table.
    std::vector<bool> knownDone(pgnTagRecordVec.size(), false);
    std::vector<bool> otherDone(otherTags.size(), false);
    for (const auto& record : pgnTagRecordVec) {
        if (!(record.flags & PGNTagRecord::FlagRequired)) continue;
        out += pgnTagLine(record.name, valueOf(record.tag));
        knownDone[static_cast<size_t>(record.tag)] = true;
    }
    // A known tag read under another spelling of its name keeps that spelling.
    auto writeKnown = [&](PGNTag tag, const std::string& name) {
        const size_t at = static_cast<size_t>(tag);
        if (knownDone[at]) return;
        knownDone[at] = true;
        const std::string value = valueOf(tag);
        if (value != "*") out += pgnTagLine(name, value);
    };
    for (const auto& name : order) {
        PGNTag tag;
        if (pgnTagOfName(name, tag)) {
            writeKnown(tag, name);
            continue;
        }
        for (size_t i = 0; i < otherTags.size(); ++i) {
            // One entry is used up per name in the order list, so a tag read twice comes out
            // twice, each time with its own value. Unlike known tags, the name must match exactly.
            if (otherDone[i] || otherTags[i].first != name) continue;
            otherDone[i] = true;
            out += pgnTagLine(otherTags[i].first, otherTags[i].second);
            break;
        }
    }
    for (const auto& record : pgnTagRecordVec) writeKnown(record.tag, record.name);
    for (size_t i = 0; i < otherTags.size(); ++i)
        if (!otherDone[i]) out += pgnTagLine(otherTags[i].first, otherTags[i].second);
    return out;
}

std::string writePgn(const PgnGame& game, const PgnStyle& style)
{
    return writePgn(game, game.history, style);
}

// The moves come from history alone; tags, start position and result still come from game.
std::string writePgn(const PgnGame& game, const std::vector<Hist>& history, const PgnStyle& style)
{
    std::string out = pgnHeaderText(game.tags, game.otherTags, game.tagOrder);
    // Without a board the text ends after the header, with no moves and no termination marker.
    if (!game.hasBoard) return out + "\n\n";

    // A position read with the game stands where its text had it.
    const bool fenRead = std::any_of(game.otherTags.begin(), game.otherTags.end(),
                                     [](const std::pair<std::string, std::string>& t) { return t.first == "FEN"; });
    if (!game.startFen.empty() && !fenRead) {
        out += pgnTagLine("FEN", game.startFen);
        out += pgnTagLine("SetUp", "1");
    }
    out += "\n";
    if (style.numbersAndComments && !game.gameComment.empty()) out += pgnGameCommentText(game.gameComment);

    const int movesPerLine = style.comments != CommentComputerInfoType::none ? 4 : 8;
    const std::string moveText =
        BoardCore::toMoveListString(history, game.variant, style.notation, style.format, movesPerLine,
                                    style.numbersAndComments, style.comments, true, 1, pgnStartPly(game.startFen));
    out += moveText;

    // Every game ends with its termination marker, "*" while it goes on:
    // readers take a game without one as cut short.
    const Result& result = game.result;
    // The move text may already end with a line end or a blank.
    if (!moveText.empty() && moveText.back() != '\n' && moveText.back() != ' ') out += " ";
    if (result.isNone()) {
        out += "*\n";
    } else {
        // The loser is named, so a win, counted from White's side, gives "Black forfeits on time".
        // A timeout with another result, such as a draw, gets no such comment.
        if (result.reason == ReasonType::timeout &&
            (result.result == ResultType::win || result.result == ResultType::loss)) {
            out += "{";
            out += result.result == ResultType::win ? "Black" : "White";
            out += " forfeits on time} ";
        }
        out += resultType2String(result.result, false);
        out += "\n";
    }
    out += "\n";
    return out;
}

}  // namespace quorvel
