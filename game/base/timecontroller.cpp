/*
 * Describes time controls, converts them to and from JSON, and keeps the running clocks of a
 * two-sided game. A single control holds a mode and the figures for it; a record wraps one main
 * control together with a list for matches where the sides differ, and the loaders report the
 * first problem found as text. The game clock copies a control for each side and counts time left
 * in seconds. For each move, the clock is set up before thinking, which refills it or adds the
 * increment, and the time used is taken off after the move. The move's own time is a stored part
 * plus the part running since the last start, so a move can be interrupted and continued. A mutex
 * guards these figures, and the underscore helper relies on its caller holding it.
 */
#include "game/base/timecontroller.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <json/value.h>

#include "core/base/helpers.h"
#include "core/base/jsonfields.h"

namespace quorvel {

namespace {

// Indexed by the enum's numeric value in both directions, so the order here must follow the enum.
// The words are also what saved controls contain, so changing one makes stored data with the old
// word load as mode none and fail.
const char* const modeStrings[] = {"depth", "nodes", "movetime", "standard", "allmoves", "infinite", "none"};
const char* const multiTypeStrings[] = {"single", "multi", "armageddon"};
const char* const armageddonStrings[] = {"off", "whitemustwin", "blackmustwin"};

// Only a number that fits is taken; anything else counts as missing, so a
// damaged file never throws out of a load.
bool readInt(const Json::Value& obj, const char* key, int32_t& out)
{
    const Json::Value& v = JsonFields(obj).value(key);
    if (!JsonFields::isInt(v)) return false;
    out = v.asInt();
    return true;
}

// Leaves out untouched when it returns false. The caller must already know that obj is an object,
// since isMember does not accept other kinds of value.
bool readDouble(const Json::Value& obj, const char* key, double& out)
{
    if (!obj.isMember(key)) return false;
    const Json::Value& v = obj[key];
    if (!v.isNumeric()) return false;
    out = v.asDouble();
    return true;
}

// Uses the stream's default format, so a double of 300.0 becomes "300" and 0.5 stays "0.5", but
// only six significant digits are kept: 1234567.0 becomes "1.23457e+06". Good for display, not for
// storing.
template <typename T>
std::string numberText(T value)
{
    std::ostringstream s;
    s << value;
    return s.str();
}

// Filler for lists that are too short, reading as "40/300+0". Depth and nodes are not used by the
// standard mode, but they are above 0, so the control stays valid if only its mode is switched to
// one of those.
TimeController defaultListControl()
{
    TimeController c;
    c.mode = TimeControlMode::standard;
    c.moves = 40;
    c.time = 300;
    c.increment = 0;
    c.margin = 0;
    c.depth = 10;
    c.nodes = 100000;
    c.addIncrement = true;
    return c;
}

}  // namespace

// ---- TimeController ----

TimeControlMode TimeController::string2TimeControlMode(const std::string& text)
{
    // Stops before the last table entry: the text "none" falls through to the same result as an
    // unknown word.
    for (int i = 0; i < 6; ++i) {
        if (text == modeStrings[i]) return static_cast<TimeControlMode>(i);
    }
    return TimeControlMode::none;
}

MultiType TimeController::string2MultiType(const std::string& text)
{
    for (int i = 0; i < 3; ++i) {
        if (text == multiTypeStrings[i]) return static_cast<MultiType>(i);
    }
    return MultiType::single;
}

ArmageddonResultType TimeController::string2ArmageddonResultType(const std::string& text)
{
    for (int i = 0; i < 3; ++i) {
        if (text == armageddonStrings[i]) return static_cast<ArmageddonResultType>(i);
    }
    // Unknown text becomes whitemustwin, not off, which matches both the fallback of the reverse
    // conversion and the value a record is reset to on load.
    return ArmageddonResultType::whitemustwin;
}

std::string TimeController::timeControlMode2String(TimeControlMode mode)
{
    auto i = static_cast<int>(mode);
    // The range check comes before the table access because an enum variable can hold a number
    // outside its named values.
    return i >= 0 && i <= 6 ? modeStrings[i] : modeStrings[6];
}

std::string TimeController::multiType2String(MultiType type)
{
    auto i = static_cast<int>(type);
    return i >= 0 && i <= 2 ? multiTypeStrings[i] : multiTypeStrings[0];
}

std::string TimeController::armageddonResultType2String(ArmageddonResultType type)
{
    auto i = static_cast<int>(type);
    return i >= 0 && i <= 2 ? armageddonStrings[i] : armageddonStrings[1];
}

// The meaning of value depends on the mode: a depth, a node count, or the moves in a period.
// Figures the mode does not use keep their earlier values, and nothing is checked here; isValid
// does that.
void TimeController::setup(TimeControlMode mode_, int value, double time_, double increment_, double margin_)
{
    mode = mode_;
    switch (mode) {
    case TimeControlMode::depth:
        depth = value;
        break;
    case TimeControlMode::nodes:
        nodes = value;
        break;
    case TimeControlMode::movetime:
        time = time_;
        break;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        moves = value;
        time = time_;
        increment = increment_;
        margin = margin_;
        break;
    default:
        break;
    }
}

void TimeController::cloneFrom(const TimeController& other)
{
    *this = other;
}

bool TimeController::isValid() const
{
    switch (mode) {
    case TimeControlMode::depth:
        return depth > 0;
    case TimeControlMode::nodes:
        return nodes > 0;
    case TimeControlMode::movetime:
        return time > 0;
    case TimeControlMode::standard:
        // Zero moves is allowed and means one period for the whole game, because
        // setupClocksBeforeThinking then never adds the time again.
        if (moves < 0) return false;
        // fall through
    case TimeControlMode::allmoves:
        return time > 0 && increment >= 0 && margin >= 0;
    case TimeControlMode::infinite:
        return true;
    default:
        return false;
    }
}

std::string TimeController::toString() const
{
    switch (mode) {
    case TimeControlMode::depth:
        return "depth: " + numberText(depth);
    case TimeControlMode::nodes:
        return "nodes: " + numberText(nodes);
    case TimeControlMode::movetime:
        return "movetime: " + numberText(time);
    case TimeControlMode::standard:
        // With 40 moves, 300 seconds and an increment of 2 this gives "40/300+2". The margin is
        // left out of the text, so two controls with the same text can still be unequal.
        return numberText(moves) + "/" + numberText(time) + "+" + numberText(increment);
    case TimeControlMode::allmoves:
        return numberText(time) + "+" + numberText(increment);
    case TimeControlMode::infinite:
        return "infinite";
    default:
        return std::string();
    }
}

std::string TimeController::displayText() const
{
    return mode == TimeControlMode::movetime ? toString() + " s" : toString();
}

// Compares only the figures the mode uses, so leftovers from another mode do not matter. Times are
// cut, not rounded, to tenths and the increment and margin to thousandths: 1.25 and 1.29 seconds
// both give 12 tenths and count as equal. Infinite controls are equal as soon as the modes match.
bool TimeController::equal(const TimeController& other) const
{
    if (mode != other.mode) return false;
    auto tenths = [](double t) { return static_cast<int64_t>(t * 10); };
    auto thousandths = [](double t) { return static_cast<int64_t>(t * 1000); };
    switch (mode) {
    case TimeControlMode::depth:
        return depth == other.depth;
    case TimeControlMode::nodes:
        return nodes == other.nodes;
    case TimeControlMode::movetime:
        return tenths(time) == tenths(other.time);
    case TimeControlMode::standard:
        if (moves != other.moves) return false;
        // fall through
    case TimeControlMode::allmoves:
        return tenths(time) == tenths(other.time) && thousandths(increment) == thousandths(other.increment) &&
               thousandths(margin) == thousandths(other.margin);
    default:
        return true;
    }
}

// Accepts a number of seconds or a text with colons, where each further part multiplies the sum so
// far by 60: "1:30:00" goes 1, 90, 5400, and a plain "5" is five seconds. The member time is
// overwritten even when the result is not above 0 and the method returns false.
bool TimeController::parseTime(const Json::Value& obj)
{
    if (!obj.isMember("time")) return false;
    const Json::Value& v = obj["time"];
    if (v.isNumeric()) {
        time = v.asDouble();
    } else if (v.isString()) {
        time = 0;
        for (const auto& part : splitString(v.asString(), ':')) {
            // Each part read from its start as a float; no number counts as 0.
            time = time * 60 + std::strtof(part.c_str(), nullptr);
        }
    } else {
        return false;
    }
    return time > 0;
}

// Writes just the keys that load asks for in the same mode, so the two must change together. A
// control of mode none is written with that word, which load refuses.
Json::Value TimeController::saveToJson() const
{
    Json::Value obj(Json::objectValue);
    obj["mode"] = timeControlMode2String(mode);
    switch (mode) {
    case TimeControlMode::depth:
        obj["depth"] = depth;
        break;
    case TimeControlMode::nodes:
        obj["nodes"] = nodes;
        break;
    case TimeControlMode::movetime:
        obj["time"] = time;
        break;
    case TimeControlMode::standard:
        obj["moves"] = moves;
        // fall through
    case TimeControlMode::allmoves:
        obj["time"] = time;
        obj["increment"] = increment;
        obj["margin"] = margin;
        break;
    default:
        break;
    }
    return obj;
}

bool TimeController::load(const Json::Value& obj)
{
    std::string why;
    return load(obj, why);
}

// The mode is assigned before its figures are checked, and figures are stored as they are read, so
// a failed load can leave the control partly changed. Load into a temporary object when the old
// control must survive. On success why stays empty.
bool TimeController::load(const Json::Value& obj, std::string& why)
{
    why.clear();
    auto fail = [&why](const std::string& text) {
        why = text;
        return false;
    };
    if (!obj.isObject()) return fail("it is not an object");
    if (!obj.isMember("mode")) return fail("\"mode\" is missing");
    const Json::Value& m = obj["mode"];
    mode = m.isString() ? string2TimeControlMode(m.asString()) : TimeControlMode::none;

    // A number of 0 or below is reported but has already been stored in out; a missing or
    // non-integer value leaves out alone.
    auto positiveInt = [&](const char* key, int32_t& out) {
        if (!obj.isMember(key)) return fail(std::string("\"") + key + "\" is missing");
        if (!readInt(obj, key, out)) return fail(std::string("\"") + key + "\" is not an integer");
        if (out <= 0) return fail(std::string("\"") + key + "\" is not above 0");
        return true;
    };
    auto timeValue = [&]() {
        if (!obj.isMember("time")) return fail("\"time\" is missing");
        const Json::Value& t = obj["time"];
        // The kind is checked before parseTime runs, so that a failure there can only mean the
        // value was not above 0 and the message fits.
        if (!t.isNumeric() && !t.isString()) return fail("\"time\" is neither seconds nor a \"h:m:s\" text");
        if (!parseTime(obj)) return fail("\"time\" is not above 0");
        return true;
    };
    auto nonNegative = [&](const char* key, double& out, bool required) {
        if (!obj.isMember(key)) {
            if (required) return fail(std::string("\"") + key + "\" is missing");
            // An absent optional key sets 0, so a margin from an earlier load does not linger in a
            // reused object.
            out = 0;
            return true;
        }
        if (!readDouble(obj, key, out)) return fail(std::string("\"") + key + "\" is not a number");
        if (out < 0) return fail(std::string("\"") + key + "\" is negative");
        return true;
    };

    switch (mode) {
    case TimeControlMode::depth:
        return positiveInt("depth", depth);
    case TimeControlMode::nodes:
        return positiveInt("nodes", nodes);
    case TimeControlMode::movetime:
        return timeValue();
    case TimeControlMode::infinite:
        return true;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves: {
        const bool standard = mode == TimeControlMode::standard;
        // A control without its keys is left as it was.
        if (!obj.isMember("increment") && obj.isMember("time")) return fail("\"increment\" is missing");
        if (!timeValue()) return false;
        if (standard) {
            if (!obj.isMember("moves")) return fail("\"moves\" is missing");
            if (!readInt(obj, "moves", moves)) return fail("\"moves\" is not an integer");
            if (moves < 0) return fail("\"moves\" is negative");
        }
        // Both are read before either is judged, as a stored control expects.
        const bool incrementOk = nonNegative("increment", increment, true);
        // The margin check may overwrite why, so the increment's message is kept and put back:
        // when both are wrong, the increment is the one reported.
        const std::string incrementWhy = why;
        const bool marginOk = nonNegative("margin", margin, false);
        if (!incrementOk) why = incrementWhy;
        return incrementOk && marginOk;
    }
    default:
        return fail(
            "\"mode\" is not one of \"depth\", \"nodes\", \"movetime\", \"standard\", \"allmoves\", "
            "\"infinite\"");
    }
}

// ---- TimeControllerRecord ----

void TimeControllerRecord::cloneFrom(const TimeControllerRecord& other)
{
    *this = other;
}

// Judges only what the multimode uses. The size test must stay ahead of the indexing, and
// armageddon ignores entries after the second.
bool TimeControllerRecord::isValid() const
{
    switch (multimode) {
    case MultiType::single:
        return timeController.isValid();
    case MultiType::multi:
        for (const auto& c : timeControllers) {
            if (!c.isValid()) return false;
        }
        return true;
    case MultiType::armageddon:
        return timeControllers.size() >= 2 && timeControllers[0].isValid() && timeControllers[1].isValid();
    default:
        return false;
    }
}

std::string TimeControllerRecord::toString() const
{
    switch (multimode) {
    case MultiType::single:
        return timeController.toString();
    case MultiType::multi:
        return "multi";
    case MultiType::armageddon:
        return "armageddon";
    default:
        return std::string();
    }
}

std::string TimeControllerRecord::displayText() const
{
    return multimode == MultiType::single ? timeController.displayText() : toString();
}

// Both the main control and the list are written whatever the multimode is, so switching the mode
// and saving does not lose the other part.
void TimeControllerRecord::saveToJson(Json::Value& obj) const
{
    obj["time control"] = timeController.saveToJson();
    Json::Value multi(Json::objectValue);
    multi["multimode"] = TimeController::multiType2String(multimode);
    multi["armageddonResultType"] = TimeController::armageddonResultType2String(armageddonResultType);
    Json::Value list(Json::arrayValue);
    for (const auto& c : timeControllers) list.append(c.saveToJson());
    multi["time controls"] = list;
    obj["multi time controls"] = multi;
}

Json::Value TimeControllerRecord::saveToJson() const
{
    Json::Value obj(Json::objectValue);
    saveToJson(obj);
    return obj;
}

bool TimeControllerRecord::load(const Json::Value& obj)
{
    std::string why;
    return load(obj, why);
}

// The result and why concern the main control alone. Problems in the multi part are not reported:
// they end in defaults, so a caller that gets true may still hold filler controls.
bool TimeControllerRecord::load(const Json::Value& obj, std::string& why)
{
    bool ok = false;
    if (obj.isObject() && obj.isMember("time control")) {
        ok = timeController.load(obj["time control"], why);
    } else {
        why = "it is missing";
    }

    // Reset before reading, so that a record loaded a second time keeps nothing of its earlier
    // multi settings, even when the new object has none.
    multimode = MultiType::single;
    armageddonResultType = ArmageddonResultType::whitemustwin;
    timeControllers.clear();

    if (obj.isObject() && obj.isMember("multi time controls") && obj["multi time controls"].isObject()) {
        const Json::Value& multi = obj["multi time controls"];
        if (multi.isMember("multimode") && multi["multimode"].isString()) {
            multimode = TimeController::string2MultiType(multi["multimode"].asString());
        }
        if (multi.isMember("armageddonResultType")) {
            const Json::Value& a = multi["armageddonResultType"];
            armageddonResultType =
                TimeController::string2ArmageddonResultType(a.isString() ? a.asString() : std::string());
        }
        // The const access yields a null value for a missing key instead of inserting it, and the
        // array test then skips it.
        const Json::Value& list = multi["time controls"];
        if (list.isArray()) {
            for (const auto& item : list) {
                TimeController c;
                // A broken entry is dropped and later ones move up: if the second of three fails,
                // the third takes index 1. Since isValid reads armageddon controls by index,
                // position matters.
                if (c.load(item)) timeControllers.push_back(c);
            }
        }
    }

    while (timeControllers.size() < MinControls) timeControllers.push_back(defaultListControl());
    return ok;
}

// Undoes the quote swap of saveToJsonString before parsing. The swap is blind, which works because
// the keys and mode words written here contain neither kind of quote; a new free-text field with
// an apostrophe would not survive the round trip.
bool TimeControllerRecord::loadFromJsonString(const std::string& text)
{
    return Jsonable::loadFromJsonString(replaceString(text, "'", "\""));
}

std::string TimeControllerRecord::saveToJsonString() const
{
    return replaceString(Jsonable::saveToJsonString(), "\"", "'");
}

// ---- GameTimeController ----

GameTimeController::GameTimeController(const GameTimeController& other) : Obj(other)
{
    // The figures are copied by hand because a std::mutex cannot be copied; each clock keeps its
    // own.
    copyFigures(other);
}

GameTimeController& GameTimeController::operator=(const GameTimeController& other)
{
    if (this != &other) copyFigures(other);
    return *this;
}

// Copies through a local object in two locked steps. If both locks were held at once, one thread
// doing a = b and another doing b = a could wait for each other forever. A new member has to be
// added to both halves, or copies will silently lose it.
void GameTimeController::copyFigures(const GameTimeController& other)
{
    // Taken one after the other, never together: no lock order between clocks.
    GameTimeController figures;
    {
        std::lock_guard<std::mutex> guard(other.clockMutex);
        figures.timeUsedAtLastCheck = other.timeUsedAtLastCheck;
        for (int i = 0; i < 2; ++i) {
            figures.timeControllers[i].cloneFrom(other.timeControllers[i]);
            figures.timeLeft[i] = other.timeLeft[i];
        }
        figures.extraTimeConsummed = other.extraTimeConsummed;
        figures.moveStartTime = other.moveStartTime;
        figures.moveClockRunning = other.moveClockRunning;
        figures.nowFunc = other.nowFunc;
    }
    std::lock_guard<std::mutex> guard(clockMutex);
    timeUsedAtLastCheck = figures.timeUsedAtLastCheck;
    for (int i = 0; i < 2; ++i) {
        timeControllers[i].cloneFrom(figures.timeControllers[i]);
        timeLeft[i] = figures.timeLeft[i];
    }
    extraTimeConsummed = figures.extraTimeConsummed;
    moveStartTime = figures.moveStartTime;
    moveClockRunning = figures.moveClockRunning;
    nowFunc = std::move(figures.nowFunc);
}

// Replaces one side's control but resets the time left of both sides, so it belongs to the start
// of a game, once for each side. Calling it in mid-game would give the opponent a full clock
// again.
void GameTimeController::createFrom(const TimeController& control, Side side)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    timeControllers[index(side)].cloneFrom(control);
    extraTimeConsummed = 0;
    timeLeft[0] = timeControllers[0].time;
    timeLeft[1] = timeControllers[1].time;
    moveStartTime = now();
    moveClockRunning = true;
}

