// qvg-bench refuses bad arguments with its usage and exit code 2, its PGN
// job says which game failed and where, and its playing-file job runs.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/testdata.h"

namespace {

// The result of one run. The code stays -1 when the program could not be started or was ended by a
// signal, so it can't be mistaken for a real exit code.
struct BenchRun {
    int code = -1;
    std::string out;   // standard output and error together
};

// Runs qvg-bench through the shell and collects what it prints. The arguments go into the command
// line as they are, so a value with spaces needs its own quotes, as the --fen cases have.
BenchRun bench(const std::string& args)
{
    BenchRun r;
    // A job that hangs is ended after 60 seconds; timeout then exits with 124, which fails the
    // checks for 0 and for 2 alike.
    std::string command = "timeout 60 " + qvgtest::builtFile(QVG_BENCH_PROGRAM) + " " + args + " 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
        // pclose gives a wait status and not the exit code, so it has to be taken apart first. The
        // output is read to its end before this, so the program can't block on a full pipe.
        int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

// The jobs qvg-bench lists in its usage.
std::set<std::string> listedJobs()
{
    std::set<std::string> names;
    // Without arguments the program prints its usage, and the job names are read from that text,
    // so no second list has to be kept here.
    std::istringstream lines(bench("").out);
    std::string line;
    bool inList = false;
    while (std::getline(lines, line)) {
        // Indented lines count only after the "jobs:" heading. The name runs from the third
        // character to the next space, so "  pgn  reads" would give "pgn"; in a line without a
        // further space it runs to the end.
        if (line == "jobs:") inList = true;
        else if (inList && line.rfind("  ", 0) == 0) names.insert(line.substr(2, line.find(' ', 2) - 2));
    }
    return names;
}

}  // namespace

// Every job refuses, before it starts any work, what does not fit its options:
// a word for a number, a number out of range, a missing value, an unknown option.
TEST(BenchArgs, EveryJobRefusesBadArgumentsWithItsUsageAndExitTwo)
{
    qvgtest::TempDir tmp;
    // A small valid game, so that a job which reads PGN has to refuse because of the other
    // argument and not because of the file.
    std::ofstream(tmp.file("g.pgn")) << "[Event \"e\"]\n\n1. e4 e5 *\n";
    const std::string pgn = tmp.file("g.pgn");
    // Maps each job to argument strings, each of which has to be refused by itself. An empty
    // string runs the job with no arguments, for jobs that can't do without some. An option at the
    // very end, such as "--probes", lacks its value, and 99999999999999999999 is too large for a
    // 64-bit number. A new job needs an entry here, or the comparison with the usage below fails.
    const std::map<std::string, std::vector<std::string>> cases = {
        {"bench-window", {"", "--command x --protocol zz", "--bogus"}},
        {"book-make", {"", "--file " + pgn + " --depth 0", "--file " + pgn + " --format txt", "--file " + pgn + " --cpu x"}},
        {"book-tree", {"--book " + tmp.file("none.bin"), "--book " + pgn + " --nodes 0"}},
        {"book-verify", {"--book " + tmp.file("none.bin") + " --engine /usr/games/stockfish --concurrency 0"}},
        {"coach", {"", "--movetime abc"}},
        {"computed-book", {"", "--method 2 --max-ply 2 --engine /usr/games/stockfish",
                           "--method 1 --max-ply 0 --engine /usr/games/stockfish"}},
        {"perft-window", {"--fen x --depth 0 --threads 1", "--depth 3 --threads abc"}},
        {"puzzles", {"", "--input " + pgn + " --engine /usr/games/stockfish --concurrency abc --depth 5 --verify 6"}},
        {"testsuite", {"", "--epd " + pgn + " --engines stockfish --concurrency 1",
                       "--epd " + pgn + " --engines stockfish --nodes 0 --concurrency 1"}},
        {"testsuite-load", {"--positions 0", "--positions abc"}},
        {"zlv-probe", {"", "--book " + tmp.file("none.zlv.db3") + " --probes 0", "--pgn " + pgn + " --threads abc"}},
        {"board-paint", {"--frames abc", "--frames 0", "--size 99", "--style 23", "--png"}},
        {"book", {"--probes 0", "--probes abc", "--probes 99999999999999999999", "--probes", "--file " + tmp.path(),
                  "--file " + tmp.file("missing.bin")}},
        {"charts", {"--plies x", "--paints 0", "--size 800", "--size 99x400", "--bogus"}},
        {"db-window", {"", "--db " + tmp.file("w.kelbo.db3") + " --games 10", "--db " + tmp.file("w.kelbo.db3") + " --games abc",
                       "--db " + tmp.file("w.kelbo.db3") + " --pgn-games 0", "--bogus"}},
        {"db-tree", {"", "--db " + tmp.file("t.kelbo.db3"), "--db " + tmp.file("t.kelbo.db3") + " --depth 0",
                     "--db " + tmp.file("t.kelbo.db3") + " --cpu abc", "--db " + tmp.file("t.kelbo.db3") + " --bogus"}},
        {"dialog-open", {"--png", "--bogus"}},
        {"download-item", {"--size-mb 0", "--rate-mb abc", "--bogus"}},
        {"game-download", {"--games 0", "--games abc"}},
        {"syzygy-download", {"--files 0", "--size-mb abc", "--bogus"}},
        {"syzygy-view", {"--seconds 0", "--seconds abc"}},
        {"enginelog", {"--lines abc", "--lines 99"}},
        {"gif-export", {"--plies 0", "--plies abc", "--height 10", "--height", "--gray 1"}},
        {"bot-game", {"--plies 0", "--games 5", "--stream-mb abc", "--bogus"}},
        {"ics-lines", {"--games 0", "--players abc", "--boards 5", "--boards", "--bogus"}},
        {"gamedb-append", {"--db " + tmp.file("a.kelbo.db3") + " --games 0 --file " + pgn,
                           "--db " + tmp.file("a.kelbo.db3") + " --count 0 --file " + pgn,
                           "--db " + tmp.file("a.kelbo.db3") + " --count x --file " + pgn,
                           "--db " + tmp.file("a.kelbo.db3"), "--file " + pgn}},
        {"gamedb-build", {"--file " + pgn + " --cpu 0", "--file " + pgn + " --cpu many", "--file " + tmp.path(),
                          "--cpu 2", "--file " + pgn + " --bogus"}},
        {"movelist", {"--plies abc", "--plies 19"}},
        {"net-link", {"--peers 0", "--lines abc", "--bogus"}},
        {"panels-flood", {"--seconds 0", "--step-ms abc", "--engine " + tmp.file("none")}},
        {"perft", {"--depth abc", "--depth 0", "--threads 100000",
                   "--fen \"4k3/8/8/8/8/8/8/3KK3 w - - 0 1\" --depth 2",
                   "--fen \"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1\" --depth 2", "--bogus"}},
        {"pgn", {"", "--file " + tmp.path(), "--file " + pgn + " --flags x", "--file " + pgn + " --flags 256"}},
        {"playingfile", {"--players 1", "--plies abc"}},
        {"prefs-open", {"--runs 0", "--runs abc", "--bogus"}},
        {"prefs-graphics", {"--steps abc", "--steps 0", "--bogus"}},
        {"pql", {"--db " + tmp.file("p.kelbo.db3") + " --query \"q = 3\" --cpu 0",
                 "--db " + tmp.file("p.kelbo.db3") + " --query \"q = 3\" --games 0",
                 "--db " + tmp.file("p.kelbo.db3") + " --query \"q = 3\" --games ten", "--query \"q = 3\""}},
        {"scene-flood", {"--seconds abc", "--seconds 3601"}},
        {"scene-play", {"--movetime 9", "--plies abc"}},
        {"syzygy-probe", {"--positions 0", "--path " + tmp.file("none")}},
        {"syzygy-checksum", {"", "--dir " + tmp.file("none"), "--dir " + tmp.path() + " --threads 0",
                             "--dir " + tmp.path() + " --threads x", "--dir " + tmp.path() + " --repeat 0",
                             "--dir " + tmp.path() + " --repeat 101"}},
        {"tour", {"--players abc", "--concurrency 0", "--time -1", "--time abc", "--games 0", "--what"}},
        {"tour-views", {"--engines 1", "--records abc", "--log-lines"}},
        {"window-close", {"--runs 0", "--runs abc"}},
        {"tree-eval", {"--depth 0", "--engines 9", "--bogus"}},
        {"tree-expand", {"", "--to 0", "--bogus"}},
        {"tree-file", {"--ply 7", "--share 2", "--bogus"}},
        {"tree-file-load", {"--bogus"}},
        {"tree-panel", {"--ply 1", "--ply 6", "--leaves 0", "--engines 9", "--seconds abc", "--bogus"}},
        {"tree-tools", {"", "--tree " + tmp.file("none.json"), "--ply 9", "--share 2", "--bogus"}},
        {"window-close-child", {"", "--bogus"}},
        {"window-start", {"--runs 1001", "--runs abc"}},
        {"window-start-child", {"", "--bogus"}},
    };
    const std::set<std::string> jobs = listedJobs();
    // With an empty list the first loop below would pass without checking anything, and the second
    // would report every entry as unknown, so the test stops here.
    ASSERT_FALSE(jobs.empty());
    // The two lists are compared in both directions: here a job without cases is reported, and in
    // the next loop a case whose job is not in the usage.
    for (const auto& job : jobs) EXPECT_TRUE(cases.count(job)) << "no bad-argument cases for the job " << job;
    for (const auto& entry : cases) {
        EXPECT_TRUE(jobs.count(entry.first)) << "not a job: " << entry.first;
        for (const auto& args : entry.second) {
            // Adds the command line to each failure message, since the same checks run for every
            // case.
            SCOPED_TRACE(entry.first + " " + args);
            BenchRun r = bench(entry.first + " " + args);
            // A run that was cut off gives 124 and one that crashed gives no 2 either, so only a
            // refusal passes.
            EXPECT_EQ(r.code, 2) << r.out;
            EXPECT_NE(r.out.find("qvg-bench " + entry.first + ": "), std::string::npos) << r.out;
            // The space after the name matters: without it the usage of "book-make" would also
            // pass for the job "book".
            EXPECT_NE(r.out.find("usage: qvg-bench " + entry.first + " "), std::string::npos) << r.out;
        }
    }
    // Nothing was made from the refused arguments.
    EXPECT_FALSE(std::ifstream(tmp.file("a.kelbo.db3")).good());
    // This is the path the pql cases name in --db; the file checked before it belongs to the
    // gamedb-append cases.
    EXPECT_FALSE(std::ifstream(tmp.file("p.kelbo.db3")).good());
}

TEST(BenchArgs, PgnJobCountsAndPlacesFailedGames)
{
    qvgtest::TempDir tmp;
    std::string text = "[Event \"a\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n"
                       "[Event \"b\"]\n\n1. e4 e5 2. Nf3";
    // The length of the text so far is the offset, counted from 0, of the zero byte added next,
    // and the error message has to name exactly that byte.
    const size_t nul = text.size();
    // The zero byte is made by count and character, because a string literal appended as text
    // would end at the zero and add nothing.
    text += std::string(1, '\0') + " Nc6 3. Bb5 a6 4. Ba4 Nf6 *\n\n";
    // The third game starts from a position with white kings on d1 and e1, so it fails at its
    // start position and not at a move.
    text += "[Event \"c\"]\n[FEN \"4k3/8/8/8/8/8/8/3KK3 w - - 0 1\"]\n\n1. Kc2 Kd7 *\n";
    // Binary mode writes the text byte for byte, so the offset taken above also holds in the file.
    std::ofstream(tmp.file("bad.pgn"), std::ios::binary) << text;
    BenchRun r = bench("pgn --file " + tmp.file("bad.pgn"));
    // Games that can't be read are reported and counted, yet the job itself still ends with 0.
    EXPECT_EQ(r.code, 0) << r.out;
    // The total includes the failed games: one good game and two bad ones make three.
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
    // Twelve players form 12 * 11 / 2 = 66 pairs, and the job reports one record for each.
    EXPECT_NE(r.out.find("records: 66"), std::string::npos) << r.out;
    // Only the labels are looked for, as the measured times differ from run to run.
    for (const char* key : {"whole_write_ms: ", "all_changed_copy_lock_ms: ", "one_changed_write_ms: ",
                            "one_changed_copy_lock_ms: ", "none_changed_copy_lock_ms: ", "longest_records_wait_ms: "}) {
        EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
    }
}

// The checksum job's synthetic table goes into a scratch folder of its own:
// the real tables of --dir stay as they were, and nothing is added there.
TEST(BenchArgs, SyzygyChecksumNeverWritesIntoItsFolder)
{
    QVG_REQUIRE_DATA("syzygy/KQvK.rtbw", kqvk);
    qvgtest::TempDir tmp;
    const std::string dir = tmp.file("tables");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    // Reads a whole file as raw bytes, so that a table can be copied and later compared exactly.
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string original = slurp(kqvk);
    std::ofstream(dir + "/KQvK.rtbw", std::ios::binary) << original;
    // The path of the second table comes from the first by changing its last letter: KQvK.rtbw
    // becomes KQvK.rtbz.
    std::ofstream(dir + "/KQvK.rtbz", std::ios::binary) << slurp(kqvk.substr(0, kqvk.size() - 1) + "z");
    const BenchRun r = bench("syzygy-checksum --dir " + dir + " --synthetic-mib 2");
    EXPECT_EQ(r.code, 0) << r.out;
    // Only the two copied tables are counted here; the synthetic one is not part of this number.
    EXPECT_NE(r.out.find("checked: 2"), std::string::npos) << r.out;
    // Comparing the content finds a table that was overwritten under its own name, which the count
    // of entries below would miss.
    EXPECT_EQ(slurp(dir + "/KQvK.rtbw"), original);
    // Names that begin with a dot are left out, which drops the entries "." and "..". If the
    // folder can't be opened the count stays 0, and the check for 2 fails.
    int entries = 0;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) entries += e->d_name[0] != '.';
        ::closedir(d);
    }
    EXPECT_EQ(entries, 2);
}
