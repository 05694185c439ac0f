#pragma once
// The base of every computer player: what the engine tells about its current
// search (evaluation lines per principal variation, Lc0 per-move statistics,
// free text lines, named values, and the tables, arrows and bubbles it sends
// as JSON), all in one record guarded by the score lock.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "engine/jsontable/extjsontable.h"
#include "engine/player/player.h"
#include "engine/player/scorelist.h"

namespace quorvel {

struct ExtJsonBubble {
    int32_t from = -1;      // -1 for a bubble on a single square
    int32_t square = -1;
    std::vector<Json::Value> values;

    bool operator==(const ExtJsonBubble& o) const
    {
        return from == o.from && square == o.square && values == o.values;
    }
};

class EvalRecord {
public:
    void clear();
    void addScore(const EngineScore& line);
    void addScore(EngineScore&& line);
    int addLcStats(const LcStats& stats);
    bool addString(const std::string& text);
    // Sorts by column (0: the move; c: field name c as text); kept for lc_sort().
    void lc_sort(int column, bool ascending);
    void lc_sort();

    bool hasTbhits() const;
    bool hasWDL() const;
    bool hasMultiPV() const;
    bool hasNNUE() const;
    bool hasMovesLeft() const;

    static constexpr size_t maxStrings = 100;

    std::vector<std::string> lc0FieldNames;
    std::set<std::string> lc0FieldNameSet;
    LcStats lastLcStats;
    std::vector<LcStats> lcStatsList;
    std::map<std::string, std::string> lc0RawMap;    // move text -> whole line
    ScoreList scoreList;                             // newest first
    std::map<std::string, std::string> specialValueMap;
    std::vector<std::string> stringList;
    std::map<std::string, ExtJsonTable> extJsonTableMap;
    std::vector<Move> extJsonArrows;
    std::vector<ExtJsonBubble> extJsonBubbles;

private:
    // Folds a line of the newest one's depth and PV number into it.
    bool mergedIntoNewest(const EngineScore& line);
    bool newestIsEmpty() const;
    bool newestSuperseded(const EngineScore& line) const;

    // The last sort's order, used again by lc_sort().
    static int sortColumn;
    static bool sortAscending;
};

class CompPlayer : public Player {
public:
    CompPlayer(const std::string& name, PlayerType type = PlayerType::engine) : Player(name, type) {}
    ~CompPlayer() override;

    const char* className() const override { return "CompPlayer"; }

    virtual bool engineScoreList_hasTbhits() const;
    virtual bool engineScoreList_hasWDL() const;
    virtual bool engineScoreList_hasMultiPV() const;
    virtual bool engineScoreList_hasNNUE() const;
    virtual bool engineScoreList_hasMovesLeft() const;
    virtual std::string getSpecialString(Notation notation, const MoveFormat& format) const;
    virtual size_t getEngineScoreListSize(int engineId = 0) const;
    virtual std::vector<EngineScore> getEngineScoreList(int engineId = 0) const;
    virtual EngineScore getEngineScore(int index, int engineId = 0) const;
    // The line as the engine sent it: its moves stay text (pvText) and are
    // not read on a board, for readers that only show the score or the text.
    virtual EngineScore getEngineScoreAsSent(int index, int engineId = 0) const;
    // The newest line's score and mate flag, without reading any line's
    // moves or copying a line: for tools that only count scores.  False
    // without a line or when it has no score.
    virtual bool getNewestScore(int& score, bool& mating, int engineId = 0) const;
    virtual size_t getLcStatsListSize(int engineId = 0) const;
    virtual std::vector<LcStats> getLcStatsList(int engineId = 0) const;
    virtual LcStats getLcStats(int index, int engineId = 0) const;
    virtual LcStats getLastLcStats(int engineId = 0) const;
    virtual size_t getLcStatsFieldNameSize() const;
    virtual std::string getLcStatsFieldName(size_t index) const;
    virtual void resetScoreList();
    virtual int getEngineCount() const { return 1; }
    virtual CompPlayer* getEngineAt(int) { return this; }
    virtual void lc0RawMapProcessing() {}

    void addScore(EngineScore& line, bool notify);
    // The same for a line the caller gives away.
    void addScore(EngineScore&& line, bool notify);
    // addScore of the working line itself, copied into the list's storage
    // without a copy of its own.
    void addWorkingScore(bool notify);
    // The same with the score lock and the working line's held, without the
    // notification: false for a line without depth, which is not stored.
    bool storeWorkingScore();
    int addLcStats(const LcStats& stats);
    bool addString(const std::string& text);
    std::vector<std::string> getStringList() const;
    size_t getStringListSize() const;
    std::map<std::string, std::string> getSpecialValueMap() const;
    size_t getSpecialValueMapSize() const;
    size_t getExtJsonMapSize() const;
    std::map<std::string, ExtJsonTable> getExtJsonTableMap() const;
    std::vector<Move> getExtJsonArrows() const;
    std::vector<ExtJsonBubble> getExtJsonBubbles() const;
    void cloneEvalRecordTo(EvalRecord& record) const;
    void statsList_sort(int column, bool ascending);
    void parseExtJson(const std::string& text);
    void parseExtJsonArrow(const Json::Value& value);
    void parseExtJsonBubble(const Json::Value& value);
    void logScore(EngineScoreType type, int value);

    int getMostStatsLines() const { return mostStatsLines; }
    int getThreadCount() const { return threadCount; }
    int getHashSize() const { return hashSize; }
    bool getPonder() const { return ponder; }
    std::string getSyzygyPath() const { return syzygyPath; }

protected:
    bool boardIsChessFamily() const;
    // On pvBoard when it still stands where the text came in: no board is
    // set up from the text's FEN for every move.
    void readWorkingPv() const override;
    // Score lock held. Each stored line reads its PV text in place when it
    // is first handed out, so it is read once however often it is asked for.
    void readStoredPvs() const;

    int32_t mostStatsLines = 0;
    int32_t threadCount = -1;
    int32_t hashSize = -1;
    bool ponder = false;
    std::string syzygyPath;
    mutable EvalRecord evalRecord;   // mutable for readStoredPvs
    mutable std::mutex scoreMutex;
    mutable std::mutex pvMutex;
    BoardCore* pvBoard = nullptr;
    // The game position pvBoard was last copied from, and pvBoard's record
    // count then: a PV read since is taken back instead of copying the
    // whole game again for every search line.
    struct PvBase {
        uint64_t key = 0;
        size_t plies = 0;
        int32_t quietCnt = 0, startFullMove = 0;
        Side side = Side::none;
        std::string startFen;
        bool valid = false;
        // One more for every copy: what was found on the copy holds until the next.
        uint64_t copies = 0;
    } pvBase;
};

}  // namespace quorvel
