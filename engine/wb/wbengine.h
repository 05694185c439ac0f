#pragma once
// The engine player for programs that speak the WinBoard (xboard) protocol,
// version 2: the feature negotiation, new games, time controls, the moves
// both ways, pings in both directions, options, and the thinking output.
// Between its own turns the engine is kept in force mode; every turn starts
// with "time", "otim" and "go".
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/driver/engine.h"

namespace quorvel {

class WbEngine : public Engine {
public:
    enum Cmd { cmdFeature = 0, cmdMove = 1, cmdResign = 2, cmdOffer = 3, cmdIllegal = 4, cmdError = 5,
               cmdPing = 6, cmdPong = 7, cmdTellOpponent = 8, cmdTellOthers = 9, cmdTellAll = 10,
               cmdTellUser = 11, cmdTellUserError = 12, cmdTellIcsNoAlias = 13,
               // "My move is : e2e4", the announcement of GNU Chess and other older engines.
               cmdMyMove = 14 };

    explicit WbEngine(const Config& config);
    ~WbEngine() override;

    const char* className() const override { return "WbEngine"; }
    void newGame() override;
    void prepareToDeattach() override;
    bool goPonder() override;
    bool go() override;
    bool oppositeMadeMove(const Move& move, const std::string& moveText) override;
    void takeBack() override;
    void requestUpdateCurrentPosition() override { updateRequested = true; }
    void tickWork() override;
    bool stop() override;
    const std::vector<std::string>& protocolVector() const override;
    void parseLine(int index, const std::string& word, const std::string& line) override;
    using Engine::parseLine;
    const CmdMap& getEngineCmdMap() const override;
    bool sendOption(const std::string& name, int value) override;
    void moveNow() override;
    bool sendPing() override;
    bool isPonderOn() const override;
    bool isIdleCrash() const override;
    void tickPing() override;
    bool candoSyncTaskNow(SyncTask task) override;
    bool doSyncTask() override;

    virtual bool sendPong(const std::string& text);

    void newGame_straight();
    void go_straight();
    bool sendOptions();
    void sendMemoryAndCoreOptions();
    std::string move2String(const Move& move, const std::string& text) const;
    // The moves the user left out of the coming search, as "exclude" lines
    // after "include all", for an engine that said it takes them.
    void appendExclusions(std::vector<std::string>& lines);
    // The new game's time-control lines; depth and nodes get a clock of
    // their own (see unclockedSeconds).
    std::vector<std::string> timeControlLines() const;
    std::vector<std::string> timeLeftString() const;
    // A search bound by depth still reads its clock, and on none an engine
    // moves at once (Fairy-Max plays depth 1 when 4 is asked): it gets one
    // it does not run out of, its share per move well inside the game's
    // bound for a search without a clock.
    static constexpr int32_t unclockedSeconds = 3600;
    void engineMove(const std::string& text);
    using Engine::engineMove;

    void parseFeatures(const std::string& line);
    bool parseFeature(const std::string& name, const std::string& value);
    void parseThinking(const std::string& line);
    // A result claimed while searching ("1-0 {White mates}"): the game ends
    // by its own rules before an engine is asked to move, so the claim is
    // false, and no move follows it.
    static bool isResultClaim(const std::string& line);
    void resultClaimed(const std::string& line);

    std::map<std::string, std::string> getFeatureMap() const;
    bool isSan() const { return san; }
    bool isUsermove() const { return usermove; }
    bool hasPingFeature() const { return pingFeature; }
    bool isStallTestOff() const { return stallTestOff; }
    int getFeatureWait() const { return featureWait; }
    int getPingNumber() const { return pingNumber; }
    int getOutstandingPings() const { return outstandingPings; }

    static const CmdMap wbEngineCmd;

    // The protocol gives an engine two seconds after "protover 2" to declare
    // its features; only "done" ends that early.  Counted in clock time: the
    // pool may tick once or twice per 20 ms.
    int32_t protocolWaitMs = 2000;
    // Until its first "feature" line an engine is asked again within that
    // wait, at most protocolRepeatLimit times, evenly over the wait but never
    // sooner than this (see tickWork).
    int32_t protocolRepeatMs = 250;
    static constexpr int32_t protocolRepeatLimit = 8;
    // A search without a clock (depth, nodes, infinite) has no time-out of
    // the game behind it: an engine silent that long while searching is stalled.
    int32_t searchStallLimit = 60000;

private:
    void parseOptionFeature(const std::string& value);
    // Ends the feature negotiation: ready, a first ping, a requested new game.
    void finishNegotiation(bool writeForce);
    bool searchHasNoClock() const;
    // The value the engine declared for a feature; empty when it declared none.
    std::string featureValue(const std::string& name) const;
    // Sets the game's start position up by the edit command sequence.
    void sendEditSetup(const std::string& fen);
    // "new" (always, or as the engine's reuse feature allows), the variant,
    // the start position and the moves played.
    void sendPosition(bool resetAlways);
    // The time-control line; "analyze" puts the engine into analysis.
    void writeTimeControl();
    // "exit" when the engine analyses: it leaves analysis only so.
    void leaveAnalysis();

    int64_t startingSinceMs = -1;     // steady clock, while the state is starting; tick thread only
    int64_t protocolRepeatedMs = -1;  // when "protover 2" last went again; tick thread only
    int32_t protocolRepeats = 0;      // how often it went again in this start; tick thread only
    std::atomic<bool> featureSeen{false};
    mutable std::mutex keptMoveMutex;
    Move keptMove = Move::illegalMove;
    std::string keptMoveText;
    std::atomic<bool> updateRequested{false};
    mutable std::mutex featureMutex;
    std::map<std::string, std::string> featureMap;
    std::atomic<int32_t> pingNumber{0};
    std::atomic<int32_t> outstandingPings{0};
    std::atomic<int32_t> featureWait{-1};
    std::atomic<bool> san{false};
    std::atomic<bool> usermove{false};
    std::atomic<bool> pingFeature{false};
    // "feature exclude=1": the engine leaves out the moves it is told to.
    std::atomic<bool> excludeFeature{false};
    std::atomic<bool> stallTestOff{true};
    std::atomic<bool> analysing{false};   // "analyze" sent, no "exit" since
};

}  // namespace quorvel
