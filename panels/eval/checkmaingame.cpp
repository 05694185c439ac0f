#include "panels/eval/checkmaingame.h"

#include "app/dialogs/windowservices.h"
#include "game/model/game.h"

namespace {

quorvel::Game* mainGame()
{
    return WindowServices::instance ? WindowServices::instance->mainGame() : nullptr;
}

}  // namespace

bool CheckMainGame::isMainGameValid(bool any) const
{
    return !game || isMainGameValid(game, any);
}

bool CheckMainGame::isMainGameValid(quorvel::Game* g, bool any)
{
    if (!g) return true;
    return (any || g == mainGame()) && g->getState() <= quorvel::GameState::playing && g->viewCount.load() > 0;
}

bool CheckMainGame::isValidPlayer(const quorvel::Player* player)
{
    quorvel::Game* g = mainGame();
    return player && g && g->hasPlayer(player) && g->canGamePlay();
}

bool CheckMainGame::isValidInMainGame(const quorvel::Player* player)
{
    quorvel::Game* g = mainGame();
    return isValidPlayer(player) && g->getState() <= quorvel::GameState::stopped;
}
