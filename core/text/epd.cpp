// EPD texts of a board and of opcode maps, and the variant guess of a FEN.
#include "core/base/helpers.h"
#include "core/board/boardcore.h"

namespace quorvel {

namespace {

// An EPD string operand: quoted, with quote and backslash escaped so that a
// reader gets the text back. A line break would end the EPD record, so it
// becomes a blank.
std::string quoteOperand(const std::string& text)
{
    std::string s;
    s.reserve(text.size() + 2);
    s += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (c == '\n' || c == '\r') {
            s += ' ';
        } else {
            s += c;
        }
    }
    s += '"';
    return s;
}

// id and the comments c0..c9 are string operands; any other operand is
// quoted only when it could not be read back as written.
bool needsQuotes(const std::string& opcode, const std::string& operand)
{
    if (opcode == "id") return true;
    if (opcode.size() == 2 && opcode[0] == 'c' && opcode[1] >= '0' && opcode[1] <= '9') return true;
    return operand.find_first_of(";\"\\\n\r") != std::string::npos;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string BoardCore::getEPD(bool enpassantCheck, bool withOperations, const Hist& hist, bool mirror,
                              const MoveFormat& format) const
{
    auto s = getFen(enpassantCheck, -1, -1, mirror, format);
    if (!withOperations) return s;

    // The counters of the FEN getters: Black to move at the start shifts the
    // full-move count by one ply.
    int shift = 0;
    if (!startFen.empty()) {
        auto fields = splitString(startFen, ' ');
        if (fields.size() > 1 && fields[1] == "b") shift = 1;
    }
    auto fullMoves = startFullMove + (_linePlies() + shift) / 2;
    s += " hmvc " + std::to_string(quietCnt) + "; fmvn " + std::to_string(fullMoves) + ";";

    if (!hist.engineScores.empty()) s += hist.engineScores.front().toEPDString();
    if (!hist.comment.empty()) s += " c0 " + quoteOperand(hist.comment) + ";";
    return s;
}

std::string BoardCore::EPDMap2String(const std::map<std::string, std::string>& map)
{
    auto it = map.find("epd");
    if (it == map.end()) return std::string();

    auto s = it->second;
    for (const auto& [opcode, operand] : map) {
        if (opcode == "epd") continue;
        s += " " + opcode + " " + (needsQuotes(opcode, operand) ? quoteOperand(operand) : operand) + ";";
    }
    return s;
}

std::set<ChessVariant> BoardCore::detectVariantFromFENString(const std::string& fen)
{
    auto fields = splitString(fen, ' ');
    if (fields.empty() || fields[0].empty()) return {};

    std::string squares;
    int separators = 0, faults = 0;
    for (char c : fields[0]) {
        if (c == '/') {
            separators++;
        } else if (isAsciiLetter(c)) {
            squares += c;
        } else if (c >= '0' && c <= '9') {
            squares.append(static_cast<size_t>(c - '0'), ' ');
        } else if (++faults > 3) {
            return {};
        }
    }
    if (separators < 4) return {};
    if (squares.size() == 90) return {ChessVariant::xiangqi};
    if (squares.size() != 64) return {};

    const std::set<ChessVariant> both = {ChessVariant::standard, ChessVariant::chess960};
    if (fields.size() < 3 || fields[2] == "-") return both;

    for (char c : fields[2]) {
        if (!isAsciiLetter(c)) continue;
        bool ok;
        switch (c) {
        case 'K': ok = squares[60] == 'K' && squares[63] == 'R'; break;
        case 'Q': ok = squares[60] == 'K' && squares[56] == 'R'; break;
        case 'k': ok = squares[4] == 'k' && squares[7] == 'r'; break;
        case 'q': ok = squares[4] == 'k' && squares[0] == 'r'; break;
        default: ok = false; break;   // file letters of X-FEN / Shredder-FEN
        }
        if (!ok) return {ChessVariant::chess960};
    }
    return both;
}

}  // namespace quorvel
