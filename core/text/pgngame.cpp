#include "core/text/pgngame.h"

#include "core/board/boardcore.h"

namespace quorvel {

std::string pgnHeaderText(const std::map<PGNTag, std::string>& tags)
{
    std::string out;
    for (const auto& record : pgnTagRecordVec) {
        auto it = tags.find(record.tag);
        std::string value = it == tags.end() ? std::string() : it->second;
        if (value.empty()) value = "*";
        if (value == "*" && !(record.flags & PGNTagRecord::FlagRequired)) continue;
        out += pgnTagLine(record.name, value);
    }
    return out;
}

std::string writePgn(const PgnGame& game, const PgnStyle& style)
{
    return writePgn(game, game.history, style);
}

std::string writePgn(const PgnGame& game, const std::vector<Hist>& history, const PgnStyle& style)
{
    std::string out = pgnHeaderText(game.tags);
    if (!game.hasBoard) return out + "\n\n";

    if (!game.startFen.empty()) {
        out += pgnTagLine("FEN", game.startFen);
        out += pgnTagLine("SetUp", "1");
    }
    out += "\n";

    const int movesPerLine = style.comments != CommentComputerInfoType::none ? 4 : 8;
    const std::string moveText =
        BoardCore::toMoveListString(history, game.variant, style.notation, style.format, movesPerLine,
                                    style.numbersAndComments, style.comments, true, 1);
    out += moveText;

    // Every game ends with its termination marker, "*" while it goes on:
    // readers take a game without one as cut short.
    const Result& result = game.result;
    // The move text may already end with a line end or a blank.
    if (!moveText.empty() && moveText.back() != '\n' && moveText.back() != ' ') out += " ";
    if (result.isNone()) {
        out += "*\n";
    } else {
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
