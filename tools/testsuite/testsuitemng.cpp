/*
 * Holds the positions of a test suite with their results per engine, and turns them into text
 * reports and a JSON state. Positions come from EPD or PGN text or from a saved state, and the
 * manager owns them as raw pointers. A run begins with startTesting, which clears old results;
 * results are then kept in each record under the engine's index in engineNameVec, and the reports
 * read them by that index and a range of laps. One recursive mutex guards the shared data, so
 * locked methods can call one another.
 */
#include "tools/testsuite/testsuitemng.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <json/value.h>

#include "book/pgn/bookpgn.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "gamedb/pgnread.h"
#include "gamedb/threadrecord.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"

TestSuiteMng testSuiteMng;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

int nowSeconds()
{
    return static_cast<int>(std::time(nullptr));
}

// The caller owns the board; it serves only to parse positions and moves.
std::unique_ptr<quorvel::BoardCore> scratchBoard(quorvel::ChessVariant variant)
{
    return std::unique_ptr<quorvel::BoardCore>(quorvel::Game::createBoard(variant));
}

}  // namespace

TestSuiteMng::TestSuiteMng()
{
    timer.timeController.mode = quorvel::TimeControlMode::depth;
    timer.timeController.depth = 20;
}

TestSuiteMng::~TestSuiteMng()
{
    qDeleteAll(records);
}

int TestSuiteMng::recordCount() const
{
    Lock lock(dataMutex);
    return records.size();
}

// Replaces the whole list, even when the file can't be read or is empty: path and variant are set
// first, and the old positions are gone on return.
void TestSuiteMng::loadPath(quorvel::ChessVariant variant_, const QString& path_)
{
    Lock lock(dataMutex);
    path = path_;
    variant = variant_;
    fileName.clear();
    fromStateFile = false;
    QStringList lines;
    int eventCnt = 0;
    QFile file(path_);
    // Read as bytes: the text mode drops every CR, and so joins the lines of
    // a file whose lines end with a CR alone (old Mac files).
    if (!path_.isEmpty() && file.open(QIODevice::ReadOnly)) {
        fileName = QFileInfo(path_).fileName();
        QTextStream in(&file);
        // Lines end with LF, CR LF or a CR alone.
        static const QRegularExpression lineEnd("\r\n|\r|\n");
        // The pattern tries CR LF before a lone CR, so a Windows line end counts as one break.
        // Blank lines are dropped here, so neither loader sees them.
        for (const QString& line : in.readAll().split(lineEnd)) {
            if (line.isEmpty()) continue;
            lines << line;
            if (line.contains("[Event")) ++eventCnt;
        }
    }
    removedCnt = 0;
    hasId = false;
    clearRecordList();
    if (lines.isEmpty()) return;
    // A single line with "[Event" makes the whole text PGN; without one, each line is tried as
    // EPD.
    if (eventCnt == 0)
        loadData_EPD(lines);
    else
        loadData_PGN(lines);
}

// Appends to the list without clearing it. Lines that hold no usable position are skipped
// silently, so the list can be shorter than the text.
void TestSuiteMng::loadData_EPD(const QStringList& lines)
{
    Lock lock(dataMutex);
    auto board = scratchBoard(variant);
    // Appended positions go on with the numbering, so labels stay unique and
    // equal to those the state text gives back.
    int seq = records.size();
    for (const QString& line : lines) {
        // A cheap filter before parsing: a board of eight ranks has seven slashes, while a title
        // or remark seldom has the four needed to pass.
        if (line.isEmpty() || line.count('/') <= 3) continue;
        kelbo::EPDRecord epd;
        kelbo::PGNRead::processALine_Epd(line, epd);
        if (epd.epd.isEmpty()) continue;
        // One board is set anew for each line, and the record is built from its current position,
        // so newGame and isValid must come before the constructor.
        board->newGame(epd.epd.toStdString());
        if (!board->isValid()) continue;
        auto record = new TestSuiteRecord(board.get(), epd);
        record->seqNo = seq++;
        // The untouched line is kept because saveToPath writes it back as it was.
        record->origin = line;
        records.append(record);
        if (!record->id.isEmpty()) hasId = true;
    }
}

