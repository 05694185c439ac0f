// The inclusive moves dialog against Stockfish: e2e4 unticked before the
// engine's first move gives a "go" line with the other nineteen moves after
// "searchmoves", another first move, and no limit after that move.
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include "common/stockfishlog.h"
#include "dialogs/moves/exclusivemovedialog.h"
#include "engine/player/player.h"
#include "core/board/lockedreads.h"
#include "gamedialogsfixture.h"

namespace {

using gamedialogstest::GameDialogFixture;
using gamedialogstest::waitUntil;
using quorvel::Side;

// Plays real games between Stockfish and a human and judges the dialog by the lines the engine was
// sent, which StockfishWithLog keeps. The order is fixed: create the game, make it the window's
// game, start it, wait for the pause, tick moves in the dialog, then end the pause so that the
// search begins. SetUp gives the shared gameMng a short depth limit, and TearDown hands back the
// game and restores the earlier time control. Engine moves arrive asynchronously, so the tests
// wait for a state or a ply count with a time limit.
class SearchMovesTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        // GTEST_SKIP returns from SetUp at once. The test body is not run, but TearDown is, with
        // game still null.
        if (!stockfish.start(dir.file("engines.log"))) GTEST_SKIP() << "stockfish not installed";
        savedRecord = gameMng.timeControllerRecord;
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        gameMng.timeControllerRecord = quorvel::TimeControllerRecord();
        gameMng.timeControllerRecord.multimode = quorvel::MultiType::single;
        gameMng.timeControllerRecord.timeController.mode = quorvel::TimeControlMode::depth;
        // A fixed small depth makes each search end by itself, without a clock in the go line's
        // way.
        gameMng.timeControllerRecord.timeController.depth = 6;
    }
    void TearDown() override
    {
        // game is null here when the test was skipped or has already returned it; otherwise a test
        // left early by a failed ASSERT has its game returned here.
        if (game) gameMng.returnGame(game);
        game = nullptr;
        // The window must not keep a pointer to a game that has been handed back while the base
        // class tears down.
        window.game = nullptr;
        GameDialogFixture::TearDown();
        gameMng.timeControllerRecord = savedRecord;
    }

    QStringList linesWith(const QString& text) const { return stockfish.linesWith(text); }

    qvgtest::StockfishWithLog stockfish;
    quorvel::TimeControllerRecord savedRecord;
    quorvel::Game* game = nullptr;
};

