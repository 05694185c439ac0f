/*
 * Keeps what an engine reported about a position and turns it into JSON, EPD operations and PGN
 * comment text. Reports are gathered by merge, where a field at its unset mark (0, -1, empty text
 * or no score, depending on the field) leaves the older value standing; the text writers mostly
 * skip fields by the same marks. The main line can wait as plain text: setPvToRead puts it aside,
 * and readPv later plays it out from the position in fen, which must be the right one by then.
 */
#include "core/score/enginescore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/base/helpers.h"
#include "core/base/jsonfields.h"
#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"

namespace quorvel {

namespace {

// Milliseconds as seconds with their unit, no trailing zeros: "0.002s", "1.5s", "12s".
std::string secondsText(int32_t ms)
{
    if (ms < 0) ms = 0;
    std::string text = std::to_string(ms / 1000);
    // A nonzero remainder has a digit other than 0, so the trimming stops before it reaches the
    // point: 1500 ms gives ".500", then ".5".
    if (const int frac = ms % 1000) {
        char digits[8];
        std::snprintf(digits, sizeof(digits), ".%03d", frac);
        std::string f = digits;
        while (f.back() == '0') f.pop_back();
        text += f;
    }
    return text + "s";
}

// Packing of one PV move in JSON: from 0-6, dest 7-13, promotion 14-17,
// piece type 18-21, piece side bit 22.
uint32_t packMove(const MoveFull& m)
{
    // The masks keep a field from spilling into its neighbour. From 52, dest 36 and type 6 give 52
    // + 36 * 128 + 6 * 262144 = 1577524, before the side bit is added. Saved data rely on this
    // layout, so it must change together with unpackMove.
    return (static_cast<uint32_t>(m.from) & 0x7f)
         | (static_cast<uint32_t>(m.dest) & 0x7f) << 7
         | (static_cast<uint32_t>(m.promotion) & 0xf) << 14
         | (static_cast<uint32_t>(m.piece.type) & 0xf) << 18
         | (static_cast<uint32_t>(m.piece.side) & 1) << 22;
}

MoveFull unpackMove(uint32_t code)
{
    MoveFull m;
    m.from = code & 0x7f;
    m.dest = (code >> 7) & 0x7f;
    m.promotion = (code >> 14) & 0xf;
    m.piece.type = (code >> 18) & 0xf;
    m.piece.side = static_cast<Side>((code >> 22) & 1);
    // The index and the value are not packed, so a loaded move has 0 for both.
    m.piece.idx = 0;
    m.value = 0;
    return m;
}

std::string fixed(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.*f", decimals, value);
    return buf;
}

// Half moves become full moves, rounded down: a clock of 37 leaves 63 half moves, so 31. Past 100
// the answer stays 0.
int movesToFiftyRule(int halfMoveClock)
{
    return std::max(0, 100 - halfMoveClock) / 2;
}

std::string pvMoveStrings(const std::vector<HistBasic>& pv)
{
    std::string text;
    for (const auto& h : pv) {
        if (!text.empty()) text += " ";
        text += h.moveString;
    }
    return text;
}

}  // namespace

// Reads back the keys saveToJson writes and returns true whatever it finds. Fields outside the
// JSON, such as pvText, fen, ponderText and timeLeft, keep their earlier values, so a reused
// object should be reset first.
bool EngineScore::load(const Json::Value& obj)
{
    const JsonFields fields(obj);
    auto get = [&fields](const char* key) -> const Json::Value& { return fields.value(key); };

    depth = get("d").asInt();
    id = get("id").asInt();
    score = get("s").asInt();
    mating = get("mating").asBool();
    selDepth = get("sd").asInt();
    time = get("t").asInt();
    nodes = get("n").asInt64();
    nps = get("nps").asInt64();
    hashfull = get("hu").asInt();
    ponderHitRate = get("pr").asInt();
    tbhits = get("tbhits").asInt();
    nnuehits = get("nnuehits").asInt();
    win = get("win").asInt();
    draw = get("draw").asInt();
    loss = get("loss").asInt();

    // Cleared before the type test, so a missing or malformed list leaves no old line behind.
    pv.clear();
    const Json::Value& moves = get("pv");
    if (moves.isArray()) {
        for (const auto& item : moves) {
            if (!item.isObject()) continue;
            HistBasic h;
            h.move = unpackMove(item.get("m", 0u).asUInt());
            h.moveString = item.get("s", "").asString();
            pv.push_back(h);
        }
    }
    return true;
}

Json::Value EngineScore::saveToJson() const
{
    Json::Value obj;
    obj["d"] = depth;
    obj["id"] = id;
    obj["s"] = score;
    obj["mating"] = mating;
    obj["sd"] = selDepth;
    obj["t"] = time;
    // Node counts can pass the 32-bit range, hence 64-bit values here and asInt64 in load.
    obj["n"] = Json::Int64(nodes);
    obj["nps"] = Json::Int64(nps);
    obj["hu"] = hashfull;
    obj["pr"] = ponderHitRate;
    obj["tbhits"] = tbhits;
    obj["nnuehits"] = nnuehits;
    obj["win"] = win;
    obj["draw"] = draw;
    obj["loss"] = loss;

    // Typed as an array from the start, so an empty line is saved as [] and not as null.
    Json::Value moves(Json::arrayValue);
    for (const auto& h : pv) {
        Json::Value item;
        item["m"] = Json::UInt(packMove(h.move));
        item["s"] = h.moveString;
        moves.append(item);
    }
    obj["pv"] = moves;
    return obj;
}

// Clears the score, the effort and the line. The predicted move, hit counters, win/draw/loss
// numbers, id, multiPv and positionKey survive; resetAll clears the first three of these.
void EngineScore::reset()
{
    score = NoScore;
    mating = false;
    depth = selDepth = time = timeLeft = 0;
    nodes = nps = 0;
    pvText.clear();
    fen.clear();
    wdlText.clear();
    pv.clear();
    pvTextToRead.clear();
    // Zero is a count merge accepts, so -1 marks these as not reported.
    drawRuleCount = resignRuleCount = -1;
}

void EngineScore::resetAll()
{
    reset();
    tbhits = hashfull = ponderHitRate = movesLeft = -1;
    nnuehits = win = draw = loss = 0;
    ponderText.clear();
    currMove = MoveFull::illegalMove;
}

void EngineScore::merge(const EngineScore& other)
{
    // The two travel together, because mating decides whether score is a mate distance or
    // centipawns.
    if (other.hasScore()) {
        score = other.score;
        mating = other.mating;
    }
    if (other.depth != 0) depth = other.depth;
    if (other.multiPv != 0) multiPv = other.multiPv;
    if (other.time != 0) time = other.time;
    if (other.nodes != 0) nodes = other.nodes;
    if (other.positionKey != 0) positionKey = other.positionKey;
    if (other.nnuehits != 0) nnuehits = other.nnuehits;
    if (other.timeLeft != 0) timeLeft = other.timeLeft;
    // Unlike the counters below, a 0 here does not replace the older value.
    if (other.movesLeft > 0) movesLeft = other.movesLeft;
    if (!other.pvText.empty()) pvText = other.pvText;
    if (!other.ponderText.empty()) ponderText = other.ponderText;
    // Merging an object into itself would otherwise drop its own waiting text whenever pv is
    // filled.
    if (&other != this) {
        if (!other.pv.empty()) {
            pv = other.pv;
            // A waiting text is older than the line just taken and would overwrite it at the next
            // readPv. If the other score has both, its text is put back below and replaces the
            // moves once it is read.
            pvTextToRead.clear();
        }
        // A text still to read is read on its own position.
        if (!other.pvTextToRead.empty()) {
            pvTextToRead = other.pvTextToRead;
            pvVariant = other.pvVariant;
            fen = other.fen;
        }
    }
    if (other.lcStats.id > 0) lcStats = other.lcStats;
    if (other.tbhits >= 0) tbhits = other.tbhits;
    if (other.hashfull >= 0) hashfull = other.hashfull;
    if (other.ponderHitRate >= 0) ponderHitRate = other.ponderHitRate;
    if (other.drawRuleCount >= 0) drawRuleCount = other.drawRuleCount;
    if (other.resignRuleCount >= 0) resignRuleCount = other.resignRuleCount;
}

// Without a depth the score counts as empty whatever else it holds. With one, a score, a node
// count or a line in pvText is enough; moves in pv are not looked at.
bool EngineScore::empty() const
{
    if (depth < 1) return true;
    if (hasScore() || nodes != 0) return false;
    return pvText.empty();
}

// Writes the same operations under the same conditions as toEPDString, so the two must change
// together. Existing entries with these keys are overwritten and others stay.
void EngineScore::addToEPDMap(std::map<std::string, std::string>& epdMap) const
{
    if (empty()) return;
    epdMap["acd"] = std::to_string(depth);
    if (nodes > 0) epdMap["acn"] = std::to_string(nodes);
    // Whole seconds, rounded down: 1999 ms gives 1, and less than a second gives 0.
    if (time > 0) epdMap["acs"] = std::to_string(time / 1000);
    if (nps > 0) epdMap["nps"] = std::to_string(nps);
    if (hasScore()) epdMap[mating ? "dm" : "ce"] = std::to_string(score);
    if (hasWDL()) {
        epdMap["win"] = std::to_string(win);
        epdMap["draw"] = std::to_string(draw);
        epdMap["loss"] = std::to_string(loss);
    }
    if (!ponderText.empty()) epdMap["pm"] = ponderText;
    if (!pvText.empty()) epdMap["pv"] = pvText;
}

// Every operation brings its own leading space, so the text can be appended directly to a
// position.
std::string EngineScore::toEPDString() const
{
    if (empty()) return std::string();
    std::string text = " acd " + std::to_string(depth) + ";";
    if (nodes > 0) text += " acn " + std::to_string(nodes) + ";";
    if (time > 0) text += " acs " + std::to_string(time / 1000) + ";";
    if (nps > 0) text += " nps " + std::to_string(nps) + ";";
    if (hasScore()) text += (mating ? " dm " : " ce ") + std::to_string(score) + ";";
    if (hasWDL()) {
        text += " win " + std::to_string(win) + "; draw " + std::to_string(draw) +
                "; loss " + std::to_string(loss) + ";";
    }
    if (!ponderText.empty()) text += " pm " + ponderText + ";";
    if (!pvText.empty()) text += " pv " + pvText + ";";
    return text;
}

std::string EngineScore::score2string(int score, bool mating, bool pawnUnit, bool whiteSide,
                                      bool whiteView, int precision)
{
    if (score == NoScore) return std::string();
    // Mates return before the change of view below, so they keep the sign of the side the score
    // was given for: "M+7" or "M-3".
    if (mating) return std::string("M") + (score >= 0 ? "+" : "") + std::to_string(score);
    // A score of -150 with black to move reads as 150 from white's view.
    if (whiteView && !whiteSide) score = -score;
    return quorvel::score2String(score, pawnUnit, precision);
}

std::string EngineScore::score2string(bool pawnUnit, bool whiteSide, bool whiteView, int precision) const
{
    return score2string(score, mating, pawnUnit, whiteSide, whiteView, precision);
}

// Without a score all three styles give an empty text, even if depth and nodes are known. They
// differ in view: the standard style turns centipawns to white's side on request, tcec turns them
// for black without asking, and enhancedpgn leaves the sign as it is.
std::string EngineScore::computingString(CommentComputerInfoType type, bool pawnUnit, int halfMoveClock,
                                         bool whiteSide, bool whiteView, int precision,
                                         bool clockFormat) const
{
    if (!hasScore()) return std::string();
    switch (type) {
    case CommentComputerInfoType::standard:
        return computingString_standard(pawnUnit, whiteSide, whiteView, precision, clockFormat);
    case CommentComputerInfoType::tcec:
        return computingString_tcec(halfMoveClock, whiteSide);
    case CommentComputerInfoType::enhancedpgn:
        return computingString_enhancedpgn(halfMoveClock);
    default:
        return std::string();
    }
}

std::string EngineScore::computingString_standard(bool pawnUnit, bool whiteSide, bool whiteView,
                                                  int precision, bool clockFormat) const
{
    // Mates carry their sign in front ("+M7"), as other programs write and read them.
    std::string text = mating ? std::string(score >= 0 ? "+M" : "-M") + std::to_string(std::abs(score))
                              : score2string(pawnUnit, whiteSide, whiteView, precision);
    // Depth and time appear as a pair once either is known: depth 18 with 1500 ms adds "/18 1.5s".
    if (depth > 0 || time > 0) {
        text += "/" + std::to_string(depth) + " ";
        // The clock form starts above ten seconds; exactly 10000 ms is still written as "10s".
        text += clockFormat && time > 10000 ? secondToClockString(time / 1000, ":") : secondsText(time);
    }
    if (nodes > 0) text += " " + std::to_string(nodes);
    if (hasWDL()) {
        text += " " + std::to_string(win) + "/" + std::to_string(draw) + "/" + std::to_string(loss);
    }
    return text;
}

std::string EngineScore::computingString_tcec(int halfMoveClock, bool whiteSide) const
{
    std::vector<std::string> items;
    // The depth is written even when unknown, as 1.
    items.push_back("d=" + std::to_string(std::max(depth, 1)));
    if (selDepth > 0) items.push_back("sd=" + std::to_string(selDepth));
    if (!ponderText.empty()) items.push_back("pd=" + ponderText);
    if (time > 0) items.push_back("mt=" + std::to_string(time));
    if (timeLeft > 0) items.push_back("tl=" + std::to_string(timeLeft));
    if (nps > 0) items.push_back("s=" + std::to_string(nps));
    if (nodes > 0) items.push_back("n=" + std::to_string(nodes));
    if (!pv.empty()) items.push_back("pv=" + pvMoveStrings(pv));
    if (tbhits > 0) items.push_back("tb=" + std::to_string(tbhits));
    // UCI reports hash use per mille, so 453 becomes 45.3 percent. Zero is a real report and is
    // written; -1 is not.
    if (hashfull >= 0) items.push_back("h=" + fixed(hashfull / 10.0, 1));
    if (ponderHitRate >= 0) items.push_back("ph=" + fixed(ponderHitRate, 1));

    std::string wv = "0.00";
    if (hasScore() && score != 0) {
        double v = score / 100.0;
        // From here on the value is white's: -35 with black to move becomes "wv=0.35".
        if (!whiteSide) v = -v;
        wv.clear();
        if (v < 0) {
            wv = "-";
            v = -v;
        }
        if (mating) wv += "M";
        wv += fixed(v, 2);
    }
    items.push_back("wv=" + wv);
    items.push_back("r50=" + std::to_string(movesToFiftyRule(halfMoveClock)));
    if (drawRuleCount > 0) items.push_back("Rd=" + std::to_string(drawRuleCount));
    if (resignRuleCount > 0) items.push_back("Rr=" + std::to_string(resignRuleCount));
    if (!materialText.empty()) items.push_back("mb=" + materialText);

    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

// The bracketed tags follow each other with no separator. A score of -120 gives "[%eval -1.20]",
// and depth 18 with selective depth 25 gives "[%d 18/25]".
std::string EngineScore::computingString_enhancedpgn(int halfMoveClock) const
{
    std::string text = "[%eval ";
    if (!hasScore() || score == 0) {
        text += "0.0]";
    } else {
        if (score < 0) text += "-";
        if (mating) text += "#";
        // The sign has already been written, ahead of the mate mark, so the number itself must be
        // positive.
        text += fixed(std::fabs(score / 100.0), 2) + "]";
    }
    text += "[%d " + std::to_string(std::max(depth, 1));
    if (selDepth > 0) text += "/" + std::to_string(selDepth);
    text += "]";
    if (!ponderText.empty()) text += "[%pd " + ponderText + "]";
    if (time > 0) text += "[%mt " + std::to_string(time) + "]";
    if (timeLeft > 0) text += "[%tl " + std::to_string(timeLeft) + "]";
    if (nps > 0) text += "[%nps " + std::to_string(nps) + "]";
    if (nodes > 0) text += "[%nodes " + std::to_string(nodes) + "]";
    if (!pv.empty()) text += "[%pv " + pvMoveStrings(pv) + "]";
    if (tbhits > 0) text += "[%tb " + std::to_string(tbhits) + "]";
    if (hashfull >= 0) text += "[%h " + fixed(hashfull / 10.0, 1) + "]";
    if (ponderHitRate >= 0) text += "[%ph " + fixed(ponderHitRate, 1) + "]";
    text += "[%r50 " + std::to_string(movesToFiftyRule(halfMoveClock)) + "]";
    if (drawRuleCount > 0) text += "[%Rd " + std::to_string(drawRuleCount) + "]";
    if (resignRuleCount > 0) text += "[%Rr " + std::to_string(resignRuleCount) + "]";
    if (!materialText.empty()) text += "[%mb " + materialText + "]";
    return text;
}

// Saves the cost of a board and of parsing until the moves are wanted. An earlier waiting text is
// replaced, and an empty pvText leaves nothing to read.
void EngineScore::setPvToRead(ChessVariant variant)
{
    pvTextToRead = pvText;
    pvVariant = variant;
}

void EngineScore::readPv()
{
    if (pvTextToRead.empty()) return;
    std::string text;
    // Taken out before anything can fail, so a text that cannot be read is tried once and later
    // calls return at once.
    text.swap(pvTextToRead);
    std::unique_ptr<BoardCore> board(createBoard(pvVariant));
    if (!board) return;
    board->setFen(fen);
    // One more than the number of spaces: "e2e4 e7e5 g1f3" reserves room for three moves.
    board->histList.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), ' ')) + 1);
    auto moves = board->parsePv(text, true, MoveFormat());
    // If no move could be read, the earlier line stays.
    if (!moves.empty()) pv = std::move(moves);
}

// Works from pv alone, so a text still waiting for readPv does not show here.
std::string EngineScore::getPVString(Notation notation, const MoveFormat&, bool chessFamily) const
{
    std::string text;
    for (size_t i = 0; i < pv.size(); ++i) {
        if (i) text += " ";
        if (chessFamily) text += ChessBoard::hist2String(pv[i], notation);
    }
    return text;
}

}  // namespace quorvel
