/*
 * Keeps one tournament game from pairing to storage: who plays which side, the opening, the result
 * and the moves. The moves are either a full list or, after compactGame, a text with the figures
 * and comments needed later, and the readers of moves answer from whichever form is present. For
 * saving, the record is copied into a SavedMatchRecord that writes the JSON; load reads the same
 * keys back and replays the move text on a board. Changes to saved data go with a call to
 * changed(), which makes a cached text out of date.
 */
#include "game/tour/matchrecord.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>

#include "core/base/jsonfields.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/board/chessboard.h"
#include "core/text/pgnreader.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"

namespace quorvel {

namespace {

// Timer ids index the tournament's time controls.
bool validTimerId(int id) { return id >= 0 && id <= 9; }

// Options of the move-list reader for a stored game: quick making with SAN
// texts; the engine information of the comments is read afterwards.
constexpr int kGameMovesReadFlags = quickMake | createSan;

// Only a pathological game is longer; the writer breaks its line there.
constexpr int kGameMovesPerLine = 10000;

// Both compactGame and SavedMatchRecord::toJson write through here. Notation and move format must
// stay the ones replayGameMoves reads with, or stored games no longer load.
std::string gameMovesText(const std::vector<Hist>& moves, ChessVariant variant, CommentComputerInfoType infoType)
{
    return BoardCore::toMoveListString(moves, variant, Notation::coordinate, moveFormat_wiki, kGameMovesPerLine, false,
                                       infoType, true, 3);
}

// The moves of a game text replayed on board from startFen.
std::vector<Hist> replayGameMoves(BoardCore* board, const std::string& startFen, const std::string& text)
{
    // The board is set to the start position first and is left at the end of the replayed game, so
    // whatever it held before is lost.
    board->newGame(startFen);
    PgnRecord record;
    record.fen = startFen;
    record.moves = text;
    board->fromMoveList(record, Notation::coordinate, moveFormat_wiki, kGameMovesReadFlags, nullptr);
    std::vector<Hist> moves;
    {
        // The history is copied under the board's lock, and the slower parsing of comments then
        // works on the copy without holding it.
        std::lock_guard<std::mutex> lock(board->dataMutex);
        moves = board->histList;
    }
    for (Hist& hist : moves) {
        if (hist.comment.empty()) continue;
        // The reader turns scores written from White's side back to the mover's.
        const std::string info = std::move(hist.comment);
        // A moved-from string has no defined content, so it is cleared before _parseComment gets
        // the move.
        hist.comment.clear();
        BoardCore::_parseComment(info, hist);
    }
    return moves;
}

}  // namespace

MatchRecord::MatchRecord() = default;

// Index 0 is Black and 1 is White. Without swap, name1 goes to side 1 and takes timerId1 along;
// with swap both go to side 0. The names must be in place before detectGpuHuman looks them up.
MatchRecord::MatchRecord(const std::string& name1, const std::string& name2, bool swap, int timerId1, int timerId2)
{
    const int side1 = swap ? 0 : 1;
    players[side1] = name1;
    players[1 - side1] = name2;
    timerIds[side1] = timerId1;
    timerIds[1 - side1] = timerId2;
    detectGpuHuman();
}

bool MatchRecord::isValid() const
{
    return !players[0].empty() && !players[1].empty();
}

std::string MatchRecord::toString() const
{
    return "names: " + players[0] + ", " + players[1] + ", status: " + std::to_string(state) +
           ", round: " + std::to_string(round);
}

// A gameLen of 0 means that no length was stored, so there is nothing to compare. A stored length
// of 80 with 62 moves present counts as corrupted. A record loaded without a board holds no moves,
// so the comparison says something only after a load with one.
bool MatchRecord::isCorrupted() const
{
    return gameLen != 0 && gameLen != moveCount();
}

bool MatchRecord::isTimeout() const
{
    return state == completed && result.reason == ReasonType::timeout;
}

bool MatchRecord::isCrashed() const
{
    return state == completed && result.reason == ReasonType::crash;
}

bool MatchRecord::isThereRemovePlayer() const
{
    return RemotePlayer::isRemoteName(players[0]) || RemotePlayer::isRemoteName(players[1]);
}

// Makes the record playable again. Names, timers, round, pair and opening stay; the result and
// both forms of the moves go.
void MatchRecord::reset4Reuse()
{
    state = unplayed;
    marked = false;
    gameLen = 0;
    result.reset();
    gameMoves.clear();
    compact.reset();
    changed();
    infoText.clear();
}

// Timers move with their players. The result is not turned round, so this belongs before the game
// is played.
void MatchRecord::swapPlayers()
{
    std::swap(players[0], players[1]);
    std::swap(timerIds[0], timerIds[1]);
    changed();
}

void MatchRecord::detectGpuHuman()
{
    gpu = false;
    // Black's configuration decides first; one detection sets one flag at most.
    for (int sd = 0; sd < 2; ++sd) {
        // A name without a configuration sets no flag and leaves the decision to the other side.
        const Config* config = configMng.get(players[sd]);
        if (!config) continue;
        if (config->gpu) {
            gpu = true;
            return;
        }
        if (config->isHuman()) {
            human = true;
            return;
        }
    }
}

// One counter for all records, so no two calls give the same number, even from different threads.
// A copied record may therefore share its saved text with the original until one of them changes.
uint64_t MatchRecord::nextRevision()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void MatchRecord::changed()
{
    revision = nextRevision();
    savedText.reset();
}

namespace {

// FNV-1a over the bytes of each field.
class FieldsPrint {
public:
    void add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    // The length goes in after the bytes, so that "ab" followed by "c" differs from "a" followed
    // by "bc". An empty text still adds its length.
    void add(const std::string& text)
    {
        add(text.data(), text.size());
        add(static_cast<uint64_t>(text.size()));
    }
    template <typename T>
    void add(T number)
    {
        // Numbers are hashed by their bytes in memory. The check keeps out structs, whose padding
        // bytes could differ between equal values, and pointers.
        static_assert(std::is_arithmetic<T>::value || std::is_enum<T>::value, "a number");
        add(&number, sizeof(number));
    }
    uint64_t value = 14695981039346656037ull;
};

}  // namespace

// Notices fields that were set directly without changed(). Of the moves and the opening moves only
// the number goes in, so replacing a move by another needs a call to changed(). A field added to
// savedForm belongs here too.
uint64_t MatchRecord::savedFieldsPrint() const
{
    FieldsPrint print;
    print.add(players[0]);
    print.add(players[1]);
    print.add(startFen);
    print.add(timerIds[0]);
    print.add(timerIds[1]);
    print.add(result.result);
    print.add(result.reason);
    print.add(result.comment);
    print.add(gameIdx);
    print.add(round);
    print.add(pairId);
    print.add(gameLen);
    print.add(static_cast<uint64_t>(startMoves.size()));
    print.add(moveCount());
    print.add(chessVariant);
    print.add(commentComputerInfoType.load());
    return print.value;
}

// Returns null when the text has to be made again. The print is compared last because it reads all
// the fields, while the checks before it are cheap.
std::shared_ptr<const MatchRecord::SavedText> MatchRecord::currentSavedText(bool indented) const
{
    const SavedText* text = savedText.get();
    if (!text || text->revision != revision || text->indented != indented ||
        text->fieldsPrint != savedFieldsPrint()) {
        return nullptr;
    }
    return savedText;
}

// Takes over what toJson needs, so the writing can be done later without the record. The compact
// game is shared and not copied, whereas a full move list is left out and added by saveToJson.
SavedMatchRecord MatchRecord::savedForm() const
{
    SavedMatchRecord saved;
    saved.players[0] = players[0];
    saved.players[1] = players[1];
    saved.startFen = startFen;
    saved.timerIds[0] = timerIds[0];
    saved.timerIds[1] = timerIds[1];
    saved.result = result;
    saved.gameIdx = gameIdx;
    saved.round = round;
    saved.pairId = pairId;
    // A length read from a file is kept even if fewer moves are present, so isCorrupted still
    // finds the difference after the next load.
    saved.gameLen = gameLen != 0 ? gameLen : moveCount();
    saved.game = compact;
    saved.startMoves.reserve(startMoves.size());
    for (const auto& hist : startMoves) saved.startMoves.push_back(hist.move);
    saved.variant = chessVariant;
    saved.infoType = commentComputerInfoType.load();
    return saved;
}

Json::Value MatchRecord::saveToJson() const
{
    SavedMatchRecord saved = savedForm();
    if (!compact) saved.gameMoves = gameMoves;
    return saved.toJson();
}

// Turns the move list into one text and frees the list. An empty list leaves compact null. It is
// fine to pass gameMoves itself, because it is released only after its last use.
void MatchRecord::compactGame(const std::vector<Hist>& moves)
{
    std::shared_ptr<CompactGame> game;
    if (!moves.empty()) {
        game = std::make_shared<CompactGame>();
        game->variant = chessVariant;
        game->infoType = commentComputerInfoType.load();
        game->moveCount = static_cast<int32_t>(moves.size());
        game->text = gameMovesText(moves, game->variant, game->infoType);
        for (size_t i = 0; i < moves.size(); ++i) {
            // Replaying the text parses the comments into engine data, so the original comments
            // are kept here with the index of their move and put back by readGameMoves.
            if (!moves[i].comment.empty()) game->comments.emplace_back(static_cast<int32_t>(i), moves[i].comment);
        }
        // Counted while the full moves are at hand, so engineFigures can answer later without a
        // replay.
        countEngineFigures(moves, game->figures);
    }
    compact = std::move(game);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<Hist>().swap(gameMoves);
}

int32_t MatchRecord::moveCount() const
{
    return compact ? compact->moveCount : static_cast<int32_t>(gameMoves.size());
}

// A full list wins over the compact form. For a compact game the board is needed for the replay
// and loses its position; without one the result is empty. The board has to play the variant the
// text was written for.
std::vector<Hist> MatchRecord::readGameMoves(BoardCore* board) const
{
    if (!compact || !gameMoves.empty()) return gameMoves;
    if (!board) return std::vector<Hist>();
    std::vector<Hist> moves = replayGameMoves(board, startFen, compact->text);
    for (const auto& comment : compact->comments) {
        // The replay can end early if the text cannot be read to its end, so comments beyond the
        // last move are skipped.
        if (comment.first < static_cast<int32_t>(moves.size())) moves[static_cast<size_t>(comment.first)].comment = comment.second;
    }
    return moves;
}

void MatchRecord::engineFigures(EngineFigures figures[2]) const
{
    if (compact) {
        figures[0] = compact->figures[0];
        figures[1] = compact->figures[1];
    } else {
        countEngineFigures(gameMoves, figures);
    }
}

// Sums nodes, depth and seconds for each side, using the first engine score of a move. Moves
// without a score or with zero nodes count neither in the sums nor in the number of moves, so they
// do not pull the averages down. Times are in milliseconds: 2500 adds 2.5 seconds.
void MatchRecord::countEngineFigures(const std::vector<Hist>& moves, EngineFigures figures[2])
{
    figures[0] = figures[1] = EngineFigures();
    for (const auto& hist : moves) {
        if (hist.engineScores.empty()) continue;
        const EngineScore& score = hist.engineScores.front();
        if (score.nodes == 0) continue;
        const Side side = hist.move.piece.side;
        if (side != Side::black && side != Side::white) continue;
        EngineFigures& f = figures[static_cast<int>(side)];
        f.nodes += score.nodes;
        f.depth += score.depth;
        f.seconds += score.time / 1000.0;
        f.moves++;
    }
}

Json::Value SavedMatchRecord::toJson() const
{
    Json::Value obj;
    Json::Value names(Json::arrayValue);
    names.append(players[0]);
    names.append(players[1]);
    obj["players"] = names;

    if (!startFen.empty()) obj["startFen"] = startFen;
    if (!startMoves.empty()) {
        std::string text;
        for (const auto& move : startMoves) text += ChessBoard::moveString_coordinate(move) + " ";
        obj["startMoves"] = text;
    }
    if (game && game->moveCount > 0) {
        // The stored text is used as it is only if it was made with the same variant and comment
        // style. Otherwise the game is replayed on a board of its old variant and written with the
        // new settings; if no such board can be made, the moves are left out.
        if (game->variant == variant && game->infoType == infoType) {
            obj["gameMoves"] = game->text;
        } else {
            // Kept under other move-text settings: made again from its moves.
            std::unique_ptr<BoardCore> board(createBoard(game->variant));
            if (board) obj["gameMoves"] = gameMovesText(replayGameMoves(board.get(), startFen, game->text), variant, infoType);
        }
    } else if (!gameMoves.empty()) {
        obj["gameMoves"] = gameMovesText(gameMoves, variant, infoType);
    }

    // Written only if both ids are valid, because load accepts the two only together.
    if (validTimerId(timerIds[0]) && validTimerId(timerIds[1])) {
        Json::Value ids(Json::arrayValue);
        ids.append(timerIds[0]);
        ids.append(timerIds[1]);
        obj["timerIds"] = ids;
    }

    obj["result"] = resultType2String(result.result, false);
    obj["reason"] = reasonType2String(result.reason);
    if (!result.comment.empty()) obj["reason comment"] = result.comment;
    obj["gameIdx"] = gameIdx;
    obj["round"] = round;
    obj["pairId"] = pairId;
    obj["gameLen"] = gameLen;
    return obj;
}

bool MatchRecord::load(BoardCore* board, const Json::Value& obj)
{
    std::string error;
    return load(board, obj, error);
}

// Reads all fields first and asks fields.ok() once near the end. On failure the record holds what
// was read so far, its state is error and why gives the reason. Without a board everything but the
// game's moves is read.
bool MatchRecord::load(BoardCore* board, const Json::Value& obj, std::string& why)
{
    why.clear();
    if (!obj.isObject()) {
        why = "the record is not an object";
        state = error;
        return false;
    }
    JsonFields fields(obj);

    players[0].clear();
    players[1].clear();
    const Json::Value& names = fields.value("players");
    if (names.isArray() && names.size() == 2 && names[0].isString() && names[1].isString()) {
        players[0] = names[0].asString();
        players[1] = names[1].asString();
    } else {
        fields.addError("\"players\" is not a list of two names");
    }

    // A missing key keeps the position the record already had, unlike the other fields, which fall
    // back to empty or 0.
    startFen = fields.getText("startFen", startFen);
    // A given position or given start moves settle the opening, so none is pending any more.
    if (!startFen.empty()) openingPending = false;

    startMoves.clear();
    const ChessVariant variant = board ? board->variant : chessVariant;
    const std::string startText = fields.getText("startMoves");
    if (!startText.empty() && isChessFamily(variant)) {
        for (const auto& move : ChessBoard::coordinateString2Moves(startText)) {
            Hist hist;
            hist.move = MoveFull(move);
            startMoves.push_back(hist);
        }
    }
    if (!startMoves.empty()) openingPending = false;

    timerIds[0] = timerIds[1] = -1;
    if (fields.has("timerIds")) {
        const Json::Value& ids = fields.value("timerIds");
        // A list with fewer than two entries passes as "no timers" and leaves both at -1. A wrong
        // type is an error, but an id out of range is not: [3, 12] drops both ids and the record
        // still loads.
        const bool numbers = ids.isArray() && (ids.size() < 2 || (JsonFields::isInt(ids[0]) && JsonFields::isInt(ids[1])));
        if (!numbers) {
            fields.addError("\"timerIds\" is not a list of two integers");
        } else if (ids.size() >= 2) {
            const int id0 = ids[0].asInt(), id1 = ids[1].asInt();
            if (validTimerId(id0) && validTimerId(id1)) {
                timerIds[0] = id0;
                timerIds[1] = id1;
            }
        }
    }

    gameIdx = fields.getInt("gameIdx", 0);
    round = fields.getInt("round", 0);
    pairId = fields.getInt("pairId", 0);
    gameLen = fields.getInt("gameLen", 0);

    const std::string resultText = fields.getText("result");
    const std::string reasonText = fields.getText("reason");
    result.result = string2ResultType(resultText);
    result.reason = string2ReasonType(reasonText);
    result.comment = fields.getText("reason comment");
    // An unknown reason survives as the comment.
    if (result.reason == ReasonType::extracomment && result.comment.empty()) result.comment = reasonText;

    gameMoves.clear();
    compact.reset();
    // This call serves the error return below, which leaves with the fields already replaced; the
    // second one follows the reading of the moves.
    changed();
    // Read before the check, so that a "gameMoves" of the wrong type fails the record as well.
    const std::string movesText = fields.getText("gameMoves");
    if (!fields.ok()) {
        // A record read only in part must not count as played or waiting.
        why = fields.errorText();
        state = error;
        return false;
    }

    if (board && !movesText.empty()) gameMoves = replayGameMoves(board, startFen, movesText);

    changed();
    // The state is not stored but follows from the result: a game with any result is completed,
    // one without is still to be played.
    state = result.result != ResultType::noresult ? completed : unplayed;
    detectGpuHuman();
    return true;
}

}  // namespace quorvel
