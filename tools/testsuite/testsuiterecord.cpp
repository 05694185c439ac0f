/*
 * Holds a test position with the answers engines gave to it, and decides whether an answer solves
 * it. A position comes from an EPD record or from saved JSON; its move texts are turned into board
 * moves by createMoveLists, and judge compares those with each search line. Answers are stored per
 * engine index and then per lap, and the counting, timing and brief-text methods read that store.
 * A result stays open while lines arrive and is frozen once computed is set. No method here takes
 * testSuiteMng.dataMutex, so callers that share a record must hold it.
 */
#include "tools/testsuite/testsuiterecord.h"

#include <json/value.h>

#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "core/score/enginescore.h"
#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"
#include "gamedb/threadrecord.h"
#include "game/model/game.h"
#include "uikit/settings/settings.h"

using quorvel::Move;

// Without a Settings object the options keep the defaults of the struct.
TestSuiteBriefOptions TestSuiteBriefOptions::fromSettings()
{
    TestSuiteBriefOptions options;
    if (Settings* s = Settings::instance) {
        options.computingInfo = s->testsuite_computingInfoMode;
        options.pawnUnit = s->score_unit_pawn;
        options.whiteView = s->score_white_view;
    }
    return options;
}

// ---- one answer ----

bool TestSuiteEngineResult::load(const Json::Value& obj)
{
    // Keys that are absent leave their field at its present value, so a text with fewer keys still
    // loads.
    if (!obj.isObject()) return false;
    if (obj.isMember("pv") && obj["pv"].isString()) pv = obj["pv"].asString();
    if (obj.isMember("computed")) computed = obj["computed"].asBool();
    if (obj.isMember("avoidmove")) avoidmove = obj["avoidmove"].asBool();
    if (obj.isMember("correct")) correct = obj["correct"].asBool();
    if (obj.isMember("mating")) mating = obj["mating"].asBool();
    if (obj.isMember("nodes")) nodes = obj["nodes"].asUInt64();
    if (obj.isMember("depth")) depth = obj["depth"].asInt();
    if (obj.isMember("elapsed")) elapsed = obj["elapsed"].asInt();
    if (obj.isMember("correctCount")) correctCount = obj["correctCount"].asInt();
    if (obj.isMember("score")) score = obj["score"].asInt();
    return true;
}

// Writes the same keys that load reads; a field added to one must be added to the other.
Json::Value TestSuiteEngineResult::saveToJson() const
{
    Json::Value obj(Json::objectValue);
    obj["pv"] = pv;
    obj["computed"] = computed;
    obj["avoidmove"] = avoidmove;
    obj["correct"] = correct;
    obj["mating"] = mating;
    // The cast names the library's own 64-bit type, which need not be the same type as uint64_t on
    // every platform.
    obj["nodes"] = Json::UInt64(nodes);
    obj["depth"] = depth;
    obj["elapsed"] = elapsed;
    obj["correctCount"] = correctCount;
    obj["score"] = score;
    return obj;
}

QString TestSuiteEngineResult::getBriefString() const
{
    return getBriefString(TestSuiteBriefOptions::fromSettings());
}

QString TestSuiteEngineResult::getBriefString(const TestSuiteBriefOptions& options) const
{
    // An open answer gives an empty text, so nothing is shown until the search is finished.
    if (!computed) return QString();
    QString text = correct ? "OK," : "No,";
    // For a best move, "hit" means the right answer came up during a search that ended wrong. For
    // an avoid move correctCount counts sightings of the bad move, so there it marks a search that
    // ended right after having shown it.
    if (correctCount != 0 && (avoidmove ? correct : !correct)) text += " hit,";
    if (move.isValid())
        text += QString(" %1").arg(QString::fromStdString(
            move.toCoordinateString(quorvel::chessVariant, quorvel::moveFormat, false)));
    if (depth > 0 && options.computingInfo) {
        // The stored score is from the view of the side to move. For White's view it is negated
        // when side is 0: a score of 150 for that side is shown as -150.
        const int shown = options.whiteView && side == 0 ? -score : score;
        const std::string s =
            quorvel::EngineScore::score2string(shown, mating, options.pawnUnit, false, false, 2);
        text += QString(" %1/%2 %3 %4")
                    .arg(QString::fromStdString(s))
                    .arg(depth)
                    .arg(elapsed)
                    .arg(QString::number(static_cast<qulonglong>(nodes)));
    }
    return text;
}

