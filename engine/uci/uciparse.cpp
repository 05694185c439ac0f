// What a UCI engine reports besides commands: search information, options,
// its identity, JSON tables and Lc0 per-move statistics.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <string_view>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/uci/uciengine.h"

namespace quorvel {

namespace {

const std::set<std::string> optionKeywords = {"name", "default", "var", "type", "min", "max"};

int32_t clampToInt32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The words of s between blanks, as views into s, into a list that keeps its room.
void splitBlanks(std::string_view s, std::vector<std::string_view>& words)
{
    words.clear();
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) words.push_back(s.substr(i, j - i));
        i = j;
    }
}

std::vector<std::string> splitBlanks(const std::string& s)
{
    std::vector<std::string_view> views;
    splitBlanks(s, views);
    return std::vector<std::string>(views.begin(), views.end());
}

// The blanks of 8 bytes read as one little-endian number: bit 7 of each
// byte that is a blank, and no other bit.
inline uint64_t blankBits(uint64_t bytes)
{
    constexpr uint64_t blanks = 0x2020202020202020ull, low7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t x = bytes ^ blanks;   // a blank is now a zero byte
    return ~(((x & low7) + low7) | x | low7);
}

// The words of an info line before its PV, as views into s, into the first
// count places of a list that only grows (a line of n bytes has at most
// n / 2 + 1 words). The PV is what follows the first blank, "pv" and blank
// (the first word "pv" with a blank before and after it): pv gets it and the
// answer says whether there was one. The words of the PV are not looked at.
bool splitInfoWords(std::string_view s, std::vector<std::string_view>& words, size_t& count, std::string_view& pv)
{
    // The room of a rare long line is given back by the next short one.
    constexpr size_t keptRoom = 512;
    const size_t room = s.size() / 2 + 1;
    if (words.size() < room) {
        words.resize(room);
    } else if (words.size() > keptRoom && room <= keptRoom) {
        words.resize(keptRoom);
        words.shrink_to_fit();
    }
    std::string_view* const out = words.data();
    size_t n = 0;
    const char* const begin = s.data();
    const char* const end = begin + s.size();
    const char* word = begin;   // where the word after the last blank begins
    // A word ends at a blank; a run of blanks gives empty words, not kept.
    auto blankAt = [&](const char* blank) {
        const size_t length = static_cast<size_t>(blank - word);
        if (length == 2 && word[0] == 'p' && word[1] == 'v' && word != begin) {
            pv = std::string_view(blank + 1, static_cast<size_t>(end - blank - 1));
            return true;
        }
        if (length) out[n++] = std::string_view(word, length);
        word = blank + 1;
        return false;
    };
    bool hasPv = false;
    const char* p = begin;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time: the lines are long and their words short.
    for (; !hasPv && end - p >= 8; p += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, p, 8);
        for (uint64_t bits = blankBits(bytes); bits && !hasPv; bits &= bits - 1) {
            hasPv = blankAt(p + __builtin_ctzll(bits) / 8);
        }
    }
#endif
    for (; !hasPv && p != end; ++p) {
        if (*p == ' ') hasPv = blankAt(p);
    }
    if (!hasPv && end != word) out[n++] = std::string_view(word, static_cast<size_t>(end - word));
    count = n;
    return hasPv;
}

// s.find(pattern) for a pattern of a blank, a word and a blank. It looks for
// the word's first letter, which is rare in an info line, instead of trying
// every blank.
size_t findBlankWord(std::string_view s, std::string_view pattern)
{
    const char letter = pattern[1];
    for (size_t i = 1; i < s.size(); ++i) {
        const void* hit = std::memchr(s.data() + i, letter, s.size() - i);
        if (!hit) break;
        i = static_cast<size_t>(static_cast<const char*>(hit) - s.data());
        if (s.compare(i - 1, pattern.size(), pattern) == 0) return i - 1;
    }
    return std::string_view::npos;
}

// Numbers are read as std::stoi and std::stoll read them, failures included.
// The plain decimal words engines send are read in place; anything else
// (a sign other than minus, leading white space, no digit, too big) goes the
// standard way, which also throws what it throws.
template <class T>
bool readPlain(std::string_view word, T& value)
{
    if (word.empty() || !(word[0] == '-' || (word[0] >= '0' && word[0] <= '9'))) return false;
    return std::from_chars(word.data(), word.data() + word.size(), value).ec == std::errc();
}

