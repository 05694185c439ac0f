#include "game/model/gamepgn.h"

#include <ctime>
#include <map>
#include <mutex>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "engine/driver/engine.h"

namespace quorvel {

namespace {

// The name a game shows: the player kinds' prefixes ("hm::", "rm::") are
// the program's own and never reach a PGN.
std::string nameOf(const Player* player, const char* fallback)
{
    if (!player) return fallback;
    if (player->getType() == PlayerType::remote) return player->getDisplayName();   // the server handle
    const std::string name = player->getName();
    if (RemotePlayer::isRemoteName(name)) return RemotePlayer::getPureRemoteName(name);
    return Human::getPureHumanName(name);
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
             bool withMoves, const std::vector<std::pair<std::string, std::string>>& readTags = {})
{
    PgnGame value;
    // A game read from a text keeps its header as read: nothing is invented
    // for it (a time control, a date, an opening) and its tags keep their order.
    const bool read = !readTags.empty();
    for (const auto& nameValue : readTags) {
        value.tagOrder.push_back(nameValue.first);
        PGNTag known;
        if (!pgnTagOfName(nameValue.first, known)) value.otherTags.push_back(nameValue);
    }
    std::map<PGNTag, std::string>& tags = value.tags;
    for (const auto& tv : extraTags) tags[tv.tag] = tv.value;

    tags[PGNTag::White] = white;
    if (whiteElo > 0) tags[PGNTag::WhiteElo] = std::to_string(whiteElo);
    tags[PGNTag::Black] = black;
    if (blackElo > 0) tags[PGNTag::BlackElo] = std::to_string(blackElo);

    // When and under which control a game was played is the game's own
    // record: a game read from a file keeps what the file says, so saving it
    // again changes nothing; the clocks of its tab never played it.
    if (!read && !tags.count(PGNTag::TimeControl)) {
        std::string timeControl = clocks.getTimeController(Side::white).toString();
        if (clocks.isMultMode()) timeControl += ";" + clocks.getTimeController(Side::black).toString();
        tags[PGNTag::TimeControl] = timeControl;
    }

    // One moment for both: the C library looks the zone up again on each
    // call, and a game written at midnight keeps its date with its time.
    if (!read && !tags.count(PGNTag::Date) && !tags.count(PGNTag::Time)) {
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
        if (!read) eco = board->commentEcoString();
        plies = board->histList.size();
        if (withMoves) value.history = board->histList;
        value.gameComment = board->gameComment;
        if (board->variant == ChessVariant::chess960 || !board->fromOriginPosition())
            value.startFen = board->getStartingFen();
    }

    const Result& result = value.result;
    tags[PGNTag::Result] = resultType2String(result.result, false);
    const std::string termination =
        result.reason == ReasonType::extracomment ? result.comment : reasonType2String(result.reason);
    // A termination read stays unless this game's own end gives one.
    if (!termination.empty() && (result.reason != ReasonType::noreason || !tags.count(PGNTag::Termination)))
        tags[PGNTag::Termination] = termination;
    // A variant named as read ("fischerandom") keeps its name.
    std::string readVariant;
    for (const auto& nameValue : readTags)
        if (nameValue.first == "Variant") readVariant = nameValue.second;
    if (!readVariant.empty() && string2ChessVariant(readVariant) == value.variant) tags[PGNTag::Variant] = readVariant;
    else if (value.variant != ChessVariant::standard) tags[PGNTag::Variant] = chessVariant2String(value.variant);
    if (eco.size() > 1) {
        tags[PGNTag::ECO] = eco[0];
        tags[PGNTag::Opening] = eco[1];
    }
    if (!read || tags.count(PGNTag::PlyCount)) tags[PGNTag::PlyCount] = std::to_string(plies);
    return value;
}

PgnGame takeFromPlayers(const Game& game, int gameIndex, bool withMoves)
{
    const Player* white = game.getPlayer(Side::white);
    const Player* black = game.getPlayer(Side::black);
    return take(nameOf(white, "White"), eloOf(white), nameOf(black, "Black"), eloOf(black), gameIndex,
                game.getPgnTagValues(), game.getBoard(), game.gameTimeController, withMoves, game.getPgnReadTags());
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
