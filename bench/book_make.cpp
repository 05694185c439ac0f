// book-make: the book maker on a PGN file, and with --compare against
// polyglot make-book on the decided games of the file.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <iostream>
#include <map>
#include <set>

#include "bench/benchjob.h"
#include "bench/options.h"
#include "book/polyglot/bookpolyglot.h"
#include "booktools/maker/bookmaker.h"
#include "gamedb/threadrecord.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The maker, timing its writing and counting its tree.
class TimedMaker : public zolv::BookMaker {
public:
    // Stays 0 when createBook ends without reaching toBook.
    double writeSeconds = 0;
    size_t treeNodes = 0;
    void toBook() override
    {
        // Read before the base class starts writing, and outside the timed span.
        treeNodes = tree.size();
        const auto start = Clock::now();
        // The qualified name calls the base version directly; a plain toBook() would dispatch back
        // to this override and recurse without end.
        BookMaker::toBook();
        writeSeconds = secondsSince(start);
    }
    // Silenced so that standard output carries just the report lines.
    void printStats(bool) override {}
    void showMessage(const QString& text, MsgType type) override
    {
        if (type == MsgType::error) std::cerr << text.toStdString() << std::endl;
    }
};

// Copies of the maker's figures, which outlive the maker itself. They are filled in even when ok
// is false, so callers look at ok first.
struct MakeRun {
    bool ok = false;
    double seconds = 0, writeSeconds = 0;
    int64_t games = 0, items = 0, errors = 0;
    size_t treeNodes = 0;
};

// Builds a fresh maker per call, so no tree or count carries over from the plain run to the
// comparison run. All parameters are set before createBook starts, and the clock covers that call
// alone, reading and writing included.
MakeRun makeOnce(const QString& input, const QString& output, int type, int cpu, int depth, int minCount,
                 bool polyglotFactors)
{
    TimedMaker maker;
    maker.paraRecord.inputPaths = QStringList{input};
    maker.paraRecord.outputPaths = QStringList{output};
    maker.paraRecord.cpu = cpu;
    maker.paraRecord.bookMaxPly = depth;
    maker.paraRecord.bookMinRepeat = minCount;
    maker.paraRecord.bookRandomPly = 0;
    maker.paraRecord.minGameLength = 1;
    if (polyglotFactors) {
        // The scoring of polyglot make-book: two for a win, one for a draw, none for a loss. Three
        // wins, two draws and a loss come to 3 * 2 + 2 * 1 + 0 = 8. Without it, the weights of the
        // two books could not be compared.
        maker.paraRecord.winScore = 2;
        maker.paraRecord.drawScore = 1;
        maker.paraRecord.lossScore = 0;
    }
    maker.outputType = type;
    maker.isRunning = true;
    MakeRun run;
    const auto start = Clock::now();
    run.ok = maker.createBook();
    run.seconds = secondsSince(start);
    run.writeSeconds = maker.writeSeconds;
    run.games = maker.gameCount;
    run.items = maker.storedItems;
    run.treeNodes = maker.treeNodes;
    // Each thread record keeps its own error count, so the total is their sum.
    for (auto& t : maker.threadRecordMap) run.errors += t.second->errCnt;
    return run;
}

