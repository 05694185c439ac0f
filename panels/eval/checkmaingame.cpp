/*
 * Answers whether a followed game may still be shown and whether a player belongs to a playable
 * main game, judging by game state and viewer count.
 */
#include "panels/eval/checkmaingame.h"

#include "app/dialogs/windowservices.h"
#include "game/model/game.h"

bool CheckMainGame::isMainGameValid(bool any) const
{
    // Following no game counts as valid.
    return !game || isMainGameValid(game, any);
}

bool CheckMainGame::isMainGameValid(quorvel::Game* g, bool any)
{
    if (!g) return true;
    return (any || g == WindowServices::currentMainGame()) && g->getState() <= quorvel::GameState::playing && g->viewCount.load() > 0;
}

bool CheckMainGame::isValidPlayer(const quorvel::Player* player)
{
    quorvel::Game* g = WindowServices::currentMainGame();
    return player && g && g->hasPlayer(player) && g->canGamePlay();
}

bool CheckMainGame::isValidInMainGame(const quorvel::Player* player)
{
    quorvel::Game* g = WindowServices::currentMainGame();
    // isValidPlayer must come first: it rejects a null main game before g is used.
    return isValidPlayer(player) && g->getState() <= quorvel::GameState::stopped;
}
