/*
 * Runs a puzzle job on one timer thread. start() ends the earlier run, opens the source, prepares
 * the engine pool and queues the first pass of compute(), which continues games in progress, reads
 * new ones and, once the source is used up, splits the longest game left. A finished search queues
 * another pass; the one-second tick does the same after checking for failed engines. Found puzzles
 * cross from the engine threads through pendingPuzzles to flushPending(), which writes them on the
 * timer thread.
 */
#include "tools/puzzle/puzzlegenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <future>

#include "core/board/boardcore.h"
#include "engine/analysers/analyser.h"
#include "gamedb/builder.h"
#include "gamedb/threadrecord.h"
#include "uikit/lib/uilib.h"

using quorvel::Analyser;
using quorvel::analyserMng;

namespace {

// Values of these opcodes go into numberOperands in writeOne(), those of other opcodes into
// stringOperands. The lookup uses the opcode before any renaming.
const std::set<std::string> numberOpcodes = {"hmvc", "fmvn", "acd", "acn", "acs", "nps",
                                             "dm",   "ce",   "win", "draw", "loss"};

bool isEpdText(const QString& path)
{
    return path.toLower().endsWith(".epd");
}

bool isEpdDb(const QString& path)
{
    return path.toLower().endsWith(".epd.db3");
}

// Whether the file can be appended to or created.
bool canWrite(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists()) return info.isFile() && info.isWritable();
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

// Canonical paths resolve links and relative parts, so two spellings of one file compare equal. A
// file that does not exist yet has an empty canonical path and counts as different.
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

PuzzleGenerator::PuzzleGenerator() : timer(std::make_unique<TickTimer>())
{
    createAnalyserFunc = [this](const std::string& engineName) -> Analyser* {
        auto analyser = new PuzzleAnalyser(engineName, [this](int index, const quorvel::EngineLog& log) {
            if (engineLogFunc) engineLogFunc(index, log);
        });
        analyser->storeFunc = [this](const std::map<std::string, std::string>& epdMap) { storeResult(epdMap); };
        analyser->searchFunc = searchFunc;
        // Direct: the finished search is handed on from the engine's thread
        // to the timer thread at once, not through the GUI thread.
        connect(
            analyser, &Analyser::signalCompleteComputing, this, [this, analyser] { onSearchDone(analyser); },
            Qt::DirectConnection);
        // Called by the pool under its lock: only the set's own lock here.
        std::lock_guard<std::mutex> guard(setMutex);
        analysers.insert(analyser);
        return analyser;
    };
}

// closing is set first so that doComputing() and storeResult() turn away late calls. The databases
// are closed after the analysers are removed, since an analyser still at work could queue another
// puzzle.
PuzzleGenerator::~PuzzleGenerator()
{
    closing = true;
    isRunning = false;
    removeTick();
    // Once this has run no hand-out is under way, and none starts again.
    runOnTimerThread([] {});
    // Removed, not only stopped: their callbacks point here.
    for (PuzzleAnalyser* analyser : myAnalysers()) analyserMng.remove(analyser);
    // A Qt SQL connection may only be used on the thread that opened it, so both are closed on the
    // timer thread.
    runOnTimerThread([this] {
        closeOutput();
        closeDb();
    });
    timer.reset();
}

QString PuzzleGenerator::getDefaultQuery(const QString& path)
{
    return isEpdDb(path) ? QStringLiteral("SELECT * FROM EPD") : QStringLiteral("SELECT * FROM Games");
}

void PuzzleGenerator::createQueryString()
{
    if (queryText.isEmpty()) queryText = getDefaultQuery(path);
}

QString PuzzleGenerator::lastError() const
{
    std::lock_guard<std::mutex> guard(infoMutex);
    return errorText;
}

// Queues the work and blocks until it has run, so the lambda may hold references to this frame.
// Calling it on the timer thread would wait for ever, as that thread is the one that must run the
// work. With empty work it is a barrier: it returns once the callback then running has ended.
void PuzzleGenerator::runOnTimerThread(const std::function<void()>& work)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    timer->add(
        TickTimer::Clock::now(),
        [&](size_t) {
            work();
            done.set_value();
        },
        std::chrono::microseconds(0));
    finished.wait();
}

