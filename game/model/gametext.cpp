// A game as text: its PGN with the header, its positions as FEN lines, the
// PGN reader that fills a tag map and a history, and the short titles.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "engine/driver/engine.h"
#include "game/model/game.h"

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

std::string formatNow(const char* format)
{
    struct tm t = localtime_xp(time(nullptr));
    char buf[64];
    size_t n = strftime(buf, sizeof(buf), format, &t);
    return std::string(buf, n);
}

std::vector<Hist> copyHistory(const BoardCore* board)
{
    std::lock_guard<std::mutex> guard(board->dataMutex);
    return board->histList;
}

std::string pureTitleName(const std::string& name)
{
    return RemotePlayer::isRemoteName(name) ? RemotePlayer::getPureRemoteName(name) : name;
}

std::string titleName(const Player* player)
{
    if (!player) return "*";
    const std::string name = player->getName();
    return player->getType() == PlayerType::human ? Human::getPureHumanName(name) : name;
}

}  // namespace

std::string Game::toPgn(Notation notation, const MoveFormat& format, CommentComputerInfoType commentStyle,
                        int gameIndex, bool flag) const
{
    const Player* white = players[static_cast<int>(Side::white)];
    const Player* black = players[static_cast<int>(Side::black)];
    return toPgnString(nameOf(white, "White"), eloOf(white), nameOf(black, "Black"), eloOf(black), gameIndex,
                       pgnTagValues, board, gameTimeController, notation, format, commentStyle, flag);
}

std::string Game::toPgnString(const std::string& white, int whiteElo, const std::string& black, int blackElo,
                              int gameIndex, const std::vector<PGNTagValue>& extraTags, BoardCore* board,
                              const GameTimeController& clocks, Notation notation, const MoveFormat& format,
                              CommentComputerInfoType commentStyle, bool flag)
{
    std::map<PGNTag, std::string> tags;
    for (const auto& tv : extraTags) tags[tv.tag] = tv.value;

    tags[PGNTag::White] = white;
    if (whiteElo > 0) tags[PGNTag::WhiteElo] = std::to_string(whiteElo);
    tags[PGNTag::Black] = black;
    if (blackElo > 0) tags[PGNTag::BlackElo] = std::to_string(blackElo);

    std::string timeControl = clocks.getTimeController(Side::white).toString();
    if (clocks.isMultMode()) timeControl += ";" + clocks.getTimeController(Side::black).toString();
    tags[PGNTag::TimeControl] = timeControl;

    tags[PGNTag::Date] = formatNow("%Y.%m.%d");
    tags[PGNTag::Time] = formatNow("%H:%M:%S");

    if (gameIndex >= 0) tags[PGNTag::Board] = std::to_string(gameIndex + 1);

    std::string out;
    if (!board) {
        tags[PGNTag::Result] = resultType2String(ResultType::noresult, false);
        out = createPgnHeader(tags);
        out += "\n\n";
        return out;
    }

    const Result result = board->result;
    tags[PGNTag::Result] = resultType2String(result.result, false);
    const std::string termination =
        result.reason == ReasonType::extracomment ? result.comment : reasonType2String(result.reason);
    if (!termination.empty()) tags[PGNTag::Termination] = termination;

    const std::vector<Hist> history = copyHistory(board);
    const size_t plies = history.size();
    tags[PGNTag::PlyCount] = std::to_string(plies);

    if (board->variant != ChessVariant::standard) tags[PGNTag::Variant] = chessVariant2String(board->variant);

    const std::vector<std::string> eco = board->commentEcoString();
    if (eco.size() > 1) {
        tags[PGNTag::ECO] = eco[0];
        tags[PGNTag::Opening] = eco[1];
    }

    out = createPgnHeader(tags);
    if (board->variant == ChessVariant::chess960 || !board->fromOriginPosition()) {
        out += pgnTagLine("FEN", board->getStartingFen());
        out += pgnTagLine("SetUp", "1");
    }
    out += "\n";

    const int movesPerLine = commentStyle != CommentComputerInfoType::none ? 4 : 8;
    const std::string moveText =
        board->toMoveListString(notation, format, movesPerLine, flag, commentStyle, true, 1);
    out += moveText;

    if (!result.isNone()) {
        // The move text may already end with a line end or a blank.
        if (!moveText.empty() && moveText.back() != '\n' && moveText.back() != ' ') out += " ";
        if (result.reason == ReasonType::timeout &&
            (result.result == ResultType::win || result.result == ResultType::loss)) {
            out += "{";
            out += result.result == ResultType::win ? "Black" : "White";
            out += " forfeits on time} ";
        }
        out += resultType2String(result.result, false);
        out += "\n";
    }
    out += "\n";
    return out;
}

