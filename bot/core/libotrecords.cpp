/*
 * Holds the map of bot games and turns the client's records into other forms: a request kind into
 * its path and method, a challenge row into a setting text and back, a table row into a game. The
 * kinds and states are looked up by enum value, so the tables must keep the order of the enums.
 */
#include "bot/core/libotrecords.h"

#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "uikit/settings/settings.h"

QMap<QString, QMap<QString, LiBotGameRecord*>> playingGameMap;
QMutex playingGameMapMutex;

// Defined here, where BoardCore is a complete type: the header only declares it, and the
// unique_ptr needs the full class to delete it.
LiBotGameRecord::LiBotGameRecord() = default;
LiBotGameRecord::~LiBotGameRecord() = default;

// Indexed by the value of LibotState.
const char* const stateStrings[4] = {"idle", "ready", "error", "halt"};

namespace {

struct TaskRow {
    const char* path;
    bool get;
};

// The row number is the value of LibotTask: gameMove is 9 and finds the move path, not a GET. A
// new kind needs its row at the same place and a higher libotTaskCount.
const TaskRow taskTable[libotTaskCount] = {
    {"api/account", true},
    {"api/account/playing", true},
    {"api/stream/event", true},
    {"api/challenge/%1/accept", false},
    {"api/challenge/%1/decline", false},
    {"api/challenge/%1", false},
    {"api/challenge/%1/cancel", false},
    {"api/bot/game/stream/%1", true},
    {"api/bot/game/%1", true},
    {"api/bot/game/%1/move/%2", false},
    {"api/bot/game/%1/chat", false},
    {"api/bot/game/%1/abort", false},
    {"api/bot/account/upgrade", false},
    {"api/bot/game/%1/resign", false},
    {"api/users/status?ids=%1", true},
};

}  // namespace

const char* libotTaskPath(LibotTask task)
{
    const int i = static_cast<int>(task);
    // A value outside the table gives an empty path, not null.
    return i >= 0 && i < libotTaskCount ? taskTable[i].path : "";
}

bool libotTaskIsGet(LibotTask task)
{
    const int i = static_cast<int>(task);
    return i >= 0 && i < libotTaskCount && taskTable[i].get;
}

// For example "Ann;1;4;2;1;0;1;1900": selected, 4 hits, 2 successes, 1 win, no draw, 1 loss, elo
// 1900.
QString LibotChallengeRecord::toSettingString() const
{
    return QString("%1;%2;%3;%4;%5;%6;%7;%8")
        .arg(name)
        .arg(selected ? 1 : 0)
        .arg(hitCnt)
        .arg(succCnt)
        .arg(winCnt)
        .arg(drawCnt)
        .arg(lossCnt)
        .arg(elo);
}

bool LibotChallengeRecord::fromSettingString(const QString& text)
{
    const QStringList parts = text.split(';');
    if (parts.size() < 4) return false;
    name = parts[0];
    selected = parts[1] == "1";
    hitCnt = parts[2].toInt();
    succCnt = parts[3].toInt();
    // Shorter texts are accepted: four fields end at succCnt, seven add the results, eight the
    // elo. Members without a field keep their value.
    if (parts.size() >= 7) {
        winCnt = parts[4].toInt();
        drawCnt = parts[5].toInt();
        lossCnt = parts[6].toInt();
    }
    if (parts.size() >= 8) elo = parts[7].toInt();
    return true;
}

LibotChallengeParam::LibotChallengeParam() : chess960(quorvel::chessVariant == quorvel::ChessVariant::chess960)
{
    if (const Settings* s = Settings::instance) {
        rated = s->lichess_bot_challenge_send_rated;
        repeat = s->lichess_bot_challenge_repeat;
        time = s->lichess_bot_challenge_time;
        increment = s->lichess_bot_challenge_increment;
        delay = s->lichess_bot_challenge_delay;
        timeout = s->lichess_bot_challenge_timeout;
    }
}

LiBotGameRecord* getLiBotGameRecord(int row)
{
    if (row < 0) return nullptr;
    for (auto it = playingGameMap.cbegin(); it != playingGameMap.cend(); ++it) {
        if (row < it.value().size()) return (it.value().cbegin() + row).value();
        // With games 2 and 3 under two tokens, row 3 passes the first token, becomes 1 and finds
        // the second token's second game.
        row -= it.value().size();
    }
    return nullptr;
}

// Counts ended games still in the map too, unlike runningGameTotal().
int playingGameTotal()
{
    int total = 0;
    for (const auto& games : playingGameMap) total += games.size();
    return total;
}

int runningGameTotal()
{
    int total = 0;
    for (const auto& games : playingGameMap) {
        for (const LiBotGameRecord* r : games) {
            if (r->game && !r->ended) total++;
        }
    }
    return total;
}
