// The online panels' base: the game log both clients append to, and the
// registration of the panel's game listener with both game managers.
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "common/settingsfixture.h"
#include "core/board/chessboard.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "ics/remote/remotebasewidget.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

// Moves are played in list order on one board, so each pair must be legal for the side to move
// after the pairs before it. A refused move fails the test, yet the game is still returned with
// the moves made so far.
std::unique_ptr<Game> playedGame(const std::vector<std::pair<const char*, const char*>>& moves)
{
    GameConfig config;
    GameCallback bundle;
    auto game = std::make_unique<Game>(ChessVariant::standard, GameType::normal, 0, 5, nullptr, nullptr,
                                       TimeControllerRecord(), 0, 0, config, bundle);
    game->setStartup("", {});
    game->newGame(Game::NewGameType::plain);
    for (const auto& [from, to] : moves) {
        EXPECT_TRUE(game->getBoard()->checkMake(chessCoordinateStringToPos(from), chessCoordinateStringToPos(to), 0));
    }
    return game;
}

// A file that cannot be opened reads as empty, just like a file with nothing in it.
QByteArray fileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RemoteBase : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines below use its settings and dir. logGame
        // takes no settings argument, so the tests steer it through the global instance, which
        // must be this same object.
        SettingsFixture::SetUp();
        ASSERT_EQ(Settings::instance, settings.get());
        settings->log_game_mode = true;
        settings->log_game_path = QString::fromStdString(dir.file("online.pgn"));
    }
};

TEST_F(RemoteBase, GamesAreAppendedInOrderOnlyWhenLoggingIsOn)
{
    const auto first = playedGame({{"e2", "e4"}, {"e7", "e5"}});
    const auto second = playedGame({{"d2", "d4"}});
    const std::string log = dir.file("online.pgn");

    // Three reasons not to log are tried one at a time: logging off, an empty path, no game. The
    // other conditions are put right before each call, so that one reason alone explains the empty
    // text.
    settings->log_game_mode = false;
    EXPECT_EQ(RemoteBaseWidget::logGame(first.get(), "freechess.org"), "");
    settings->log_game_mode = true;
    settings->log_game_path.clear();
    EXPECT_EQ(RemoteBaseWidget::logGame(first.get(), "freechess.org"), "");
    settings->log_game_path = QString::fromStdString(log);
    EXPECT_EQ(RemoteBaseWidget::logGame(nullptr, "Lichess"), "");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(log)));

    const std::string a = RemoteBaseWidget::logGame(first.get(), "freechess.org");
    const std::string b = RemoteBaseWidget::logGame(second.get(), "Lichess");
    // The game was never ended, so its moves are followed by "*"; the leading newline pins the
    // moves to the start of a line.
    ASSERT_NE(a.find("\ne4 e5 *"), std::string::npos) << a;
    ASSERT_NE(b.find("\nd4 *"), std::string::npos) << b;
    const QByteArray text = fileText(log);
    // Index 0 puts the first game at the very start of the file, and an index above 0 puts the
    // second behind it; a missing text gives -1 and fails both checks.
    EXPECT_EQ(text.indexOf(QByteArray::fromStdString(a)), 0);
    EXPECT_GT(text.indexOf(QByteArray::fromStdString(b)), 0);
    EXPECT_FALSE(text.contains("freechess.org"));

    // A log that cannot be written says why; the text is still given.
    std::string why = "stale";
    // A successful write must clear an old message. This call also appends the first game again,
    // which makes it the log's third.
    EXPECT_FALSE(RemoteBaseWidget::logGame(first.get(), "Lichess", &why).empty());
    EXPECT_TRUE(why.empty());
    settings->log_game_path = QString::fromStdString(dir.file("no-such-folder/online.pgn"));
    EXPECT_EQ(RemoteBaseWidget::logGame(first.get(), "Lichess", &why), a);
    EXPECT_FALSE(why.empty());
    settings->log_game_path = QString::fromStdString(log);

    // A reader of PGN takes both games back.
    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    // Without the program the test ends here as passed. With it, three games are expected: first,
    // second and first again, as the failed write added none.
    if (pgnExtract.empty()) return;
    QProcess reader;
    reader.start(QString::fromStdString(pgnExtract), {"-o", "/dev/null", QString::fromStdString(log)});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0);
    EXPECT_TRUE(reader.readAllStandardError().contains("3 games matched out of 3."));
}

TEST_F(RemoteBase, TheListenerIsRegisteredOnceAndRemovedWithThePanel)
{
    // Kept outside the block because the id is still needed once the panel is gone.
    int listener = 0;
    {
        RemoteBaseWidget panel;
        listener = panel.listenerId;
        int calls = 0;
        panel.gameEventListener = [&calls](const Game*, GameEvent, const MoveFull&) { calls++; };
        panel.callback_add();
        EXPECT_TRUE(gameMng.gameCallback.hasHapendedEvent(listener));
        EXPECT_TRUE(tourMng.gameCallback.hasHapendedEvent(listener));
        // A second add keeps the first listener.
        panel.gameEventListener = nullptr;
        // Exactly one call must follow the event: a replaced listener would leave the count at 0,
        // a doubled one would bring it to 2.
        panel.callback_add();
        gameMng.gameCallback.hasEvent(nullptr, GameEvent::moveMade, MoveFull());
        EXPECT_EQ(calls, 1);
        panel.callback_remove();
        EXPECT_FALSE(gameMng.gameCallback.hasHapendedEvent(listener));
        EXPECT_FALSE(tourMng.gameCallback.hasHapendedEvent(listener));
        panel.gameEventListener = [](const Game*, GameEvent, const MoveFull&) {};
        // The panel is left registered on purpose, so the checks after the block test the removal
        // done by its destructor.
        panel.callback_add();
        EXPECT_TRUE(tourMng.gameCallback.hasHapendedEvent(listener));
    }
    EXPECT_FALSE(gameMng.gameCallback.hasHapendedEvent(listener));
    EXPECT_FALSE(tourMng.gameCallback.hasHapendedEvent(listener));
}

// The listener runs on a game's thread; a panel destroyed meanwhile must
// wait for that call to return and hear nothing afterwards.
TEST_F(RemoteBase, APanelGoesOnlyAfterTheListenerCallInProgressReturned)
{
    auto* panel = new RemoteBaseWidget;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inCall{false};
    std::atomic<int> calls{0};
    std::atomic<bool> returnedBeforeDestructor{false};
    panel->gameEventListener = [&](const Game*, GameEvent, const MoveFull&) {
        // Only the first call signals and waits, since setting a promise twice throws. The
        // ten-second limit keeps a missing release from blocking the thread for ever.
        if (calls++ == 0) {
            inCall = true;
            entered.set_value();
            released.wait_for(std::chrono::seconds(10));
            inCall = false;
        }
    };
    panel->callback_add();
    std::thread game([] { gameMng.gameCallback.hasEvent(nullptr, GameEvent::moveMade, MoveFull()); });
    // Deleting before the listener has been entered would test nothing, so the test waits for it
    // here.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The release needs its own thread because the delete below should block this one. The 100 ms
    // let the delete begin while the call is still held.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.set_value();
    });
    delete panel;
    // Had the delete returned early, the listener would still be waiting and inCall would be true.
    returnedBeforeDestructor = !inCall;
    game.join();
    releaser.join();
    EXPECT_TRUE(returnedBeforeDestructor);
    // A listener still registered would raise the count to 2.
    gameMng.gameCallback.hasEvent(nullptr, GameEvent::moveMade, MoveFull());
    EXPECT_EQ(calls, 1);
}

}  // namespace
