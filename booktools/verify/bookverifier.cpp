/*
 * Runs one book verification at a time. The walk gathers positions in batch and moves them to
 * pending, from whose back compute() feeds idle engines on a round and handOutTo() feeds an engine
 * that has just answered. When pending grows too long the walk sleeps in waitStep, until
 * doComputing or stopWorking wakes it. Clearing working is what stops a run early: the walk, its
 * waits and the hand-out all check it. The answers are counted inside the engines' own records,
 * which printStats adds up with those of failed engines.
 */
#include "booktools/verify/bookverifier.h"

#include <QTimer>

#include <algorithm>

#include "book/polyglot/bookpolyglot.h"
#include "booktools/verify/bookverifyanalyser.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"

namespace {

// The walk pauses while more tasks than this are queued: with 1000 waiting it goes on, with 1001
// it does not.
constexpr size_t maxPending = 1000;
constexpr size_t minBatch = 100;
constexpr size_t bigBatch = 10000;
// A smaller book ends the run with an error; printStats also relies on this bound before it
// divides by the entry count.
constexpr int64_t minEntries = 10;

std::vector<BookVerifyAnalyser*> verifyAnalysers(const std::vector<quorvel::Analyser*>& list)
{
    std::vector<BookVerifyAnalyser*> result;
    for (quorvel::Analyser* a : list)
        if (auto v = dynamic_cast<BookVerifyAnalyser*>(a)) result.push_back(v);
    return result;
}

}  // namespace

BookVerifier::BookVerifier(QObject* parent)
    : QObject(parent), nextTask(std::make_shared<BookVerifyAnalyser::NextTask>()), timer(std::make_unique<TickTimer>())
{
    // The analysers hold nextTask by shared pointer, so it can outlive the verifier; the bare this
    // captured here is valid only until the destructor clears give.
    nextTask->give = [this](BookVerifyAnalyser* analyser) { handOutTo(analyser); };
    analyserFactory = [this](const std::string& name) -> quorvel::Analyser* {
        auto analyser = new BookVerifyAnalyser(name, BookVerifyAnalyser::LogFunc());
        analyser->setTimer(setting().timeControl);
        // Made on the worker or the timer thread; it lives with the verifier.
        analyser->moveToThread(thread());
        // Its first task goes out as soon as its engine is ready.
        connect(analyser, &quorvel::Analyser::signalReady, this, &BookVerifier::doComputing, Qt::UniqueConnection);
        return analyser;
    };
}

BookVerifier::~BookVerifier()
{
    {
        // An answer being handed its next task finishes first.
        std::lock_guard<std::mutex> guard(nextTask->mutex);
        nextTask->give = nullptr;
    }
    // Ends the loops of a run still going on another thread, so that runMutex, locked below, comes
    // free.
    stopWorking();
    std::unique_ptr<TickTimer> gone;
    {
        std::lock_guard<std::mutex> guard(timerMutex);
        // Taken out under the lock but destroyed outside it: a last tick may call stopWorking,
        // which needs timerMutex, and joining the thread with that mutex held would deadlock.
        gone = std::move(timer);
    }
    // Joins the timer's thread: a tick in flight finishes first.
    gone.reset();
    // A run still walking ends before anything it uses is freed.
    std::lock_guard<std::mutex> running(runMutex);
    quorvel::analyserMng.stopAllAnalysers(quorvel::Analyser::bookVerify);
}

// ---- the timer ----

void BookVerifier::startTicking()
{
    std::lock_guard<std::mutex> guard(timerMutex);
    if (!timer || timerEvent != noEvent) return;
    timerEvent = timer->add(TickTimer::Clock::now() + std::chrono::seconds(1), [this](size_t) { tick(); },
                            std::chrono::microseconds(1000000));
}

void BookVerifier::stopWorking()
{
    working = false;
    {
        std::lock_guard<std::mutex> guard(timerMutex);
        if (timer && timerEvent != noEvent) timer->remove(timerEvent);
        timerEvent = noEvent;
    }
    // The lock matters although nothing is written under it: a waiter that has just read working
    // as true is asleep by the time the lock is gained, so the notify reaches it.
    std::lock_guard<std::mutex> guard(wakeMutex);
    wake.notify_all();
}

