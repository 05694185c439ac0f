// New games from the setup dialog between real engines of both protocols,
// from a typed start position: each plays to its end with the right result,
// and no engine process outlives its game.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <fstream>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "core/board/boardcore.h"
#include "enginesfixture.h"
#include "game/base/gametypes.h"
#include "game/model/game.h"
#include "setup/game/gamesetupdialog.h"
#include "setup/game/playerselectionwidget.h"
#include "setup/setuptesthelper.h"

using quorvel::Side;

namespace {

// Tests here share two globals, the engine list configMng and the manager gameMng. SetUp refills
// the first from the engines found on the machine and gives the second a fixed search limit, and
// TearDown takes down games, then processes, then the list. A test picks engines by name, has the
// dialog make the game, and then drives it through kickStart() and flipPause().
class GameEnginesTest : public setuptest::SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        qvgtest::installFileHooks();
        // The list is global, so entries left from elsewhere would still be found by named().
        // Clearing comes before the detected engines go in.
        quorvel::configMng.clear();
        for (const quorvel::Config& config : qvgtest::detectedEngines()) {
            // The list gets its own heap copy, because the loop variable refers into a container
            // that is gone once the loop ends.
            quorvel::configMng.insert(new quorvel::Config(config), true);
        }
        // A single control serves both sides. It limits the search by depth and not by clock, so a
        // slow machine can't lose a game on time.
        gameMng.timeControllerRecord.multimode = quorvel::MultiType::single;
        gameMng.timeControllerRecord.timeController.setup(quorvel::TimeControlMode::depth, 4, 0, 0, 0);
    }
    void TearDown() override
    {
        // The games go first since they run the engines, and the list is cleared after the wait so
        // that processes can still wind down before it. The wait's outcome is dropped here, which
        // is why the tests check the process count themselves.
        gameMng.removeAllGames();
        qvgtest::waitFor([] { return qvgtest::childProcesses() == 0; }, 10000);
        quorvel::configMng.clear();
        SetupFixture::TearDown();
    }
    // Returns the full name of the first listed engine that begins with the prefix, so a name with
    // a version behind it still matches. An empty string means no match, and callers have to test
    // for it before handing the name to the dialog.
    static std::string named(const std::string& prefix)
    {
        for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::ChessVariant::standard)) {
            // With a start position of 0, rfind() can match at the very front only. So "Stockfish"
            // doesn't pick up "Fairy-Stockfish".
            if (config->name.rfind(prefix, 0) == 0) return config->name;
        }
        return std::string();
    }
};

TEST_F(GameEnginesTest, EnginesOfBothProtocolsPlayATypedPositionToItsEnd)
{
    // Both positions are mate in one for the side to move: Qb1-b8 in the first, with the king on
    // g6 guarding g7 and h7, and the mirrored Qb8-b1 in the second. The result is counted from
    // White's side, so Black's mate is a loss.
    const struct {
        const char* white;
        const char* black;
        const char* fen;
        quorvel::ResultType result;
    } cases[] = {
        {"Stockfish", "Fairy-Max", "7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", quorvel::ResultType::win},
        {"Fairy-Max", "Fairy-Stockfish", "1q6/8/8/8/8/6k1/8/7K b - - 0 1", quorvel::ResultType::loss},
    };
    for (const auto& c : cases) {
        const std::string white = named(c.white), black = named(c.black);
        ASSERT_FALSE(white.empty() || black.empty()) << c.white << " / " << c.black << " not detected";
        GameSetupDialog d(false, QString());
        qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")
            ->setup(QString::fromStdString(white), QString(), QString(), QString(), Side::white);
        qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")
            ->setup(QString::fromStdString(black), QString(), QString(), QString(), Side::black);
        // The edit box starts unticked, so this click turns editing on before the position is
        // typed.
        qvgtest::formChild<QCheckBox>(d, "editCheckBox")->click();
        qvgtest::formChild<QLineEdit>(d, "fenLineEdit")->setText(c.fen);
        // This has to be set up before the click, since a modal box would hold click() until
        // someone answers it. Here no box is expected, and if one comes its text goes into the
        // failure message.
        auto box = qvgtest::answerMessageBox(QMessageBox::Ok);
        qvgtest::formChild<QPushButton>(d, "okBtn")->click();
        EXPECT_FALSE(box->seen) << box->text.toStdString();
        ASSERT_EQ(d.result(), QDialog::Accepted) << c.fen;
        quorvel::Game* game = d.createdGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getPlayer(Side::white)->getName(), white);
        EXPECT_EQ(game->getPlayer(Side::black)->getName(), black);
        // A new game waits, its engines ready, for the user's start on the board.
        game->kickStart();
        // flipPause() is meant to release a paused game, so the test first waits until the engines
        // are up and the game has come to rest in that state.
        ASSERT_TRUE(qvgtest::waitFor([game] { return game->getState() == quorvel::GameState::pausing; }, 30000));
        game->flipPause();
        // Stops the test on a timeout, as the result fields below mean nothing while the game
        // still runs.
        ASSERT_TRUE(qvgtest::waitFor([game] { return game->isGameOver(); }, 60000)) << c.fen;
        EXPECT_EQ(game->getBoard()->result.result, c.result) << c.fen;
        EXPECT_EQ(game->getBoard()->result.reason, quorvel::ReasonType::mate) << c.fen;
        EXPECT_EQ(game->getBoard()->getStartingFen(), c.fen);
    }
    // Checked in the test as well as waited for in TearDown, because here an engine that stays
    // alive makes the test fail.
    gameMng.removeAllGames();
    EXPECT_TRUE(qvgtest::waitFor([] { return qvgtest::childProcesses() == 0; }, 10000));
}

