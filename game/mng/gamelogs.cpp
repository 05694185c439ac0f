/*
 * Builds the names and lines of game logs, writes them to disk, and passes games on to a database
 * function. An engine's line enters through GameMng::engineLog, which copies the path under
 * engineLogWriteMutex, formats the line without the lock and takes it again to write. With one
 * file per game, createLogPath collects names, index and result, logPathSuffix makes a suffix of
 * them and insertBeforeExtension puts it into the path. The free functions keep no state, while
 * the GameMng methods share switches and a path that the interface may change meanwhile.
 */
#include "game/mng/gamelogs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "game/mng/gamemng.h"
#include "game/model/game.h"

namespace quorvel {
namespace gamelogs {

std::string fileNameSafe(const std::string& text)
{
    std::string s = text;
    for (char& c : s) {
        // Plain char may be signed, and the bytes of a UTF-8 letter would then be negative and
        // count as below 0x20. Compared as unsigned, 0xC3 is 195 and stays as it is.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '/': case '\\': case ':': case '?': case '"': case '<': case '>': case '|':
            c = '_';
            break;
        default:
            if (u < 0x20 || u == 0x7f) c = '_';
            break;
        }
    }
    return s;
}

std::string insertBeforeExtension(const std::string& path, const std::string& text)
{
    const size_t sep = path.find_last_of("/\\");
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    // The last dot may lie in a folder name, so it counts only beyond the first character of the
    // file name. For "logs/e.log" nameStart is 5 and dot is 6, so the text goes in between; for
    // "v1.2/log" the dot at 2 lies before nameStart 5, so the text goes to the end.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) return path + text;
    return path.substr(0, dot) + text + path.substr(dot);
}

std::string logPathSuffix(bool gameTitleSurfix, bool addIndex, int idx, GameType gameType, int matchNumber,
                          const std::string& whiteName, const std::string& blackName, const Result& result,
                          bool withResult, Side side)
{
    // Index and match number count from 0 inside and from 1 in names. A tournament game with idx 4
    // and matchNumber 1 gives ", 5) 2) " and then the title; with the index but no title it gives
    // "-5) ".
    std::string suffix = gameTitleSurfix ? ", " : "-";
    if (addIndex) suffix += std::to_string(idx + 1) + ") ";
    if (gameTitleSurfix) {
        if (gameType == GameType::tournament) suffix += std::to_string(matchNumber + 1) + ") ";
        // The whole title, so a draw's "1/2-1/2" is made safe with the names.
        suffix += fileNameSafe(
            Game::getGameTitleString(gameType, matchNumber, whiteName, blackName, result, withResult));
    }
    if (side != Side::none) suffix += ", " + side2String(side, true);
    return suffix;
}

std::string engineLogLine(const EngineLog& log, int gameNumber, bool showTime, std::time_t now)
{
    std::string line;
    makeEngineLogLine(line, log, gameNumber, showTime, now);
    return line;
}

void makeEngineLogLine(std::string& line, const EngineLog& log, int gameNumber, bool showTime, std::time_t now)
{
    line.clear();
    if (gameNumber >= 0) {
        char number[16];
        const int n = std::snprintf(number, sizeof(number), "%d.", gameNumber);
        if (n > 0) line.append(number, static_cast<size_t>(n));
    }
    if (showTime) {
        const struct tm t = localtime_xp(now);
        char buf[32];
        if (std::strftime(buf, sizeof(buf), "%H:%M:%S ", &t) > 0) line += buf;
    }
    line += log.name;
    line += log.logType == LogType::sent ? "< " : "> ";
    line += log.line;
}

namespace {

bool writeWithMode(const std::string& path, const std::string& text, std::ios::openmode mode)
{
    try {
        std::ofstream out(path, mode);
        if (!out.is_open()) return false;
        out << text << '\n';
        // The stream buffers, so a full disk may show only when close flushes; asking fail before
        // the close could report success for lost text.
        out.close();
        return !out.fail();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool appendText(const std::string& path, const std::string& text)
{
    return writeWithMode(path, text, std::ios::out | std::ios::app);
}

bool writeText(const std::string& path, const std::string& text)
{
    return writeWithMode(path, text, std::ios::out | std::ios::trunc);
}

bool appendWhole(const std::string& path, const std::string& text, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st;
    // The length is taken before the first byte goes out, as the mark to cut back to; -1 means
    // unknown, and a failed write is then left uncut. The mark holds only while nobody else
    // appends before the cut.
    const off_t oldSize = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    const std::string whole = text + '\n';
    size_t done = 0;
    int error = 0;
    // write may take only part of the bytes: of 100 with 60 accepted, the next call offers the
    // last 40.
    while (done < whole.size()) {
        const ssize_t n = ::write(fd, whole.data() + done, whole.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A return of 0 sets no errno and would loop for ever, so it counts as a full disk.
            // The code is kept in error because ftruncate and close can overwrite errno before the
            // reason is made.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (error == 0) {
        if (::close(fd) == 0) return true;
        reason = std::strerror(errno);
        return false;
    }
    // Half a game would break every reader of the log.
    if (done > 0 && oldSize >= 0 && ::ftruncate(fd, oldSize) != 0) {
        // Nothing more can be done; the reason of the failed write stands.
    }
    ::close(fd);
    reason = std::strerror(error);
    return false;
}

bool canWriteLog(const std::string& path, bool oneFile, std::string& reason)
{
    struct stat st;
    if (!oneFile) {
        std::string folder = getFolder(path);
        if (folder.empty()) folder = ".";
        if (::stat(folder.c_str(), &st) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (!S_ISDIR(st.st_mode)) {
            reason = std::strerror(ENOTDIR);
            return false;
        }
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        return true;
    }
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    // Remembered before the open, because O_CREAT makes a missing file and only a file made by
    // this test may be removed. Without O_TRUNC an existing log keeps its content.
    const bool existed = ::stat(path.c_str(), &st) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return true;
}

}  // namespace gamelogs

// ---- GameMng: logs and result files ----

std::function<bool(const std::string& dbPath, const Game* game, const std::string& event, const std::string& site,
                   const Result* result, std::string& error)>
    GameMng::append2DbFunc;

void GameMng::engineLog(const Game* game, const EngineLog& log)
{
    // Every line of every engine comes here: with the engine log off it
    // leaves before any lock.
    if (!game || log.line.empty() || !logMode || !engineLogMode.load(std::memory_order_relaxed)) return;
    // The thread's own buffers keep their capacity from line to line.
    thread_local std::string logPath, line;
    // The switch and the path are changed by the interface while engines log.
    {
        std::lock_guard<std::mutex> guard(engineLogWriteMutex);
        // Tested again under the lock, since the switch may have been turned off after the first
        // look.
        if (!engineLogMode || engineLogPath.empty()) return;
        logPath.assign(engineLogPath);
    }

    // Only a tournament that keeps its games in one file gets the number: idx 0 gives "1.", and -1
    // leaves it out.
    const int gameNumber = isTourMng && engineLogOneFile && game->getIdx() >= 0 ? game->getIdx() + 1 : -1;
    gamelogs::makeEngineLogLine(line, log, gameNumber, engineLogShowTime, std::time(nullptr));
    if (showEngineInOutToScreen) printText(line);

    // One file for all games is the path itself.
    const bool oneFile = engineLogOneFile;
    std::string perGame;
    if (!oneFile) {
        perGame = createLogPath(logPath, oneFile, engineLogGameTitleSurfix, isTourMng, false, game,
                                Side::none);
        if (perGame.empty()) return;
    }
    // Held across the write so that lines of different engines do not mix. save2LogFile is virtual
    // and runs under this lock, so an override must not call setEngineLogMode or setEngineLogPath,
    // which take the same mutex.
    std::lock_guard<std::mutex> guard(engineLogWriteMutex);
    save2LogFile(oneFile ? logPath : perGame, line);
}

std::string GameMng::createLogPath(std::string path, bool oneFile, bool gameTitleSurfix, bool addIndex,
                                   bool withResult, const Game* game, Side side, const Result* given)
{
    if (oneFile || !game) return path;

    auto nameOf = [game](Side s) -> std::string {
        const Player* player = game->getPlayer(s);
        if (!player) return "*";
        if (player->getType() == PlayerType::remote) return player->getDisplayName();
        const std::string name = player->getName();
        return player->getType() == PlayerType::human ? Human::getPureHumanName(name) : name;
    };

    // Only a title with the result reads it: engine threads log while the
    // game's thread may be writing it.
    Result result;
    if (withResult && gameTitleSurfix) {
        if (given) result = *given;
        else if (game->getBoard()) result = game->getBoard()->result;
    }

    return createLogPath(std::move(path), oneFile, gameTitleSurfix, addIndex, game->getIdx(), game->getGameType(),
                         game->matchIndex, nameOf(Side::white), nameOf(Side::black), result, withResult, side);
}

// The second argument is ignored here: the suffix is added even when it is true, so a caller with
// one shared file must use the path itself, as engineLog does, or the overload that takes a game.
std::string GameMng::createLogPath(std::string path, bool, bool gameTitleSurfix, bool addIndex, int idx,
                                   GameType gameType, int matchNumber, const std::string& whiteName,
                                   const std::string& blackName, Result result, bool withResult, Side side)
{
    return gamelogs::insertBeforeExtension(
        path, gamelogs::logPathSuffix(gameTitleSurfix, addIndex, idx, gameType, matchNumber, whiteName, blackName,
                                      result, withResult, side));
}

void GameMng::save2LogFile(const std::string& path, const std::string& text)
{
    append2TextFile(path, text);
}

void GameMng::append2TextFile(const std::string& path, const std::string& text)
{
    gamelogs::appendText(path, text);
}

void GameMng::save2TextFile(const std::string& path, const std::string& text)
{
    gamelogs::writeText(path, text);
}

bool GameMng::append2Db(const std::string& dbPath, const Game* game, const std::string& event,
                        const std::string& site, const Result* result, std::string* error)
{
    std::string why;
    bool stored = false;
    // No lock: the caller may hold the board's, and a finished game's
    // history no longer changes.
    const BoardCore* board = game ? game->getBoard() : nullptr;
    // The first reason that applies is the one reported. Exactly 4000 plies still pass, and a game
    // without a board skips the length test and is left to append2DbFunc.
    if (dbPath.empty()) {
        why = "Error: no database path";
    } else if (!game) {
        why = "Error: no game";
    } else if (!append2DbFunc) {
        why = "Error: games cannot be stored in databases here";
    } else if (board && board->histList.size() > 4000) {
        why = "Error: the game has more than 4000 plies";
    } else {
        stored = append2DbFunc(dbPath, game, event, site, result, why);
        if (!stored && why.empty()) why = "Error: the game was not stored";
    }
    // Success clears an old message in the caller's string, and a refusal always leaves some text,
    // because an empty reason was replaced above.
    if (error) *error = stored ? std::string() : why;
    return stored;
}

void GameMng::setEngineLogMode(bool mode)
{
    std::lock_guard<std::mutex> guard(engineLogWriteMutex);
    engineLogMode = mode;
}

void GameMng::setEngineLogPath(const std::string& path)
{
    // The lock keeps engineLog from copying a half-changed string. A line that copied the old path
    // before the change is still written there.
    std::lock_guard<std::mutex> guard(engineLogWriteMutex);
    engineLogPath = path;
}

void GameMng::showEgineInOutToScreen(bool show)
{
    showEngineInOutToScreen = show;
}

}  // namespace quorvel