void BookVerifier::tickWork()
{
    if (!working) {
        stopWorking();
        return;
    }
    tryHandOut();
}

void BookVerifier::doComputing()
{
    // First: an answer from now on asks for another round.
    roundPosted = false;
    noteEngineProgress();
    tryHandOut();
    // The engines' threads hand most tasks out, so the report is made here.
    printStats(false);
    std::lock_guard<std::mutex> guard(wakeMutex);
    wake.notify_all();
}

void BookVerifier::tryHandOut()
{
    // A caller that finds the hand-out busy leaves its wish to the one
    // running it, so an answering engine never idles until the next tick.
    handOutWanted = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(computeMutex, std::try_to_lock);
            if (!lock.owns_lock()) return;
            while (handOutWanted.exchange(false)) compute();
        }
        // A wish set after the last exchange but before the unlock found the mutex taken, and its
        // caller left. This look, made after the unlock, picks it up.
        if (!handOutWanted) return;
    }
}

void BookVerifier::noteEngineProgress()
{
    lastEngineProgressMs = runMs();
}

// ---- the hand-out ----

void BookVerifier::compute()
{
    const Setting now = setting();
    std::vector<BookVerifyAnalyser*> idle = verifyAnalysers(quorvel::analyserMng.getAvaiList(
        quorvel::Analyser::bookVerify, now.variant, now.engineName, concurrency, analyserFactory));
    if (idle.empty() || !working) return;
    noteEngineProgress();
    bool gave = false;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        while (!pending.empty() && !idle.empty()) {
            BookVerifyAnalyser* analyser = idle.back();
            idle.pop_back();
            // Its reader thread may have given it one since the list was made.
            if (analyser->isComputing()) continue;
            analyser->setNextTask(nextTask);
            const BookVerifyTask& task = pending.back();
            // The task leaves the queue only once an engine has accepted it; a refused one stays
            // at the back for the next engine in the list.
            if (!analyser->compute(task.fen, task.ply, now.timeControl)) continue;
            pending.pop_back();
            gave = true;
        }
    }
    if (gave) printStats(false);
}

void BookVerifier::handOutTo(BookVerifyAnalyser* analyser)
{
    if (!working || analyser->isAbandom()) return;
    const quorvel::TimeControllerRecord control = setting().timeControl;
    bool gave = false;
    size_t left;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        if (!pending.empty() && !analyser->isComputing() && working) {
            const BookVerifyTask& task = pending.back();
            gave = analyser->compute(task.fen, task.ply, control);
            if (gave) pending.pop_back();
        }
        left = pending.size();
    }
    if (gave) noteEngineProgress();
    // A round on the verifier's thread only when it has something to do:
    // the waits for the end or for room in the queue, other idle engines,
    // the report; one at a time.
    const bool wanted = !gave || left == maxPending || runMs() - lastReportMs >= reportInterval.count();
    // When left equals maxPending after a task was given, the queue has just gone from 1001 to
    // 1000: the walk's full() turns false and needs a wake-up. The exchange keeps more rounds from
    // being posted until doComputing clears the flag.
    if (wanted && !roundPosted.exchange(true))
        QTimer::singleShot(0, this, [this] { doComputing(); });
}

// ---- the run ----

