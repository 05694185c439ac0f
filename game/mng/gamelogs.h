#pragma once
// The pieces of the game managers' logs that need no manager: the per-game
// file names of the engine and PGN logs, the engine-log line, and the plain
// text writers behind them.
#include <ctime>
#include <string>

#include "core/base/enums.h"
#include "core/base/types.h"
#include "game/base/gamecallback.h"
#include "game/base/gametypes.h"

namespace quorvel {
namespace gamelogs {

// A text made fit to stand inside one file name: path separators, the
// characters file systems reserve (except "*", which marks a missing player)
// and control characters become "_". Player names come from engines and
// from other computers, so they must never reach a folder part of a path.
std::string fileNameSafe(const std::string& text);

// The path with the text inserted before the extension of its file name;
// appended when the file name has no extension (a leading dot, as in
// ".log", is no extension). Dots in folder names are never touched.
std::string insertBeforeExtension(const std::string& path, const std::string& text);

// The per-game part of a log file name: ", " or "-", the game's index,
// the match number and title, and the side.
std::string logPathSuffix(bool gameTitleSurfix, bool addIndex, int idx, GameType gameType, int matchNumber,
                          const std::string& whiteName, const std::string& blackName, const Result& result,
                          bool withResult, Side side);

// One line of an engine log: "N." when gameNumber is 0 or more, the local
// time "%H:%M:%S " when showTime, the player's name, "< " for a line sent
// to the engine or "> " otherwise, and the text.
std::string engineLogLine(const EngineLog& log, int gameNumber, bool showTime, std::time_t now);
// The same line made in the given string, which keeps its capacity.
void makeEngineLogLine(std::string& line, const EngineLog& log, int gameNumber, bool showTime, std::time_t now);

// Open, write the text and one line end, close. False when the file could
// not be opened or written; nothing else is reported.
bool appendText(const std::string& path, const std::string& text);
bool writeText(const std::string& path, const std::string& text);

// Appends the text and one line end whole or not at all: a write that fails
// half-way (full disk, file-size limit) is cut back to the file's old length.
// False with the system's reason when the text is not in the file.
bool appendWhole(const std::string& path, const std::string& text, std::string& reason);

// Whether a log can be written at the path: one file that can be opened for
// appending (made and removed again when missing), or, for a log of one file
// per game, a folder to write in.  False with the reason.
bool canWriteLog(const std::string& path, bool oneFile, std::string& reason);

}  // namespace gamelogs
}  // namespace quorvel