TEST_F(SearchMovesTest, StockfishSearchesOnlyTheTickedMovesForOneMove)
{
    game = gameMng.createMatch(quorvel::ChessVariant::standard, quorvel::GameType::normal, 4711, 4711,
                               quorvel::Game::NewGameType::plain, "Stockfish", "hm::Human", 0, 0, std::string(), {},
                               nullptr, &gameMng.timeControllerRecord);
    ASSERT_NE(game, nullptr);
    // The dialog is constructed with null arguments, so the window's game has to be set before it
    // opens.
    window.game = game;
    game->kickStart();
    // A new game waits paused for the user once both players are ready.
    ASSERT_TRUE(waitUntil([this] { return game->getState() == quorvel::GameState::pausing; }, 30000))
        << int(game->getState());
    {
        ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
        auto list = dlg.findChild<QListWidget*>("listWidget");
        // The start position has 20 legal moves, 16 by pawns and 4 by knights; without e4 there
        // remain the 19 expected after "searchmoves".
        ASSERT_EQ(list->count(), 20);
        for (int i = 0; i < list->count(); i++) {
            if (list->item(i)->text().endsWith(") e4")) list->item(i)->setCheckState(Qt::Unchecked);
        }
        dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Only now may the engine think: the choice must be stored before the go line is sent.
    game->flipPause();
    ASSERT_TRUE(waitUntil([this] { return plies(game->getBoard()) == 1; }, 60000));

    const QStringList goes = linesWith("< go ");
    ASSERT_FALSE(goes.isEmpty());
    const QString go = goes.first();
    ASSERT_TRUE(go.contains(" searchmoves ")) << go.toStdString();
    // section with index 1 takes what follows the separator, so the depth part before it is not
    // counted among the moves.
    const QStringList limited = go.section(" searchmoves ", 1).split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(limited.size(), 19) << go.toStdString();
    EXPECT_FALSE(limited.contains("e2e4"));
    EXPECT_TRUE(limited.contains("d2d4"));
    const quorvel::Hist first = quorvel::lastRecord(game->getBoard());
    // Squares count from a8 = 0 along the rows, so e2 is 6 * 8 + 4 = 52 and e4 is 4 * 8 + 4 = 36.
    EXPECT_FALSE(first.move.from == 52 && first.move.dest == 36) << "Stockfish played e2e4";

    // The limit ends with that move: the reply gets a search of every move.
    std::vector<quorvel::Move> excluded;
    std::vector<std::string> included;
    game->getPlayer(Side::white)->getSearchMoves(excluded, included);
    EXPECT_TRUE(excluded.empty() && included.empty());
    // Legal replies are generated on a private copy, which leaves the running game's board alone.
    std::unique_ptr<quorvel::BoardCore> copy(quorvel::Game::cloneBoardFrom(game->getBoard()));
    std::vector<quorvel::MoveFull> replies;
    copy->genLegal(replies, copy->side, -1, -1, 0);
    ASSERT_FALSE(replies.empty());
    // Any legal reply will do; it only has to make Stockfish search a second time.
    game->getPlayer(Side::black)->humanMove(replies.front());
    ASSERT_TRUE(waitUntil([this] { return linesWith("< go ").size() >= 2; }, 60000));
    EXPECT_FALSE(linesWith("< go ").at(1).contains("searchmoves")) << linesWith("< go ").at(1).toStdString();
}

// Castling in a Chess960 game (king takes its own rook) and an
// under-promotion: the only ticked move reaches Stockfish after
// "searchmoves" in the notation of the game's position line, and is played.
TEST_F(SearchMovesTest, StockfishPlaysTheOneTickedCastlingOrPromotion)
{
    // Castling is written as the king moving to its own rook's square: from e1 = 60 to h1 = 63 or
    // b1 = 57. The promotion goes from a7 = 8 to a8 = 0.
    const struct {
        const char* label;
        quorvel::ChessVariant variant;
        const char* fen;
        const char* only;   // coordinate text of the one ticked move
        int from, dest;
    } cases[] = {
        {"Chess960 O-O", quorvel::ChessVariant::chess960, "1r2k2r/pppppppp/8/8/8/8/PPPPPPPP/1R2K2R w HBhb - 0 1",
         "e1h1", 60, 63},
        {"Chess960 O-O-O", quorvel::ChessVariant::chess960, "1r2k2r/pppppppp/8/8/8/8/PPPPPPPP/1R2K2R w HBhb - 0 1",
         "e1b1", 60, 57},
        {"promotion to a knight", quorvel::ChessVariant::standard, "8/P6k/8/8/8/8/6K1/8 w - - 0 1", "a7a8n", 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        game = gameMng.createMatch(c.variant, quorvel::GameType::normal, 4712, 4712,
                                   quorvel::Game::NewGameType::plain, "Stockfish", "hm::Human", 0, 0, c.fen, {},
                                   nullptr, &gameMng.timeControllerRecord);
        ASSERT_NE(game, nullptr);
        window.game = game;
        // The log goes on through all three cases, so the number of earlier go lines is also the
        // index of this case's first one.
        const int goesBefore = linesWith("< go ").size();
        game->kickStart();
        ASSERT_TRUE(waitUntil([this] { return game->getState() == quorvel::GameState::pausing; }, 30000))
            << int(game->getState());
        {
            ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
            std::unique_ptr<quorvel::BoardCore> copy(quorvel::Game::cloneBoardFrom(game->getBoard()));
            std::vector<quorvel::MoveFull> moves;
            copy->genLegal(moves, copy->side, -1, -1, 0);
            auto list = dlg.findChild<QListWidget*>("listWidget");
            ASSERT_EQ(list->count(), static_cast<int>(moves.size()));
            int kept = 0;
            for (int i = 0; i < list->count(); i++) {
                // Row i of the list is taken to be move i of genLegal, which is why the sizes are
                // compared before anything is indexed.
                const bool only = copy->toString_coordinate(moves[static_cast<size_t>(i)]) == c.only;
                kept += only;
                list->item(i)->setCheckState(only ? Qt::Checked : Qt::Unchecked);
            }
            // If no move had the expected text, all rows would be unticked and the rest would test
            // something else.
            ASSERT_EQ(kept, 1);
            dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            ASSERT_EQ(dlg.result(), QDialog::Accepted);
        }
        game->flipPause();
        ASSERT_TRUE(waitUntil([this] { return plies(game->getBoard()) == 1; }, 60000));
        const QStringList goes = linesWith("< go ");
        ASSERT_GT(goes.size(), goesBefore);
        // endsWith also shows that no second move follows the ticked one.
        EXPECT_TRUE(goes.at(goesBefore).endsWith(QString(" searchmoves ") + c.only)) << goes.at(goesBefore).toStdString();
        const quorvel::Hist first = quorvel::lastRecord(game->getBoard());
        EXPECT_EQ(first.move.from, c.from);
        EXPECT_EQ(first.move.dest, c.dest);
        if (c.variant == quorvel::ChessVariant::standard) {
            EXPECT_EQ(first.move.promotion, quorvel::KNIGHT);
        }
        // Each round returns its own game, since TearDown sees only the last pointer.
        gameMng.returnGame(game);
        game = nullptr;
        window.game = nullptr;
    }
}

}  // namespace