// Leaves extraTimeConsummed alone, so a move stored at 3 seconds goes on counting from 3 after
// this restart.
void GameTimeController::startMoveTimeClock()
{
    std::lock_guard<std::mutex> guard(clockMutex);
    moveStartTime = now();
    moveClockRunning = true;
}

// Called for the side about to move, where plyCount is the number of plies already made. It must
// run once for each move, since every call may add the increment again.
void GameTimeController::setupClocksBeforeThinking(Side side, int plyCount)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    extraTimeConsummed = 0;
    const int sd = index(side);
    const int xsd = 1 - sd;
    const TimeController& tc = timeControllers[sd];

    if (tc.mode == TimeControlMode::movetime || plyCount == 0) {
        timeLeft[sd] = tc.time;
        // The opponent is refilled only at the start or when it also has a fixed time per move; a
        // clock that runs through the whole game must keep what it has left.
        if (plyCount == 0 || timeControllers[xsd].mode == TimeControlMode::movetime) {
            timeLeft[xsd] = timeControllers[xsd].time;
        }
    } else if (tc.mode == TimeControlMode::standard || tc.mode == TimeControlMode::allmoves) {
        // No increment before either side's first move.
        if (plyCount >= 2 && tc.addIncrement) timeLeft[sd] += tc.increment;
        // Plies 0 and 1 are the first period, given at the start.
        if (tc.mode == TimeControlMode::standard && tc.moves != 0 && plyCount >= 2 && (plyCount / 2) % tc.moves == 0) {
            // Added to the remainder, so unused time carries over. With 40 moves in a period,
            // plyCount 80 for the first mover and 81 for the second both halve to 40, and 40 % 40
            // is 0. The test for zero moves protects the modulo from dividing by zero.
            timeLeft[sd] += tc.time;
        }
    }
    moveStartTime = now();
    moveClockRunning = true;
}