int toInt(std::string_view word)
{
    int value = 0;
    return readPlain(word, value) ? value : std::stoi(std::string(word));
}

// Counts go to 64 bits: fast engines pass 2^31 nodes per second.
int64_t readCount(std::string_view word)
{
    long long value = 0;
    return readPlain(word, value) ? value : std::stoll(std::string(word));
}

// What the examination of a line reports, sent once the working line is
// released: special values (notify false) and notifications of score type 1.
struct InfoEvent {
    std::string_view name, value;
    bool notifyOnly = false;
};

// A few events fit in place; a line with more keeps the rest in a list.
class InfoEvents {
public:
    void add(std::string_view name, std::string_view value, bool notifyOnly)
    {
        if (count < Fixed) fixed[count++] = {name, value, notifyOnly};
        else more.push_back({name, value, notifyOnly});
    }
    template <class F>
    void forEach(F f) const
    {
        for (size_t i = 0; i < count; ++i) f(fixed[i]);
        for (const auto& e : more) f(e);
    }

private:
    static constexpr size_t Fixed = 8;
    InfoEvent fixed[Fixed];
    size_t count = 0;
    std::vector<InfoEvent> more;
};

}  // namespace

bool UciEngine::isLc0Stats(const std::string& line)
{
    return line.find("N:") != std::string::npos && line.find("P:") != std::string::npos;
}

void UciEngine::logSpecial(const std::string& specialName, const std::string& value)
{
    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        evalRecord.specialValueMap[specialName] = value;
    }
    logScore(EngineScoreType::special, -1);
}