// ---- one engine, all laps ----

bool TestSuiteEngineAllResults::load(const Json::Value& obj)
{
    results.clear();
    if (!obj.isArray()) return false;
    for (const auto& item : obj) {
        TestSuiteEngineResult r;
        // An unreadable entry still takes its place as a default result, because the position in
        // the list is the lap number.
        r.load(item);
        results.push_back(r);
    }
    return true;
}

Json::Value TestSuiteEngineAllResults::saveToJson() const
{
    Json::Value arr(Json::arrayValue);
    for (const auto& r : results) arr.append(r.saveToJson());
    return arr;
}

QString TestSuiteEngineAllResults::getBriefString(int lap) const
{
    return getBriefString(lap, TestSuiteBriefOptions::fromSettings());
}

QString TestSuiteEngineAllResults::getBriefString(int lap, const TestSuiteBriefOptions& options) const
{
    if (lap < 0 || lap >= static_cast<int>(results.size())) return QString();
    QString text;
    if (lap > 0) {
        int correct = 0, computed = 0;
        // Sums laps 0 up to and including the one shown. Laps solved, missed, missed give "Correct
        // 1/3; " at lap 2, followed by that lap's own text.
        for (int i = 0; i <= lap; ++i) {
            correct += results[static_cast<size_t>(i)].isCorrect();
            computed += results[static_cast<size_t>(i)].computed;
        }
        text = QString("Correct %1/%2; ").arg(correct).arg(computed);
    }
    return text + results[static_cast<size_t>(lap)].getBriefString(options);
}

// Gives 1 or 0, so callers can add the values up over positions.
int TestSuiteEngineAllResults::getCorrectCnt(int lap) const
{
    return lap >= 0 && lap < static_cast<int>(results.size()) && results[static_cast<size_t>(lap)].isCorrect();
}

// Laps from "from" up to but not including "to" count as one attempt: a single correct lap solves
// the position, and more of them still give 1.
int TestSuiteEngineAllResults::getCorrectCnt(int from, int to) const
{
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(results.size()); ++i) {
        if (results[static_cast<size_t>(i)].isCorrect()) return 1;
    }
    return 0;
}

int TestSuiteEngineAllResults::getFailedCnt(int lap) const
{
    return lap >= 0 && lap < static_cast<int>(results.size()) && results[static_cast<size_t>(lap)].isFailed();
}

// The counterpart of the ranged getCorrectCnt: one correct lap cancels the failures. Laps failed,
// correct over (0, 2) give 0 failed and 1 correct, so a position is never in both counts. With no
// finished lap both are 0.
int TestSuiteEngineAllResults::getFailedCnt(int from, int to) const
{
    int failed = 0;
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(results.size()); ++i) {
        const auto& r = results[static_cast<size_t>(i)];
        if (r.isCorrect()) return 0;
        if (r.isFailed()) failed = 1;
    }
    return failed;
}

bool TestSuiteEngineAllResults::hasFailedHit(int from, int to) const
{
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(results.size()); ++i) {
        const auto& r = results[static_cast<size_t>(i)];
        // Avoid-move answers are left out because their correctCount counts the move that should
        // not be played.
        if (r.isFailed() && !r.avoidmove && r.correctCount > 0) return true;
    }
    return false;
}

int TestSuiteEngineAllResults::getAllCorrectCnt() const
{
    int n = 0;
    for (const auto& r : results) n += r.isCorrect();
    return n;
}