void TestSuiteMng::loadData_PGN(const QStringList& lines)
{
    Lock lock(dataMutex);
    std::vector<std::string> text;
    text.reserve(static_cast<size_t>(lines.size()));
    for (const QString& line : lines) text.push_back(line.toStdString());
    quorvel::BookPgn book;
    book.variant = variant;
    try {
        book.loadVecData(text, true, 19);
    } catch (...) {
        // What was read before the fault is kept.
    }
    int seq = records.size();
    for (const auto& item : book.getItems()) {
        if (item.fen.empty()) continue;
        auto record = new TestSuiteRecord;
        record->fen = QString::fromStdString(item.fen);
        record->origin = QString::fromStdString(item.text);
        // Only the first move of the game counts as the answer. Its text and its move go into the
        // two lists together, so the entries match; a game without moves gives a position with no
        // best move.
        if (!item.hist.empty()) {
            record->bestMoves << QString::fromStdString(item.hist.front().moveString);
            record->bestMoveList.append(item.hist.front().move);
        }
        record->seqNo = seq++;
        records.append(record);
        if (!record->id.isEmpty()) hasId = true;
    }
}

// Writes the source text of each position, not the results. The old file stays as it was until
// commit succeeds, and a failure on the way returns false with removedCnt unchanged.
bool TestSuiteMng::saveToPath(const QString& path_)
{
    if (path_.isEmpty()) return false;
    Lock lock(dataMutex);
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    {
        QTextStream out(&file);
        for (const TestSuiteRecord* r : records) out << r->origin << "\n";
        // Buffered text must reach the file before the status is read, or a write error could go
        // unnoticed until after the commit.
        out.flush();
        if (out.status() != QTextStream::Ok) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) return false;
    // removedCnt counts removals since the last load or save, so it starts again once the file
    // matches the list.
    removedCnt = 0;
    return true;
}

void TestSuiteMng::clearRecordList()
{
    Lock lock(dataMutex);
    qDeleteAll(records);
    records.clear();
    resultCnt = 0;
}

// Splits the active positions into testable and invalid ones for the given mode; inactive ones are
// in neither count. The counts are not kept up to date by themselves, so call this after the list
// or the selection changes.
void TestSuiteMng::updateTestItemCnt(bool needMoves)
{
    Lock lock(dataMutex);
    testItemCnt = invalidItemCnt = 0;
    for (const TestSuiteRecord* r : records) {
        if (!r->active) continue;
        if (r->isValid(needMoves))
            ++testItemCnt;
        else
            ++invalidItemCnt;
    }
}

// Sets the mode before counting, since validity depends on it, and drops the results of the
// previous run.
void TestSuiteMng::startTesting(bool bestMoveMode_)
{
    Lock lock(dataMutex);
    bestMoveMode = bestMoveMode_;
    updateTestItemCnt(bestMoveMode);
    resultCnt = 0;
    for (TestSuiteRecord* r : records) r->resetResults();
    startTime = nowSeconds();
    // A value not above 0 means the run has not ended, and createTextResult then measures elapsed
    // time up to now.
    endTime = -1;
}

// An engine's place in the list becomes its index in testIdxVec and in each record's
// engineResultMap, so changing the order changes whose results are whose. A name given twice maps
// to its last place.
void TestSuiteMng::setEngineNameVec(const std::vector<std::string>& names)
{
    Lock lock(dataMutex);
    engineNameVec = names;
    engineNameMap.clear();
    for (size_t i = 0; i < names.size(); ++i) engineNameMap[names[i]] = static_cast<int>(i);
    testIdxVec.assign(names.size(), 0);
}

int TestSuiteMng::engineIndex(const std::string& name) const
{
    Lock lock(dataMutex);
    auto it = engineNameMap.find(name);
    return it == engineNameMap.end() ? -1 : it->second;
}

void TestSuiteMng::resetTestIdxVec()
{
    Lock lock(dataMutex);
    std::fill(testIdxVec.begin(), testIdxVec.end(), 0);
}