bool UciEngine::parseInfo(const std::string& line)
{
    if (!hasBoard()) updateBoard();

    std::string_view s(line);
    std::string withoutJson;
    bool gaveInfo = false;

    // A JSON object inside the line goes to the table parser; the rest is read as usual.
    if (s.size() > 5) {
        const auto jsonPos = findBlankWord(s, " json ");
        if (jsonPos != std::string::npos) {
            const auto open = s.find('{', jsonPos);
            const auto close = s.rfind('}');
            if (open != std::string::npos && close != std::string::npos && close > open) {
                const std::string json(s.substr(open, close - open + 1));
                withoutJson = std::string(s.substr(0, jsonPos)) + std::string(s.substr(close + 1));
                s = withoutJson;
                if (json.size() >= 3) {
                    parseExtJson(json);
                    logScore(EngineScoreType::json, -1);
                }
                gaveInfo = true;
            }
        }
    }

    if (s.substr(0, 12) == "info string ") {
        if (isLc0Stats(std::string(s))) {
            const auto end = s.find(' ', 12);
            if (end == std::string::npos) return false;
            const std::string key(s.substr(12, end - 12));
            std::lock_guard<std::mutex> guard(scoreMutex);
            evalRecord.lc0RawMap[key] = std::string(s);
            return true;
        }
        if (addString(std::string(s.substr(12)))) logScore(EngineScoreType::textLine, -1);
        return true;
    }
    s = s.size() > 5 ? s.substr(5) : std::string_view();

    std::string_view pvPart;
    size_t n = 0;
    const bool hasPv = splitInfoWords(s, infoWords, n, pvPart);
    const auto& words = infoWords;
    std::string_view unknown;   // the word just before, when it was not recognised
    bool published = true;
    bool hasPvText = false;
    // The line fills the working line in one go; what it reports besides
    // goes out once the working line is released.
    InfoEvents events;
    auto sendEvents = [&]() {
        events.forEach([this](const InfoEvent& e) {
            if (e.notifyOnly) logScore(EngineScoreType::special, -1);
            else logSpecial(std::string(e.name), std::string(e.value));
        });
    };
    try {
        std::lock_guard<std::mutex> guard(workingScoreMutex);
        EngineScore& ws = workingScore;
        if (hasPv) ws.pvText.assign(pvPart.data(), pvPart.size());
        for (size_t i = 0; i + 1 < n; ++i) {
            const std::string_view w = words[i];
            bool known = true;
            if (w == "depth") {
                ws.depth = toInt(words[++i]);
            } else if (w == "multipv") {
                ws.multiPv = toInt(words[++i]);
            } else if (w == "seldepth") {
                ws.selDepth = toInt(words[++i]);
            } else if (w == "nodes") {
                ws.nodes = readCount(words[++i]);
            } else if (w == "nps") {
                ws.nps = readCount(words[++i]);
            } else if (w == "score") {
                ws.mating = false;
                std::string_view value = words[++i];
                bool unit = false;
                if (value == "cp" || value == "mate") {
                    if (i + 1 >= n) {
                        published = false;
                        break;
                    }
                    ws.mating = value == "mate";
                    unit = true;
                    value = words[++i];
                }
                const int v = toInt(value);
                ws.score = unit ? v : v * 100;
            } else if (w == "mate") {
                ws.mating = true;
                ws.score = toInt(words[++i]);
            } else if (w == "time") {
                ws.time = clampToInt32(readCount(words[++i]));
            } else if (w == "movesleft") {
                ws.movesLeft = toInt(words[++i]);
            } else if (w == "currmove") {
                ws.currMoveText.assign(words[i + 1].data(), words[i + 1].size());
                ++i;
                updatePvBoard();
                std::lock_guard<std::mutex> pv(pvMutex);
                if (pvBoard) {
                    const auto moves = pvBoard->parsePv(ws.currMoveText, true, moveFormat);
                    if (!moves.empty()) {
                        ws.currMove = moves.front().move;
                        ws.currMoveString = moves.front().moveString;
                    }
                }
            } else if (w == "nnuehits") {
                ws.nnuehits = clampToInt32(readCount(words[++i]));
            } else if (w == "wdl") {
                if (i + 3 < n) {
                    const int win = toInt(words[i + 1]);
                    const int draw = toInt(words[i + 2]);
                    const int loss = toInt(words[i + 3]);
                    ws.wdlText.assign(words[i + 1].data(), words[i + 1].size());
                    ws.wdlText += ' ';
                    ws.wdlText.append(words[i + 2].data(), words[i + 2].size());
                    ws.wdlText += ' ';
                    ws.wdlText.append(words[i + 3].data(), words[i + 3].size());
                    ws.win = win;
                    ws.draw = draw;
                    ws.loss = loss;
                    i += 3;
                } else {
                    unknown = std::string_view();
                    continue;
                }
            } else if (w == "hashfull") {
                ws.hashfull = toInt(words[++i]);
                events.add({}, {}, true);
            } else if (w == "tbhits") {
                ws.tbhits = clampToInt32(readCount(words[++i]));
                events.add({}, {}, true);
            } else {
                known = false;
            }
            if (known) {
                gaveInfo = true;
                unknown = std::string_view();
                continue;
            }
            if (w == "cpuload") {
                events.add("cpuload", words[++i], false);
                unknown = std::string_view();
                continue;
            }
            if (!unknown.empty()) {
                events.add(unknown, w, false);
                unknown = std::string_view();
            } else {
                unknown = w;
            }
        }
        hasPvText = !ws.pvText.empty();
    } catch (...) {
        sendEvents();
        throw;
    }
    sendEvents();
    if (!published || !gaveInfo) return false;

    const bool pondering = computingState == EngineComputingState::pondering;
    const bool readsPv = hasPvText && (!pondering || ponderMove.isValid());
    bool stored;
    {
        // The PV is placed and the line stored in one go, in the locks'
        // order of resetScoreList, the working line's readers and the PV
        // board's update (whose board locks come last).
        std::lock_guard<std::mutex> score(scoreMutex);
        std::lock_guard<std::mutex> working(workingScoreMutex);
        if (readsPv) {
            std::lock_guard<std::mutex> pv(pvMutex);
            updatePvBoardLocked();
            if (pvBoard && pvKeyConsistent()) {
                if (pondering && !pvBoard->checkMake(ponderMove.from, ponderMove.dest, ponderMove.promotion)) {
                    workingScore.pv.clear();
                    workingScore.pvTextToRead.clear();
                } else {
                    // A PV that gives no move leaves the moves of the line before,
                    // read on that line's position.
                    const bool readable = pvStartsLegal(workingScore.pvText);
                    if (!readable) workingScore.readPv();
                    pvFen.fenOf(*pvBoard, workingScore.fen);
                    workingScore.positionKey = pvBoard->key();
                    if (readable) workingScore.setPvToRead(pvBoard->variant);
                }
            }
        }
        // The stored line keeps its PV as text: the players' getters read it.
        stored = storeWorkingScore();
    }
    if (stored) logScore(EngineScoreType::newLine, -1);
    return true;
}

