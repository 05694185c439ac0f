// The PGN of recorded games, byte for byte as the program has always written
// it: every game of the reference PGN files, replayed into a game and written
// in each style, against the texts in pgnvalue.golden. The Date and Time tags
// are the moment of writing and are left out of the comparison.
// QVG_RECORD_PGN=FILE writes the texts to FILE instead (to renew the file).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/testdata.h"
#include "core/base/helpers.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "game/model/gamepgn.h"

using namespace quorvel;

namespace {

// Both tests walk this list, and its order sets the order of the texts in the golden file. Adding,
// dropping or moving an entry changes the whole text, so the golden file has to be renewed with
// it.
const char* const kFiles[] = {"pgn/anastasian-lewis.pgn", "pgn/chessbase-empty-line.pgn",
                              "pgn/cutechess-fischerrandom.pgn", "pgn/molinari-bordais-1979.pgn",
                              "pgn/uci-moves.pgn", "pgn/utf8-bom.pgn"};

// Reads in binary mode so that line ends reach the caller as stored. A file that cannot be opened
// gives an empty string rather than an error, so the caller has to check for that itself.
std::string readValueFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The games of a file, each from its first tag line on.
std::vector<std::string> splitGames(const std::string& text)
{
    // A small state machine: inMoves turns true at the first text line after the tags, and the
    // next tag line then closes the game. Tag lines that follow one another therefore stay
    // together, and so do the blank lines between tags and moves.
    std::vector<std::string> games;
    std::istringstream in(text);
    std::string game, line;
    bool inMoves = false;
    while (std::getline(in, line)) {
        // Without this a blank line of a CRLF file would still hold '\r' and count as move text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool tag = line.size() > 1 && line[0] == '[';
        if (tag && inMoves) {
            games.push_back(game);
            game.clear();
            inMoves = false;
        }
        // The test for an empty game matters for a first line that begins with a byte order mark:
        // it is not seen as a tag, and without the test the next tag line would cut it off as a
        // game of its own.
        if (!tag && !line.empty() && !game.empty()) inMoves = true;
        game += line + "\n";
    }
    // No tag line follows the last game, so it is stored here.
    if (!game.empty()) games.push_back(game);
    return games;
}

// Drops whole lines by their opening text. The quote belongs to the match, so a [TimeControl
// "..."] tag stays. The last line gains a newline even if it had none, so both sides of a
// comparison have to go through this function.
std::string withoutClockTags(const std::string& text)
{
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (startsWith(line, "[Date \"") || startsWith(line, "[Time \"")) continue;
        out += line + "\n";
    }
    return out;
}

// The mere presence of a Variant tag selects chess960; its value is not looked at.
ChessVariant variantOf(const std::string& game)
{
    return game.find("[Variant \"") != std::string::npos ? ChessVariant::chess960 : ChessVariant::standard;
}

// Every game of every file in every style, headed by where it comes from.
std::string allTexts()
{
    std::string out;
    for (const char* file : kFiles) {
        const std::string path = qvgtest::dataPath(file);
        const std::vector<std::string> games = splitGames(readValueFile(path));
        for (size_t n = 0; n < games.size(); ++n) {
            GameConfig config;
            GameCallback bundle;
            const ChessVariant variant = variantOf(games[n]);
            Game game(variant, GameType::normal, 0, 5, nullptr, nullptr, TimeControllerRecord(), 0, 0, config,
                      bundle);
            game.newGame(Game::NewGameType::plain);
            BoardCore* board = game.getBoard();
            // A game that does not parse is left out without a failure, but n still counts it, so
            // the headings keep the game's place in its file.
            if (!board || !Game::parsePGNString(*board, games[n])) continue;
            // Replaces whatever tags the parser stored, so the header depends on fixed values and
            // the game's place.
            game.pgnTagValues = {{PGNTag::Event, "Recorded"}, {PGNTag::Round, std::to_string(n + 1)}};
            const std::string where = std::string("== ") + file + " #" + std::to_string(n + 1) + " ";

            out += where + "san, plain\n" +
                   game.toPgn(Notation::san, moveFormat, CommentComputerInfoType::none, -1, true);
            out += where + "san, engine comments, board 4\n" +
                   game.toPgn(Notation::san, moveFormat, CommentComputerInfoType::standard, 3, true);
            out += where + "lan, no numbers\n" +
                   game.toPgn(Notation::lan, moveFormat, CommentComputerInfoType::none, 0, false);
            // Has to stay below the first three texts, which are written with the result as
            // parsing left it.
            board->result = Result(ResultType::win, ReasonType::timeout);
            out += where + "won on time\n" +
                   game.toPgn(Notation::san, moveFormat, CommentComputerInfoType::none, 1, true);
            out += where + "named players, no board\n" +
                   Game::toPgnString("A \"x\"", 2500, "B", 0, 7, game.pgnTagValues, nullptr,
                                     game.gameTimeController, Notation::san, moveFormat,
                                     CommentComputerInfoType::none, true);
        }
    }
    return withoutClockTags(out);
}