void BookVerifier::verifyBook(const BookVerifyParam& param)
{
    // Held to the end of the run: a second call waits here, and so does the destructor on the same
    // mutex.
    std::lock_guard<std::mutex> running(runMutex);
    {
        std::lock_guard<std::mutex> guard(settingMutex);
        current.variant = param.variant;
        current.bookPath = param.bookPath;
        current.engineName = param.engineName.toStdString();
        current.checkDepth = param.checkDepth;
        current.timeControl = param.timeControl;
    }
    concurrency = param.concurrency;
    if (!board || board->variant != current.variant) board.reset(quorvel::createBoard(current.variant));
    std::vector<uint8_t>().swap(visitedFlags);
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        pending.clear();
    }
    batch.clear();

    // Set before the engines and the timer start: compute gives nothing out while it is false, and
    // a tick would remove its own event.
    working = true;
    noEngine = false;
    moveErrors = 0;
    entries = 0;
    visited = 0;
    {
        std::lock_guard<std::mutex> guard(reportMutex);
        report.clear();
        engineFailureText.clear();
        retired.reset();
    }
    engineGuard.reset();
    // Far enough back that the first printStats call passes the default interval of 1000 ms: 0 -
    // (-1000000) is 1000000.
    lastReportMs = -1000000;
    startNs = getNow().time_since_epoch().count();
    lastEngineProgressMs = 0;
    printStats(false);

    // Engines of an earlier run count again from zero.
    for (BookVerifyAnalyser* a : verifyAnalysers(quorvel::analyserMng.getList(quorvel::Analyser::bookVerify)))
        a->resetRecord();
    quorvel::analyserMng.setupEngine(quorvel::Analyser::bookVerify, current.variant, current.engineName, concurrency,
                                     analyserFactory);
    startTicking();

    if (current.bookPath.toLower().endsWith(QStringLiteral(".bin"))) {
        verifyBook_polyglot(current.bookPath);
    } else {
        endWithError(QStringLiteral("Error: only Polyglot books (.bin) can be verified"));
    }
    // The run is over: nothing is left to hand out.
    stopTicking();
}

void BookVerifier::endWithError(const QString& text)
{
    stopWorking();
    QString full;
    {
        std::lock_guard<std::mutex> guard(reportMutex);
        // The error goes below the last report instead of replacing it, so the counts reached so
        // far stay readable.
        if (!report.isEmpty()) report += QStringLiteral("\n");
        report += text;
        full = report;
    }
    if (messageFunc) messageFunc(text, full);
}

void BookVerifier::verifyBook_polyglot(const QString& path)
{
    quorvel::BookPolyglot book;
    book.variant = quorvel::chessVariant;
    book.path = path.toStdString();
    book.name = quorvel::getFileName(book.path);
    book.loadData(book.path);
    entries = book.size();
    if (entries < minEntries) {
        endWithError(QStringLiteral("Error: the book has %1 entries, at least %2 are needed")
                         .arg(entries.load())
                         .arg(minEntries));
        return;
    }
    visitedFlags.assign(static_cast<size_t>(entries) + 16, 0);
    board->newGame(std::string());

    verifyBook_polyglot(book);
    flushBatch();

    // The engines finish what the walk queued.
    const auto queued = [this]() { return pendingCount() > 0; };
    const auto busy = []() { return quorvel::analyserMng.isThereAnalyserWorking(quorvel::Analyser::bookVerify); };
    // Two waits: first until the last task has been taken, then until the engines have finished
    // searching. Either ends early when the run stops.
    while (working && queued()) {
        if (enginesGone() || !waitStep(std::chrono::seconds(1), queued)) break;
    }
    while (working && busy()) {
        if (!waitStep(std::chrono::seconds(2), busy)) break;
    }
    // An engine that stopped during the last wait ended its search without
    // an answer: the run says so, not that it verified everything.
    if (working) watchEngines();
    // Printed before an error is added, since printStats replaces the whole report text.
    printStats(true);
    if (const QString failure = engineFailure(); !failure.isEmpty())
        endWithError(QStringLiteral("Error: ") + failure);
    else if (noEngine)
        endWithError(QStringLiteral("Error: no engine is ready"));
}

// Depth-first over the book's moves, with the board as shared state: each level takes back the
// move it made before trying the next. The early returns come when this level has no move
// outstanding, so the board is restored even when the run stops.
void BookVerifier::verifyBook_polyglot(const quorvel::BookPolyglot& book)
{
    if (!working) return;
    const int64_t index = book.binarySearch(board->key());
    // A position outside the book ends the line. One reached again by another move order finds its
    // flag set, so it is neither queued nor walked twice, and repeated moves cannot recurse for
    // ever.
    if (index < 0 || visitedFlags[static_cast<size_t>(index)]) return;
    visitedFlags[static_cast<size_t>(index)] = 1;
    ++visited;

    const auto full = [this]() { return pendingCount() > maxPending; };
    while (working && full()) {
        if (enginesGone() || !waitStep(std::chrono::seconds(2), full)) return;
    }
    verifyBook_polyglot_verify();

    const int ply = static_cast<int>(board->histList.size());
    // A checkDepth of 0 or less sets no limit. With 2, moves are played from plies 0 and 1, so
    // positions at ply 2 are still verified but their own book moves are not tried.
    if (current.checkDepth <= 0 || ply < current.checkDepth) {
        for (const quorvel::BookPolyglotItem& item : book.search(board->key())) {
            if (!working) return;
            const quorvel::Move move = item.getMove(board.get());
            if (!board->_quickCheckMake(move.from, move.dest, move.promotion, false)) {
                ++moveErrors;
                continue;
            }
            verifyBook_polyglot(book);
            board->_takeBack();
        }
    }
    // Leaving a node queues what the way down has gathered, so short lines do not wait for a full
    // batch.
    if (!batch.empty()) flushBatch();
}