// The caller must hold clockMutex, which is not recursive: calling moveTimeConsumed from a locked
// method instead would lock it twice. With the move clock stopped, only the stored part counts.
double GameTimeController::_moveTimeConsumed() const
{
    const double elapsed =
        moveClockRunning ? std::chrono::duration<double>(now() - moveStartTime).count() : 0.0;
    // A move costs at least 10 ms.
    return std::max(elapsed + extraTimeConsummed, 0.01);
}

double GameTimeController::moveTimeConsumed() const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    return _moveTimeConsumed();
}

// Folds the running part into the stored one and stops the clock: 2 seconds stored and 3 running
// become 5. The value must be worked out before the flag is cleared, or the running part would be
// lost.
void GameTimeController::storeCurrentMoveTimeConsumed()
{
    std::lock_guard<std::mutex> guard(clockMutex);
    extraTimeConsummed = _moveTimeConsumed();
    moveClockRunning = false;
}

// Unlike storeCurrentMoveTimeConsumed, this throws the move's time away, so the move then reads as
// the 10 ms minimum.
void GameTimeController::holdMoveTimeClock()
{
    std::lock_guard<std::mutex> guard(clockMutex);
    extraTimeConsummed = 0;
    moveClockRunning = false;
}

double GameTimeController::getExtraTimeConsummed() const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    return extraTimeConsummed;
}

