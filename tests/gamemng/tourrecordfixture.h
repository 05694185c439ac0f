#pragma once
// Match-record fixtures for tests of the tournament manager's lists,
// reports and saved files: records in every state, built by hand.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/board/boardcore.h"
#include "engine/pool/playermng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "tests/game/tourfixture.h"

namespace qvgtour {

// The moves of a game given in coordinate texts, as a finished game stores
// them (move texts and pieces filled in by a real board).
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

// After shutdownTour: ticks `mng` on the caller's thread until its stopped
// games and their engines are deleted, so no engine thread outlives the
// test (nor the program's exit, where the thread checker sees it unjoined).
inline bool releaseGames(quorvel::TourMng& mng)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mng.gameList_size() > 0 || mng.deletingGameList_size() > 0 || quorvel::playerMng.playerCount() > 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        mng.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class TourRecordFixture : public TourFixture {
protected:
    // A record of `mng` with White `white`; completed when a result is given.
    static quorvel::MatchRecord* add(quorvel::TourMng& mng, const std::string& white, const std::string& black,
                                     int32_t state = quorvel::MatchRecord::unplayed,
                                     quorvel::ResultType result = quorvel::ResultType::noresult,
                                     quorvel::ReasonType reason = quorvel::ReasonType::noreason)
    {
        auto* r = new quorvel::MatchRecord(white, black, false, 0, 0);
        r->state = state;
        r->result = quorvel::Result(result, reason);
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        r->gameIdx = static_cast<int32_t>(mng.matchRecordList.size());
        mng.matchRecordList.push_back(r);
        return r;
    }

    static std::vector<std::string> order(quorvel::TourMng& mng)
    {
        std::vector<std::string> names;
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        for (auto* r : mng.matchRecordList) names.push_back(r->whiteName() + "-" + r->blackName());
        return names;
    }

    static std::vector<int> indexes(quorvel::TourMng& mng)
    {
        std::vector<int> idx;
        std::lock_guard<std::mutex> lock(mng.matchRecordMutex);
        for (auto* r : mng.matchRecordList) idx.push_back(r->gameIdx);
        return idx;
    }
};

}  // namespace qvgtour