void PuzzleGenerator::schedule(const std::function<void()>& work)
{
    if (!timer) return;
    timer->add(TickTimer::Clock::now(), [work](size_t) { work(); }, std::chrono::microseconds(0));
}

// By the time a path is refused, the earlier run is already stopped and its analysers dropped. The
// stored and handed-out counters are reset only after the source opens, so after a refusal they
// still show the earlier run.
bool PuzzleGenerator::start(const PuzzleParam& p)
{
    {
        std::lock_guard<std::mutex> guard(infoMutex);
        errorText.clear();
        engineFailureText.clear();
        engineGuard.reset();
    }
    auto refuse = [this](const QString& text) {
        std::lock_guard<std::mutex> guard(infoMutex);
        errorText = text;
        return false;
    };
    stopWorking();
    // No hand-out of an earlier run is under way past this.
    runOnTimerThread([] {});
    // Other tools' searches under way finish; their idle engines go.
    analyserMng.removeAllAnalysersButBusyOthers(Analyser::puzzle);
    {
        std::lock_guard<std::mutex> guard(setMutex);
        analysers.clear();
    }
    {
        std::lock_guard<std::mutex> guard(infoMutex);
        searchStarts.clear();
        searchEnds.clear();
        handoutDelays.clear();
    }
    param = p;
    concurrency = p.concurrency;
    moveParseFlags = 0;
    if (param.query.trimmed().isEmpty()) param.query = getDefaultQuery(param.inputPath);

    if (sameFile(param.inputPath, param.outputPath)) return refuse("the output is the input: " + param.outputPath);
    if (!param.outputPath.isEmpty() && (isEpdText(param.outputPath) || isEpdDb(param.outputPath)) &&
        !canWrite(param.outputPath))
        return refuse("cannot write " + param.outputPath);

    bool opened = false;
    // stopWorking() leaves the output of a stopped run open, so it is closed here, on its own
    // thread, before the new source is opened.
    runOnTimerThread([&] {
        closeOutput();
        opened = kelbo::SequentRead::start(quorvel::chessVariant, param.inputPath, param.query);
    });
    if (!opened) return refuse("cannot read the input " + param.inputPath);

    {
        std::lock_guard<std::mutex> guard(storeMutex);
        pendingPuzzles.clear();
    }
    outColumns.clear();
    stored = 0;
    handedOut = 0;
    restarts = 0;
    retiredPositions = 0;
    retiredFounds = 0;
    searches = 0;
    busyMs = 0;
    failed = false;
    moreGames = true;

    analyserMng.setupEngine(Analyser::puzzle, chessVariant, param.engineName.toStdString(), std::max(0, concurrency.load()),
                            createAnalyserFunc);
    runStartMs = kelbo::Core::getNow() / 1000000;
    printStats(false);
    startTicking();
    // The first tick is a second away: engines that are ready before it get
    // their first games at once.
    schedule([this] { doComputing(); });
    return true;
}

// Neither closes the output nor emits signalFinished. Late results still pass through
// storeResult() and flushPending(), which do not look at isRunning.
void PuzzleGenerator::stopWorking()
{
    isRunning = false;
    removeTick();
}

void PuzzleGenerator::startTicking()
{
    std::lock_guard<std::mutex> guard(tickIdMutex);
    if (tickId != noEvent) return;
    tickId = timer->add(
        TickTimer::Clock::now() + std::chrono::seconds(1), [this](size_t) { tick(); }, std::chrono::seconds(1));
}

