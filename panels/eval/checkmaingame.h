#pragma once
// Whether a game a panel follows may still be shown: the main game (or any
// game) while it is at most playing and a board shows it.
namespace quorvel {
class Game;
class Player;
}

class CheckMainGame {
public:
    quorvel::Game* game = nullptr;

    bool isMainGameValid(bool any) const;
    static bool isMainGameValid(quorvel::Game* game, bool any);

    // The player belongs to the main game, which can still be played.
    static bool isValidPlayer(const quorvel::Player* player);
    // As isValidPlayer, while the main game is at most stopped.
    static bool isValidInMainGame(const quorvel::Player* player);
};