// Each entry of testIdxVec is one engine's progress through the records. With 10 positions,
// entries 10 and 7 give false, 10 and 10 give true; with no engines the answer is true.
bool TestSuiteMng::checkAllTestsDone() const
{
    Lock lock(dataMutex);
    for (int i : testIdxVec) {
        if (i < records.size()) return false;
    }
    return true;
}

void TestSuiteMng::clearAllComputingCnts()
{
    Lock lock(dataMutex);
    for (TestSuiteRecord* r : records) r->computing = 0;
}

int TestSuiteMng::selectedCnt() const
{
    Lock lock(dataMutex);
    int n = 0;
    for (const TestSuiteRecord* r : records) n += r->active;
    return n;
}

int TestSuiteMng::removeAllSelectedItems()
{
    Lock lock(dataMutex);
    int n = 0;
    // Runs from the end, so that taking out an entry shifts only those already visited. The
    // remaining positions keep their seqNo, and with it their labels.
    for (int i = records.size() - 1; i >= 0; --i) {
        if (!records.at(i)->active) continue;
        delete records.takeAt(i);
        ++n;
    }
    removedCnt += n;
    return n;
}

// Counts positions, not single results: laps 0 to the current one are looked at, and a position
// solved in several of them adds one. A position solved in one lap and missed in another is
// counted here and in getFailedCnt as well.
int TestSuiteMng::getCorrectCnt(int engineIdx, bool needMoves) const
{
    Lock lock(dataMutex);
    int n = 0;
    for (const TestSuiteRecord* r : records) {
        if (!r->isValid(needMoves)) continue;
        auto it = r->engineResultMap.find(engineIdx);
        if (it != r->engineResultMap.end() && it->second.getCorrectCnt(0, lap + 1) > 0) ++n;
    }
    return n;
}

int TestSuiteMng::getFailedCnt(int engineIdx, bool needMoves) const
{
    Lock lock(dataMutex);
    int n = 0;
    for (const TestSuiteRecord* r : records) {
        if (!r->isValid(needMoves)) continue;
        auto it = r->engineResultMap.find(engineIdx);
        if (it != r->engineResultMap.end() && it->second.getFailedCnt(0, lap + 1) > 0) ++n;
    }
    return n;
}

bool TestSuiteMng::hasComputingResults() const
{
    Lock lock(dataMutex);
    for (const TestSuiteRecord* r : records) {
        if (!r->engineResultMap.empty()) return true;
    }
    return false;
}

// Builds the full report, or an empty string while there are no results. Unlike the lap blocks,
// the totals count single results, so one position tested by 2 engines over 3 laps can add 6
// tests.
QString TestSuiteMng::createTextResult() const
{
    Lock lock(dataMutex);
    if (resultCnt == 0) return QString();
    int corrects = 0, tests = 0, correctTime = 0;
    for (const TestSuiteRecord* r : records) {
        for (const auto& entry : r->engineResultMap) {
            tests += static_cast<int>(entry.second.results.size());
            corrects += entry.second.getAllCorrectCnt();
            correctTime += entry.second.getAllCorrectElapsed();
        }
    }
    const int end = endTime > 0 ? endTime : nowSeconds();
    const QString elapsed = UiLib::secondToClockString(end - startTime, ":");
    // The divisor is at least 1, so a run without a correct answer gives 0 ms. Averages up to 9999
    // are shown in milliseconds; 12500 is cut to 12 seconds and shown as a clock.
    const int average = correctTime / std::max(corrects, 1);
    const QString averageText =
        average <= 9999 ? QString("%1 ms").arg(average) : UiLib::secondToClockString(average / 1000, ":");
    // Integer division rounds down: 2 correct of 3 tests shows 66%.
    const int percent = corrects * 100 / std::max(tests, 1);
    const QString statusText = status == 0 ? "not completed" : status == 1 ? "in progress" : "completed";

    QString text = tr("File name          : %1\nTotal test items   : %2\n").arg(fileName).arg(testItemCnt);
    if (invalidItemCnt > 0) text += QString("Invalid items      : %1\n").arg(invalidItemCnt);
    // Each arg() fills the lowest-numbered marker left, so the calls must follow the numbering.
    // The second percent sign in "%9%" is plain text.
    text += tr("Test for           : %1\nTotal engines      : %2\nTimer              : %3\nExpand ply         : "
               "%4\nElapsed            : %5\nLaps               : %6\nTotal tests        : %7\nTotal corrects     "
               ": %8 (%9%)\nAve correct elapse : %10\nStatus             : %11\n")
                .arg(bestMoveMode ? "best moves" : "mate")
                .arg(engineNameVec.size())
                .arg(QString::fromStdString(timer.displayText()))
                .arg(extraPly)
                .arg(elapsed)
                .arg(lapCnt)
                .arg(tests)
                .arg(corrects)
                .arg(percent)
                .arg(averageText)
                .arg(statusText);
    // With 3 laps this gives a summary over laps 0 to 2, then one block for each lap; with one lap
    // the summary would repeat the only block, so it is left out.
    if (lapCnt > 1) text += tr("\n\nALL LAPS:\n") + createLapTextResult(0, lapCnt);
    for (int i = 0; i < lapCnt; ++i) {
        if (lapCnt > 1) text += tr("\n\nLAP %1:\n").arg(i + 1);
        text += createLapTextResult(i, i + 1);
    }
    return text;
}