void PuzzleGenerator::removeTick()
{
    std::lock_guard<std::mutex> guard(tickIdMutex);
    if (tickId == noEvent || !timer) return;
    timer->remove(tickId);
    tickId = noEvent;
}

void PuzzleGenerator::tickWork()
{
    if (!isRunning) {
        // finishRun() only clears isRunning, so the tick that follows it takes itself off the
        // timer here.
        removeTick();
        return;
    }
    if (!watchEngines()) return;
    doComputing();
}

// engineGuard decides for each reported failure whether the run goes on. If so, the text is only
// told; if not, failRun() ends the run and the remaining failures are not looked at.
bool PuzzleGenerator::watchEngines()
{
    // Adds the analyser's counts to the retired totals before it leaves the set, or the statistics
    // would lose them.
    const auto forget = [this](Analyser* a) {
        auto analyser = static_cast<PuzzleAnalyser*>(a);
        retiredPositions += analyser->posCnt.load();
        retiredFounds += analyser->foundCnt.load();
        {
            std::lock_guard<std::mutex> guard(setMutex);
            analysers.erase(a);
        }
        std::lock_guard<std::mutex> guard(infoMutex);
        searchEnds.erase(a);
        searchStarts.erase(a);
    };
    for (const quorvel::EngineFailure& failure : analyserMng.checkEngines(Analyser::puzzle, forget)) {
        bool goesOn;
        QString text;
        {
            std::lock_guard<std::mutex> guard(infoMutex);
            goesOn = engineGuard.onFailure(failure);
            text = QString::fromStdString(engineGuard.message());
        }
        if (goesOn) {
            {
                std::lock_guard<std::mutex> guard(infoMutex);
                engineFailureText = text;
            }
            // Told outside infoMutex: a callback that asked for lastError() would otherwise lock
            // the same mutex twice.
            if (messageFunc) messageFunc(text + ", restarted", MsgType::info);
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(infoMutex);
            engineFailureText = text;
        }
        failRun(text);
        return false;
    }
    return true;
}

void PuzzleGenerator::failRun(const QString& text)
{
    {
        std::lock_guard<std::mutex> guard(infoMutex);
        errorText = text;
    }
    if (messageFunc) messageFunc(text + ". Stopped!", MsgType::error);
    failed = true;
    // Searches of the other engines end; what was found is kept.
    for (PuzzleAnalyser* a : myAnalysers()) a->stopComputing();
    finishRun();
}

QString PuzzleGenerator::engineFailure() const
{
    std::lock_guard<std::mutex> guard(infoMutex);
    return engineFailureText;
}

void PuzzleGenerator::doComputing()
{
    if (closing) return;
    // While a pass is running this call returns at once instead of waiting; the next tick or
    // finished search tries again.
    std::unique_lock<std::mutex> lock(computeMutex, std::try_to_lock);
    if (lock.owns_lock()) compute();
}

bool PuzzleGenerator::getNextGame()
{
    while (kelbo::SequentRead::getNextGame()) {
        // The draw filter works on kelbo databases only; from other sources each game passes.
        // Where it applies, only wins and losses get through, so a game without a result is
        // skipped too.
        if (!param.skipDraw || dbType != kelbo::DbType::kelbo) return true;
        const quorvel::ResultType r = board->result.result;
        if (r == quorvel::ResultType::win || r == quorvel::ResultType::loss) return true;
    }
    return false;
}

std::vector<PuzzleAnalyser*> PuzzleGenerator::myAnalysers() const
{
    std::vector<PuzzleAnalyser*> list;
    // The pool's lock first, then the set's, as when the pool makes one.
    const std::vector<Analyser*> pooled = analyserMng.getList(Analyser::puzzle);
    std::lock_guard<std::mutex> guard(setMutex);
    for (Analyser* a : pooled) {
        if (analysers.count(a)) list.push_back(static_cast<PuzzleAnalyser*>(a));
    }
    return list;
}