std::string Game::createPgnHeader(const std::map<PGNTag, std::string>& tags)
{
    std::string out;
    for (const auto& record : pgnTagRecordVec) {
        auto it = tags.find(record.tag);
        std::string value = it == tags.end() ? std::string() : it->second;
        if (value.empty()) value = "*";
        if (value == "*" && !(record.flags & PGNTagRecord::FlagRequired)) continue;
        // The core's tag writer escapes quotes and backslashes as PGN asks.
        out += pgnTagLine(record.name, value);
    }
    return out;
}

std::string Game::toEdpString() const
{
    if (!board) return std::string();
    std::unique_ptr<BoardCore> scratch(quorvel::createBoard(board->variant));
    if (!scratch) return std::string();
    scratch->newGame(board->getStartingFen());
    std::string out = scratch->getFen(false, false) + "\n";
    for (const auto& hist : copyHistory(board)) {
        const Move& m = hist.move;
        if (!scratch->checkMake(m.from, m.dest, m.promotion)) break;
        out += scratch->getFen(false, false) + "\n";
    }
    return out;
}

bool Game::parsePGN(const std::vector<std::string>& lines, std::map<std::string, std::string>& tags,
                    std::vector<Hist>& moves, BoardCore* board)
{
    tags.clear();
    moves.clear();

    std::string moveText;
    for (const auto& line : lines) {
        const bool headerLine = moveText.size() <= 4 && line.size() > 1 && line[0] == '[' &&
                                ((line[1] >= 'a' && line[1] <= 'z') || (line[1] >= 'A' && line[1] <= 'Z'));
        if (!headerLine) {
            moveText += " " + line;
            continue;
        }
        size_t end = 1;
        while (end < line.size() && static_cast<unsigned char>(line[end]) >= '!') ++end;
        std::string name = line.substr(1, end - 1);
        toLower(name);
        auto q0 = line.find('"');
        if (q0 == std::string::npos) continue;
        auto q1 = line.find('"', q0 + 1);
        if (q1 == std::string::npos) continue;
        std::string value = line.substr(q0 + 1, q1 - q0 - 1);
        if (!value.empty()) tags[name] = value;
    }

    std::string fen;
    auto fenIt = tags.find("fen");
    if (fenIt != tags.end()) fen = fenIt->second;
    ChessVariant variant = chessVariant;
    auto variantIt = tags.find("variant");
    if (variantIt != tags.end()) variant = string2ChessVariant(variantIt->second);

    std::unique_ptr<BoardCore> scratch;
    if (board) {
        if (board->variant != variant) {
            fprintf(stderr, "Input board is incorrect on variant\n");
            return false;
        }
    } else {
        scratch.reset(quorvel::createBoard(variant));
        board = scratch.get();
        if (!board) return false;
    }

    board->newGame(fen);
    if (!board->isValid()) return false;

    PgnRecord record;
    record.fen = fen;
    record.moves = moveText;
    board->fromMoveList(record, Notation::san, moveFormat, 67, nullptr);

    {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        moves = board->histList;
        if (!board->gameComment.empty()) tags["comment"] = board->gameComment;
    }

    if (!tags.empty()) {
        if (!tags.count("white")) tags["white"] = "White";
        if (!tags.count("black")) tags["black"] = "Black";
    }
    return true;
}

bool Game::parsePGNString(const std::string& text, std::map<std::string, std::string>& tags,
                          std::vector<Hist>& moves)
{
    return parsePGN(splitString(text, '\n'), tags, moves, nullptr);
}

bool Game::parsePGNString(BoardCore& board, const std::string& text)
{
    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    return parsePGN(splitString(text, '\n'), tags, moves, &board);
}

bool Game::parsePGNFile(const std::string& path, std::map<std::string, std::string>& tags,
                        std::vector<Hist>& moves)
{
    // An unreadable file is an empty game, not a move text made of the error line.
    if (!std::ifstream(path)) return parsePGN({}, tags, moves, nullptr);
    return parsePGN(readTextFileToArray(path), tags, moves, nullptr);
}

std::string Game::getGameTitleString(bool withResult) const
{
    const Result result = board ? board->result : Result();
    return getGameTitleString(gameType, idx, titleName(players[static_cast<int>(Side::white)]),
                              titleName(players[static_cast<int>(Side::black)]), result, withResult);
}

std::string Game::getGameTitleString(GameType, int, const std::string& whiteName, const std::string& blackName,
                                     const Result& result, bool withResult)
{
    std::string s = pureTitleName(whiteName);
    if (withResult && !result.isNone())
        s += " (" + resultType2String(result.result, false) + ") ";
    else
        s += " vs ";
    return s + pureTitleName(blackName);
}

std::string Game::toString() const
{
    return "idNumber: " + std::to_string(idNumber) + ", " + getGameTitleString(false) +
           ", state: " + gameState2String(state.load());
}

}  // namespace quorvel
