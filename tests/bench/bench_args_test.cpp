// qvg-bench refuses bad arguments with its usage and exit code 2, its PGN
// job says which game failed and where, and its playing-file job runs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/testdata.h"

namespace {

struct BenchRun {
    int code = -1;
    std::string out;   // standard output and error together
};

BenchRun bench(const std::string& args)
{
    BenchRun r;
    std::string command = "timeout 60 " + std::string(QVG_BENCH_PROGRAM) + " " + args + " 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
        int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

}  // namespace

TEST(BenchArgs, BadArgumentsGiveTheUsageAndExitTwo)
{
    qvgtest::TempDir tmp;
    std::ofstream(tmp.file("g.pgn")) << "[Event \"e\"]\n\n1. e4 e5 *\n";
    const std::string cases[] = {
        "book --probes 0",
        "book --probes abc",
        "book --probes 99999999999999999999",
        "book --probes",
        "book --file " + tmp.path(),
        "book --file " + tmp.file("missing.bin"),
        "perft --depth abc",
        "perft --depth 0",
        "perft --threads 100000",
        "perft --fen \"4k3/8/8/8/8/8/8/3KK3 w - - 0 1\" --depth 2",
        "perft --fen \"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1\" --depth 2",
        "perft --bogus",
        "pgn",
        "pgn --file " + tmp.path(),
        "pgn --file " + tmp.file("g.pgn") + " --flags x",
        "pgn --file " + tmp.file("g.pgn") + " --flags 256",
        "syzygy-probe --positions 0",
        "syzygy-probe --path " + tmp.file("none"),
        "tour --players abc",
        "tour --concurrency 0",
        "tour --time -1",
        "tour --what",
        "playingfile --players 1",
        "playingfile --plies abc",
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args);
        BenchRun r = bench(args);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_NE(r.out.find("usage: qvg-bench"), std::string::npos) << r.out;
    }
}

TEST(BenchArgs, PgnJobCountsAndPlacesFailedGames)
{
    qvgtest::TempDir tmp;
    std::string text = "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n"
                       "[Event \"b\"]\n\n1. e4 e5 2. Nf3";
    const size_t nul = text.size();
    text += std::string(1, '\0') + " Nc6 3. Bb5 a6 4. Ba4 Nf6 *\n\n";
    text += "[Event \"c\"]\n[FEN \"4k3/8/8/8/8/8/8/3KK3 w - - 0 1\"]\n\n1. Kc2 Kd7 *\n";
    std::ofstream(tmp.file("bad.pgn"), std::ios::binary) << text;
    BenchRun r = bench("pgn --file " + tmp.file("bad.pgn"));
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("games: 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("failed_games: 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error: game 2 at byte " + std::to_string(nul) + ": a zero byte"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Error: game 3 at byte"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("impossible start position: 2 white kings"), std::string::npos) << r.out;
}

TEST(BenchArgs, PlayingFileJobPrintsItsFigures)
{
    BenchRun r = bench("playingfile --players 12 --plies 6");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("records: 66"), std::string::npos) << r.out;
    for (const char* key : {"whole_write_ms: ", "all_changed_copy_lock_ms: ", "one_changed_write_ms: ",
                            "one_changed_copy_lock_ms: ", "none_changed_copy_lock_ms: ", "longest_records_wait_ms: "}) {
        EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
    }
}
