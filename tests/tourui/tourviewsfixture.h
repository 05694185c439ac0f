#pragma once
// The tournament docks on the offscreen platform: fresh settings, the event
// bus, a stand-in main window, and match records put straight into the
// program's tournament manager (emptied again after each test).
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "common/settingsfixture.h"
#include "core/board/boardcore.h"
#include "engine/pool/playermng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"

namespace tourviews {

struct TestWindow : NullWindowServices {
    QWidget widget;
    quorvel::Game* game = nullptr;
    std::vector<int> actions;
    std::vector<QString> opened;
    int allGamesShown = 0;
    QWidget* mainWidget() override { return &widget; }
    quorvel::Game* mainGame() override { return game; }
    void tourAction(int action) override { actions.push_back(action); }
    void showAllTourGames() override { allGamesShown++; }
    void newGameWithContent(int, const QString& content) override { opened.push_back(content); }
};

inline bool waitUntil(const std::function<bool()>& pred, int boundMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// After shutdownTour: ticks the manager here until its stopped games and
// their engines are deleted, so no engine thread outlives the test (nor
// the program's exit, where the thread checker would see it unjoined).
inline bool releaseTourGames()
{
    return waitUntil(
        [] {
            tourMng.tick();
            return tourMng.gameList_size() == 0 && tourMng.deletingGameList_size() == 0 &&
                   quorvel::playerMng.playerCount() == 0;
        },
        20000);
}

// The moves of a game in coordinate texts, as a finished game stores them.
inline std::vector<quorvel::Hist> playedMoves(const std::vector<std::string>& moves)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    for (const auto& text : moves) {
        const quorvel::Move m = board->moveFromString_coordinate(text, quorvel::moveFormat);
        EXPECT_TRUE(board->checkMake(m.from, m.dest, m.promotion)) << text;
    }
    return board->histList;
}

class ViewsFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (!stringLib) stringLib = new StringLib(qApp);
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        window = std::make_unique<TestWindow>();
        WindowServices::instance = window.get();
        clearTour();
        tourMng.type = quorvel::TourType::roundRobin;
        tourMng.variant = quorvel::ChessVariant::standard;
        tourMng.runningTourData.variant = quorvel::ChessVariant::standard;
    }
    void TearDown() override
    {
        clearTour();
        WindowServices::instance = nullptr;
        window.reset();
        bus.reset();
        SettingsFixture::TearDown();
    }

    static void clearTour()
    {
        tourMng.tourState = 0;
        {
            std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
            for (auto* r : tourMng.matchRecordList) delete r;
            tourMng.matchRecordList.clear();
            tourMng.engineStatsMap.clear();
        }
        std::lock_guard<std::mutex> lock(tourMng.statsMutex);
        tourMng.playerMap.clear();
        tourMng.playerNames.clear();
        tourMng.participantList.clear();
    }

    // A record with White `white`; completed when a result is given.
    static quorvel::MatchRecord* add(const std::string& white, const std::string& black,
                                     int32_t state = quorvel::MatchRecord::unplayed,
                                     quorvel::ResultType result = quorvel::ResultType::noresult,
                                     quorvel::ReasonType reason = quorvel::ReasonType::noreason)
    {
        auto* r = new quorvel::MatchRecord(white, black, false, 0, 0);
        r->state = state;
        r->result = quorvel::Result(result, reason);
        std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
        r->gameIdx = static_cast<int32_t>(tourMng.matchRecordList.size());
        tourMng.matchRecordList.push_back(r);
        return r;
    }

    static std::vector<std::string> order()
    {
        std::vector<std::string> names;
        for (const auto& row : tourMng.getMatchRecordRows()) names.push_back(row.players[1] + "-" + row.players[0]);
        return names;
    }

    std::unique_ptr<CustomEventMng> bus;
    std::unique_ptr<TestWindow> window;
};

}  // namespace tourviews
