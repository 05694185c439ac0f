#pragma once
// Kinds and states of games and players that the clocks and the callback
// bundle need. The classes themselves (Game, Player, Engine, Option) live in
// the libraries above this one; only their names are declared here.
#include <cstdint>

namespace quorvel {

class BoardCore;
class Game;
class Player;
class Engine;
class Option;

enum class GameType : int32_t {
    normal = 0,             // a user against engines or humans (also network and chess-server games)
    tournament = 1,
    unused2 = 2,
    onlineBot = 3,
    analysisTreeView = 4,   // a board shown for the analysis-tree panel
    demoTournament = 5,
    unused6 = 6,
    wholeGameAnalysis = 7,  // 7 and above: analysis kinds, never timed
    analyserEngine = 8,
    onTheFlyAnalysis = 9,
    unused10 = 10
};

enum class GameState : int32_t {
    none = 0,
    begin = 1,
    ready = 2,
    reset = 3,
    pausing = 4,
    playing = 5,
    stopped = 6,
    ending = 7,
    ended = 8
};

enum class PlayerState : int32_t {
    none = 0,
    starting0 = 1,
    starting = 2,
    ready = 3,
    playing = 4,
    stopping = 5,
    stopped = 6,
    max = 7
};

enum class PlayerPurpose : int32_t {
    normal = 0,
    analysing = 1
};

// Kind of an engine-score notification.
enum class EngineScoreType : int32_t {
    newLine = 0,        // a new line, or Lc0 statistics attached to lines
    special = 1,        // special values changed (hashfull, tbhits ...)
    lc0Stats = 2,       // the Lc0 statistics map was processed
    textLine = 3,       // a new "info string" text
    json = 4            // a JSON payload in an info line
};

}  // namespace quorvel
