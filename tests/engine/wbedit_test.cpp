// Set-up positions for WinBoard engines without "setboard": the edit command
// sequence, its warnings, and fairymax playing on from a middlegame.
#include <algorithm>
#include <csignal>
#include <mutex>

#include <gtest/gtest.h>

#include "core/board/boardcore.h"
#include "enginetesthelper.h"
#include "engine/wb/wbengine.h"
#include "common/testdata.h"

using namespace quorvel;
using enginetest::TestGame;
using enginetest::tickUntil;

namespace {

Config wbConfig(const std::string& name, const std::string& command, std::vector<std::string> args)
{
    Config c;
    c.name = name;
    c.protocol = Protocol::wb;
    c.command = command;
    c.initStrings = std::move(args);
    return c;
}

// Matches only lines that start with the prefix: rfind with position 0 can succeed at index 0
// alone, so a line with "Warning: " further in is not collected.
std::vector<std::string> warnings(const TestGame& game)
{
    std::vector<std::string> out;
    for (const auto& l : game.lines(LogType::system)) {
        if (l.rfind("Warning: ", 0) == 0) out.push_back(l);
    }
    return out;
}

// Ends the engines and proves that their processes are gone. It blocks for up to five seconds and
// must run while the engines still exist, so each test calls it before they leave scope.
void quitAll(const std::vector<WbEngine*>& engines)
{
    std::vector<int> pids;
    for (auto e : engines) {
        // The pid is read before quit(), so the process can still be probed by number after the
        // engine has let go of it.
        pids.push_back(e->getPid());
        e->quit();
    }
    std::vector<Player*> players(engines.begin(), engines.end());
    EXPECT_TRUE(tickUntil(players, [&] {
        return std::all_of(engines.begin(), engines.end(),
                           [](WbEngine* e) { return e->isSafeToDelete() && !e->isLauncherRunning(); });
    }, 5000));
    // Signal 0 delivers nothing and only asks whether the process exists. A child that has exited
    // but was not reaped would still be found. Pids of 0 or below are skipped because kill() takes
    // them as process groups.
    for (int pid : pids) EXPECT_TRUE(pid <= 0 || ::kill(pid, 0) != 0) << pid;
}

}  // namespace

TEST(WbEdit, SetUpLinesByDeclaredFeatures)
{
    struct Case {
        const char* features;
        const char* fen;
        bool playE4;                        // a move made after the start position
        std::vector<std::string> lines;     // from "new" on; empty: "setboard" is expected
        const char* warning;                // part of the one warning line, or none
    };
    // The edit rows with Black to move expect a2a3 first: after "new" White is on move, so one
    // White move passes the turn, and the edit then replaces the pieces. Edit lists only pieces,
    // so rights that differ from what kings and rooks at home suggest need a warning: Kq warns,
    // KQkq does not, and K with a lone rook on h1 warns only about d3. The last row declares no
    // setboard feature at all and still expects "setboard".
    const Case cases[] = {
        {"setboard=0", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", true,
         {"new", "force", "edit", "#", "Pe2", "Ke1", "c", "Ke8", ".", "force", "e2e4", "level 0 60 0", "sd 3"}, nullptr},
        {"setboard=0 usermove=1", "4k3/8/8/8/3Pp3/8/8/4K2R b K d3 0 1", false,
         {"new", "force", "usermove a2a3", "edit", "#", "Pd4", "Ke1", "Rh1", "c", "Ke8", "Pe4", ".", "level 0 60 0", "sd 3"},
         "cannot show the en-passant square d3"},
        {"setboard=0", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", false,
         {"new", "force", "edit", "#", "Ra1", "Ke1", "Rh1", "c", "Ra8", "Ke8", "Rh8", ".", "level 0 60 0", "sd 3"},
         "cannot show the castling rights Kq"},
        {"setboard=0", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false,
         {"new", "force", "a2a3", "edit", "#", "Ra1", "Ke1", "Rh1", "c", "Ra8", "Ke8", "Rh8", ".", "level 0 60 0", "sd 3"}, nullptr},
        {"setboard=1", "4k3/8/8/8/3Pp3/8/8/4K2R b K d3 0 1", false, {}, nullptr},
        {"myname=plain", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.features) + " / " + c.fen);
        TestGame game(ChessVariant::standard, c.fen);
        // The board must give back the same FEN text, as the expected "setboard" line below is
        // built from c.fen character for character.
        ASSERT_EQ(game.board->getStartingFen(), c.fen);
        game.setTimeControl(TimeControlMode::depth, 3);
        if (c.playE4) {
            // Squares count from a8 = 0 along the ranks: e2 is 6 * 8 + 4 = 52 and e4 is 4 * 8 + 4
            // = 36.
            ASSERT_TRUE(game.makeMove(Move(52, 36, 0)));
        }
        const std::string script = std::string("read a; read b; echo 'feature ") + c.features
            + " done=1'; while read l; do case \"$l\" in quit) exit 0;; esac; done";
        WbEngine e(wbConfig("shell", "/bin/sh", {"-c", script}));
        e.startupDelay = 0;
        game.attach(&e);
        e.kickStart();
        ASSERT_TRUE(tickUntil({&e}, [&] { return e.getState() >= PlayerState::ready; }, 5000));
        e.newGame();
        // No tick comes between newGame() and this check, so the set-up lines are expected in the
        // log at once.
        ASSERT_EQ(e.getState(), PlayerState::playing);

        const auto sent = game.lines(LogType::sent);
        const auto from = std::find(sent.begin(), sent.end(), "new");
        ASSERT_NE(from, sent.end());
        // Dropping what precedes "new" keeps the handshake out of the comparison. The rest must
        // match in full, so an extra or reordered line fails too.
        const std::vector<std::string> tail(from, sent.end());
        const std::vector<std::string> expected
            = c.lines.empty() ? std::vector<std::string>{"new", std::string("setboard ") + c.fen, "level 0 60 0", "sd 3"} : c.lines;
        EXPECT_EQ(tail, expected);
        const auto warned = warnings(game);
        if (c.warning) {
            ASSERT_EQ(warned.size(), 1u);
            EXPECT_NE(warned[0].find(c.warning), std::string::npos) << warned[0];
        } else {
            // The streamed text is evaluated only when the check fails, and then the vector has a
            // first element for front().
            EXPECT_TRUE(warned.empty()) << warned.front();
        }
        quitAll({&e});
    }
}