void BookVerifier::verifyBook_polyglot_verify()
{
    const int ply = static_cast<int>(board->histList.size());
    if (ply == 0) return;
    batch.push_back(BookVerifyTask{board->getFen(false, false), ply});
    if (batch.size() < minBatch) return;
    bool move;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // From 100 to 9999 positions the batch moves only when the queue is empty; from 10000 on
        // it moves regardless.
        move = pending.empty() || batch.size() >= bigBatch;
        if (move) {
            pending.insert(pending.end(), batch.begin(), batch.end());
        }
    }
    if (!move) return;
    batch.clear();
    printStats(false);
    tryHandOut();
}

void BookVerifier::flushBatch()
{
    if (batch.empty()) return;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        pending.insert(pending.end(), batch.begin(), batch.end());
    }
    batch.clear();
    // Idle engines need not wait for the next tick.
    tryHandOut();
}

size_t BookVerifier::pendingCount() const
{
    std::lock_guard<std::mutex> guard(queueMutex);
    return pending.size();
}

bool BookVerifier::watchEngines()
{
    // The counts of an engine passed to this callback are kept in retired, because summedRecord
    // adds up only the engines the pool still lists.
    const auto forget = [this](quorvel::Analyser* a) {
        if (auto analyser = dynamic_cast<BookVerifyAnalyser*>(a)) {
            std::lock_guard<std::mutex> guard(reportMutex);
            retired.add(analyser->record());
        }
    };
    for (const quorvel::EngineFailure& failure :
         quorvel::analyserMng.checkEngines(quorvel::Analyser::bookVerify, forget)) {
        // True from the guard lets the run go on; otherwise its message becomes the error reported
        // after the final statistics.
        if (engineGuard.onFailure(failure)) continue;
        const QString text = QString::fromStdString(engineGuard.message());
        {
            std::lock_guard<std::mutex> guard(reportMutex);
            engineFailureText = text;
        }
        // The walk ends; its final report, then this error, close the run.
        stopWorking();
        return false;
    }
    return true;
}

QString BookVerifier::engineFailure() const
{
    std::lock_guard<std::mutex> guard(reportMutex);
    return engineFailureText;
}

bool BookVerifier::waitStep(std::chrono::milliseconds step, const std::function<bool()>& waiting)
{
    if (!watchEngines()) return false;
    // While no engine works (they are still starting), tasks go out as soon
    // as one is ready, not at the next tick.
    if (!quorvel::analyserMng.isThereAnalyserWorking(quorvel::Analyser::bookVerify)) {
        tryHandOut();
        step = std::min(step, std::chrono::milliseconds(50));
    }
    // The condition is read under the wake lock, so a wake-up between the
    // caller's look and the sleep is not lost.
    std::unique_lock<std::mutex> lock(wakeMutex);
    // waiting() may take the queue mutex while the wake mutex is held, so a thread holding the
    // queue mutex must not lock the wake mutex.
    wake.wait_for(lock, step, [&]() { return !working.load() || !waiting(); });
    return working;
}

// With the default timeout and the last progress at 5000 ms, this returns false up to 34999 ms
// without asking the pool. From 35000 ms the pool is asked, and a working engine restarts the
// count.
bool BookVerifier::enginesGone()
{
    const int64_t now = runMs();
    if (now - lastEngineProgressMs < noEngineTimeout.count()) return false;
    if (quorvel::analyserMng.isThereAnalyserWorking(quorvel::Analyser::bookVerify)) {
        noteEngineProgress();
        return false;
    }
    // The final report comes first, then the error.
    noEngine = true;
    stopWorking();
    return true;
}

