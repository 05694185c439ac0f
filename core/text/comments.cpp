// Engine information inside move comments (TCEC, standard and enhanced PGN
// styles), PV texts made on a board, and the ECO opening comment of a game.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"

namespace quorvel {

namespace {

// Signed decimal integer at the start of a text (leading blanks and one sign
// allowed, reading stops at the first non-digit). False when the text does
// not begin with a number or the number does not fit.
bool readInt64(const std::string& text, int64_t& out)
{
    // c_str() ends in a NUL, which is neither a blank nor a digit, so each scan below stops at the
    // end of the text, even for an empty one.
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
    bool neg = false;
    // Either sign is stepped over, but only '-' sets neg. A blank after the sign fails the digit
    // test that follows, so "- 5" is no number.
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    if (*s < '0' || *s > '9') return false;
    uint64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + static_cast<uint64_t>(*s - '0');
        if (v > static_cast<uint64_t>(INT64_MAX)) return false;
    }
    // v is at most INT64_MAX here, so neither the cast nor the negation can leave the signed
    // range.
    out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// Reads through 64 bits so that a value beyond int32_t is refused rather than cut. As in
// readInt64, text after the digits is ignored ("20/31" gives 20), and out keeps its old value on
// failure.
bool readInt(const std::string& text, int32_t& out)
{
    int64_t v = 0;
    if (!readInt64(text, v) || v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool readDecimal(const std::string& text, double& out)
{
    const char* s = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    double v = std::strtod(s, &end);
    // end == s means that no number was found. strtod also accepts words such as "inf" and "nan",
    // which isfinite turns away. A suffix is allowed: "0.29s" reads as 0.29.
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

int32_t clampInt32(double v)
{
    // The limits are tested before the cast because converting a double outside the int32_t range
    // is undefined. NaN would slip past both tests, so callers pass values that came through
    // readDecimal.
    if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Pawns (or tenths, ...) to whole units: rounded, since "0.29" is not
// exactly 29 hundredths in binary and truncating would lose a centipawn.
bool readScaled(const std::string& text, double factor, int32_t& out)
{
    double v = 0;
    if (!readDecimal(text, v)) return false;
    // A finite v may still overflow to infinity when multiplied; clampInt32 turns that into the
    // nearest int32_t limit.
    out = clampInt32(std::round(v * factor));
    return true;
}

bool hasDigitFirst(const std::string& s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// Drops a ';' that ends an engine word; tells whether there was one.
bool cutSemicolon(std::string& word)
{
    // Takes off one ';' at most. The callers pass a copy of the word, so the list of words they
    // still work on stays as it was.
    if (word.empty() || word.back() != ';') return false;
    word.pop_back();
    return true;
}

// hours:minutes:seconds (three or more pieces) or plain milliseconds.
bool readTimeValue(const std::string& value, int32_t& out)
{
    auto parts = splitString(value, ':');
    if (parts.size() < 3) {
        if (!readInt(value, out)) return false;
        // A negative time becomes 0 instead of failing the whole comment.
        if (out < 0) out = 0;
        return true;
    }
    int32_t h = 0, m = 0, s = 0;
    if (!readInt(parts[0], h) || !readInt(parts[1], m) || !readInt(parts[2], s)) return false;
    // Computed in 64 bits, since hours near INT32_MAX would overflow 32-bit arithmetic. "0:01:30"
    // gives (0 + 60 + 30) * 1000 = 90000; negative pieces count as 0.
    int64_t ms = (static_cast<int64_t>(std::max(h, 0)) * 3600 + static_cast<int64_t>(std::max(m, 0)) * 60 + std::max(s, 0)) * 1000;
    out = ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
    return true;
}

// Scores of a record that holds a move are the mover's; a text written from
// White's side is turned for a Black mover.
void toMoverView(const Hist& hist, EngineScore& line)
{
    // NoScore is a marker and not a value, so hasScore() keeps it from being negated, after which
    // it would pass for a real score. Without a valid move the mover is unknown and the score
    // stays as written.
    if (hist.move.isValid() && hist.move.piece.side == Side::black && line.hasScore()) line.score = -line.score;
}

// Reads "key=value" pieces into one or more engine lines appended to hist.engineScores. A false
// return can come after some lines were already appended, so the caller has to pass a copy that it
// can throw away.
bool parseTcec(const std::string& comment, Hist& hist)
{
    std::string data = comment, rest;
    // The writer puts the move's own comment after "; ".
    size_t semi = comment.find(';');
    if (semi != std::string::npos) {
        data = comment.substr(0, semi);
        rest = comment.substr(semi + 1);
        trim(rest);
    }

    EngineScore line;
    bool scoreRead = false, depthRead = false;
    // The writer joins the lines of several engines with ", ", each
    // beginning with its depth.
    auto endLine = [&hist, &line, &scoreRead]() {
        // Turned here and not where the score is read, so it happens once per line, whatever the
        // order of the keys.
        if (scoreRead) toMoverView(hist, line);
        hist.engineScores.push_back(std::move(line));
        // The moved-from line must be replaced by a fresh one, or values of one engine could show
        // up in the next engine's line.
        line = EngineScore();
        scoreRead = false;
    };
    for (const auto& piece : splitString(data, ',')) {
        size_t eq = piece.find('=');
        // Pieces without '=' and, further down, those with an empty key or value are skipped
        // without failing the comment. The split is at the first '=', so a value may contain more
        // of them.
        if (eq == std::string::npos) continue;
        std::string key = piece.substr(0, eq), value = piece.substr(eq + 1);
        if (key.empty() || value.empty()) continue;

        int32_t i32 = 0;
        int64_t i64 = 0;
        if (key == "d") {
            // Only a second or later "d" closes a line: "d=20, wv=0.35, d=18, wv=0.20" yields two
            // lines, the first closed at "d=18" and the second by the endLine() after the loop.
            // Keys ahead of the first "d" fall into the first line.
            if (depthRead) endLine();
            depthRead = true;
            if (!readInt(value, i32)) return false;
            line.depth = std::max(i32, 1);
        } else if (key == "sd") {
            if (!readInt(value, i32)) return false;
            line.selDepth = std::max(i32, 1);
        } else if (key == "n") {
            if (!readInt64(value, i64)) return false;
            line.nodes = std::max<int64_t>(i64, 0);
        } else if (key == "pv") {
            line.pvText = value;
        } else if (key == "pd") {
            line.ponderText = value;
        } else if (key == "mt") {
            if (!readTimeValue(value, line.time)) return false;
        } else if (key == "tl") {
            if (!readTimeValue(value, line.timeLeft)) return false;
        } else if (key == "s") {
            if (!readInt64(value, i64)) return false;
            i64 = std::max<int64_t>(i64, 0);
            // readInt64 stops before the unit, so the unit is looked up in the text itself: "1523
            // kN/s" becomes 1523000, while a plain "1523" stays 1523.
            if (value.find("kN/s") != std::string::npos) i64 *= 1000;
            line.nps = i64;
        } else if (key == "tb") {
            // "null" leaves tbhits at -1, which keeps "not reported" apart from a count of 0.
            if (value == "null") continue;
            if (!readInt64(value, i64)) return false;
            line.tbhits = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(i64, 0), INT32_MAX));
        } else if (key == "h") {
            // hashfull is per mille and the text is in per cent, hence the factor 10: "45.3" gives
            // 453.
            if (!readScaled(value, 10.0, i32)) return false;
            line.hashfull = std::max(i32, 0);
        } else if (key == "ph") {
            if (!readInt(value, i32)) return false;
            line.ponderHitRate = std::max(i32, 0);
        } else if (key == "Rd") {
            if (!readInt(value, i32)) return false;
            line.drawRuleCount = std::max(i32, 0);
        } else if (key == "Rr") {
            if (!readInt(value, i32)) return false;
            line.resignRuleCount = std::max(i32, 0);
        } else if (key == "wv") {
            std::string v = value;
            // The sign is cut off first because it stands in front of a possible 'M', and it is
            // put back once the number is read. A value of just "-" or "M" is skipped, so the line
            // stays without a score.
            bool neg = v[0] == '-';
            if (neg) v.erase(0, 1);
            if (v.empty()) continue;
            bool mate = v[0] == 'M';
            if (mate) v.erase(0, 1);
            if (v.empty()) continue;
            if (!readScaled(v, 100.0, i32)) return false;
            line.score = neg ? -i32 : i32;
            line.mating = mate;
            scoreRead = true;
        } else if (key == "mb") {
            line.materialText = value;
        }
    }
    // The last line has no following "d" to close it. This also means that at least one line is
    // appended, even if no key was recognised.
    endLine();
    // With no words after the ';' the record keeps the comment it had, unlike parseStandard, which
    // overwrites it.
    if (!rest.empty()) hist.comment = rest;
    return true;
}

// Reads "score/depth time nodes" from the front of the comment and a win/draw/loss word from
// anywhere in it. What is left becomes the comment. Text without such a front still succeeds: it
// is kept whole as the comment, next to a line without a score.
bool parseStandard(const std::string& comment, Hist& hist)
{
    auto words = splitString(comment, ' ');
    EngineScore line;
    bool semicolon = false;

    for (size_t k = 0; k < words.size(); ++k) {
        const std::string& w = words[k];
        // Two slashes tell a win/draw/loss word such as "300/600/100" from "score/depth", which
        // has one. Words that do not split into three parts starting with a digit are passed over.
        if (std::count(w.begin(), w.end(), '/') != 2) continue;
        std::string word = w;
        bool semi = cutSemicolon(word);
        auto parts = splitString(word, '/');
        if (parts.size() != 3 || !hasDigitFirst(parts[0])) continue;
        if (!readInt(parts[0], line.win) || !readInt(parts[1], line.draw) || !readInt(parts[2], line.loss))
            return false;
        semicolon = semi;
        // Removing the word lets the code below count on score and time being words[0] and
        // words[1]. w refers into words and must not be used after this; the loop ends at once.
        words.erase(words.begin() + static_cast<long>(k));
        break;
    }

    // Both words have to look right, so ordinary text is not taken for engine data. "+0.35/20 1500
    // 98000; nice move" gives score 35, depth 20, time 1500, nodes 98000 and the comment "nice
    // move".
    if (words.size() >= 2 && hasDigitFirst(words[1]) && words[0].find('/') != std::string::npos &&
        (hasDigitFirst(words[0]) || words[0][0] == '+' || words[0][0] == '-' || words[0][0] == 'M')) {
        size_t slash = words[0].find('/');
        std::string scoreText = words[0].substr(0, slash), depthText = words[0].substr(slash + 1);
        if (cutSemicolon(depthText)) semicolon = true;

        if (!scoreText.empty() && scoreText[0] == 'M') {
            double v = 0;
            // Here the sign, if there is one, follows the M as score2string writes it: "M+5" gives
            // 5 and "M-5" gives -5.
            if (!readDecimal(scoreText.substr(1), v)) return false;
            line.mating = true;
            line.score = clampInt32(std::trunc(v));
        } else if (scoreText.size() >= 3 && scoreText[1] == 'M') {
            // "+M5" / "-M5": the sign in front of the M is the mate's.
            double v = 0;
            if (!readDecimal(scoreText.substr(2), v)) return false;
            line.mating = true;
            // fabs makes the leading '-' decide alone, so a second sign after the M cannot turn
            // the mate back to positive.
            line.score = clampInt32(std::trunc(scoreText[0] == '-' ? -std::fabs(v) : v));
        } else if (scoreText.find('.') != std::string::npos) {
            if (!readScaled(scoreText, 100.0, line.score)) return false;
        } else {
            // A score without a decimal point is written in centipawns.
            if (!readInt(scoreText, line.score)) return false;
        }
        if (!readInt(depthText, line.depth)) return false;

        std::string timeWord = words[1];
        if (cutSemicolon(timeWord)) semicolon = true;
        // The colon is tested first, so clock times go to readTimeValue before the checks for
        // seconds and plain milliseconds.
        if (timeWord.find(':') != std::string::npos) {
            if (!readTimeValue(timeWord, line.time)) return false;
        } else if (timeWord.find('s') != std::string::npos || timeWord.find('.') != std::string::npos) {
            // Seconds, as other programs write them ("0.29s").
            if (!readScaled(timeWord, 1000.0, line.time)) return false;
        } else {
            if (!readInt(timeWord, line.time)) return false;
        }

        if (words.size() == 2) {
            words.clear();
        } else {
            words.erase(words.begin(), words.begin() + 2);
            if (!semicolon && hasDigitFirst(words[0])) {
                std::string nodeWord = words[0];
                if (cutSemicolon(nodeWord)) semicolon = true;
                if (!readInt64(nodeWord, line.nodes)) return false;
                words.erase(words.begin());
            }
            // A ';' standing as its own word marks the start of the move's text and is dropped. If
            // no semicolon has turned up, the remaining words are discarded and do not become the
            // comment.
            if (words.size() >= 2 && words[0] == ";") words.erase(words.begin());
            else if (!semicolon) words.clear();
        }
    }

    std::string rest;
    for (const auto& w : words) {
        if (!rest.empty()) rest += ' ';
        rest += w;
    }
    // Our writers show plain scores from White's side and mates as the
    // engine gave them.
    if (!line.mating) toMoverView(hist, line);
    hist.engineScores.push_back(std::move(line));
    hist.comment = rest;
    return true;
}

// Bracketed commands "[%eval 0.35][%d 20/31]..." as the engine line's
// enhanced form writes them; other text (and unknown commands) stays the
// move's comment.
bool parseEnhanced(const std::string& comment, Hist& hist)
{
    EngineScore line;
    bool evalRead = false;
    std::string rest;
    size_t pos = 0;
    // pos is the start of the text not yet handled. An opening "[%" without a closing ']' ends the
    // loop, with everything from pos on kept as comment text.
    while (pos < comment.size()) {
        size_t open = comment.find("[%", pos);
        if (open == std::string::npos) {
            rest += comment.substr(pos);
            break;
        }
        size_t close = comment.find(']', open);
        if (close == std::string::npos) {
            rest += comment.substr(pos);
            break;
        }
        std::string body = comment.substr(open + 2, close - open - 2);
        size_t sp = body.find(' ');
        // A command without a blank has its whole body as key and an empty value; it then counts
        // as unknown and goes back into the comment unchanged.
        std::string key = body.substr(0, sp), value = sp == std::string::npos ? std::string() : body.substr(sp + 1);
        trim(value);

        bool known = true;
        int32_t i32 = 0;
        std::string between = comment.substr(pos, open - pos);
        if (value.empty()) {
            known = false;
        } else if (key == "eval") {
            // The writer joins the lines of several engines with ", ".
            if (evalRead) {
                // Each further eval starts a new line, so the finished one is stored first. The
                // text between is dropped only if it is a lone comma; other words there belong to
                // the comment.
                hist.engineScores.push_back(std::move(line));
                line = EngineScore();
                std::string gap = between;
                trim(gap);
                if (gap == ",") between.clear();
            }
            evalRead = true;
            std::string v = value;
            bool neg = v[0] == '-';
            if (neg) v.erase(0, 1);
            bool mate = !v.empty() && v[0] == '#';
            if (mate) v.erase(0, 1);
            if (v.empty()) return false;
            if (mate && v.find('.') == std::string::npos) {
                // A mate distance is a count of moves and is not scaled: "-#5" and "#-5" both end
                // as -5.
                if (!readInt(v, i32)) return false;
            } else if (!readScaled(v, 100.0, i32)) {
                return false;
            }
            // The score is stored as written, without toMoverView; computingString_enhancedpgn
            // takes no side argument either.
            line.score = neg ? -i32 : i32;
            line.mating = mate;
        } else if (key == "d") {
            // "20/31" is depth 20 and selective depth 31. With only one number selDepth keeps its
            // value.
            auto parts = splitString(value, '/');
            if (parts.empty() || !readInt(parts[0], line.depth)) return false;
            if (parts.size() > 1 && !readInt(parts[1], line.selDepth)) return false;
        } else if (key == "pd") {
            line.ponderText = value;
        } else if (key == "mt") {
            if (!readTimeValue(value, line.time)) return false;
        } else if (key == "tl") {
            if (!readTimeValue(value, line.timeLeft)) return false;
        } else if (key == "nps") {
            if (!readInt64(value, line.nps)) return false;
        } else if (key == "nodes") {
            if (!readInt64(value, line.nodes)) return false;
        } else if (key == "pv") {
            line.pvText = value;
        } else if (key == "tb") {
            if (!readInt(value, line.tbhits)) return false;
        } else if (key == "h") {
            if (!readScaled(value, 10.0, line.hashfull)) return false;
        } else if (key == "ph") {
            if (!readInt(value, line.ponderHitRate)) return false;
        } else if (key == "Rd") {
            if (!readInt(value, line.drawRuleCount)) return false;
        } else if (key == "Rr") {
            if (!readInt(value, line.resignRuleCount)) return false;
        } else if (key == "mb") {
            line.materialText = value;
        } else if (key != "r50") {
            // "r50" is recognised but stored nowhere; leaving known true for it keeps it out of
            // the comment. Other keys not handled above are copied back with their brackets.
            known = false;
        }
        rest += between;
        if (!known) rest += comment.substr(open, close + 1 - open);
        pos = close + 1;
    }
    trim(rest);
    // The ';' that separates engine data from the move's words is left at the front once the
    // commands are gone.
    if (!rest.empty() && rest[0] == ';') {
        rest.erase(0, 1);
        trim(rest);
    }
    hist.engineScores.push_back(std::move(line));
    hist.comment = rest;
    return true;
}

}  // namespace

CommentComputerInfoType BoardCore::commentStyle(const std::string& comment)
{
    // These are plain substring tests, and their order matters: a bracketed comment may also
    // contain "d=" and "n=" in its text. Comments without any engine data end up as standard.
    if (comment.find("[%eval ") != std::string::npos) return CommentComputerInfoType::enhancedpgn;
    if (comment.find('=') != std::string::npos && comment.find("d=") != std::string::npos &&
        comment.find("n=") != std::string::npos) {
        return CommentComputerInfoType::tcec;
    }
    return CommentComputerInfoType::standard;
}

void BoardCore::_parseComment(const std::string& comment, Hist& hist)
{
    switch (commentStyle(comment)) {
    case CommentComputerInfoType::enhancedpgn: {
        // parseEnhanced works on a copy for the same reason as in _parseComment_tcec; the other
        // two styles make their copies in their own methods.
        Hist work = hist;
        if (parseEnhanced(comment, work)) hist = std::move(work);
        return;
    }
    case CommentComputerInfoType::tcec:
        _parseComment_tcec(comment, hist);
        return;
    default:
        _parseComment_standard(comment, hist);
    }
}

void BoardCore::_parseComment_tcec(const std::string& comment, Hist& hist)
{
    // Read into a copy: a number that cannot be read leaves the record as it was.
    Hist work = hist;
    if (parseTcec(comment, work)) hist = std::move(work);
}

namespace {

// The writer joins the lines of several engines with ", " and puts the
// move's own words after "; ". True when the text before the first ';' is
// such lines, each read whole; the words after it become the comment.
bool parseStandardLines(const std::string& comment, Hist& hist)
{
    const size_t semi = comment.find(';');
    const std::string data = comment.substr(0, semi);
    const std::vector<std::string> pieces = splitString(data, ", ");
    // A single piece is left to parseStandard, which the caller tries next.
    if (pieces.size() < 2) return false;
    Hist work = hist;
    for (std::string piece : pieces) {
        trim(piece);
        Hist one;
        // The move is copied into the scratch record because parseStandard needs its side to turn
        // the score. The fresh comment and score list make it possible to check what this piece
        // alone produced.
        one.move = hist.move;
        // Leftover words mean that ", " was punctuation in ordinary text and not a separator of
        // engine lines. Returning here leaves hist untouched, as earlier pieces went only into
        // work.
        if (!parseStandard(piece, one) || !one.comment.empty() || one.engineScores.size() != 1) return false;
        const EngineScore& line = one.engineScores.front();
        if (!line.hasScore() || line.depth <= 0) return false;
        work.engineScores.push_back(line);
    }
    std::string rest = semi == std::string::npos ? std::string() : comment.substr(semi + 1);
    trim(rest);
    work.comment = rest;
    hist = std::move(work);
    return true;
}

}  // namespace

void BoardCore::_parseComment_standard(const std::string& comment, Hist& hist)
{
    // Has to come first: for "0.35/20 1500, 0.20/18 1400" parseStandard would succeed with one
    // line and take "0.20/18" for its node count, 0.
    if (parseStandardLines(comment, hist)) return;
    Hist work = hist;
    if (parseStandard(comment, work)) hist = std::move(work);
}

// Searches from the current position back to the first one, so the latest position found in
// ecoTable names the opening. Returns the fields of its entry, or an empty list if no position has
// a usable one.
std::vector<std::string> BoardCore::_commentEcoString(const std::map<uint64_t, std::string>& ecoTable)
{
    const int n = static_cast<int>(histList.size());
    for (int k = n; k >= 0; --k) {
        // k == n stands for the board's current position, which has no record in histList. The
        // opening text is therefore written only for k < n.
        uint64_t key = k == n ? hashKey : histList[static_cast<size_t>(k)].hashKey;
        auto it = ecoTable.find(key);
        if (it == ecoTable.end()) continue;
        auto fields = splitString(it->second, ';');
        if (fields.size() < 2) continue;

        if (k < n) {
            std::string opening = fields[0] + ": " + fields[1];
            if (fields.size() > 2) opening += ", " + fields[2];
            std::string& comment = histList[static_cast<size_t>(k)].comment;
            // The search for the text makes repeated calls harmless: an opening already in the
            // comment is not added again. Other words stay in front, separated by "; ".
            if (comment.find(opening) == std::string::npos) comment += (comment.empty() ? "" : "; ") + opening;
        }
        for (int j = k - 1; j >= 0; --j) {
            std::string& comment = histList[static_cast<size_t>(j)].comment;
            // Clears earlier comments that are nothing but an opening text. The cheap test for ":
            // " right after three characters spares most other comments the scan of the table.
            if (comment.size() < 5 || comment.find(": ") != 3) continue;
            // Undoes the formatting above: "C50: Italian Game, Giuoco Piano" becomes "C50;Italian
            // Game;Giuoco Piano", which must equal a whole table entry. A comment with further
            // words does not match and stays.
            std::string copy = replaceString(replaceString(comment, ": ", ";"), ", ", ";");
            for (const auto& entry : ecoTable) {
                if (entry.second == copy) {
                    comment.clear();
                    break;
                }
            }
        }
        return fields;
    }
    return {};
}

namespace {

// The next blank-separated word of a PV text from pos on, trimmed as
// splitString trims; false when no word is left.
bool nextPvWord(const std::string& text, size_t& pos, std::string& word)
{
    auto isBlank = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    const size_t n = text.size();
    while (pos < n) {
        size_t stop = text.find(' ', pos);
        if (stop == std::string::npos) stop = n;
        size_t first = pos, last = stop;
        // pos moves past the blank before the word is returned, so the next call goes on from
        // there. After the last word it is n + 1, which ends the loop condition.
        pos = stop + 1;
        while (first < last && isBlank(text[first])) ++first;
        while (last > first && isBlank(text[last - 1])) --last;
        if (last > first) {
            word.assign(text, first, last - first);
            return true;
        }
    }
    return false;
}

}  // namespace

Move BoardCore::pvWordMove(const std::string& word, bool coordinateOnly, const MoveFormat& format)
{
    // Negative squares are ruled out before isPositionValid is asked.
    auto valid = [this](const Move& m) {
        return m.from != m.dest && m.from >= 0 && m.dest >= 0 && isPositionValid(m.from) && isPositionValid(m.dest);
    };
    Move move = moveFromString_coordinate(word, format);
    // SAN is tried only if the coordinate reading gave no usable move. Failure comes back as
    // Move(), which callers recognise by from == dest.
    if (!valid(move) && !coordinateOnly) move = moveFromString_san(word, format);
    if (!valid(move)) return Move();
    return move;
}

// Plays the PV on this board and does not take the moves back, so the caller needs a board it can
// spare or must restore it. Reading stops at the first word that is no move or cannot be made; the
// moves before it are returned.
std::vector<HistBasic> BoardCore::_parsePv(const std::string& pvText, bool coordinateOnly, const MoveFormat& format)
{
    std::vector<HistBasic> result;
    // Room for every word of the text (five characters or more each), so
    // the list is allocated once.
    result.reserve(pvText.size() / 5 + 1);
    std::string word;
    size_t pos = 0;
    // Each move made here keeps the key right: only the first make tests it.
    bool keyTested = false;
    while (nextPvWord(pvText, pos, word)) {
        const Move move = pvWordMove(word, coordinateOnly, format);
        if (move.from == move.dest) break;
        if (!(keyTested ? _checkMakeKeyKnown(move.from, move.dest, move.promotion)
                        : _checkMake(move.from, move.dest, move.promotion)))
            break;
        keyTested = true;
        // The record of the move just made supplies the move and its text. The reference is used
        // only before the next make, which may reallocate histList.
        const Hist& last = histList.back();
        result.emplace_back();
        result.back().move = last.move;
        result.back().moveString = last.moveString;
    }
    return result;
}

// Tests only the first word of the text, so a PV that goes wrong later still passes. Empty or
// blank text gives false. With keyKnown the caller vouches for the key, as keyTested does in
// _parsePv after the first move.
bool BoardCore::_pvStartsLegal(const std::string& pvText, bool coordinateOnly, const MoveFormat& format,
                               bool keyKnown)
{
    std::string word;
    size_t pos = 0;
    if (!nextPvWord(pvText, pos, word)) return false;
    const Move move = pvWordMove(word, coordinateOnly, format);
    if (move.from == move.dest) return false;
    return keyKnown ? _checkLegalKeyKnown(move.from, move.dest, move.promotion)
                    : _checkLegal(move.from, move.dest, move.promotion);
}

}  // namespace quorvel
