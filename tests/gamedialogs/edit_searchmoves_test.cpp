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

class SearchMovesTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        if (!stockfish.start(dir.file("engines.log"))) GTEST_SKIP() << "stockfish not installed";
        savedRecord = gameMng.timeControllerRecord;
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        gameMng.timeControllerRecord = quorvel::TimeControllerRecord();
        gameMng.timeControllerRecord.multimode = quorvel::MultiType::single;
        gameMng.timeControllerRecord.timeController.mode = quorvel::TimeControlMode::depth;
        gameMng.timeControllerRecord.timeController.depth = 6;
    }
    void TearDown() override
    {
        if (game) gameMng.returnGame(game);
        game = nullptr;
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
    window.game = game;
    game->kickStart();
    // A new game waits paused for the user once both players are ready.
    ASSERT_TRUE(waitUntil([this] { return game->getState() == quorvel::GameState::pausing; }, 30000))
        << int(game->getState());
    {
        ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
        auto list = dlg.findChild<QListWidget*>("listWidget");
        ASSERT_EQ(list->count(), 20);
        for (int i = 0; i < list->count(); i++) {
            if (list->item(i)->text().endsWith(") e4")) list->item(i)->setCheckState(Qt::Unchecked);
        }
        dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    game->flipPause();
    ASSERT_TRUE(waitUntil([this] { return plies(game->getBoard()) == 1; }, 60000));

    const QStringList goes = linesWith("< go ");
    ASSERT_FALSE(goes.isEmpty());
    const QString go = goes.first();
    ASSERT_TRUE(go.contains(" searchmoves ")) << go.toStdString();
    const QStringList limited = go.section(" searchmoves ", 1).split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(limited.size(), 19) << go.toStdString();
    EXPECT_FALSE(limited.contains("e2e4"));
    EXPECT_TRUE(limited.contains("d2d4"));
    const quorvel::Hist first = quorvel::lastRecord(game->getBoard());
    EXPECT_FALSE(first.move.from == 52 && first.move.dest == 36) << "Stockfish played e2e4";

    // The limit ends with that move: the reply gets a search of every move.
    std::vector<quorvel::Move> excluded;
    std::vector<std::string> included;
    game->getPlayer(Side::white)->getSearchMoves(excluded, included);
    EXPECT_TRUE(excluded.empty() && included.empty());
    std::unique_ptr<quorvel::BoardCore> copy(quorvel::Game::cloneBoardFrom(game->getBoard()));
    std::vector<quorvel::MoveFull> replies;
    copy->genLegal(replies, copy->side, -1, -1, 0);
    ASSERT_FALSE(replies.empty());
    game->getPlayer(Side::black)->humanMove(replies.front());
    ASSERT_TRUE(waitUntil([this] { return linesWith("< go ").size() >= 2; }, 60000));
    EXPECT_FALSE(linesWith("< go ").at(1).contains("searchmoves")) << linesWith("< go ").at(1).toStdString();
}

}  // namespace
