/*
 * Checks the text a game writes and reads: PGN headers and moves, FEN lines and titles. Most tests
 * build a Game through makeTextGame, put moves straight on its board with play and search the text
 * that pgnOf returns, so no tick loop or engine takes part. openGame goes the other way, from PGN
 * text to a game whose players, start position, variant, result and tags come from the header. The
 * save-and-reopen test chains both directions and compares the two boards move by move. Where
 * pgn-extract is used, its reading of a text serves as an outside reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/helpers.h"
#include "core/board/chessboard.h"
#include "game/model/game.h"
#include "common/testdata.h"

using namespace quorvel;

namespace {

// The players are plain pointers that stay with the caller. The tests declare their Humans before
// the game, so the game is destroyed first. With null players the PGN names fall back to "White"
// and "Black", and a title shows "*".
std::unique_ptr<Game> makeTextGame(Player* white = nullptr, Player* black = nullptr, const std::string& fen = "",
                               ChessVariant variant = ChessVariant::standard)
{
    GameConfig config;
    GameCallback bundle;
    auto game = std::make_unique<Game>(variant, GameType::normal, 0, 5, white, black, TimeControllerRecord(), 0, 0,
                                       config, bundle);
    // The position has to be set before newGame, which starts the game from it. The FEN tag later
    // repeats this start position, not the one reached by the moves.
    game->setStartup(fen, {});
    game->newGame(Game::NewGameType::plain);
    return game;
}

// Takes coordinate moves separated by single blanks. Only the first four characters of each are
// used, so a promotion letter would be dropped. A refused move ends this function but not the
// calling test, because ASSERT_TRUE returns only from the function it stands in.
void play(Game& game, const std::string& moves)
{
    for (const auto& m : splitString(moves, ' ')) {
        ASSERT_TRUE(game.getBoard()->checkMake(chessCoordinateStringToPos(m.substr(0, 2)),
                                               chessCoordinateStringToPos(m.substr(2, 2)), 0))
            << m;
    }
}

// An index of -1 leaves the Board tag out. Other indexes count from 0 while the tag counts from 1,
// so index 0 is written as [Board "1"].
std::string pgnOf(const Game& game, int gameIndex = -1,
                  CommentComputerInfoType style = CommentComputerInfoType::none)
{
    return game.toPgn(Notation::san, moveFormat, style, gameIndex, true);
}

// Compares whole lines, so text around a tag makes the check fail where a plain find would pass.
// getline strips only the line feed: a line ending in CR LF keeps its CR and does not match.
bool hasLine(const std::string& text, const std::string& line)
{
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

// A file that can't be opened gives an empty string, just as an empty file does.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(GameText, HeaderWritesRequiredTagsAndEscapesValues)
{
    std::map<PGNTag, std::string> tags = {
        {PGNTag::Event, "He said \"hi\" \\ ok"},
        {PGNTag::Annotator, ""},
        {PGNTag::ECO, "*"},
        {PGNTag::White, "A"},
    };
    // The input has four tags but the header has the seven roster tags in their fixed order. Those
    // not given become "*", while Annotator with no value and ECO with "*" are left out, as they
    // are not in the roster.
    const std::string header = Game::createPgnHeader(tags);
    // In a value a quote is written as \" and a backslash as \\, so one backslash in the Event
    // text becomes two.
    EXPECT_EQ(header,
              "[Event \"He said \\\"hi\\\" \\\\ ok\"]\n"
              "[Site \"*\"]\n"
              "[Date \"*\"]\n"
              "[Round \"*\"]\n"
              "[White \"A\"]\n"
              "[Black \"*\"]\n"
              "[Result \"*\"]\n");
}

TEST(GameText, PgnOfGameWithoutResult)
{
    auto game = makeTextGame();
    // The White value is there to lose: the name of the game's own side is written instead, here
    // the fallback, as no player is attached. The Annotator without a value must not appear at
    // all.
    game->pgnTagValues = {{PGNTag::Event, "Club"}, {PGNTag::Annotator, ""}, {PGNTag::White, "Overwritten"}};
    play(*game, "e2e4 e7e5");
    const std::string pgn = pgnOf(*game);
    EXPECT_TRUE(hasLine(pgn, "[Event \"Club\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[White \"White\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[Result \"*\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[PlyCount \"2\"]")) << pgn;
    // These tags depend on something this game lacks: a result with a reason, an annotator's name,
    // a game index or a start position of its own.
    EXPECT_EQ(pgn.find("Termination"), std::string::npos);
    EXPECT_EQ(pgn.find("Annotator"), std::string::npos);
    EXPECT_EQ(pgn.find("[Board "), std::string::npos);
    EXPECT_EQ(pgn.find("[FEN "), std::string::npos);
    EXPECT_EQ(pgn.find("SetUp"), std::string::npos);
    // The move text ends with the marker of a game that goes on.
    EXPECT_NE(pgn.find("1.e4 e5 *\n"), std::string::npos) << pgn;
    EXPECT_TRUE(hasLine(pgnOf(*game, 0), "[Board \"1\"]"));
}

TEST(GameText, TimeLossAndSetUpPositions)
{
    auto game = makeTextGame(nullptr, nullptr, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    play(*game, "e2e4");
    // The result is seen from White, so a loss is written as 0-1 and the comment names White as
    // the side that ran out of time.
    game->getBoard()->result = Result(ResultType::loss, ReasonType::timeout);
    const std::string pgn = pgnOf(*game);
    EXPECT_TRUE(hasLine(pgn, "[Termination \"timeout\"]")) << pgn;
    // The pawn still stands on e2 here although e2e4 has been played: the tag holds the position
    // the moves start from.
    EXPECT_TRUE(hasLine(pgn, "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]")) << pgn;
    EXPECT_TRUE(hasLine(pgn, "[SetUp \"1\"]")) << pgn;
    EXPECT_NE(pgn.find("{White forfeits on time} 0-1\n"), std::string::npos) << pgn;

    // No position is given and no move is played, yet a chess960 game must write its FEN, since
    // the variant alone does not tell a reader how the pieces stand.
    auto c960 = makeTextGame(nullptr, nullptr, "", ChessVariant::chess960);
    const std::string pgn960 = pgnOf(*c960);
    EXPECT_NE(pgn960.find("[FEN "), std::string::npos) << pgn960;
    EXPECT_NE(pgn960.find("[Variant \"chess960\"]"), std::string::npos) << pgn960;
}

TEST(GameText, ExtraCommentIsTheTermination)
{
    auto game = makeTextGame();
    play(*game, "e2e4");
    // With the extracomment reason, the text passed as third argument is written as the
    // termination in place of a reason name, and its quotes are escaped like those of other tag
    // values.
    game->getBoard()->result = Result(ResultType::draw, ReasonType::extracomment, "agreed \"quietly\"");
    EXPECT_TRUE(hasLine(pgnOf(*game), "[Termination \"agreed \\\"quietly\\\"\"]"));
}

// pgn-extract reads what we write without a word and finds the same moves,
// result, termination and ply count.
TEST(GameText, PgnExtractReadsOurPgn)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    qvgtest::TempDir dir;
    Human white("hm::Ann \"the\" Rook"), black("hm::Bob");
    auto game = makeTextGame(&white, &black);
    game->pgnTagValues = {{PGNTag::Event, "Cup \\ \"A\""}, {PGNTag::Site, "Here"}};
    const std::string uci = "f2f3 e7e5 g2g4 d8h4";
    play(*game, uci);
    // Every move gets a score, a depth and a time, so that the second comment style in the loop
    // below has data to draw on.
    for (auto& h : game->getBoard()->histList) {
        EngineScore s;
        s.score = 35;
        s.depth = 12;
        s.time = 1500;
        h.engineScores.push_back(s);
    }
    // The moves went straight to the board, so the result is worked out by rule() and stored by
    // hand. The four plies end in mate by the queen on h4.
    game->getBoard()->result = game->getBoard()->rule();
    ASSERT_EQ(game->getBoard()->result.reason, ReasonType::mate);

    for (auto style : {CommentComputerInfoType::none, CommentComputerInfoType::standard}) {
        SCOPED_TRACE(static_cast<int>(style));
        const std::string pgn = pgnOf(*game, 3, style);
        EXPECT_TRUE(hasLine(pgn, "[Result \"0-1\"]")) << pgn;
        EXPECT_TRUE(hasLine(pgn, "[Termination \"mate\"]")) << pgn;
        EXPECT_TRUE(hasLine(pgn, "[PlyCount \"4\"]")) << pgn;
        {
            // The stream lives in a block of its own: leaving it closes the file, so the whole
            // text is on disk before pgn-extract opens it.
            std::ofstream out(dir.file("in.pgn"));
            out << pgn;
        }
        // The uci output form gives moves as from and to squares, which can be compared with the
        // string that was played. The timeout turns a hang into a non-zero exit status, and errors
        // go to a file of their own because that file has to stay empty.
        const std::string cmd = "timeout 10 " + pgnExtract + " -s -Wuci --fixresulttags -o " + dir.file("out.pgn") +
                                " " + dir.file("in.pgn") + " 2>" + dir.file("err.txt") + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(readFile(dir.file("err.txt")), "");
        const std::string back = readFile(dir.file("out.pgn"));
        EXPECT_TRUE(hasLine(back, "[Result \"0-1\"]")) << back;
        EXPECT_TRUE(hasLine(back, "[Event \"Cup \\\\ \\\"A\\\"\"]")) << back;
        // The player prefix is the program's own: never in a PGN.
        EXPECT_TRUE(hasLine(back, "[White \"Ann \\\"the\\\" Rook\"]")) << back;
        // Moves and result are searched as one string, "f2f3 e7e5 g2g4 d8h4 0-1", so an extra,
        // missing or reordered move fails the check.
        EXPECT_NE(back.find(uci + " 0-1"), std::string::npos) << back;
    }
}

TEST(GameText, ReadingHeaderLinesAndMoveText)
{
    struct Case {
        const char* name;
        const char* text;
        std::map<std::string, std::string> tags;
        int plies;      // -1: the core's move reader decides
    };
    // Tag names arrive in lower case. Once one tag is read, missing player names are filled in as
    // "White" and "Black"; text without a header leaves the map empty. A blank after the bracket
    // keeps the line from counting as a tag, and a tag line after the moves is still read.
    const Case cases[] = {
        {"header then moves", "[Event \"E\"]\n[White \"W\"]\n1. e4 e5 2. Nf3 *\n",
         {{"event", "E"}, {"white", "W"}, {"black", "Black"}}, 3},
        {"site after move text", "[Event \"E\"]\n1. e4 e5 2. Nf3\n[Site \"S\"]\n",
         {{"event", "E"}, {"white", "White"}, {"black", "Black"}}, 3},
        {"blank after bracket", "[ Event \"E\"]\n1. d4\n", {}, -1},
        {"no header", "1. e4 c5\n", {}, 2},
        {"empty value dropped", "[Event \"\"]\n[Round \"2\"]\n1. e4\n",
         {{"round", "2"}, {"white", "White"}, {"black", "Black"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> tags;
        std::vector<Hist> moves;
        EXPECT_TRUE(Game::parsePGNString(c.text, tags, moves));
        EXPECT_EQ(tags, c.tags);
        if (c.plies >= 0) {
            EXPECT_EQ(static_cast<int>(moves.size()), c.plies);
        }
    }

    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    // Kd7 shows that the FEN tag is applied: from the usual start position Black's own pawn would
    // stand on d7 and the king could not go there.
    EXPECT_TRUE(Game::parsePGNString("[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n1. e4 Kd7\n", tags, moves));
    EXPECT_EQ(moves.size(), 2u);

    ChessBoard board;
    EXPECT_TRUE(Game::parsePGNString(board, "[Event \"x\"]\n1. e4 e5\n"));
    EXPECT_EQ(board.histList.size(), 2u);
    // The overload that fills a board reports failure for a chess960 header, as this board was
    // made for standard chess.
    EXPECT_FALSE(Game::parsePGNString(board, "[Variant \"chess960\"]\n1. e4\n"));

    qvgtest::TempDir dir;
    // A missing file still returns true, so the return value does not tell whether anything was
    // read. tags and moves hold the game parsed above until this call, which makes the two checks
    // below prove that they are cleared.
    EXPECT_TRUE(Game::parsePGNFile(dir.file("missing.pgn"), tags, moves));
    EXPECT_TRUE(tags.empty());
    EXPECT_TRUE(moves.empty());
}

TEST(GameText, WrittenPgnReadsBack)
{
    auto game = makeTextGame();
    game->pgnTagValues = {{PGNTag::Event, "Quote \"q\""}};
    play(*game, "d2d4 d7d5 c2c4 e7e6");
    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    ASSERT_TRUE(Game::parsePGNString(pgnOf(*game), tags, moves));
    ASSERT_EQ(moves.size(), 4u);
    // moveString holds the move as written in the PGN, "e6", and not its squares, "e7e6".
    EXPECT_EQ(moves[3].moveString, "e6");
    EXPECT_EQ(tags["plycount"], "4");
}

TEST(GameText, PositionsAsFenLines)
{
    auto game = makeTextGame();
    play(*game, "e2e4 c7c5");
    // There is one line for the start position and one after each ply, so two plies give three
    // lines.
    const auto lines = splitString(game->toEdpString(), '\n');
    ASSERT_EQ(lines.size(), 3u);
    // Only the front of the line is compared: pieces, side to move and castling rights. The en
    // passant square and the counters are left open.
    EXPECT_EQ(lines[0].rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq", 0), 0u) << lines[2];
}

TEST(GameText, Titles)
{
    Human white("hm::Ann"), black("hm::Bob");
    auto game = makeTextGame(&white, &black);
    EXPECT_EQ(game->getGameTitleString(false), "Ann vs Bob");
    game->getBoard()->result = Result(ResultType::draw, ReasonType::repetition);
    // With the flag set, the result takes the place of "vs", but only once there is one: the call
    // below passes an empty Result and still gets "X vs Y".
    EXPECT_EQ(game->getGameTitleString(true), "Ann (1/2-1/2) Bob");
    EXPECT_NE(game->toString().find("idNumber: 5, Ann vs Bob, state: "), std::string::npos) << game->toString();
    EXPECT_EQ(Game::getGameTitleString(GameType::normal, 0, "X", "Y", Result(), true), "X vs Y");
    auto empty = makeTextGame();
    EXPECT_EQ(empty->getGameTitleString(false), "* vs *");
    game->deattachPlayer(Side::white);
    game->deattachPlayer(Side::black);
}

}  // namespace

namespace {

// A game opened from PGN text as the board's scene opens it: humans of the
// header's names, the header kept in order, the known tags the game's own,
// the result of the Result tag; the moves, lines and comments on its board.
struct OpenedGame {
    // The order of these members matters. They are destroyed from last to first, so the game goes
    // before the Humans it points to.
    std::unique_ptr<Human> white, black;
    std::unique_ptr<Game> game;
    // Tags in reading order with their names as written, which the sorted map with its lower-case
    // keys can't keep.
    Game::PgnTagList readTags;
};

// The text is parsed twice. The first pass only collects the tags, because names, position and
// variant are needed to build the game; the second puts the moves on the board that was built from
// them. The checks are EXPECT, as ASSERT can't be used in a function that returns a value.
std::unique_ptr<OpenedGame> openGame(const std::string& text)
{
    auto opened = std::make_unique<OpenedGame>();
    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    Game::parsePGNString(text, tags, moves, &opened->readTags);
    ChessVariant variant = ChessVariant::standard;
    if (tags.count("variant")) variant = string2ChessVariant(tags["variant"]);
    Game::standardiseVariant(variant);
    opened->white = std::make_unique<Human>("hm::" + tags["white"]);
    opened->black = std::make_unique<Human>("hm::" + tags["black"]);
    opened->game = makeTextGame(opened->white.get(), opened->black.get(), tags["fen"], variant);
    BoardCore* board = opened->game->getBoard();
    EXPECT_TRUE(Game::parsePGNString(*board, text));
    EXPECT_EQ(board->moveErrorReason, "") << text;
    // Only the kind of result is taken from the tag. The reason stays as the parse left it.
    if (tags.count("result")) board->result.result = string2ResultType(tags["result"]);
    std::vector<PGNTagValue> extra;
    // Walks the table of known tags, lowering each name to find it in the map, so "Event" looks up
    // "event". White, Black, Result and Variant are skipped because the game supplies them itself,
    // and a "*" counts as no value.
    for (const PGNTagRecord& record : pgnTagRecordVec) {
        if (record.tag == PGNTag::White || record.tag == PGNTag::Black || record.tag == PGNTag::Result ||
            record.tag == PGNTag::Variant)
            continue;
        std::string name = record.name;
        toLower(name);
        auto it = tags.find(name);
        if (it != tags.end() && it->second != "*") extra.push_back({record.tag, it->second});
    }
    opened->game->pgnTagValues = extra;
    opened->game->setPgnReadTags(opened->readTags);
    return opened;
}

// What pgn-extract reads in a PGN text, in its own normal form.
std::string pgnExtractReading(const std::string& pgnExtract, const std::string& path, const std::string& text)
{
    // The unnamed stream is closed at the end of this statement, before pgn-extract starts. Binary
    // mode keeps CR and CR LF as the case wrote them.
    std::ofstream(path, std::ios::binary) << text;
    // The very wide line limit keeps line breaks in the move text from depending on its length. If
    // the pipe can't be opened, the result is an empty string.
    FILE* p = popen(("timeout 20 " + pgnExtract + " -s -w 10000 " + path + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof(buf), p)) > 0;) out.append(buf, n);
    if (p) pclose(p);
    return out;
}

}  // namespace

// A game read from a file, saved and opened again keeps everything it was
// read with: moves, side lines, comments (the one before the first move and
// those holding a '}' too), glyphs, its header in order with the names as
// written. Its text is the same at the second save, and pgn-extract finds the
// same game in both (where it reads the input at all: it knows no ";").
TEST(GameText, SavedAndReopenedGameKeepsWhatWasRead)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", pgnExtract);
    const std::string head = "[Event \"E\"]\n[Site \"S\"]\n[Date \"2020.01.01\"]\n[Round \"1\"]\n[White \"W\"]\n"
                             "[Black \"B\"]\n[Result \"*\"]\n";
    struct Case {
        const char* name;
        std::string text;
        // For the nested case this is 13: e4 e5 Nf3 in the main line, then d4 d5 Nf6, then c5 Nf3
        // d6 with c3 d5 inside it, then e6, then f4.
        size_t records;     // moves of every line
        const char* saved;  // a text the save holds
        bool oracle;        // pgn-extract reads the input
    };
    // A line comment is normally saved in braces. One that holds a "}" would end too early there,
    // so it is saved after a ";" and closed by a line break. Line ends inside a brace comment
    // become one blank: "a" and "b" on two lines are saved as {a b}.
    const Case cases[] = {
        {"line comment ends with its line", head + "\n1. e4 ; a note { not a brace\ne5 2. Nf3 *\n", 3,
         "{a note { not a brace}", false},
        {"line comment holding a brace", head + "\n1. e4 e5 ; a } b\n2. Nf3 *\n", 3, ";a } b\n", false},
        {"CRLF line ends", "[Event \"E\"]\r\n[White \"W\"]\r\n\r\n1. e4 ; x\r\ne5 {a\r\nb} 2. Nf3 *\r\n", 3,
         "{a b}", false},
        {"escape line", head + "\n1. e4 e5\n% private 2. d4\n2. Nf3 *\n", 3, "2.Nf3", false},
        // Old Mac files end their lines with CR alone.
        {"CR line ends", "[Event \"E\"]\r[White \"W\"]\r[Annotator \"A\"]\r\r1. e4 ; x\re5 {a\rb} 2. Nf3 *\r", 3,
         "[Annotator \"A\"]\n\n1.e4 {x}  e5 {a b}  2.Nf3 *", false},
        // Without a Result tag the result the moves end with is the game's.
        {"result only after the moves", "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 e5 1/2-1/2\n", 2,
         "[Result \"1/2-1/2\"]", false},
        {"result before a last comment", "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e4 e5 0-1 {resigns}\n", 2,
         "e5 {resigns} 0-1", false},
        {"comment before the first move", head + "\n{before} 1. e4 {after} e5 *\n", 2, "{before}\n1.e4", true},
        {"byte order mark", "\xEF\xBB\xBF" + head + "[Annotator \"A\"]\n\n1. e4 *\n", 1, "[Annotator \"A\"]", true},
        {"glyphs and symbols", head + "\n1. e4! $0 e5 $255 2. Nf3?! $14 $36 Nc6 *\n", 4, "$1 $0 e5 $255", true},
        {"nested and sibling lines",
         head + "\n1. e4 (1. d4 d5 (1... Nf6)) 1... e5 (1... c5 2. Nf3 (2. c3 d5) 2... d6) (1... e6) 2. Nf3 "
                "(2. f4) *\n",
         13, "2.Nf3", true},
        {"comments opening side lines",
         head + "\n1. e4 e5 ({Or} 1... c5 {sharp}) 2. Nf3 (2. f4 {gambit}) ({Quiet} 2. d3) 2... Nc6 *\n", 7,
         "( {Or} c5 {sharp} )", true},
        // The comment after a side line goes with the move the line replaced.
        {"a comment after a side line", head + "\n1. e4 e5 {Open} (1... c5) {Now} 2. Nf3 *\n", 4,
         "e5 {Open Now}", false},
        {"header order, odd names and empty values",
         "[Event \"E\"]\n[Zeta \"z\"]\n[White \"W\"]\n[eco \"C20\"]\n[Black \"B\"]\n[Foo \"\"]\n[Alpha \"a\"]\n"
         "[Site \"S\"]\n[Result \"1-0\"]\n[Round \"2\"]\n[Date \"2020.??.??\"]\n\n1. e4 1-0\n",
         1, "[Zeta \"z\"]\n[eco \"C20\"]\n[Foo \"\"]\n[Alpha \"a\"]\n", true},
        {"tags on one line", head + "[Annotator \"A\"][Source \"S\"] [Remark\"no blank\"]\n\n1. e4 *\n", 1,
         "[Annotator \"A\"]\n[Source \"S\"]\n[Remark \"no blank\"]\n", true},
        {"a backslash before the closing quote", head + "[Source \"C:\\Games\\\"]\n\n1. e4 *\n", 1,
         "[Source \"C:\\\\Games\\\\\"]", false},
        {"escaped quotes and backslashes", head + "[Annotator \"say \\\"hi\\\" \\\\o/\"]\n\n1. e4 *\n", 1,
         "[Annotator \"say \\\"hi\\\" \\\\o/\"]", true},
        {"black to move from a position",
         head + "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 12\"]\n\n"
                "12... e5 13. Nf3 *\n",
         2, "\n12...e5 13.Nf3", true},
        {"under-promotion and mate", head + "[SetUp \"1\"]\n[FEN \"8/PP5k/8/8/8/8/8/5K2 w - - 0 1\"]\n\n"
                                            "1. a8=R Kg6 2. b8=N *\n",
         3, "b8=N", true},
    };
    qvgtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = openGame(c.text);
        const std::string saved = pgnOf(*first->game);
        auto second = openGame(saved);
        const std::vector<Hist>& a = first->game->getBoard()->histList;
        const std::vector<Hist>& b = second->game->getBoard()->histList;
        EXPECT_EQ(a.size(), c.records) << saved;
        // This has to stop the test on a mismatch, because the loop below uses indexes of a on b.
        ASSERT_EQ(b.size(), a.size()) << saved;
        // Equal move texts are not enough: vr.level and vr.flag must match too, or a side line
        // could come back at another depth with the same moves in it.
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i].moveString, a[i].moveString) << i;
            EXPECT_EQ(b[i].comment, a[i].comment) << i;
            EXPECT_EQ(b[i].leadComment, a[i].leadComment) << i;
            EXPECT_EQ(b[i].mes, a[i].mes) << i;
            EXPECT_EQ(b[i].nags, a[i].nags) << i;
            EXPECT_EQ(b[i].vr.level, a[i].vr.level) << i;
            EXPECT_EQ(b[i].vr.flag, a[i].vr.flag) << i;
        }
        // The comment before the first move belongs to the board, not to a Hist, so the loop above
        // does not cover it.
        EXPECT_EQ(second->game->getBoard()->gameComment, first->game->getBoard()->gameComment);
        // The header read again: the tags first read with their values, the
        // seven of the roster first (written when missing), the others in
        // their order.
        auto outsideRoster = [](const Game::PgnTagList& list, const Game::PgnTagList& among) {
            static const std::set<std::string> roster{"Event", "Site", "Date", "Round", "White", "Black", "Result"};
            Game::PgnTagList kept;
            // Saving adds tags that were never read, such as PlyCount. Keeping only pairs also
            // found in among removes them, so that what is left can be compared in order.
            for (const auto& tag : list)
                if (!roster.count(tag.first) && std::count(among.begin(), among.end(), tag)) kept.push_back(tag);
            return kept;
        };
        EXPECT_EQ(outsideRoster(second->readTags, first->readTags), outsideRoster(first->readTags, first->readTags))
            << saved;
        // A count of exactly 1 catches a tag that was lost or changed as well as one written
        // twice, roster tags included.
        for (const auto& tag : first->readTags)
            EXPECT_EQ(std::count(second->readTags.begin(), second->readTags.end(), tag), 1) << tag.first;
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
        // The second save must equal the first to the byte, so opening and saving again and again
        // does not make the text drift.
        EXPECT_EQ(pgnOf(*second->game), saved);
        if (c.oracle) {
            EXPECT_EQ(pgnExtractReading(pgnExtract, dir.file("saved.pgn"), saved),
                      pgnExtractReading(pgnExtract, dir.file("read.pgn"), c.text));
        }
    }
}

// A game file from an old Mac, its lines ended by CR alone, opens whole.
TEST(GameText, FileWithCrLineEndsOpensWhole)
{
    qvgtest::TempDir dir;
    const std::string path = dir.file("mac.pgn");
    std::ofstream(path, std::ios::binary) << "[Event \"E\"]\r[White \"W\"]\r[Black \"B\"]\r[Result \"1-0\"]\r\r"
                                             "1. e4 e5 ; note\r2. Nf3 Nc6 1-0\r";
    std::map<std::string, std::string> tags;
    std::vector<Hist> moves;
    Game::PgnTagList readTags;
    ASSERT_TRUE(Game::parsePGNFile(path, tags, moves, &readTags));
    EXPECT_EQ(tags["white"], "W");
    EXPECT_EQ(tags["black"], "B");
    EXPECT_EQ(tags["result"], "1-0");
    // Only the four tags in the file are listed; nothing is filled in for the rest of the roster.
    EXPECT_EQ(readTags.size(), 4u);
    ASSERT_EQ(moves.size(), 4u);
    // The comment must stop at the CR. Read on to a line feed, it would swallow "2. Nf3 Nc6" and
    // leave two moves instead of four.
    EXPECT_EQ(moves[1].comment, "note");
    EXPECT_EQ(moves[3].moveString, "Nc6");
}
