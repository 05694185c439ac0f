// What a WinBoard engine sends besides commands: its "feature" lines and the
// thinking output it prints after "post".
#include <cctype>
#include <cstdlib>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/wb/wbengine.h"

namespace quorvel {

namespace {

constexpr int32_t featureWaitDoneZero = 7200;

// The decimal integer at the start of a word (a sign allowed, the rest
// ignored); false when the word does not start with one.
bool readLeadingInt(const std::string& word, int64_t& value)
{
    // Without the digit test a word such as "e4" or a lone "-" would read as 0, since strtoll
    // reports no failure in its result. "+12abc" gives 12, and value stays untouched when the
    // answer is false.
    size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    if (i >= word.size() || !std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    value = std::strtoll(word.c_str(), nullptr, 10);
    return true;
}

}  // namespace

// Scans the line once: start marks the current name or value, open says that one has begun, and
// name stays empty until its "=" is seen. In `feature ping=1 myname="A B"` the "=" at 12 makes the
// name "ping", the blank at 14 closes the value "1", and the quotes at 22 and 26 enclose "A B".
void WbEngine::parseFeatures(const std::string& line)
{
    std::string name;
    bool open = false, quoted = false;
    size_t start = 0;
    const size_t n = line.size();
    // Index 8 is just past "feature " with its blank; a line no longer than that yields nothing.
    for (size_t i = 8; i < n; ++i) {
        const char c = line[i];
        const bool last = i + 1 == n;
        // Inside quotes blanks and "=" belong to the value, so this test comes before the others.
        // A value whose closing quote does not come is dropped.
        if (quoted) {
            if (c == '"') {
                const std::string value = line.substr(start, i - start);
                if (!name.empty() && !value.empty()) parseFeature(name, value);
                name.clear();
                open = false;
                quoted = false;
            }
            continue;
        }
        if (c == '=') {
            if (!open || i == start) return;     // a malformed pair ends the line
            name = line.substr(start, i - start);
            start = i + 1;
            open = true;
            if (last && !name.empty()) return;
            continue;
        }
        if (c == '"') {
            quoted = true;
            open = true;
            start = i + 1;
            continue;
        }
        // A blank ends an unquoted value. A word that had no "=" leaves name empty and is passed
        // over.
        if (c == ' ') {
            if (!name.empty() && open) parseFeature(name, line.substr(start, i - start));
            name.clear();
            open = false;
            continue;
        }
        if (!open) {
            open = true;
            start = i;
        }
        // No blank follows the last character, so the pair is closed here, and the length takes in
        // this character too.
        if (last) {
            if (!name.empty()) parseFeature(name, line.substr(start, i + 1 - start));
            name.clear();
            open = false;
        }
    }
}

// Answers false only for an empty name or value. Names without a branch below are accepted as well
// and kept in featureMap.
bool WbEngine::parseFeature(const std::string& name, const std::string& value)
{
    if (name.empty() || value.empty()) return false;

    // Each "option" may describe a different one, while featureMap holds a single value per name;
    // so options go into config and are not entered there.
    if (name == "option") {
        parseOptionFeature(value);
        return true;
    }
    if (name == "done") {
        if (value == "0") {
            // A late repeat (the engine was asked twice) holds nothing open.
            if (getState() >= PlayerState::ready) return true;
            // With "done=0" the engine asks for more than the usual wait; a later "done" with
            // another value ends the negotiation.
            featureWait = featureWaitDoneZero;
            stallTestOff = false;
        } else {
            finishNegotiation(false);
        }
        return true;
    }

    write("accepted " + name);
    const bool on = value == "1";
    if (name == "san") {
        san = on;
    } else if (name == "usermove") {
        usermove = on;
    } else if (name == "ping") {
        pingFeature = on;
    } else if (name == "exclude") {
        excludeFeature = on;
    } else if (name == "variants") {
        // The engine's list replaces the configured variants instead of adding to them.
        config.variantSet.clear();
        for (const auto& v : splitString(value, ',')) config.variantSet.insert(v);
    } else if (name == "smp" || name == "memory") {
        // These two features are only yes or no, so a spin option is made up for each, "cores"
        // starting at 1 and "memory" at 16. A value other than "1" adds none.
        if (on) {
            const bool cores = name == "smp";
            Option option(OptionType::spin, cores ? "cores" : "memory");
            option.setDefaultValue(cores ? 1 : 16, 1, 2048);
            config.updateOption(option);
        }
    } else if (name == "myname") {
        config.idName = value;
        addString("myname " + value);
        logScore(EngineScoreType::textLine, -1);
    }
    std::lock_guard<std::mutex> guard(featureMutex);
    featureMap[name] = value;
    return true;
}

// Turns "Hash -spin 64 1 1024" into a spin option Hash with default 64 and range 1 to 1024. A
// description that is too short or of another type returns before config is touched.
void WbEngine::parseOptionFeature(const std::string& value)
{
    const auto words = splitString(value, ' ');
    if (words.size() < 2) return;
    Option option(words[0]);
    const std::string& type = words[1];
    // The text after the type word and one more character.
    auto rest = [&]() {
        // Cut from the raw text, so that blanks inside a default survive: in "Log -string a  b"
        // the type starts at 4 and is 7 long, so the rest starts at 12. The size check keeps
        // substr from throwing when nothing follows the type.
        const auto p = value.find(type);
        std::string s = p == std::string::npos || p + type.size() + 1 > value.size()
                            ? std::string()
                            : value.substr(p + type.size() + 1);
        return trim(s);
    };

    if (type == "-button" || type == "-save" || type == "-reset") {
        option.type = OptionType::button;
    } else if (type == "-check") {
        option.type = OptionType::check;
        // A missing or different third word means false.
        option.setDefaultValue(words.size() > 2 && (words[2] == "true" || words[2] == "1"));
    } else if (type == "-string" || type == "-file" || type == "-path") {
        option.type = OptionType::string;
        if (words.size() >= 3) option.setDefaultValue(rest());
    } else if (type == "-spin" || type == "-slider") {
        if (words.size() < 5) return;
        int64_t def, lo, hi;
        if (!readLeadingInt(words[2], def) || !readLeadingInt(words[3], lo) || !readLeadingInt(words[4], hi)) return;
        option.type = OptionType::spin;
        option.setDefaultValue(static_cast<int>(def), static_cast<int>(lo), static_cast<int>(hi));
    } else if (type == "-combo") {
        if (words.size() < 3) return;
        std::vector<std::string> choices;
        for (auto piece : splitString(rest(), std::string("///"))) choices.push_back(trim(piece));
        option.type = OptionType::combo;
        option.setDefaultValue(choices.front(), choices);
    } else {
        return;
    }
    if (option.isValid()) config.updateOption(option);
}

// Reads "12 35 150 48210 e2e4 e7e5" as depth, score, centiseconds, nodes and the line of moves.
// Text that does not begin with four numbers returns before the working score is changed.
void WbEngine::parseThinking(const std::string& line)
{
    const auto words = splitString(line, ' ');
    if (words.size() < 4) return;
    int64_t depth, score, centis, nodes;
    if (!readLeadingInt(words[0], depth) || !readLeadingInt(words[1], score) || !readLeadingInt(words[2], centis)
        || !readLeadingInt(words[3], nodes)) {
        return;
    }
    // A shallow search often reports 0 centiseconds: still a real line.
    if (depth < 1 || centis < 0 || nodes < 1) return;
    {
        // The mutex is taken anew for each group of fields and released in between, so it is not
        // held during the board work or while pvMutex is locked.
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.depth = static_cast<int32_t>(depth);
        workingScore.score = static_cast<int32_t>(score);
        workingScore.mating = false;
        // Centiseconds become milliseconds: 150 is stored as 1500.
        workingScore.time = static_cast<int32_t>(centis * 10);
        workingScore.nodes = nodes;
    }
    engineSentCorrectCmds();

    std::string pvText;
    for (size_t i = 4; i < words.size(); ++i) {
        if (!pvText.empty()) pvText += ' ';
        pvText += words[i];
    }
    {
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.pvText = pvText;
    }

    if (!pvText.empty()) {
        std::vector<HistBasic> pv;
        updatePvBoard();
        {
            std::lock_guard<std::mutex> guard(pvMutex);
            if (pvBoard) {
                // Emptied first, because the moves made below are read back from this list.
                pvBoard->histList.clear();
                for (size_t i = 4; i < words.size(); ++i) {
                    const std::string& w = words[i];
                    if (w[0] == '.' || std::isdigit(static_cast<unsigned char>(w[0]))) continue;   // move numbers
                    // Coordinates are tried first, then SAN. The first word that gives no playable
                    // move ends the line, and the moves before it are kept: "1. e2e4 e7e5 (52%)"
                    // yields two moves, while pvText holds all the words.
                    Move m = pvBoard->moveFromString_coordinate(w, moveFormat);
                    if (!m.isValid() || !pvBoard->checkMake(m.from, m.dest, m.promotion)) {
                        m = pvBoard->moveFromString_san(w, moveFormat);
                        if (!m.isValid() || !pvBoard->checkMake(m.from, m.dest, m.promotion)) break;
                    }
                }
                // Copied while pvMutex is still held, as the board belongs to this object and the
                // next line clears its list.
                for (const auto& h : pvBoard->histList) {
                    HistBasic b;
                    b.move = h.move;
                    b.moveString = h.moveString;
                    pv.push_back(std::move(b));
                }
            }
        }
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.pv = std::move(pv);
    }
    // The score carries the key and FEN of the position it was given for; both are computed before
    // the lock to keep it short.
    if (board) {
        const uint64_t key = board->key();
        const std::string fen = board->getFen(false, false);
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        workingScore.positionKey = key;
        workingScore.fen = fen;
    }

    EngineScore copy = getWorkingScore();
    addScore(copy, true);
}

}  // namespace quorvel