TEST(PgnValue, RecordedGamesAreWrittenAsBefore)
{
    QVG_REQUIRE_DATA("pgn/molinari-bordais-1979.pgn", probe);
    const std::string texts = allTexts();
    if (const char* record = std::getenv("QVG_RECORD_PGN")) {
        // The temporary stream is flushed and closed at the end of this statement. The clock tags
        // are already gone from the text, and the skip below ends the test before any comparison.
        std::ofstream(record, std::ios::binary) << texts;
        GTEST_SKIP() << "written to " << record;
    }
    const std::string golden = readValueFile(qvgtest::sourceFile(QVG_GAME_TEST_DIR "/pgnvalue.golden"));
    ASSERT_FALSE(golden.empty());
    // A golden file recorded while no game could be parsed would agree with an equally short text;
    // the length check catches that.
    EXPECT_GT(texts.size(), 1000u);
    EXPECT_EQ(texts, golden);
}

// The tournament takes a finished game's header alone and writes the moves
// straight from its board: the text is the one the whole copy gives.
TEST(PgnValue, HeaderAndBoardMovesWriteTheWholeGamesText)
{
    QVG_REQUIRE_DATA("pgn/molinari-bordais-1979.pgn", probe);
    const PgnStyle styles[] = {
        {Notation::san, moveFormat, CommentComputerInfoType::none, true},
        {Notation::san, moveFormat, CommentComputerInfoType::standard, true},
        {Notation::lan, moveFormat, CommentComputerInfoType::none, false},
    };
    int compared = 0;
    for (const char* file : kFiles) {
        const std::vector<std::string> games = splitGames(readValueFile(qvgtest::dataPath(file)));
        for (size_t n = 0; n < games.size(); ++n) {
            GameConfig config;
            GameCallback bundle;
            Game game(variantOf(games[n]), GameType::tournament, 0, 5, nullptr, nullptr, TimeControllerRecord(), 0,
                      0, config, bundle);
            game.newGame(Game::NewGameType::plain);
            BoardCore* board = game.getBoard();
            if (!board || !Game::parsePGNString(*board, games[n])) continue;
            game.pgnTagValues = {{PGNTag::Event, "Recorded"}, {PGNTag::Round, std::to_string(n + 1)}};

            // Both are taken from the same unchanged game, so a difference in the text can come
            // only from where the moves are read.
            const PgnGame whole = takePgnGame(game, 2);
            const PgnGame header = takePgnHeader(game, 2);
            SCOPED_TRACE(std::string(file) + " #" + std::to_string(n + 1));
            EXPECT_TRUE(header.history.empty());
            // The header holds no moves to count, so the number of plies has to travel in its
            // tags.
            EXPECT_EQ(header.tags.at(PGNTag::PlyCount), std::to_string(board->histList.size()));
            for (const PgnStyle& style : styles) {
                EXPECT_EQ(withoutClockTags(writePgn(header, board->histList, style)),
                          withoutClockTags(writePgn(whole, style)));
                ++compared;
            }
        }
    }
    // Counts styles, not games: three games give 9 comparisons and four give 12, so at least four
    // games must have parsed.
    EXPECT_GT(compared, 10);
}

}  // namespace