// Reports laps from "from" up to but not including "to". A position enters at most one list per
// engine: one correct lap in the range makes it a success, even if other laps failed.
QString TestSuiteMng::createLapTextResult(int from, int to) const
{
    Lock lock(dataMutex);
    const size_t engineCnt = engineNameVec.size();
    std::vector<QStringList> success(engineCnt), failure(engineCnt);
    std::vector<int> correctCnt(engineCnt, 0), failedCnt(engineCnt, 0);
    size_t longest = 0;
    for (const auto& name : engineNameVec) longest = std::max(longest, name.size());

    for (size_t e = 0; e < engineCnt; ++e) {
        for (const TestSuiteRecord* r : records) {
            auto it = r->engineResultMap.find(static_cast<int>(e));
            if (it == r->engineResultMap.end()) continue;
            // Positions without an id are named by seqNo, which starts at 0.
            const QString label = r->id.isEmpty() ? QString::number(r->seqNo) : r->id;
            if (it->second.getCorrectCnt(from, to) > 0) {
                success[e] << label;
                ++correctCnt[e];
            } else if (it->second.getFailedCnt(from, to) > 0) {
                // "*": the engine named the answer during the search but did not keep it.
                failure[e] << (it->second.hasFailedHit(from, to) ? label + "*" : label);
                ++failedCnt[e];
            }
        }
    }

    QString text = "\n\nCorrect/Total:\n";
    bool anyFailure = false, anySuccess = false;
    for (size_t e = 0; e < engineCnt; ++e) {
        const QString name = QString::fromStdString(engineNameVec[e]);
        // The total covers only positions with a result in the range: 3 correct and 2 failed give
        // "3/5", however many are still untested.
        text += QString("%1: %2\n")
                    .arg(name.leftJustified(static_cast<int>(longest), ' '))
                    .arg(QString("%1/%2").arg(correctCnt[e]).arg(correctCnt[e] + failedCnt[e]));
        anyFailure |= !failure[e].isEmpty();
        anySuccess |= !success[e].isEmpty();
    }
    auto block = [&](const std::vector<QStringList>& lists) {
        for (size_t e = 0; e < engineCnt; ++e) {
            if (lists[e].isEmpty()) continue;
            // The number is the engine's place in engineNameVec, so it stays the same when engines
            // with an empty list are skipped.
            text += QString("%1. %2:\n").arg(e + 1).arg(QString::fromStdString(engineNameVec[e]));
            text += lists[e].join(", ") + "\n";
        }
    };
    if (anyFailure) {
        text += "\n" + tr("Failed tests (hit *):\n");
        block(failure);
    }
    if (anySuccess) {
        text += "\n" + tr("Successful tests:\n");
        block(success);
    }
    return text;
}