void PuzzleGenerator::onSearchDone(Analyser* analyser)
{
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard<std::mutex> guard(infoMutex);
        auto it = searchStarts.find(analyser);
        if (it != searchStarts.end()) {
            busyMs += std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second).count();
            searchStarts.erase(it);
        }
        searchEnds[analyser] = now;
    }
    if (!closing) schedule([this] { doComputing(); });
}

// Uses up the end time stored by onSearchDone(). A search finished at 100 ms and followed by one
// at 103.5 ms adds a delay of 3.5; an analyser's first search has no stored end and adds none.
void PuzzleGenerator::noteSearchStarted(Analyser* analyser)
{
    const Clock::time_point now = Clock::now();
    ++searches;
    std::lock_guard<std::mutex> guard(infoMutex);
    searchStarts[analyser] = now;
    auto it = searchEnds.find(analyser);
    if (it != searchEnds.end()) {
        handoutDelays.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
        searchEnds.erase(it);
    }
}

std::vector<double> PuzzleGenerator::handoutDelaysMs() const
{
    std::lock_guard<std::mutex> guard(infoMutex);
    return handoutDelays;
}

// Serves the restart option: a later pass gets a fresh engine from the pool. The counts are read
// before the removal, because afterwards myAnalysers() no longer returns this analyser.
void PuzzleGenerator::retire(PuzzleAnalyser* analyser)
{
    retiredPositions += analyser->posCnt.load();
    retiredFounds += analyser->foundCnt.load();
    {
        std::lock_guard<std::mutex> guard(setMutex);
        analysers.erase(analyser);
    }
    {
        std::lock_guard<std::mutex> guard(infoMutex);
        searchEnds.erase(analyser);
        searchStarts.erase(analyser);
    }
    analyserMng.remove(analyser);
    ++restarts;
}

void PuzzleGenerator::compute()
{
    // Read once, so a change made during the pass applies to the next one. At 0 the pass ends here
    // but the tick goes on, so raising the value resumes the run at the next tick.
    const int wanted = concurrency.load();
    if (!isRunning || wanted <= 0) return;
    std::vector<Analyser*> list = analyserMng.getAvaiList(Analyser::puzzle, chessVariant,
                                                          param.engineName.toStdString(), wanted, createAnalyserFunc);
    if (list.empty()) {
        // Engines still starting: look again soon rather than at the next tick.
        if (!pollPending.exchange(true)) {
            timer->add(
                TickTimer::Clock::now() + std::chrono::milliseconds(50),
                [this](size_t) {
                    // Cleared before the pass, so that a pass which still finds no engine can arm
                    // the next look.
                    pollPending = false;
                    doComputing();
                },
                std::chrono::microseconds(0));
        }
        return;
    }
    int busy = analyserMng.computingCnt(Analyser::puzzle, chessVariant);
    int removed = 0;
    // Counts the listed analysers the loop got to. After an early break the others may still have
    // positions to search, and the end test below must not take them for idle.
    size_t asked = 0;
    std::vector<PuzzleAnalyser*> freeList;
    for (Analyser* a : list) {
        if (!isRunning || busy >= wanted) break;
        ++asked;
        auto analyser = static_cast<PuzzleAnalyser*>(a);
        if (analyser->nextComputing()) {
            noteSearchStarted(analyser);
            ++busy;
        } else if (analyser->cannotVerify()) {
            failRun(QString("Engine %1 has no MultiPV option: no puzzle can be verified").arg(param.engineName));
            return;
        } else if (param.restart && analyser->gameCnt.load() > 0) {
            retire(analyser);
            ++removed;
        } else {
            freeList.push_back(analyser);
        }
    }
    // The engines that could have taken a game were just removed. A later pass works with their
    // replacements and makes the end test.
    if (removed > 0 && freeList.empty()) return;

    while (!freeList.empty() && isRunning && moreGames && busy < wanted) {
        PuzzleAnalyser* analyser = freeList.back();
        if (!getNextGame()) {
            moreGames = false;
            break;
        }
        ++handedOut;
        printStats(false);
        if (analyser->compute(param, itemId, board)) {
            noteSearchStarted(analyser);
            freeList.pop_back();
            ++busy;
        }
        // A game without a candidate position leaves the analyser free for
        // the next game at once.
    }

    // The run's tail: rather than idle while the last games run on one
    // engine each, a free analyser takes over the later half of what the
    // longest of them has left.
    while (!freeList.empty() && isRunning && !moreGames && busy < wanted) {
        PuzzleAnalyser* longest = nullptr;
        // Starting at 1 leaves out games with a single position left, which cannot be shared. With
        // 1, 7 and 4 left, the 7 is split; with none above 1, longest stays null and the loop
        // ends.
        int most = 1;
        for (PuzzleAnalyser* a : myAnalysers()) {
            const int left = a->positionsLeft();
            if (left > most) {
                most = left;
                longest = a;
            }
        }
        if (!longest) break;
        PuzzleAnalyser* analyser = freeList.back();
        if (analyser->computeLaterPart(*longest)) {
            noteSearchStarted(analyser);
            freeList.pop_back();
            ++busy;
        }
        // A part without a candidate position leaves the analyser free, and
        // the longest game shorter.
    }

    // The run ends only when no search is under way, the source is used up and each listed
    // analyser has been asked. A search started in this pass raises busy and so keeps the run
    // alive.
    if (isRunning && busy == 0 && !moreGames && asked == list.size() &&
        !analyserMng.isThereAnalyserWorking(Analyser::puzzle)) {
        // A failure not yet looked at is still told (and may end the run itself).
        if (watchEngines()) finishRun();
    }
}

