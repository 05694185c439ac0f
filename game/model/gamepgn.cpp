#include "game/model/gamepgn.h"

#include <ctime>
#include <map>
#include <mutex>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/driver/engine.h"

namespace quorvel {

namespace {

std::string nameOf(const Player* player, const char* fallback)
{
    return player ? player->getName() : std::string(fallback);
}

int eloOf(const Player* player)
{
    auto engine = dynamic_cast<const Engine*>(player);
    return engine ? engine->getConfig().elo : 0;
}

std::string formatTime(const struct tm& t, const char* format)
{
    char buf[64];
    size_t n = strftime(buf, sizeof(buf), format, &t);
    return std::string(buf, n);
}

PgnGame take(const std::string& white, int whiteElo, const std::string& black, int blackElo, int gameIndex,
             const std::vector<PGNTagValue>& extraTags, BoardCore* board, const GameTimeController& clocks,
             bool withMoves)
{
    PgnGame value;
    std::map<PGNTag, std::string>& tags = value.tags;
    for (const auto& tv : extraTags) tags[tv.tag] = tv.value;

    tags[PGNTag::White] = white;
    if (whiteElo > 0) tags[PGNTag::WhiteElo] = std::to_string(whiteElo);
    tags[PGNTag::Black] = black;
    if (blackElo > 0) tags[PGNTag::BlackElo] = std::to_string(blackElo);

    // When and under which control a game was played is the game's own
    // record: a game read from a file keeps what the file says, so saving it
    // again changes nothing; the clocks of its tab never played it.
    if (!tags.count(PGNTag::TimeControl)) {
        std::string timeControl = clocks.getTimeController(Side::white).toString();
        if (clocks.isMultMode()) timeControl += ";" + clocks.getTimeController(Side::black).toString();
        tags[PGNTag::TimeControl] = timeControl;
    }

    // One moment for both: the C library looks the zone up again on each
    // call, and a game written at midnight keeps its date with its time.
    if (!tags.count(PGNTag::Date) && !tags.count(PGNTag::Time)) {
        const struct tm now = localtime_xp(time(nullptr));
        tags[PGNTag::Date] = formatTime(now, "%Y.%m.%d");
        tags[PGNTag::Time] = formatTime(now, "%H:%M:%S");
    }

    if (gameIndex >= 0) tags[PGNTag::Board] = std::to_string(gameIndex + 1);

    if (!board) {
        tags[PGNTag::Result] = resultType2String(ResultType::noresult, false);
        return value;
    }
    value.hasBoard = true;

    // The game's players write this board on their threads: every read here,
    // and the opening comment written into its history, holds its lock.
    std::vector<std::string> eco;
    size_t plies = 0;
    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        value.result = board->result;
        value.variant = board->variant;
        eco = board->commentEcoString();
        plies = board->histList.size();
        if (withMoves) value.history = board->histList;
        if (board->variant == ChessVariant::chess960 || !board->fromOriginPosition())
            value.startFen = board->getStartingFen();
    }

    const Result& result = value.result;
    tags[PGNTag::Result] = resultType2String(result.result, false);
    const std::string termination =
        result.reason == ReasonType::extracomment ? result.comment : reasonType2String(result.reason);
    if (!termination.empty()) tags[PGNTag::Termination] = termination;
    if (value.variant != ChessVariant::standard) tags[PGNTag::Variant] = chessVariant2String(value.variant);
    if (eco.size() > 1) {
        tags[PGNTag::ECO] = eco[0];
        tags[PGNTag::Opening] = eco[1];
    }
    tags[PGNTag::PlyCount] = std::to_string(plies);
    return value;
}

PgnGame takeFromPlayers(const Game& game, int gameIndex, bool withMoves)
{
    const Player* white = game.getPlayer(Side::white);
    const Player* black = game.getPlayer(Side::black);
    return take(nameOf(white, "White"), eloOf(white), nameOf(black, "Black"), eloOf(black), gameIndex,
                game.getPgnTagValues(), game.getBoard(), game.gameTimeController, withMoves);
}

}  // namespace

PgnGame takePgnGame(const Game& game, int gameIndex)
{
    return takeFromPlayers(game, gameIndex, true);
}

PgnGame takePgnHeader(const Game& game, int gameIndex)
{
    return takeFromPlayers(game, gameIndex, false);
}

PgnGame takePgnGame(const std::string& white, int whiteElo, const std::string& black, int blackElo, int gameIndex,
                    const std::vector<PGNTagValue>& extraTags, BoardCore* board, const GameTimeController& clocks)
{
    return take(white, whiteElo, black, blackElo, gameIndex, extraTags, board, clocks, true);
}

}  // namespace quorvel