// Writes the state that parseJsonAfterLoading reads back. Results travel inside the records; the
// lap settings and extraPly are not part of it.
Json::Value TestSuiteMng::createJsonForSaving()
{
    Lock lock(dataMutex);
    Json::Value obj(Json::objectValue);
    Json::Value base(Json::objectValue);
    base["path"] = path.toStdString();
    base["timer"] = timer.saveToJson();
    base["variant"] = quorvel::chessVariant2String(variant);
    base["resultCnt"] = resultCnt.load();
    base["bestMoveMode"] = bestMoveMode;
    obj["base"] = base;
    Json::Value list;   // null without positions
    for (const TestSuiteRecord* r : records) list.append(r->saveToJson());
    obj["records"] = list;
    if (!engineNameVec.empty()) {
        std::string names;
        // Names are joined in index order with the same separator the loader splits at.
        for (size_t i = 0; i < engineNameVec.size(); ++i) names += (i ? ";" : "") + engineNameVec[i];
        obj["engines"] = names;
    }
    return obj;
}

// Returns false, with nothing changed, if the value is no object or a conversion throws. Absent
// members are no error: time control, variant and mode then keep their current values, while path,
// engines, positions and result count become empty or 0.
bool TestSuiteMng::parseJsonAfterLoading(Json::Value& value)
{
    // Read aside first: a damaged text (a value of the wrong kind anywhere)
    // leaves the positions, engines and time control on hand as they were.
    if (!value.isObject()) return false;
    QString newPath;
    quorvel::TimeControllerRecord newTimer = timer;
    quorvel::ChessVariant newVariant = variant;
    int newResultCnt = 0;
    bool newBestMoveMode = bestMoveMode;
    std::vector<std::string> names;
    QList<TestSuiteRecord*> loaded;
    try {
        if (value.isMember("base")) {
            const Json::Value& base = value["base"];
            if (base.isMember("path") && base["path"].isString())
                newPath = QString::fromStdString(base["path"].asString());
            if (base.isMember("timer")) newTimer.load(base["timer"]);
            if (base.isMember("variant") && base["variant"].isString())
                newVariant = quorvel::string2ChessVariant(base["variant"].asString());
            if (base.isMember("resultCnt")) newResultCnt = base["resultCnt"].asInt();
            if (base.isMember("bestMoveMode")) newBestMoveMode = base["bestMoveMode"].asBool();
        }
        if (value.isMember("engines") && value["engines"].isString()) {
            for (const auto& piece : quorvel::splitString(value["engines"].asString(), ';')) {
                std::string name = piece;
                quorvel::trim(name);
                if (!name.empty()) names.push_back(name);
            }
        }
        if (value.isMember("records") && value["records"].isArray()) {
            // The moves must be read under the variant of the saved text; the member still holds
            // the old one at this point.
            auto board = scratchBoard(newVariant);
            for (const auto& item : value["records"]) {
                // Owned by the smart pointer until it joins the list, so a record is freed if it
                // is skipped or if its load throws. Those already in the list are freed in the
                // handler below.
                auto record = std::make_unique<TestSuiteRecord>();
                // Every position with a FEN comes back: the saved run held
                // positions without id or move texts too.
                if (!record->load(item) || record->fen.isEmpty()) continue;
                record->createMoveLists(board.get());
                record->seqNo = loaded.size();
                loaded.append(record.release());
            }
        }
    } catch (const Json::Exception&) {
        qDeleteAll(loaded);
        return false;
    }

    Lock lock(dataMutex);
    // Frees the old records before the pointers are replaced. It also sets resultCnt to 0, so the
    // loaded count has to be assigned afterwards.
    clearRecordList();
    records = loaded;
    path = newPath;
    timer = newTimer;
    variant = newVariant;
    resultCnt = newResultCnt;
    bestMoveMode = newBestMoveMode;
    fromStateFile = true;
    hasId = std::any_of(records.begin(), records.end(), [](const TestSuiteRecord* r) { return !r->id.isEmpty(); });
    // Also sets every engine's progress back to 0.
    setEngineNameVec(names);
    // Needs the new records and the new mode, so it comes last.
    updateTestItemCnt(bestMoveMode);
    return true;
}
