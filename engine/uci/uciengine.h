#pragma once
// The engine player for programs that speak UCI (or answer the handshake
// with "ucciok"): handshake, options, new game, searches with and without
// pondering, the position and clock texts, best moves, and the parsers of
// the engine's "info", "option", "id" and "uci" lines with Lc0 statistics.
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/board/fenmemo.h"
#include "core/board/ucipositionmemo.h"
#include "engine/driver/engine.h"

namespace quorvel {

class UciEngine : public Engine {
public:
    enum Cmd { cmdUciOk = 0, cmdReadyOk = 1, cmdOption = 2, cmdInfo = 3, cmdBestMove = 4,
               cmdNoBestMove = 5, cmdId = 6, cmdUci = 9 };

    explicit UciEngine(const Config& config);
    ~UciEngine() override;

    const char* className() const override { return "UciEngine"; }
    void newGame() override;
    void prepareToDeattach() override;
    bool goPonder() override;
    bool go() override;
    void takeBack() override { stop(); }
    void lc0RawMapProcessing() override;
    bool stop() override;
    const std::vector<std::string>& protocolVector() const override;
    void parseLine(int index, const std::string& word, const std::string& line) override;
    using Engine::parseLine;
    const CmdMap& getEngineCmdMap() const override;
    bool sendOption(const std::string& name, int value) override;
    void moveNow() override { stop(); }
    bool sendPing() override;
    bool clearHash() override;
    bool isPonderOn() const override;
    bool candoSyncTaskNow(SyncTask task) override;
    bool doSyncTask() override;

    virtual bool sendPong();
    virtual bool sendOption(const std::string& name, const std::string& value);
    virtual std::string getPositionString(const Move& move) const;
    virtual bool sendOptions();
    virtual std::string getStartingFen(const MoveFormat& format);

    void newGame_straight();
    void go_straight();
    std::vector<std::string> getGoString(const Move& move) const;
    std::string timeControlString() const;
    std::string timeControlString_uci() const;

    bool parseInfo(const std::string& line);
    bool parseOption(const std::string& line);
    void parseId(const std::string& line);
    void parseUci(const std::string& line);
    static bool isLc0Stats(const std::string& line);
    void logSpecial(const std::string& name, const std::string& value);
    bool parseLc0String(const std::string& moveText, const std::string& line);

    bool isSearching() const { return searching; }
    Move getPonderMove() const { return ponderMove; }
    // A combination sets the ponder move it chose for all its members.
    void setPonderMove(const Move& move) { ponderMove = move; }

    static const CmdMap uciEngineCmd;
    static const std::set<std::string> handledUciOptionNames;

private:
    // The handshake's end: ready, the ready engine's ping and stall bounds, the tasks that waited.
    void becomeReady();
    void offerOverride(Option& option) const;
    // The clock part of "go" (and its UCI form) appended to out.
    void appendTimeControl(std::string& out) const;
    void appendTimeControl_uci(std::string& out) const;
    void bestMove(int index, const std::string& line);
    // PV lock held, on the PV board as the line found it; pvStartsLegal only
    // once pvKeyConsistent has passed.
    bool pvKeyConsistent();
    bool pvStartsLegal(const std::string& pvText);

    // Sends the options that waited for the search to end, before anything
    // else goes to the engine.
    void sendPendingOptions();

    std::atomic<bool> searching{false};
    // Null moves answered in a row while the game went on: the first gets
    // another search, the next goes to the game to judge, as a search loop
    // with an engine that always answers so would never end.
    std::atomic<int> nullMovesInARow{0};
    // "uciok" came; the engine is ready at the "readyok" that answers it.
    std::atomic<bool> awaitingReadyOk{false};
    // Under the task mutex: option names and value texts, in order.
    std::vector<std::pair<std::string, std::string>> pendingOptions;
    Move ponderMove = Move::illegalMove;
    // The position last sent; used under the board lock.
    mutable UciPositionMemo positionMemo;
    // Kept between info lines, used by the reader thread only; it only
    // grows, and a line's words are its first ones.
    std::vector<std::string_view> infoWords;
    FenMemo pvFen;
    // What earlier lines found on the PV board's copy (Engine::updatePvBoard
    // counts them): between copies the board only makes and takes back
    // moves, so its key stays consistent and a position's first move keeps
    // its legality. A search's lines begin with a few moves, often in turn.
    struct PvChecks {
        struct FirstMove {
            std::string word;
            bool legal = false;
        };
        static constexpr size_t KeptFirstMoves = 8;
        uint64_t keyCopy = 0;       // the copy whose key was found consistent
        uint64_t moveCopy = 0;      // the copy and position of the first
        uint64_t moveKey = 0;       // moves tested, and their answers
        size_t movePlies = 0;
        FirstMove firstMoves[KeptFirstMoves];
        size_t firstMoveCount = 0;  // the kept ones; past it: room
        size_t nextReplaced = 0;    // once all are kept, the oldest goes
        size_t lastFound = 0;       // the one the last line began with
    } pvChecks;
};

}  // namespace quorvel
