#pragma once
// One test position with the answers every engine gave to it per lap, how
// it is read from an EPD line, its JSON form, the short texts of the tables
// and the rule that judges an engine report.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/base/jsonable.h"
#include "core/base/move.h"

namespace kelbo {
class EPDRecord;
}
namespace quorvel {
class BoardCore;
class EngineScore;
class Game;
}  // namespace quorvel

// What the brief texts show besides the answer; read from the settings on
// the GUI thread.
struct TestSuiteBriefOptions {
    bool computingInfo = true;
    bool pawnUnit = true;
    bool whiteView = false;
    static TestSuiteBriefOptions fromSettings();
};

// How a report is judged; copied from the settings by the run.
struct TestSuiteJudgeOptions {
    bool bestMoveMode = true;
    int extraPly = 1;
};

class TestSuiteEngineResult : public quorvel::Jsonable {
public:
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;

    bool isCorrect() const { return computed && correct; }
    bool isFailed() const { return computed && !correct; }
    QString getBriefString() const;
    QString getBriefString(const TestSuiteBriefOptions& options) const;

    std::string pv;
    bool computed = false;
    bool avoidmove = false;
    bool correct = false;
    bool mating = false;
    uint64_t nodes = 0;
    int depth = 0;
    int elapsed = 0;
    int correctCount = 0;
    int score = 0x0FFFFFFF;
    quorvel::Move move{0, 0, 0};
    int side = 1;
    bool stopRequested = false;
    int firstCorrectDepth = 0;
};

class TestSuiteEngineAllResults : public quorvel::Jsonable {
public:
    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;

    QString getBriefString(int lap) const;
    QString getBriefString(int lap, const TestSuiteBriefOptions& options) const;
    int getCorrectCnt(int lap) const;
    int getCorrectCnt(int from, int to) const;
    int getFailedCnt(int lap) const;
    int getFailedCnt(int from, int to) const;
    int getAllCorrectCnt() const;
    int getAllFailedCnt() const;
    int getElapsed(int lap) const;
    int getAllElapsed() const;
    int getAllCorrectElapsed() const;
    bool hasAllIncorrectResult() const;
    bool isLastCorrect() const;
    int getLastCorrectCnt() const;
    // Of the failed laps in from .. to-1, one where the engine named the
    // answer during the search.
    bool hasFailedHit(int from, int to) const;

    std::vector<TestSuiteEngineResult> results;
};

class TestSuiteRecord : public quorvel::Jsonable {
public:
    TestSuiteRecord() = default;
    TestSuiteRecord(quorvel::BoardCore* board, kelbo::EPDRecord& epd);

    bool load(const Json::Value& obj) override;
    Json::Value saveToJson() const override;
    bool isValid() const override;
    bool isValid(bool needMoves) const;

    void createMoveLists(quorvel::BoardCore* board);
    static QList<quorvel::Move> parseMoveList(quorvel::BoardCore* board, const QString& fen, const QStringList& texts);

    void resetResults();
    QString getBriefString(int engineIdx, int lap) const;
    QString getBriefString(int engineIdx, int lap, const TestSuiteBriefOptions& options) const;
    bool hasCorrectResultWithEngineIdx(int engineIdx) const;
    bool hasAllIncorrectResult() const;
    bool hasEngineResult(int engineIdx, int lap) const;
    int getAllCorrectCnt() const;
    int getAllElapsed() const;
    int getAllCorrectElapsed() const;

    // The judging rule for one report of engine engineIdx in lap: line is
    // the engine's current main line, side the side to move, move the
    // reported move (not a real move for an interim report); stopEngine is
    // called when a settled answer should end the search.
    void judge(int engineIdx, int lap, const quorvel::EngineScore& line, int side, bool final,
               const quorvel::Move& move, const TestSuiteJudgeOptions& options,
               const std::function<void()>& stopEngine);
    // The same with the line, side and stop taken from the engine's game.
    void judge(int engineIdx, int lap, const quorvel::Game* game, bool final, const quorvel::Move& move,
               const TestSuiteJudgeOptions& options);

    int seqNo = 0;
    QString id;
    QString fen;
    QString origin;
    QStringList bestMoves;
    QStringList avoidMoves;
    QList<quorvel::Move> bestMoveList;
    QList<quorvel::Move> avoidMoveList;
    QStringList pvList;
    bool active = true;
    int computing = 0;
    std::map<int, TestSuiteEngineAllResults> engineResultMap;
};
