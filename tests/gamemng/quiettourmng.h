#pragma once
// A tournament manager whose tick does nothing, so a test decides when
// records start; it notes every tournament notice it raises.
#include <algorithm>
#include <mutex>
#include <vector>

#include "game/tourmng/tourmng.h"

namespace qvgtour {

class QuietTourMng : public quorvel::TourMng {
public:
    QuietTourMng()
    {
        overrideMode = false;
        tourEventFunc = [this](quorvel::TourEvent e, int) {
            std::lock_guard<std::mutex> lock(eventMutex);
            events.push_back(e);
        };
    }
    ~QuietTourMng() override
    {
        stopTicking();
        removeAllGames();
    }
    void tickWork() override {}

    int count(quorvel::TourEvent e)
    {
        std::lock_guard<std::mutex> lock(eventMutex);
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
    // The game indexes in the order the games were created.
    std::vector<int> gameOrder() const
    {
        std::vector<int> idx;
        std::lock_guard<std::mutex> lock(gameListMutex);
        for (const quorvel::Game* g : gameList) idx.push_back(g->getIdx());
        return idx;
    }

    std::mutex eventMutex;
    std::vector<quorvel::TourEvent> events;
};

}  // namespace qvgtour
