// Probes from many threads while the tables are registered again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "book/syzygy/syzygytablebase.h"
#include "common/testdata.h"
#include "syzygy/syzygyhelper.h"

using namespace Tablebase;

namespace {

using TB = SyzygyTablebase;

// Eight threads replay positions whose answers were taken beforehand, while this thread swaps the
// registered tables under them. An answer that differs from the recorded one counts as wrong, a
// refused probe only as failed. The random seed is fresh, so the positions differ from run to run.
TEST(SyzygyThreads, ProbesDuringReRegistrationStayCorrect)
{
    QVG_REQUIRE_DATA("syzygy", dir);
    TB::tb_init(dir);
    std::vector<std::string> tables = syzygytest::tablesIn(dir);
    std::mt19937_64 rng(std::random_device{}());
    struct Known {
        syzygytest::TestPos p;
        unsigned wdl;
        unsigned root;
    };
    std::vector<Known> known;
    for (size_t i = 0; known.size() < 400; ++i) {
        syzygytest::TestPos p;
        if (!syzygytest::randomPosition(rng, tables[i % tables.size()], &p)) continue;
        unsigned w = TB::tb_probe_wdl_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                           p.pawns, p.ep, p.turn);
        unsigned r = TB::tb_probe_root_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                            p.pawns, p.rule50, p.ep, p.turn, nullptr);
        // An ASSERT returns from the test at once, which must not happen between starting and
        // joining the threads: destroying a joinable std::thread ends the process.
        ASSERT_NE(w, TB_RESULT_FAILED);
        known.push_back({p, w, r});
    }

    std::atomic<bool> stop{false};
    std::atomic<long> probes{0}, wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Start offsets 0, 37 and so on up to 259 spread the threads over the list, which is
            // only read from here on and so needs no lock.
            size_t i = size_t(t) * 37;
            while (!stop.load()) {
                const Known& k = known[i++ % known.size()];
                const auto& p = k.p;
                // Positions passed over here count neither as probes nor as failures.
                if (p.count() > TB::TB_LARGEST) continue;
                unsigned w = TB::tb_probe_wdl_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops,
                                                   p.knights, p.pawns, p.ep, p.turn);
                TbRootMoves moves;
                int ok = TB::tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                               p.pawns, 0, 0, p.ep, p.turn, true, true, &moves);
                unsigned r = TB::tb_probe_root_impl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops,
                                                    p.knights, p.pawns, p.rule50, p.ep, p.turn, nullptr);
                ++probes;
                // A probe may fail while no tables are registered, but an
                // answer is always the right one.
                if (w == TB_RESULT_FAILED || r == TB_RESULT_FAILED || !ok) {
                    ++failed;
                    continue;
                }
                if (w != k.wdl || r != k.root) ++wrong;
            }
        });

    // Re-register: the same folder under another list text, an empty list,
    // and single tables from the "downloader".
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int rounds = 0;
    // Runs until both 1.5 seconds and six rounds are over, so a slow machine still goes twice
    // through the three list texts below.
    while (std::chrono::steady_clock::now() < until || rounds < 6) {
        TB::tb_init(rounds % 3 == 0 ? dir + ":" : rounds % 3 == 1 ? dir : "<empty>");
        TB::tbInit("KRvK");
        TB::tbInit("KPvKP");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++rounds;
    }
    stop = true;
    for (auto& th : threads) th.join();
    // Done after the join, so the folder's tables are registered again when the test ends.
    TB::tb_init(dir);
    EXPECT_EQ(wrong.load(), 0);
    // Each failure is also a probe, so this asks for at least one pass in which all three calls
    // answered.
    EXPECT_GT(probes.load(), failed.load());
    EXPECT_GE(rounds, 6);
}

}  // namespace
