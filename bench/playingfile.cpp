// playingfile: the cost of keeping the playing file of a large round robin
// up to date: the whole write the tick used to make after every game, what
// the tick spends now to hand it over, how long a write holds the records
// for its copy (every record changed, as on a first write, none changed, and
// one changed, as after each game), and the longest wait of anyone who needs the records
// while the writer thread works.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/entry/programhooks.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "core/base/helpers.h"
#include "core/board/chessboard.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A random legal game of at most `plies` plies, as a finished game keeps it.
std::vector<quorvel::Hist> randomGame(std::mt19937& rng, int plies)
{
    quorvel::ChessBoard board;
    board.newGame("");
    for (int i = 0; i < plies; ++i) {
        std::vector<quorvel::MoveFull> legal;
        board.genLegalOnly(legal, board.side);
        if (legal.empty()) break;
        const quorvel::MoveFull& m = legal[rng() % legal.size()];
        if (!board.checkMake(m.from, m.dest, m.promotion)) break;
    }
    return board.histList;
}

int run(const std::vector<std::string>& args)
{
    long long players = 1000, plies = 80;
    qvgbench::Options options("playingfile");
    if (!options.number("--players", 2, 2000, players).number("--plies", 0, 400, plies).read(args)) return 2;

    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "qvg-bench-playing-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "playingfile: cannot make a scratch folder\n";
        return 1;
    }
    const std::string dir = pattern;
    installProgramHooks();
    quorvel::tourFileMng.folder = dir;

    auto mng = std::make_unique<quorvel::TourMng>();
    mng->initData();
    // Every game played, each with one of a few dozen move lists.
    std::mt19937 rng(17);
    // A finished game is kept compact, as the tick keeps it; the records
    // copy one of a few compacted games.
    std::vector<std::vector<quorvel::Hist>> games;
    std::vector<quorvel::MatchRecord> played(32);
    for (int i = 0; i < 32; ++i) {
        games.push_back(randomGame(rng, static_cast<int>(plies)));
        played[static_cast<size_t>(i)].compactGame(games.back());
    }
    {
        std::lock_guard<std::mutex> lock(mng->matchRecordMutex);
        int idx = 0;
        for (int a = 0; a < players; ++a) {
            for (int b = a + 1; b < players; ++b) {
                auto* r = new quorvel::MatchRecord(played[static_cast<size_t>(idx) % played.size()]);
                r->players[idx % 2 != 0 ? 0 : 1] = "engine" + std::to_string(a);
                r->players[idx % 2 != 0 ? 1 : 0] = "engine" + std::to_string(b);
                r->gameIdx = idx;
                r->state = quorvel::MatchRecord::completed;
                r->result = quorvel::Result(quorvel::ResultType::draw, quorvel::ReasonType::repetition);
                r->changed();
                mng->matchRecordList.push_back(r);
                ++idx;
            }
        }
    }
    const std::string path = mng->backupMng.getMainJsonPath();
    qvgbench::report("players", players);
    qvgbench::report("records", mng->getMatchRecordListSize());

    // The whole write, which the tick made after every finished game; no
    // record has its move texts yet, so all of them are copied.
    auto t0 = Clock::now();
    mng->saveMatchRecords();
    qvgbench::report("whole_write_ms", msSince(t0));
    qvgbench::report("all_changed_copy_lock_ms", mng->lastPlayingFileCopyTime());
    qvgbench::report("file_mb", static_cast<double>(quorvel::getFileSize(path)) / 1e6);

    // Nothing changed since: every record's kept text is used as it is.
    t0 = Clock::now();
    mng->saveMatchRecords();
    qvgbench::report("none_changed_write_ms", msSince(t0));
    qvgbench::report("none_changed_copy_lock_ms", mng->lastPlayingFileCopyTime());

    // One game finished since: the write after it.
    {
        std::lock_guard<std::mutex> lock(mng->matchRecordMutex);
        quorvel::MatchRecord* last = mng->matchRecordList.back();
        last->compactGame(games[1]);
        last->changed();
    }
    t0 = Clock::now();
    mng->saveMatchRecords();
    qvgbench::report("one_changed_write_ms", msSince(t0));
    qvgbench::report("one_changed_copy_lock_ms", mng->lastPlayingFileCopyTime());

    // The tick that hands the write over, and the longest wait for the
    // records while the writer thread copies and writes them.
    std::atomic<bool> watching{true};
    double longestWait = 0;
    std::thread watcher([&] {
        while (watching.load()) {
            const auto w = Clock::now();
            { std::lock_guard<std::mutex> lock(mng->matchRecordMutex); }
            longestWait = std::max(longestWait, msSince(w));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    mng->requestSaveMatchRecords();
    double longestTick = 0;
    for (int i = 0; i < 5; ++i) {
        t0 = Clock::now();
        mng->tickWork();
        longestTick = std::max(longestTick, msSince(t0));
    }
    t0 = Clock::now();
    // A burst of finished games during the write folds into one more write.
    for (int i = 0; i < 100; ++i) mng->saveMatchRecordsInBackground();
    mng->waitForPlayingFileWrites();
    const double background = msSince(t0);
    watching = false;
    watcher.join();
    qvgbench::report("longest_tick_ms", longestTick);
    qvgbench::report("longest_records_wait_ms", longestWait);
    qvgbench::report("hundred_requests_written_ms", background);

    mng->shutdownTour();
    mng.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}

qvgbench::Register reg("playingfile", "--players N --plies P: the playing file's write and what the tick waits for it",
                       run);

}  // namespace