int TestSuiteEngineAllResults::getAllFailedCnt() const
{
    int n = 0;
    for (const auto& r : results) n += r.isFailed();
    return n;
}

int TestSuiteEngineAllResults::getElapsed(int lap) const
{
    if (lap < 0 || lap >= static_cast<int>(results.size())) return 0;
    const auto& r = results[static_cast<size_t>(lap)];
    // A lap still being searched counts as zero time.
    return r.computed ? r.elapsed : 0;
}

int TestSuiteEngineAllResults::getAllElapsed() const
{
    int n = 0;
    for (const auto& r : results) n += r.computed ? r.elapsed : 0;
    return n;
}

int TestSuiteEngineAllResults::getAllCorrectElapsed() const
{
    int n = 0;
    for (const auto& r : results) n += r.isCorrect() ? r.elapsed : 0;
    return n;
}

bool TestSuiteEngineAllResults::hasAllIncorrectResult() const
{
    for (const auto& r : results) {
        if (r.isFailed()) return true;
    }
    return false;
}

// Looks at the newest stored lap, whatever lap is on display. An engine with no laps is not
// correct.
bool TestSuiteEngineAllResults::isLastCorrect() const
{
    return !results.empty() && results.back().isCorrect();
}

int TestSuiteEngineAllResults::getLastCorrectCnt() const
{
    return results.empty() ? 0 : results.back().correctCount;
}

// ---- one position ----

namespace {

// One leading and one trailing quote character of a text of two or more.
QString stripIdQuotes(QString text)
{
    // The two ends are tested separately, so a text with a quote at one end loses just that one.
    if (text.size() < 2) return text;
    if (text.startsWith('"') || text.startsWith('\'')) text.remove(0, 1);
    if (text.endsWith('"') || text.endsWith('\'')) text.chop(1);
    return text;
}

// The EPD reader keeps no "=" in its words, so "bm a8=Q+" arrives as "a8Q+":
// the SAN reader is given the promotion mark back ("a8=Q+").
QString withPromotionMark(const QString& text)
{
    int end = text.size();
    while (end > 0 && (text[end - 1] == '+' || text[end - 1] == '#')) --end;
    // For "a8Q+" the check sign is passed over, "Q" is a capital and "8" a digit, so "=" goes
    // between them. "Nf3" ends in a digit and gives an empty text, meaning there is nothing to
    // retry.
    if (end < 3 || text.contains('=') || !text[end - 1].isUpper() || !text[end - 2].isDigit()) return QString();
    return text.left(end - 1) + '=' + text.mid(end - 1);
}

bool containsMove(const QList<Move>& list, const Move& move)
{
    for (const Move& m : list) {
        if (m == move) return true;
    }
    return false;
}

}  // namespace

TestSuiteRecord::TestSuiteRecord(quorvel::BoardCore* board, kelbo::EPDRecord& epd)
{
    fen = epd.epd;
    for (const auto& op : epd.operations) {
        if (op.opcode == "id") {
            if (!op.stringOperands.isEmpty()) id = stripIdQuotes(op.stringOperands.first());
        } else if (op.opcode == "bm") {
            // Operands are appended, so several "bm" operations in one record add up.
            bestMoves << op.wordOperands;
        } else if (op.opcode == "am") {
            avoidMoves << op.wordOperands;
        } else if (op.opcode == "pv") {
            pvList << op.stringOperands;
        }
    }
    createMoveLists(board);
}

