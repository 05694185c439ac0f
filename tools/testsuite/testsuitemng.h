#pragma once
// The test suite: the positions of a test file (EPD, FEN or PGN), the run's
// engines and bookkeeping, the JSON state text kept in the results journal
// and the text report of a run.
//
// Locking: dataMutex guards the positions, their results, the engine list
// and map and the per-engine progress. The run's timer and engine threads
// take it for every change; the table models and the window take it to
// read. status and resultCnt are atomic.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/enums.h"
#include "core/base/jsonsavable.h"
#include "game/base/timecontroller.h"
#include "tools/testsuite/testsuiterecord.h"

class TestSuiteMng : public QObject, public quorvel::JsonSavable {
    Q_OBJECT
public:
    TestSuiteMng();
    ~TestSuiteMng() override;

    void loadPath(quorvel::ChessVariant variant, const QString& path);
    void loadData_EPD(const QStringList& lines);
    void loadData_PGN(const QStringList& lines);
    // Rewrites the test file from the positions' source lines through a
    // temporary file; false (file and removals left as they were) on failure.
    bool saveToPath(const QString& path);
    void clearRecordList();
    void updateTestItemCnt(bool needMoves);
    void startTesting(bool bestMoveMode);
    void setEngineNameVec(const std::vector<std::string>& names);
    void resetTestIdxVec();
    bool checkAllTestsDone() const;
    void clearAllComputingCnts();
    int selectedCnt() const;
    int removeAllSelectedItems();
    int getCorrectCnt(int engineIdx, bool needMoves) const;
    int getFailedCnt(int engineIdx, bool needMoves) const;
    bool hasComputingResults() const;
    // The engine index of a name, -1 when it is not in the run.
    int engineIndex(const std::string& name) const;
    int recordCount() const;

    QString createTextResult() const;
    QString createLapTextResult(int from, int to) const;

    Json::Value createJsonForSaving() override;
    bool parseJsonAfterLoading(Json::Value& value) override;
    using quorvel::JsonSavable::loadFromJsonString;

    mutable std::recursive_mutex dataMutex;

    std::atomic<int> status{0};
    int startTime = 0;
    int endTime = 0;
    int testItemCnt = 0;
    int invalidItemCnt = 0;
    int removedCnt = 0;
    QString fileName;
    bool fromStateFile = false;
    bool hasId = false;
    bool bestMoveMode = true;
    int lap = 0;
    int lapCnt = 1;
    bool failedOnly = true;
    int extraPly = 0;
    std::map<std::string, int> engineNameMap;
    std::vector<int> testIdxVec;
    quorvel::TimeControllerRecord timer;
    QString path;
    std::atomic<int> resultCnt{0};
    std::vector<std::string> engineNameVec;
    QList<TestSuiteRecord*> records;
    quorvel::ChessVariant variant = quorvel::ChessVariant::standard;
};

extern TestSuiteMng testSuiteMng;