// flushPending() comes before EPDCount so that the saved number includes what it writes, and both
// need the database still open. The signal comes last, so a listener finds isWorking() false and
// the output closed.
void PuzzleGenerator::finishRun()
{
    isRunning = false;
    flushPending();
    if (isEpdDb(param.outputPath) && outDb.isOpen()) {
        kelbo::Builder::saveToInfoTable(outDb, "EPDCount", stored.load());
    }
    closeOutput();
    printStats(true);
    emit signalFinished();
}

int64_t PuzzleGenerator::positionCount() const
{
    int64_t positions = retiredPositions.load();
    for (PuzzleAnalyser* a : myAnalysers()) positions += a->posCnt.load();
    return positions;
}

void PuzzleGenerator::printStats(bool force)
{
    if (!messageFunc) return;
    const int games = handedOut.load();
    // Up to 16 games each one is reported, after that each sixteenth: 17 to 31 are silent and 32
    // prints.
    if (!force && games > 16 && games % 16 != 0) return;
    const int64_t positions = positionCount();
    int64_t founds = retiredFounds.load();
    for (PuzzleAnalyser* a : myAnalysers()) founds += a->foundCnt.load();
    const int64_t elapsed = (kelbo::Core::getNow() / 1000000 - runStartMs + 1) / 1000;
    const QString text = QString("%1: #games: %2, positions: %3, #founds: %4, elapse: %5")
                             .arg(isRunning ? "Generating" : "Stopped")
                             .arg(games)
                             .arg(positions)
                             .arg(founds)
                             .arg(UiLib::secondToClockString(static_cast<int>(elapsed), ":"));
    messageFunc(text, MsgType::info);
}

void PuzzleGenerator::storeResult(const std::map<std::string, std::string>& epdMap)
{
    if (closing) return;
    {
        std::lock_guard<std::mutex> guard(storeMutex);
        pendingPuzzles.push_back(epdMap);
    }
    schedule([this] { flushPending(); });
}

