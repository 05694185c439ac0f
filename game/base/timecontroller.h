#pragma once
// Time controls, their JSON form, and the clocks of one game. All times are
// seconds held as doubles; engines get milliseconds or centiseconds only in
// the texts sent to them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/enums.h"
#include "core/base/jsonable.h"

namespace quorvel {

enum class TimeControlMode : int32_t {
    depth = 0,
    nodes = 1,
    movetime = 2,
    standard = 3,   // moves in time, plus increment; each period adds time again
    allmoves = 4,   // the whole game in time, plus increment
    infinite = 5,
    none = 6
};

enum class MultiType : int32_t {
    single = 0,
    multi = 1,
    armageddon = 2
};

enum class ArmageddonResultType : int32_t {
    off = 0,
    whitemustwin = 1,
    blackmustwin = 2
};

class TimeController : public Jsonable {
public:
    TimeController() = default;
    TimeController(const TimeController&) = default;
    TimeController& operator=(const TimeController&) = default;
    ~TimeController() override = default;

    const char* className() const override { return "TimeController"; }
    bool isValid() const override;
    std::string toString() const override;
    // toString() as a person reads it: a move time with its unit.  Files keep
    // toString()'s text.
    std::string displayText() const;
    bool load(const Json::Value& obj) override;
    // why: what is wrong when the answer is false, naming the key.
    bool load(const Json::Value& obj, std::string& why);
    Json::Value saveToJson() const override;
    using Jsonable::loadFromJsonString;
    using Jsonable::saveToJsonString;
    virtual void cloneFrom(const TimeController& other);

    void setup(TimeControlMode mode, int value, double time, double increment, double margin);
    bool equal(const TimeController& other) const;
    // Reads "time" as seconds or as a "h:m:s" text; true when above 0.
    bool parseTime(const Json::Value& obj);

    static TimeControlMode string2TimeControlMode(const std::string& text);
    static MultiType string2MultiType(const std::string& text);
    static ArmageddonResultType string2ArmageddonResultType(const std::string& text);
    static std::string timeControlMode2String(TimeControlMode mode);
    static std::string multiType2String(MultiType type);
    static std::string armageddonResultType2String(ArmageddonResultType type);

    bool hasClock() const {
        return mode == TimeControlMode::movetime || mode == TimeControlMode::standard
            || mode == TimeControlMode::allmoves;
    }

    // Every creator sets the mode before use; none keeps a stray control inert.
    TimeControlMode mode = TimeControlMode::none;
    int32_t depth = 10;
    int32_t moves = 40;
    int32_t nodes = 100000;
    double time = 60;
    double increment = 1;
    double margin = 0.5;
    bool addIncrement = true;   // false when a server sends both clocks after every move; never saved
};

class TimeControllerRecord : public Jsonable {
public:
    TimeControllerRecord() = default;
    TimeControllerRecord(const TimeControllerRecord&) = default;
    TimeControllerRecord& operator=(const TimeControllerRecord&) = default;
    ~TimeControllerRecord() override = default;

    const char* className() const override { return "TimeControllerRecord"; }
    bool isValid() const override;
    std::string toString() const override;
    // As TimeController::displayText.
    std::string displayText() const;
    bool load(const Json::Value& obj) override;
    // why: what is wrong with "time control" when the answer is false.
    bool load(const Json::Value& obj, std::string& why);
    Json::Value saveToJson() const override;
    void saveToJson(Json::Value& obj) const;
    // One-line form with single quotes, so a record fits one INI value.
    bool loadFromJsonString(const std::string& text) override;
    std::string saveToJsonString() const override;
    virtual void cloneFrom(const TimeControllerRecord& other);

    // A loaded record always holds at least this many controls.
    static constexpr size_t MinControls = 10;

    TimeController timeController;
    std::vector<TimeController> timeControllers;
    MultiType multimode = MultiType::single;
    ArmageddonResultType armageddonResultType = ArmageddonResultType::whitemustwin;
};

// The clocks of one game. Move time is taken from a steady clock, so a change
// of the system time neither forfeits nor stretches a move.
//
// The running figures (time left, move start, extra time) change on the game's
// threads while the window's clocks read them: every member function takes the
// clock mutex, a leaf lock held for no call outside this class. The public
// fields are for set-up and tests on one thread only.
class GameTimeController : public Obj {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using NowFunc = std::function<TimePoint()>;

    GameTimeController() = default;
    ~GameTimeController() override = default;
    // Copies the clocks; the copy has its own mutex.
    GameTimeController(const GameTimeController& other);
    GameTimeController& operator=(const GameTimeController& other);

    const char* className() const override { return "GameTimeController"; }
    bool isValid() const override;

    void createFrom(const TimeController& control, Side side);
    void startMoveTimeClock();
    void setupClocksBeforeThinking(Side side, int plyCount);
    double moveTimeConsumed() const;
    // Keeps the time used so far and stops the move clock until it starts again.
    void storeCurrentMoveTimeConsumed();
    // A game set up but not started: the move clock stands with nothing used.
    void holdMoveTimeClock();
    double getExtraTimeConsummed() const;
    double getTimeLeft(Side side) const;
    // What a clock shows: the side's time left, less the running move when
    // the side is the one to move (the stored extra time while paused).
    double shownTimeLeft(Side side, bool toMove, bool playing) const;
    double getTimeUsedAtLastCheck() const;
    const TimeController& getTimeController(Side side) const { return timeControllers[index(side)]; }
    TimeController& getTimeController(Side side) { return timeControllers[index(side)]; }
    bool isMultMode() const;
    double getTimeLeftForTCEC(Side side) const;
    bool isTimeOver(Side side, int extraAllowance);
    void udateClockAfterMove(Side side, int plyCount, double timeUsed, int whiteMs, int blackMs);
    void updateTimeLeft(int whiteSeconds, int blackSeconds);
    // Both clocks back to what they showed at an earlier turn (a take-back).
    void restoreTimeLeft(double white, double black);

    // Tests drive the clocks with their own time source; empty means the steady clock.
    void setNowFunc(NowFunc func) { nowFunc = std::move(func); }
    TimePoint now() const { return nowFunc ? nowFunc() : Clock::now(); }

    double timeUsedAtLastCheck = 0;
    TimeController timeControllers[2];      // indexed by Side
    double timeLeft[2] = {0, 0};            // indexed by Side; the running move not deducted
    double extraTimeConsummed = 0;
    TimePoint moveStartTime{};

private:
    // Side::none falls back to white rather than reading past the arrays.
    static int index(Side side) { return side == Side::black ? 0 : 1; }
    double _moveTimeConsumed() const;
    void copyFigures(const GameTimeController& other);

    NowFunc nowFunc;
    bool moveClockRunning = true;
    mutable std::mutex clockMutex;
};

}  // namespace quorvel
