#pragma once
// Takes the PGN value of a game (core/text/pgngame.h): its tags, start
// position, history, result and clock texts, copied once so the text can be
// written later, in any style, without the live game.
#include <string>
#include <vector>

#include "core/text/pgngame.h"
#include "game/model/game.h"

namespace quorvel {

// The players' names (engines also their Elo) and the game's own tags;
// gameIndex >= 0 gives the tag Board = gameIndex + 1.
PgnGame takePgnGame(const Game& game, int gameIndex);
// All of it but the moves, for a game whose board outlives the write: the
// moves are then written straight from the board's history under its lock.
PgnGame takePgnHeader(const Game& game, int gameIndex);

PgnGame takePgnGame(const std::string& white, int whiteElo, const std::string& black, int blackElo, int gameIndex,
                    const std::vector<PGNTagValue>& extraTags, BoardCore* board, const GameTimeController& clocks);

}  // namespace quorvel