// Runs a program to its end and tells whether it succeeded. Its output goes to a file or the null
// device, so it neither mixes with the report nor gathers in this process.
bool runPeer(const QString& program, const QStringList& args, const QString& stdoutFile = QString())
{
    QProcess p;
    if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile);
    else p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    // Waits up to an hour. The result is also false when the program could not be started, so a
    // missing program takes this path too. The second wait lets the killed process end before p is
    // destroyed.
    if (!p.waitForFinished(3600 * 1000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    // The exit code means something after a normal exit alone, so the exit status is checked
    // first.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

using BookMap = std::map<uint64_t, std::map<uint16_t, int>>;

// Turns a book into ordered maps, position key to move to weight, so that two positions can be
// compared with a plain ==. If a key and move occur twice, the later weight replaces the earlier.
BookMap loadBook(const QString& path)
{
    quorvel::BookPolyglot book;
    book.loadData(QFile::encodeName(path).toStdString());
    BookMap out;
    for (const quorvel::BookPolyglotItem& item : book.items()) out[item.key][item.move] = item.weight;
    return out;
}

int bookMake(const std::vector<std::string>& args)
{
    std::string file, format = "zlv";
    int cpu = 0, depth = 20, minCount = 1;
    bool compare = false;
    qvgbench::Options options("book-make");
    options.text("--file", file).number("--cpu", 0, 1024, cpu).number("--depth", 1, 500, depth);
    options.number("--min", 1, 1000000, minCount).text("--format", format).flag("--compare", compare);
    if (!options.read(args)) return 2;
    if (file.empty()) return options.refuse("--file is needed");
    if (!qvgbench::readableFile(file)) return options.refuse("not a readable file: " + file);
    // Maps each format name to the maker's output type and the name of the file written in the
    // scratch folder.
    static const std::map<std::string, std::pair<int, const char*>> formats = {
        {"zlv", {zolv::BookMaker::zlvOutput, "book.zlv.db3"}},
        {"polyglot", {zolv::BookMaker::polyglotOutput, "book.bin"}},
        {"pgn", {zolv::BookMaker::pgnOutput, "book.pgn"}},
        {"epd", {zolv::BookMaker::epdOutput, "book.epd"}}};
    const auto chosen = formats.find(format);
    if (chosen == formats.end()) return options.refuse("--format is zlv, polyglot, pgn or epd");

    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
    // declared before it and stay in scope until it is gone. The name is an array because argv
    // needs writable characters.
    int argc = 1;
    char name[] = "qvg-bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Holds each file the job writes and is deleted with them on every return below.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::cerr << "Error: no scratch folder" << std::endl;
        return 1;
    }
    const QString input = QString::fromStdString(file);
    const MakeRun run = makeOnce(input, scratch.filePath(chosen->second.second), chosen->second.first, cpu, depth,
                                 minCount, false);
    if (!run.ok) return 1;
    qvgbench::report("games", run.games);
    qvgbench::report("games_per_second", run.seconds > 0 ? run.games / run.seconds : 0.0);
    qvgbench::report("games_with_errors", run.errors);
    qvgbench::report("tree_nodes", run.treeNodes);
    qvgbench::report("items", run.items);
    qvgbench::report("write_seconds", run.writeSeconds);
    if (chosen->second.first == zolv::BookMaker::zlvOutput)
        qvgbench::report("rows_per_second", run.writeSeconds > 0 ? run.items / run.writeSeconds : 0.0);
    if (!compare) return 0;

    // Polyglot scores "*" as a draw: both read only the decided games.
    const QString decided = scratch.filePath("decided.pgn");
    // The three -Tr filters are alternatives: a game is kept when its result matches one of them.
    if (!runPeer("/usr/games/pgn-extract",
                 {"-s", "-Tr1-0", "-Tr0-1", "-Tr1/2-1/2", "--nosetuptags", "-o", decided, input})) {
        std::cerr << "Error: pgn-extract failed" << std::endl;
        return 1;
    }
    const QString theirs = scratch.filePath("polyglot.bin");
    const auto start = Clock::now();
    // The depth is passed one higher than the maker's own limit, 20 becoming 21, while the minimum
    // count goes over unchanged. A mismatch in either limit would show up in the probe figures
    // below.
    if (!runPeer("/usr/games/polyglot", {"make-book", "-pgn", decided, "-bin", theirs, "-max-ply",
                                         QString::number(depth + 1), "-min-game", QString::number(minCount)})) {
        std::cerr << "Error: polyglot make-book failed" << std::endl;
        return 1;
    }
    const double peerSeconds = secondsSince(start);
    const QString ours = scratch.filePath("ours.bin");
    // Reads the filtered file, not the original input, so both makers see the same games. Both
    // speeds below divide this run's game count by their own seconds.
    const MakeRun mine = makeOnce(decided, ours, zolv::BookMaker::polyglotOutput, cpu, depth, minCount, true);
    if (!mine.ok) return 1;
    qvgbench::report("decided_games", mine.games);
    qvgbench::report("polyglot_output_games_per_second", mine.seconds > 0 ? mine.games / mine.seconds : 0.0);
    qvgbench::report("polyglot_games_per_second", peerSeconds > 0 ? mine.games / peerSeconds : 0.0);

    // Every position of either book probed in both; polyglot halves the
    // weights of a position past 32767, so such positions are left out.
    const BookMap a = loadBook(ours), b = loadBook(theirs);
    // The union of both key sets, so a position found in just one book is compared too.
    std::set<uint64_t> keys;
    for (const auto& e : a) keys.insert(e.first);
    for (const auto& e : b) keys.insert(e.first);
    int64_t positions = 0, movesDiffering = 0, weightsDiffering = 0;
    // Stands in for a position that one book lacks. Being a const map like the ones found, it lets
    // the conditionals below yield references without copying.
    static const std::map<uint16_t, int> none;
    for (uint64_t key : keys) {
        const auto ia = a.find(key), ib = b.find(key);
        const auto& ma = ia == a.end() ? none : ia->second;
        const auto& mb = ib == b.end() ? none : ib->second;
        bool big = false;
        // A position whose largest weight passed 32767 ends, once halved, with a largest weight of
        // at least 16384: 32768 becomes 16384 and 40000 becomes 20000. Unhalved weights from 16384
        // up look the same and are left out with them.
        for (const auto& m : mb) big = big || m.second >= 16384;
        if (big) continue;
        ++positions;
        std::set<uint16_t> movesA, movesB;
        for (const auto& m : ma) movesA.insert(m.first);
        for (const auto& m : mb) movesB.insert(m.first);
        // A position counts in one of the two figures at most. {A: 10, B: 4} against {A: 10, B: 5}
        // differs in weights; against {A: 10} it differs in moves, as does a position missing from
        // one book.
        if (movesA != movesB) ++movesDiffering;
        else if (ma != mb) ++weightsDiffering;
    }
    qvgbench::report("probe_positions", positions);
    qvgbench::report("probe_moves_differing", movesDiffering);
    qvgbench::report("probe_weights_differing", weightsDiffering);
    return 0;
}

const qvgbench::Register bookMakeJob(
    "book-make",
    "--file F [--cpu N] [--depth D] [--min K] [--format zlv|polyglot|pgn|epd] [--compare]: an opening book from a "
    "PGN file; --compare times polyglot make-book on its decided games and probes both books",
    bookMake);

}  // namespace