bool UciEngine::pvKeyConsistent()
{
    // A key found wrong is tested (and reported) again on every line.
    if (pvBase.valid && pvChecks.keyCopy == pvBase.copies) return true;
    if (!pvBoard->isHashKeyValid()) return false;
    pvChecks.keyCopy = pvBase.copies;
    return true;
}

bool UciEngine::pvStartsLegal(const std::string& pvText)
{
    PvChecks& c = pvChecks;
    const bool samePosition = pvBase.valid && c.moveCopy == pvBase.copies && c.moveKey == pvBoard->hashKey &&
                              c.movePlies == pvBoard->histList.size();
    if (samePosition) {
        // A kept word (no blank in it) is the text's first word when the text
        // begins with it and a blank or ends there; the last one found first.
        for (size_t k = 0; k < c.firstMoveCount; ++k) {
            const size_t i = (c.lastFound + k) % c.firstMoveCount;
            const std::string& word = c.firstMoves[i].word;
            if (pvText.compare(0, word.size(), word) == 0 &&
                (pvText.size() == word.size() || pvText[word.size()] == ' ')) {
                c.lastFound = i;
                return c.firstMoves[i].legal;
            }
        }
    }
    const size_t blank = pvText.find(' ');
    const std::string_view first(pvText.data(), blank == std::string::npos ? pvText.size() : blank);
    // The board reads a word that has white space around it or is empty in
    // its own way: such a text is not remembered.
    const bool plain = !first.empty() && std::none_of(first.begin(), first.end(), [](char c) {
        return c >= '\t' && c <= '\r';
    });
    const bool keep = plain && pvBase.valid;
    if (keep && !samePosition) {
        c.moveCopy = pvBase.copies;
        c.moveKey = pvBoard->hashKey;
        c.movePlies = pvBoard->histList.size();
        c.firstMoveCount = 0;
        c.nextReplaced = 0;
    }
    const bool legal = pvBoard->pvStartsLegal(pvText, true, moveFormat, true);
    if (keep) {
        size_t i = c.firstMoveCount;
        if (i < PvChecks::KeptFirstMoves) {
            ++c.firstMoveCount;
        } else {
            i = c.nextReplaced;
            c.nextReplaced = (i + 1) % PvChecks::KeptFirstMoves;
        }
        c.firstMoves[i].word.assign(first.data(), first.size());
        c.firstMoves[i].legal = legal;
        c.lastFound = i;
    }
    return legal;
}

bool UciEngine::parseOption(const std::string& line)
{
    const auto words = splitBlanks(line);
    const size_t n = words.size();
    std::map<std::string, std::string> values;
    std::vector<std::string> choices;
    for (size_t i = 1; i + 1 < n; ++i) {
        std::string key = words[i];
        toLower(key);
        if (!optionKeywords.count(key)) continue;
        size_t j = i + 1;
        std::string value = words[j];
        if (key == "name" || key == "default" || key == "var") {
            if (value.find('"') != std::string::npos) {
                while (j + 1 < n) {
                    ++j;
                    value += " " + words[j];
                    if (words[j].find('"') != std::string::npos) break;
                }
            } else {
                while (j + 1 < n && !optionKeywords.count(words[j + 1])) {
                    ++j;
                    value += " " + words[j];
                }
            }
        }
        values[key] = value;
        if (key == "var") choices.push_back(value);
        i = j;
    }

    auto it = values.find("name");
    if (it == values.end()) return false;
    Option option(it->second);
    if (startsWith(option.lowerName, "uci_") && !handledUciOptionNames.count(option.lowerName)) return false;

    auto typeIt = values.find("type");
    if (typeIt == values.end()) return false;
    std::string type = typeIt->second;
    toLower(type);
    auto get = [&values](const char* key) {
        auto f = values.find(key);
        return f == values.end() ? std::string() : f->second;
    };
    const bool hasDefault = values.count("default") > 0;
    if (type == "button") {
        option.type = OptionType::button;
    } else if (type == "spin") {
        if (!hasDefault && !values.count("min") && !values.count("max")) return false;
        option.type = OptionType::spin;
        const int def = hasDefault ? std::stoi(get("default")) : 0;
        const int minValue = values.count("min") ? std::stoi(get("min")) : 0;
        const int maxValue = values.count("max") ? std::stoi(get("max")) : 100;
        option.setDefaultValue(def, minValue, maxValue);
    } else if (type == "check") {
        option.type = OptionType::check;
        const std::string def = get("default");
        option.setDefaultValue(def == "true" || def == "1");
    } else if (type == "string") {
        option.type = OptionType::string;
        option.setDefaultValue(get("default"));
    } else if (type == "combo") {
        if (choices.empty()) return false;
        option.type = OptionType::combo;
        option.setDefaultValue(get("default"), choices);
    } else {
        return false;
    }
    if (!option.isValid()) return false;

    if (option.lowerName == "uci_engineabout") {
        option.setValue(option.defaultString);
        config.engineAbout = option.defaultString;
        addString("EngineAbout: " + option.defaultString);
    }
    config.updateOption(option);
    return true;
}