// Rebuilds the parsed moves from the texts. Call it again whenever fen, bestMoves or avoidMoves
// change, load included, since judge compares with these lists and not with the texts.
void TestSuiteRecord::createMoveLists(quorvel::BoardCore* board)
{
    bestMoveList.clear();
    avoidMoveList.clear();
    // With neither best nor avoid moves, the first word of the first pv becomes the best move. It
    // is stored in bestMoves, before the board is checked, so it is also saved and counts in
    // isValid.
    if (bestMoves.isEmpty() && avoidMoves.isEmpty() && !pvList.isEmpty()) {
        const QStringList parts = pvList.first().split(' ', Qt::SkipEmptyParts);
        if (!parts.isEmpty()) bestMoves << parts.first();
    }
    if (!board) return;
    // Best moves win when a position has both kinds: avoidMoveList stays empty, and judge then
    // takes the best-move path.
    if (!bestMoves.isEmpty()) {
        bestMoveList = parseMoveList(board, fen, bestMoves);
    } else if (!avoidMoves.isEmpty()) {
        avoidMoveList = parseMoveList(board, fen, avoidMoves);
    }
}

// Reads each text as a move from the start position. The given board is used as scratch space and
// loses its game, so do not pass one that is being played on. Texts that cannot be read are
// dropped, so the result may be shorter than the input.
QList<Move> TestSuiteRecord::parseMoveList(quorvel::BoardCore* board, const QString& fen, const QStringList& texts)
{
    QList<Move> list;
    if (!board) return list;
    const std::string start = fen.toStdString();
    // Starts again from fen for every attempt, so neither an earlier move nor a failed reading
    // affects the next one. An empty history means the text was not understood.
    auto lastMove = [board, &start](const QString& text, quorvel::Notation notation) {
        board->newGame(start);
        quorvel::PgnRecord record;
        record.fen = start;
        record.moves = text.toStdString();
        board->fromMoveList(record, notation, quorvel::moveFormat, 17, nullptr);
        std::lock_guard<std::mutex> guard(board->dataMutex);
        return board->histList.empty() ? Move{-1, -1, 0} : board->histList.back().move;
    };
    for (const QString& text : texts) {
        Move found{-1, -1, 0};
        // The first notation that yields a valid move wins, SAN before the others.
        for (auto notation : {quorvel::Notation::san, quorvel::Notation::coordinate, quorvel::Notation::lan}) {
            found = lastMove(text, notation);
            if (found.isValid()) break;
        }
        if (!found.isValid()) {
            const QString marked = withPromotionMark(text);
            // The rewritten promotion is tried last, after the text as given has failed in all
            // three notations.
            if (!marked.isEmpty()) found = lastMove(marked, quorvel::Notation::san);
        }
        if (found.isValid()) list.append(found);
    }
    return list;
}

// Restores the texts, flags and answers but not the parsed move lists, which need createMoveLists
// and a board. Without a "testdata" member nothing is changed and the result is false.
bool TestSuiteRecord::load(const Json::Value& obj)
{
    if (!obj.isObject() || !obj.isMember("testdata")) return false;
    const Json::Value& data = obj["testdata"];
    auto text = [&data](const char* key, QString& field) {
        if (data.isMember(key) && data[key].isString()) field = QString::fromStdString(data[key].asString());
    };
    auto list = [&data](const char* key, QStringList& field) {
        if (data.isMember(key) && data[key].isString())
            field = QString::fromStdString(data[key].asString()).split(';');
    };
    text("ids", id);
    text("fen", fen);
    text("origin", origin);
    list("bestMoves", bestMoves);
    list("avoidMoves", avoidMoves);
    if (data.isMember("active")) active = data["active"].asBool();
    // Saved as a count but restored as a flag: 3 comes back as 1.
    if (data.isMember("computing")) computing = data["computing"].asBool() ? 1 : 0;
    engineResultMap.clear();
    if (obj.isMember("erm") && obj["erm"].isArray()) {
        for (const auto& item : obj["erm"]) {
            if (!item.isObject() || !item.isMember("idx")) continue;
            TestSuiteEngineAllResults all;
            // When "r" is absent or no array, the engine is kept with an empty list of laps.
            all.load(item["r"]);
            engineResultMap[item["idx"].asInt()] = all;
        }
    }
    return true;
}