// ---- the report ----

int64_t BookVerifier::runMs() const
{
    const Clock::duration since = getNow().time_since_epoch() - Clock::duration(startNs.load());
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

BookVerifier::Setting BookVerifier::setting() const
{
    std::lock_guard<std::mutex> guard(settingMutex);
    return current;
}

BookVerifyAnalyserRecord BookVerifier::summedRecord()
{
    BookVerifyAnalyserRecord sum;
    for (BookVerifyAnalyser* a : verifyAnalysers(quorvel::analyserMng.getList(quorvel::Analyser::bookVerify)))
        sum.add(a->record());
    return sum;
}

QString BookVerifier::reportText() const
{
    std::lock_guard<std::mutex> guard(reportMutex);
    return report;
}

void BookVerifier::printStats(bool final)
{
    const int64_t elapsedMs = runMs();
    if (!final) {
        // Reports of the walk and the hand-out, at most one per interval.
        int64_t last = lastReportMs;
        if (elapsedMs - last < reportInterval.count()) return;
        // Of several threads that read the same last time, one wins the exchange and reports; the
        // others leave.
        if (!lastReportMs.compare_exchange_strong(last, elapsedMs)) return;
    }
    const Setting now = setting();
    const int seconds = static_cast<int>((elapsedMs + 1) / 1000);
    const QString clock = QString::fromStdString(quorvel::secondToClockString(seconds, ":"));

    BookVerifyAnalyserRecord sum = summedRecord();
    {
        std::lock_guard<std::mutex> guard(reportMutex);
        sum.add(retired);
    }

    const int64_t entryCnt = entries;
    const int64_t visitedCnt = visited;
    const QString progress = QStringLiteral("Verifying: #pos: %1 of %2, computed: %3, #errs: %4, elapse: %5")
                                 .arg(sum.positions)
                                 .arg(entryCnt)
                                 .arg(sum.tasks)
                                 .arg(moveErrors + sum.strays)
                                 .arg(clock);
    QString text = QStringLiteral("Book        : %1\nBook items  : %2\nEngine      : %3\nConcurrency : %4\n\n")
                       .arg(now.bookPath)
                       .arg(entryCnt)
                       .arg(QString::fromStdString(now.engineName))
                       .arg(concurrency.load());
    // Before the book is loaded entries is 0: only the heading is stored, no message is sent, and
    // the division below is not reached.
    if (entryCnt < minEntries) {
        std::lock_guard<std::mutex> guard(reportMutex);
        report = text;
        return;
    }
    text += QStringLiteral("Visitable nodes: %1 (%2%)\n").arg(visitedCnt).arg(visitedCnt * 100 / entryCnt);
    if (sum.tasks > 0) {
        text += QStringLiteral("Evaluated: %1\n\nHave eval: %2\n\n").arg(sum.tasks).arg(sum.evaluations);
        text += QStringLiteral("Score range (unit Pawn):\n");
        for (int c = 0; c < BookVerifyAnalyserRecord::columns; ++c) {
            int64_t all = 0;
            for (int r = 0; r < BookVerifyAnalyserRecord::rows; ++r) all += sum.table[r][c];
            // Column c is fully added up before row 0 is overwritten, and sum is a local copy, so
            // the engines' own counts are untouched.
            sum.table[0][c] = all;
        }
        for (int r = 0; r < BookVerifyAnalyserRecord::rows; ++r) {
            text += r == 0 ? QStringLiteral("All depths:\n") : QStringLiteral("Depth %1:\n").arg(r);
            text += sum.toScoreReport(r);
        }
        text += QStringLiteral("Error: %1\nMove errors: %2").arg(sum.strays).arg(moveErrors.load());
    }
    {
        std::lock_guard<std::mutex> guard(reportMutex);
        report = text;
    }
    // Called after reportMutex is released, so the receiver may call reportText without a
    // deadlock.
    if (messageFunc) messageFunc(progress, text);
}