void UciEngine::parseId(const std::string& line)
{
    const auto words = splitBlanks(line);
    if (words.size() < 3) return;
    std::string value = words[2];
    for (size_t i = 3; i < words.size(); ++i) value += " " + words[i];
    if (words[1] == "name")
        config.idName = value;
    else if (words[1] == "author")
        config.author = value;
    addString(line.size() > 3 ? line.substr(3) : std::string());
    logScore(EngineScoreType::textLine, -1);
}

void UciEngine::parseUci(const std::string& line)
{
    if (line.find("uci json ") == std::string::npos) return;
    parseExtJson(line.size() > 9 ? line.substr(9) : std::string());
    logScore(EngineScoreType::json, -1);
}

void UciEngine::lc0RawMapProcessing()
{
    std::map<std::string, std::string> raw;
    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        raw.swap(evalRecord.lc0RawMap);
    }
    bool any = false;
    for (const auto& entry : raw) {
        if (parseLc0String(entry.first, entry.second)) any = true;
    }
    if (any) logScore(EngineScoreType::lc0Stats, -1);
}

bool UciEngine::parseLc0String(const std::string& moveText, const std::string& line)
{
    std::map<std::string, std::string> fields;
    std::vector<std::string> newNames;
    std::string fieldName, value;
    int st = 0;
    auto take = [&]() {
        if (!fieldName.empty() && !value.empty()) {
            if (!fields.count(fieldName)) newNames.push_back(fieldName);
            fields[fieldName] = value;
        }
        fieldName.clear();
        value.clear();
    };
    for (size_t i = 12 + moveText.size() + 1; i < line.size(); ++i) {
        const char c = line[i];
        switch (st) {
        case 0:
            if (c == ' ') break;
            if (c == '(') { st = 1; break; }
            fieldName = std::string(1, c);
            st = 3;
            break;
        case 1:
            if (c == '+' || c == '-' || (c >= '0' && c <= '9')) { st = 2; break; }
            fieldName = std::string(1, c);
            st = 3;
            break;
        case 2:
            if (c == ')') st = 0;
            else if (c == '(') { fieldName.clear(); st = 1; }
            break;
        case 3:
            if (c == ' ') st = 5;
            else if (c == ':') { value.clear(); st = 4; }
            else fieldName += c;
            break;
        case 4:
            if (c == '(' || c == ')') {
                take();
                st = c == ')' ? 0 : 1;
            } else {
                value += c;
            }
            break;
        case 5:
            if (c == ':') st = 4;
            else if (c == ')') st = 0;
            else if (c == '(') st = 1;
            break;
        }
    }
    if (fields.empty()) return false;

    {
        std::lock_guard<std::mutex> guard(scoreMutex);
        for (const auto& f : newNames) {
            if (evalRecord.lc0FieldNameSet.insert(f).second) evalRecord.lc0FieldNames.push_back(f);
        }
    }
    LcStats stats;
    stats.id = idNumber;
    {
        std::lock_guard<std::recursive_mutex> boardGuard(boardMutex);
        stats.move = board ? board->moveFromString_coordinate(moveText, moveFormat) : Move::illegalMove;
    }
    stats.moveString = moveText;
    stats.fields = fields;
    addLcStats(stats);

    if (stats.move.isValid()) {
        bool attached = false;
        {
            std::lock_guard<std::mutex> guard(scoreMutex);
            for (auto& score : evalRecord.scoreList) {
                score.readPv();
                if (!score.pv.empty() && static_cast<const Move&>(score.pv.front().move) == stats.move) {
                    score.lcStats = stats;
                    attached = true;
                }
            }
        }
        if (attached) logScore(EngineScoreType::newLine, -1);
    }
    return true;
}

}  // namespace quorvel