Json::Value TestSuiteRecord::saveToJson() const
{
    Json::Value data(Json::objectValue);
    data["ids"] = id.toStdString();
    data["fen"] = fen.toStdString();
    data["origin"] = origin.toStdString();
    data["active"] = active;
    data["computing"] = computing;
    // Left out when empty, because splitting an empty text at ";" gives one empty entry, which
    // isValid would take for a move.
    if (!bestMoves.isEmpty()) data["bestMoves"] = bestMoves.join(';').toStdString();
    if (!avoidMoves.isEmpty()) data["avoidMoves"] = avoidMoves.join(';').toStdString();
    Json::Value obj(Json::objectValue);
    obj["testdata"] = data;
    if (!engineResultMap.empty()) {
        Json::Value erm(Json::arrayValue);
        for (const auto& entry : engineResultMap) {
            Json::Value item(Json::objectValue);
            item["idx"] = entry.first;
            item["r"] = entry.second.saveToJson();
            erm.append(item);
        }
        obj["erm"] = erm;
    }
    return obj;
}

// The strict form also asks for an id; the form with needMoves does not, and drops the demand for
// moves when that is false.
bool TestSuiteRecord::isValid() const
{
    return !fen.isEmpty() && !id.isEmpty() && (!bestMoves.isEmpty() || !avoidMoves.isEmpty());
}

bool TestSuiteRecord::isValid(bool needMoves) const
{
    return !fen.isEmpty() && (!needMoves || !bestMoves.isEmpty() || !avoidMoves.isEmpty());
}

void TestSuiteRecord::resetResults()
{
    // Discards the answers of all engines and laps; the position and its moves stay.
    engineResultMap.clear();
    computing = 0;
}

QString TestSuiteRecord::getBriefString(int engineIdx, int lap) const
{
    return getBriefString(engineIdx, lap, TestSuiteBriefOptions::fromSettings());
}

QString TestSuiteRecord::getBriefString(int engineIdx, int lap, const TestSuiteBriefOptions& options) const
{
    // An engine without answers gives an empty text, and looking it up adds no entry.
    auto it = engineResultMap.find(engineIdx);
    return it == engineResultMap.end() ? QString() : it->second.getBriefString(lap, options);
}

bool TestSuiteRecord::hasCorrectResultWithEngineIdx(int engineIdx) const
{
    auto it = engineResultMap.find(engineIdx);
    return it != engineResultMap.end() && it->second.isLastCorrect();
}

bool TestSuiteRecord::hasAllIncorrectResult() const
{
    for (const auto& entry : engineResultMap) {
        if (entry.second.hasAllIncorrectResult()) return true;
    }
    return false;
}

// True as soon as the lap has a slot, even one that is still open or was created by judge to fill
// a gap.
bool TestSuiteRecord::hasEngineResult(int engineIdx, int lap) const
{
    auto it = engineResultMap.find(engineIdx);
    return it != engineResultMap.end() && lap >= 0 && lap < static_cast<int>(it->second.results.size());
}

int TestSuiteRecord::getAllCorrectCnt() const
{
    int n = 0;
    for (const auto& entry : engineResultMap) n += entry.second.getAllCorrectCnt();
    return n;
}

int TestSuiteRecord::getAllElapsed() const
{
    int n = 0;
    for (const auto& entry : engineResultMap) n += entry.second.getAllElapsed();
    return n;
}

int TestSuiteRecord::getAllCorrectElapsed() const
{
    int n = 0;
    for (const auto& entry : engineResultMap) n += entry.second.getAllCorrectElapsed();
    return n;
}