double GameTimeController::getTimeLeft(Side side) const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    return timeLeft[index(side)];
}

// Changes nothing: timeLeft is reduced only after the move, so the time of the current move is
// taken off here for display. When not playing, only the stored part is subtracted, which keeps
// the shown figure still.
double GameTimeController::shownTimeLeft(Side side, bool toMove, bool playing) const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    double left = timeLeft[index(side)];
    if (toMove) left -= playing ? _moveTimeConsumed() : extraTimeConsummed;
    return left;
}

double GameTimeController::getTimeUsedAtLastCheck() const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    return timeUsedAtLastCheck;
}

bool GameTimeController::isMultMode() const
{
    return !timeControllers[0].equal(timeControllers[1]);
}

double GameTimeController::getTimeLeftForTCEC(Side side) const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    return timeControllers[index(side)].hasClock() ? timeLeft[index(side)] : -1;
}

// The used time is set against the full clock, as this move has not been deducted yet. With 2
// seconds left, a margin of 0.5 and an allowance of 1, time is over from 3.5 seconds on. The
// figure is remembered so that getTimeUsedAtLastCheck returns the very value this decision was
// based on.
bool GameTimeController::isTimeOver(Side side, int extraAllowance)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    const TimeController& tc = timeControllers[index(side)];
    if (!tc.hasClock()) return false;
    const double used = _moveTimeConsumed();
    timeUsedAtLastCheck = used;
    return used >= timeLeft[index(side)] + tc.margin + extraAllowance;
}

