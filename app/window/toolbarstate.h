#pragma once
// What the refresh of the game-related actions needs to know of the main
// board: gathered from the main scene and its game, or written by hand in
// tests.
namespace quorvel {
class Game;
}

struct ToolbarState {
    // Player kinds of the two sides.
    enum PlayerKind : int { none = -1, human = 0, engine = 1, remote = 2 };

    bool hasGame = false;         // a main game whose state is before ending
    int gameType = 0;             // quorvel::GameType
    int gameState = 0;            // quorvel::GameState
    bool gameOver = false;
    bool serverGame = false;      // a chess-server game
    int white = none;
    int black = none;
    int toMove = none;            // the player to move, when there is one

    bool hasScene = false;
    bool canPlay = false;
    bool canGoBack = false;
    bool canGoBackBasic = false;
    bool canGoNext = false;
    int autoPlayMode = 0;         // 2: replaying a database
    bool variationMode = false;
};

// The game half of the state; a null game, or one ending or ended, is no game.
ToolbarState toolbarStateOf(const quorvel::Game* game);
