// A game as text: its PGN with the header, its positions as FEN lines, the
// PGN reader that fills a tag map and a history, and the short titles.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "core/report/report.h"
#include "core/text/pgnreader.h"
#include "game/model/game.h"
#include "game/model/gamepgn.h"

namespace quorvel {

namespace {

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
    if (player->getType() == PlayerType::remote) return player->getDisplayName();
    const std::string name = player->getName();
    return player->getType() == PlayerType::human ? Human::getPureHumanName(name) : name;
}

}  // namespace

std::string Game::toPgn(Notation notation, const MoveFormat& format, CommentComputerInfoType commentStyle,
                        int gameIndex, bool flag) const
{
    return writePgn(takePgnGame(*this, gameIndex), PgnStyle{notation, format, commentStyle, flag});
}

std::string Game::toPgnString(const std::string& white, int whiteElo, const std::string& black, int blackElo,
                              int gameIndex, const std::vector<PGNTagValue>& extraTags, BoardCore* board,
                              const GameTimeController& clocks, Notation notation, const MoveFormat& format,
                              CommentComputerInfoType commentStyle, bool flag)
{
    return writePgn(takePgnGame(white, whiteElo, black, blackElo, gameIndex, extraTags, board, clocks),
                    PgnStyle{notation, format, commentStyle, flag});
}

std::string Game::createPgnHeader(const std::map<PGNTag, std::string>& tags)
{
    return pgnHeaderText(tags);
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

bool Game::parsePGN(const std::vector<std::string>& givenLines, std::map<std::string, std::string>& tags,
                    std::vector<Hist>& moves, BoardCore* board, PgnTagList* ordered)
{
    tags.clear();
    moves.clear();
    if (ordered) ordered->clear();

    // A text with CR line ends (old Mac files) comes as one line.
    std::vector<std::string> crSplit;
    const bool crEnds = std::any_of(givenLines.begin(), givenLines.end(), [](const std::string& l) {
        return l.find('\r') != std::string::npos;
    });
    if (crEnds) {
        for (const std::string& l : givenLines)
            for (std::string& piece : splitString(l, '\r')) crSplit.push_back(std::move(piece));
    }
    const std::vector<std::string>& lines = crEnds ? crSplit : givenLines;

    std::string moveText;
    for (size_t at = 0; at < lines.size(); ++at) {
        std::string_view line = lines[at];
        // A file saved with a byte order mark has it before its first tag.
        if (at == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.remove_prefix(3);
        const bool headerLine = moveText.size() <= 4 && line.size() > 1 && line[0] == '[' &&
                                ((line[1] >= 'a' && line[1] <= 'z') || (line[1] >= 'A' && line[1] <= 'Z'));
        if (!headerLine) {
            // Lines stay lines: a ";" comment ends with its line, not with the game.
            moveText += '\n';
            moveText += line;
            continue;
        }
        // Tags written on one line ([Event "E"][Site "S"]) are read one after another.
        for (size_t open = 0; open + 1 < line.size() && line[open] == '[';) {
            size_t end = open + 1;
            while (end < line.size() && static_cast<unsigned char>(line[end]) >= '!' && line[end] != '"') ++end;
            const std::string original(line.substr(open + 1, end - open - 1));
            std::string name = original;
            toLower(name);
            const size_t q0 = line.find('"', end);
            if (q0 == std::string::npos) break;
            // The value runs to the closing quote; \" and \\ stand for the character.
            std::string value;
            size_t k = q0 + 1;
            bool closed = false;
            for (; k < line.size(); ++k) {
                const char c = line[k];
                if (c == '\\' && k + 1 < line.size() && (line[k + 1] == '"' || line[k + 1] == '\\')) {
                    value += line[++k];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) {
                // A line ending in \"] ends the value there, the backslash a plain
                // one ([Source "C:\Games\"]); other unclosed values are not read.
                const size_t last = line.find_last_not_of(" \t");
                if (last == std::string::npos || last < q0 + 3 || line[last] != ']' || line[last - 1] != '"' ||
                    line[last - 2] != '\\')
                    break;
                value.clear();
                for (k = q0 + 1; k + 1 < last; ++k) {
                    if (line[k] == '\\' && k + 2 < last && (line[k + 1] == '"' || line[k + 1] == '\\')) ++k;
                    value += line[k];
                }
            }
            if (ordered) {
                // A tag read with an empty value is written back with it.
                auto same = std::find_if(ordered->begin(), ordered->end(),
                                         [&original](const auto& tv) { return tv.first == original; });
                if (same == ordered->end()) ordered->emplace_back(original, value);
                else if (!value.empty()) same->second = value;
            }
            if (!value.empty()) tags[name] = value;
            // The next tag on the line, when its "[" comes after this one's "]".
            open = line.find('[', k + 1);
            const size_t close = line.find(']', k + 1);
            if (open == std::string::npos || close == std::string::npos || close > open) break;
            const char first = open + 1 < line.size() ? line[open + 1] : ' ';
            if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) break;
        }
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
            report(ReportKind::error, "Input board is incorrect on variant");
            return false;
        }
    } else {
        scratch.reset(quorvel::createBoard(variant));
        board = scratch.get();
        if (!board) return false;
    }

    // A chess960 game without its position starts where a game of chess
    // does: a fresh board of the variant would draw a random one.
    if (fen.empty() && variant == ChessVariant::chess960) fen = getOriginFen(ChessVariant::chess960);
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
    // Without a Result tag the result the moves end with is the game's.
    if (!tags.count("result")) {
        const std::string result = moveTextResult(moveText.data(), moveText.size());
        if (!result.empty() && result != "*") tags["result"] = result;
    }
    return true;
}

bool Game::parsePGNString(const std::string& text, std::map<std::string, std::string>& tags,
                          std::vector<Hist>& moves, PgnTagList* ordered)
{
    return parsePGN(splitString(text, '\n'), tags, moves, nullptr, ordered);
}

bool Game::parsePGNString(BoardCore& board, const std::string& text)
{
    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    return parsePGN(splitString(text, '\n'), tags, moves, &board);
}

bool Game::parsePGNFile(const std::string& path, std::map<std::string, std::string>& tags,
                        std::vector<Hist>& moves, PgnTagList* ordered)
{
    // An unreadable file is an empty game, not a move text made of the error
    // line; a pipe or device is none either (opening it would wait).
    if (!isRegularFile(path) || !std::ifstream(path)) return parsePGN({}, tags, moves, nullptr, ordered);
    return parsePGN(readTextFileToArray(path), tags, moves, nullptr, ordered);
}

std::string Game::getGameTitleString(bool withResult) const
{
    // The game's own threads write the result under the board's lock.
    Result result;
    if (board && withResult) {
        std::lock_guard<std::mutex> guard(board->dataMutex);
        result = board->result;
    }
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