// Fixed-time moves are skipped because their clock is refilled before thinking. When both
// millisecond values are 0 or more they replace both clocks, so 61500 becomes 61.5 seconds; a
// negative value in either one selects the subtraction instead. The increment is not added here
// but by the next setupClocksBeforeThinking, and the result can fall below 0 when the margin was
// used.
void GameTimeController::udateClockAfterMove(Side side, int /*plyCount*/, double timeUsed, int whiteMs, int blackMs)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    const TimeController& tc = timeControllers[index(side)];
    if (tc.mode != TimeControlMode::standard && tc.mode != TimeControlMode::allmoves) return;
    if (whiteMs >= 0 && blackMs >= 0) {
        timeLeft[index(Side::white)] = whiteMs / 1000.0;
        timeLeft[index(Side::black)] = blackMs / 1000.0;
    } else {
        timeLeft[index(side)] -= timeUsed;
    }
}

// Overwrites both clocks in whole seconds without touching the time of the current move;
// restoreTimeLeft does the same and keeps fractions.
void GameTimeController::updateTimeLeft(int whiteSeconds, int blackSeconds)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    timeLeft[index(Side::white)] = whiteSeconds;
    timeLeft[index(Side::black)] = blackSeconds;
}

void GameTimeController::restoreTimeLeft(double white, double black)
{
    std::lock_guard<std::mutex> guard(clockMutex);
    timeLeft[index(Side::white)] = white;
    timeLeft[index(Side::black)] = black;
}

bool GameTimeController::isValid() const
{
    std::lock_guard<std::mutex> guard(clockMutex);
    return timeControllers[0].isValid() && timeControllers[1].isValid() && timeLeft[0] >= 0 && timeLeft[1] >= 0;
}

}  // namespace quorvel
