/*
 * Reduces a game to the plain values of ToolbarState, turning each player pointer into a kind. The
 * scene fields and serverGame keep their defaults for the caller to fill.
 */
#include "app/window/toolbarstate.h"

#include "engine/player/player.h"
#include "game/model/game.h"

namespace {

// The name is tested before the type, so a player with a remote name is remote even if its type is
// human.
int kindOf(const quorvel::Player* player)
{
    if (!player) return ToolbarState::none;
    if (quorvel::RemotePlayer::isRemoteName(player->getName())) return ToolbarState::remote;
    return player->getType() == quorvel::PlayerType::human ? ToolbarState::human : ToolbarState::engine;
}

}  // namespace

ToolbarState toolbarStateOf(const quorvel::Game* game)
{
    ToolbarState state;
    // Relies on the order of GameState: ending and every later state return the defaults.
    if (!game || game->getState() >= quorvel::GameState::ending) return state;
    state.hasGame = true;
    state.gameType = static_cast<int>(game->getGameType());
    state.gameState = static_cast<int>(game->getState());
    state.gameOver = game->isGameOver();
    state.white = kindOf(game->getPlayer(quorvel::Side::white));
    state.black = kindOf(game->getPlayer(quorvel::Side::black));
    auto mutableGame = const_cast<quorvel::Game*>(game);
    state.toMove = kindOf(mutableGame->playerToMove());
    return state;
}