// Takes one search line into the engine's answer for a lap. It is called repeatedly during a
// search and once more with final set. The answer closes on the final call, or earlier when a
// right answer has held for extraPly further plies.
void TestSuiteRecord::judge(int engineIdx, int lap, const quorvel::EngineScore& line, int side_, bool final,
                            const Move& reported, const TestSuiteJudgeOptions& options,
                            const std::function<void()>& stopEngine)
{
    if (lap < 0) return;
    auto& all = engineResultMap[engineIdx];
    while (static_cast<int>(all.results.size()) <= lap) all.results.emplace_back();
    TestSuiteEngineResult& r = all.results[static_cast<size_t>(lap)];
    // Lines arriving after the answer has closed are ignored and cannot overturn it.
    if (r.computed) return;

    r.depth = line.depth;
    r.elapsed = line.time;
    r.mating = line.mating;
    r.score = line.score;
    // A negative count would turn into a huge number in the unsigned field.
    r.nodes = line.nodes > 0 ? static_cast<uint64_t>(line.nodes) : 0;
    r.pv = line.pvText;
    r.side = side_;
    r.move = reported;
    // Lines during a search may carry no reported move; the first move of the line is then judged.
    if (!r.move.isValid() && !line.pv.empty()) r.move = line.pv.front().move;
    r.computed = final;
    // Decided afresh for every line: an engine that finds the move and then leaves it is not
    // correct, and just correctCount remembers the hit.
    r.correct = false;

    if (options.bestMoveMode && !avoidMoveList.isEmpty()) {
        r.avoidmove = true;
        const bool avoided = containsMove(avoidMoveList, r.move);
        // Avoiding a move can be judged only at the end, since the engine may still switch to it.
        // There is therefore no early stop here, and each sighting of the bad move adds to
        // correctCount.
        if (final) {
            r.correct = !avoided;
            if (avoided) r.correctCount += 1;
        } else if (avoided) {
            r.correctCount += 1;
        }
        return;
    }

    // In mate mode only a mate for the side to move solves; a mate score
    // against it is the opposite of the answer.
    // A mate distance no game has is no mate.
    const bool hit = options.bestMoveMode ? containsMove(bestMoveList, r.move)
                                          : (r.mating && r.score > 0 && r.score < 1000);
    if (!hit) {
        // A miss breaks the run of right answers, so the plies are counted anew from the next hit.
        r.firstCorrectDepth = 0;
        return;
    }
    r.correct = true;
    r.correctCount += 1;
    if (r.firstCorrectDepth == 0) r.firstCorrectDepth = r.depth;
    // With extraPly 2 and a first hit at depth 8, the answer closes at depth 10 if no miss comes
    // between; a miss at 9 and a hit at 10 move the end to 12. With extraPly 0 the first hit
    // closes it.
    if (r.depth - r.firstCorrectDepth >= options.extraPly) {
        r.computed = true;
        if (!r.stopRequested && stopEngine) {
            // Set before the call, so the engine is asked to stop only once for this answer.
            r.stopRequested = true;
            stopEngine();
        }
    }
}

// Collects the score line, the side to move and a way to stop the engine from a running game, then
// leaves the verdict to the other judge. Without an analyser an empty line is judged, together
// with the given move.
void TestSuiteRecord::judge(int engineIdx, int lap, const quorvel::Game* game, bool final, const Move& move,
                            const TestSuiteJudgeOptions& options)
{
    if (!game) return;
    quorvel::CompPlayer* player = game->getAnalyser();
    const quorvel::EngineScore line = player ? player->getEngineScore(0, -1) : quorvel::EngineScore();
    const quorvel::BoardCore* board = game->getBoard();
    // Side 1 is assumed without a board, which leaves the score unturned in White's view.
    const int side = board ? static_cast<int>(board->side) : 1;
    std::function<void()> stop;
    const auto* engine = dynamic_cast<const quorvel::Engine*>(player);
    // A WinBoard engine searches on to its own limit: told to stop thinking
    // ("force") it sends no move, the search is taken for a hang and the run
    // ends; told to move now ("?") Fairy-Max may crash.
    if (player && !(engine && engine->getProtocol() == quorvel::Protocol::wb)) {
        // The plain pointer is enough because the function is called, if at all, before this
        // method returns. Where it stays empty, the answer still closes early but the engine is
        // left searching.
        stop = [player] { player->stopThinking(); };
    }
    judge(engineIdx, lap, line, side, final, move, options, stop);
}