void PuzzleGenerator::flushPending()
{
    std::vector<std::map<std::string, std::string>> batch;
    {
        std::lock_guard<std::mutex> guard(storeMutex);
        // Swapping empties the queue under a short lock, so engine threads do not wait for file
        // writes. One flush can take several puzzles; the flushes queued for the others then find
        // nothing.
        batch.swap(pendingPuzzles);
    }
    for (const auto& epdMap : batch) {
        if (failed) return;
        const std::string line = quorvel::BoardCore::EPDMap2String(epdMap);
        if (line.empty() || param.outputPath.isEmpty()) continue;
        if (!writeOne(epdMap, line)) {
            failOutput();
            return;
        }
    }
}

bool PuzzleGenerator::writeOne(const std::map<std::string, std::string>& epdMap, const std::string& line)
{
    const QString& out = param.outputPath;
    if (isEpdText(out)) {
        QFile file(out);
        // Read access is needed to look at the last byte. Append still puts the write at the end,
        // wherever the seek below left the position.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) return false;
        QByteArray bytes = QByteArray::fromStdString(line) + '\n';
        // A file whose last line has no line end keeps that line whole.
        char last = '\n';
        if (file.size() > 0 && (!file.seek(file.size() - 1) || !file.getChar(&last))) return false;
        if (last != '\n' && last != '\r') bytes.prepend('\n');
        if (file.write(bytes) != bytes.size()) return false;
        ++stored;
        return true;
    }
    if (!isEpdDb(out)) {
        // Written nowhere: only the two output kinds are known.
        ++stored;
        return true;
    }
    kelbo::EPDRecord record;
    record.epd = QString::fromStdString(line);
    // With id 7 and c0 "best", the record gets c0 7 and c1 "best". Without an id, c0 keeps its
    // name.
    const bool hasId = epdMap.count("id") > 0;
    for (const auto& [opcode, value] : epdMap) {
        if (opcode == "epd") continue;
        kelbo::EPDOperation op;
        // The game index is stored as "c0"; a comment "c0" beside it moves
        // to "c1" so that both are kept.
        op.opcode = QString::fromStdString(opcode == "id" ? "c0" : (hasId && opcode == "c0" ? "c1" : opcode));
        if (numberOpcodes.count(opcode)) {
            op.numberOperands << QString::fromStdString(value);
        } else {
            op.stringOperands << QString::fromStdString(value);
        }
        record.operations.push_back(op);
    }
    // start() empties the columns, so the first puzzle of a run makes the database; a run that
    // finds none leaves an existing file untouched.
    if (outColumns.isEmpty()) {
        closeOutput();
        // Made anew: whatever the path held goes (the window asked first).
        if (QFileInfo(out).isFile() && !QFile::remove(out)) return false;
        if (!kelbo::Builder::createDb_EPD(outDb, chessVariant, out, param.outputKey, "Created Puzzles")) return false;
        outColumns = QStringList{"EPD"};
    }
    if (!outDb.isOpen()) return false;
    if (kelbo::Builder::saveToDb_EPD(outDb, {record}, outColumns) != 1) return false;
    ++stored;
    return true;
}

void PuzzleGenerator::failOutput()
{
    // Set before isRunning is cleared, so whoever sees the run ended can already tell that it
    // failed.
    failed = true;
    isRunning = false;
    removeTick();
    const QString text = "Error: cannot write " + param.outputPath;
    {
        std::lock_guard<std::mutex> guard(infoMutex);
        errorText = text;
    }
    if (messageFunc) messageFunc(text, MsgType::error);
    emit signalFinished();
}

void PuzzleGenerator::closeOutput()
{
    // The name must be read before the handle is replaced, and the handle replaced before
    // removeDatabase(), since Qt warns when a connection is removed while in use. An unused handle
    // has no name, so this can be called repeatedly.
    const QString name = outDb.connectionName();
    outDb.close();
    outDb = QSqlDatabase();
    if (!name.isEmpty()) QSqlDatabase::removeDatabase(name);
}