// Two fairymax engines (which declare setboard=0) play on from a middlegame
// with Black to move: each of their moves must be legal on the game's board.
TEST(WbEdit, FairymaxPlaysFromAMiddlegame)
{
    QVG_REQUIRE_PROGRAM("fairymax", fm);
    const std::string fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 9";
    const size_t maxPlies = 24;
    TestGame game(ChessVariant::standard, fen);
    ASSERT_EQ(game.board->getStartingFen(), fen);
    game.setTimeControl(TimeControlMode::depth, 3);
    WbEngine white(wbConfig("fm-white", fm, {})), black(wbConfig("fm-black", fm, {}));
    // Indexed by the board's side value, so Black is 0 and White is 1. Swapping them would send
    // each move back to the engine that made it.
    WbEngine* bySide[2] = {&black, &white};

    std::mutex m;
    bool over = false;
    int rejected = 0;
    // Drives the whole game: a received move is tried on the shared board, then passed to the
    // other engine, whose reply comes back here. The mutex guards the board and the flags against
    // the waiting test thread.
    game.onMove = [&](const enginetest::ReceivedMove& mv) {
        WbEngine* next = nullptr;
        std::string san;
        {
            std::lock_guard<std::mutex> guard(m);
            if (over) return;
            if (!game.makeMove(mv.move)) {
                ++rejected;
                over = true;
                return;
            }
            // Stops when the rules end the game or after 24 half-moves. The last move is then not
            // passed on, so neither engine is asked for another.
            if (!game.board->rule().isNone() || game.board->histList.size() >= maxPlies) {
                over = true;
                return;
            }
            next = bySide[static_cast<int>(game.board->side)];
            san = game.board->histList.back().moveString;
        }
        // Called after the lock is released: std::mutex is not recursive, so a move reported from
        // within these calls would otherwise deadlock.
        next->oppositeMadeMove(mv.move, san);
        next->go();
    };
    for (WbEngine* e : bySide) {
        e->startupDelay = 0;
        // Fairy-Max ends its features with done=1; on a loaded machine they
        // may come after the protocol's two seconds, and the warning for that
        // is no fault of the edit mode.
        e->protocolWaitMs = 20000;
        game.attach(e);
        e->kickStart();
    }
    // Waiting for the "setboard" key as well keeps at() below from throwing. The limit is shorter
    // than protocolWaitMs, so missing features fail here.
    ASSERT_TRUE(tickUntil({&white, &black}, [&] {
        return white.getState() >= PlayerState::ready && black.getState() >= PlayerState::ready &&
               white.getFeatureMap().count("setboard") && black.getFeatureMap().count("setboard");
    }, 8000));
    EXPECT_EQ(white.getFeatureMap().at("setboard"), "0");
    for (WbEngine* e : bySide) e->newGame();
    ASSERT_TRUE(tickUntil({&white, &black}, [&] {
        return white.getState() == PlayerState::playing && black.getState() == PlayerState::playing;
    }, 5000));
    // Only Black is started, as the FEN has Black to move; White's first go() comes from the
    // onMove callback.
    black.go();
    EXPECT_TRUE(tickUntil({&white, &black}, [&] {
        std::lock_guard<std::mutex> guard(m);
        return over;
    }, 40000));
    {
        std::lock_guard<std::mutex> guard(m);
        over = true;   // late moves after a failed wait change nothing
    }
    EXPECT_EQ(rejected, 0);
    // A game that the rules end early still passes if it reached 12 half-moves.
    EXPECT_GE(game.board->histList.size(), maxPlies / 2);

    for (WbEngine* e : bySide) {
        SCOPED_TRACE(e->getName());
        std::vector<std::string> sent, received;
        {
            std::lock_guard<std::mutex> guard(game.mutex);
            for (const auto& l : game.logs) {
                // Both engines write to one log, so their lines are told apart by name, which is
                // why the two configs need different names.
                if (l.name != e->getName()) continue;
                if (l.logType == LogType::sent) sent.push_back(l.line);
                if (l.logType == LogType::received) received.push_back(l.line);
            }
        }
        // Exactly one edit means the position was set up once and later moves were sent as moves.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "edit"), 1);
        // The one "a2a3" that hands Black the move comes before the edit; the
        // game itself may play a2a3 later.
        const auto edit = std::find(sent.begin(), sent.end(), "edit");
        EXPECT_EQ(std::count(sent.begin(), edit, "a2a3"), 1);
        EXPECT_TRUE(std::none_of(sent.begin(), sent.end(),
                                 [](const std::string& l) { return l.rfind("setboard", 0) == 0; }));
        for (const auto& l : received) {
            EXPECT_NE(l.rfind("Error", 0), 0u) << l;
            EXPECT_NE(l.rfind("Illegal", 0), 0u) << l;
        }
    }
    // This FEN has no castling rights and no en-passant square, so edit mode loses nothing and any
    // warning counts as a failure.
    for (const auto& w : warnings(game)) ADD_FAILURE() << w;
    quitAll({&white, &black});
}