// An engine in a folder whose name has blanks, that dies when asked for its
// first move: the game ends, lost by that engine, and nothing is left running.
TEST_F(GameEnginesTest, AnEngineThatDiesMidGameLosesItAndTheGameEnds)
{
    // The folder and the script both have blanks in their names, so a command that was split at
    // blanks would not start the program.
    const std::string folder = dir.file("my engines");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string program = folder + "/dies on go.sh";
    {
        // The inner block ends the stream's life, so the script is flushed and closed before it is
        // run.
        std::ofstream script(program);
        // The script gets through the uci and isready exchange, so the game can reach its ready
        // state. Lines it doesn't know fall through the case without a reply, and the first line
        // that begins with "go" ends it with status 3.
        script << "#!/bin/sh\n"
                  "while read line; do\n"
                  "  case \"$line\" in\n"
                  "    uci) echo 'id name Dies On Go'; echo uciok ;;\n"
                  "    isready) echo readyok ;;\n"
                  "    go*) exit 3 ;;\n"
                  "    quit) exit 0 ;;\n"
                  "  esac\n"
                  "done\n";
    }
    // A file made by a stream has no execute permission, so it is given here.
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    auto* dies = new quorvel::Config();
    dies->name = dies->fullName = "Dies On Go";
    dies->protocol = quorvel::Protocol::uci;
    dies->command = program;
    dies->workingFolder = folder;
    dies->detailsPending = false;
    // The engine is put in the list before the dialog is built, so that its name can be picked
    // there.
    ASSERT_TRUE(quorvel::configMng.insert(dies, true));
    const std::string stockfish = named("Stockfish");
    ASSERT_FALSE(stockfish.empty());

    GameSetupDialog d(false, QString());
    qvgtest::formChild<PlayerSelectionWidget>(d, "m_whiteWidget")
        ->setup("Dies On Go", QString(), QString(), QString(), Side::white);
    qvgtest::formChild<PlayerSelectionWidget>(d, "m_blackWidget")
        ->setup(QString::fromStdString(stockfish), QString(), QString(), QString(), Side::black);
    qvgtest::formChild<QPushButton>(d, "okBtn")->click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    quorvel::Game* game = d.createdGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getPlayer(Side::white)->getName(), "Dies On Go");
    game->kickStart();
    ASSERT_TRUE(qvgtest::waitFor([game] { return game->getState() == quorvel::GameState::pausing; }, 30000));
    game->flipPause();
    ASSERT_TRUE(qvgtest::waitFor([game] { return game->isGameOver(); }, 60000));
    // The dying engine has White, so its defeat reads as a loss. It exits on the first request for
    // a move, which leaves the move list empty.
    EXPECT_EQ(game->getBoard()->result.result, quorvel::ResultType::loss);
    EXPECT_EQ(game->getBoard()->result.reason, quorvel::ReasonType::crash);
    EXPECT_TRUE(game->getBoard()->histList.empty());
    gameMng.removeAllGames();
    EXPECT_TRUE(qvgtest::waitFor([] { return qvgtest::childProcesses() == 0; }, 10000));
}

}  // namespace
