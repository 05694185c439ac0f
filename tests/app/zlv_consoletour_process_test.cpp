// A console tournament of the built program whose openings come from a ZLV
// book: every game starts with one of the book's lines.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>

#include "book/base/booktypes.h"
#include "booktools/maker/bookmaker.h"
#include "booktools/zlv/bookzolv.h"
#include "booktools/zlv_fixture.h"
#include "common/testdata.h"
#include "consolefiles.h"
#include "consolerun.h"

namespace {

using namespace std::chrono_literals;

// Three games whose first six plies differ.
const std::vector<std::vector<std::string>> zlvTourGames = {
    {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "c2c3", "g8f6"},
    {"e2e4", "c7c6", "d2d4", "d7d5", "b1c3", "d5e4", "c3e4", "c8f5"},
    {"c2c4", "e7e5", "b1c3", "g8f6", "g2g3", "d7d5", "c4d5", "f6d5"},
};

// Joins at most the given number of moves of a history into one text, each move followed by a
// space, so e2e4 and e7e5 give "e2e4 e7e5 ". The expected lines and the played games both go
// through here, so they can be compared as plain strings. A history that is too short gives a
// shorter text and no error.
std::string zlvFirstPlies(const std::vector<quorvel::Hist>& hist, size_t plies)
{
    std::string text;
    for (size_t i = 0; i < hist.size() && i < plies; ++i)
        text += zolv::moveText(hist[i].move, quorvel::ChessVariant::standard) + " ";
    return text;
}

// The same three games as PGN text for the book maker.
const char* const zlvTourPgn =
    "[Event \"a\"]\n[Result \"1/2-1/2\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 Nf6 1/2-1/2\n\n"
    "[Event \"b\"]\n[Result \"1/2-1/2\"]\n\n1. e4 c6 2. d4 d5 3. Nc3 dxe4 4. Nxe4 Bf5 1/2-1/2\n\n"
    "[Event \"c\"]\n[Result \"1/2-1/2\"]\n\n1. c4 e5 2. Nc3 Nf6 3. g3 d5 4. cxd5 Nxd5 1/2-1/2\n\n";

// Holds what both tournament tests share: the expected openings, the run of the console program
// and the check of its games. The two tests differ in how the book file comes about.
class ZlvConsoleTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        stockfish = qvgtest::findProgram("stockfish");
        sqlite3 = qvgtest::findProgram("sqlite3");
        // A skip in SetUp also keeps the test body from running, so the tests can use both program
        // paths without checking them again.
        if (stockfish.empty() || sqlite3.empty()) GTEST_SKIP() << "stockfish or sqlite3 missing";
        for (const auto& moves : zlvTourGames) {
            // Six plies is also the "maxply" of the tournament file and the length compared after
            // the games. The three have to change together, or no played opening would match an
            // entry of this set.
            std::vector<std::string> six(moves.begin(), moves.begin() + 6);
            bookLines.insert(zlvFirstPlies(zlvtest::boardAfter(six)->histList, 6));
        }
    }

    // Plays two games between two Stockfish players with the book's openings.
    void playFrom(const std::string& bookPath)
    {
        // Both entries start the same program; the names sf1 and sf2 tell them apart, and the
        // "players" list of the tournament refers to those names. The unnamed stream closes its
        // file at the end of the statement, so the text is on disk before the program starts.
        std::ofstream(dir.file("engines.json"))
            << R"([{"app": {"name": "sf1", "protocol": "uci", "command": )" << apptest::quoted(stockfish) << R"(}},
                  {"app": {"name": "sf2", "protocol": "uci", "command": )" << apptest::quoted(stockfish) << "}}]\n";
        const std::string pgn = dir.file("games.pgn");
        // Two players with two games per pair give the two games counted below. The draw rule for
        // long games and the short clock keep the run well inside its waiting time.
        std::ofstream(dir.file("tour.json"))
            << R"({"base": {"concurrency": 2, "event": "ZLV openings", "games per pair": 2, "type": "roundrobin",
                            "resumable": false},
                   "engine configurations": {"path": )" << apptest::quoted(dir.file("engines.json")) << R"(},
                   "logs": {"mode": true, "pgn": {"mode": true, "one file": true, "path": )" << apptest::quoted(pgn)
            << R"(}},
                   "openings": {"base": {"mode": true, "select type": "allnew", "maxply": 6, "top100": 100},
                                "books": [{"type": "zlv", "name": "openings", "path": )" << apptest::quoted(bookPath)
            << R"(, "mode": true}]},
                   "game adjudication": {"mode": true, "draw if game length over": 16},
                   "overall options": {"base": {"mode": true, "threads": 1, "memory": 16}},
                   "players": ["sf1", "sf2"],
                   "time control": {"mode": "standard", "moves": 0, "time": 1, "increment": 0.05, "margin": 0.5}}
)";
        // The home and configuration folders point into the temporary folder, so the run works
        // with settings of its own and not with those of the user who runs the test.
        apptest::ConsoleRun run(qvgtest::builtFile(QVG_APP_BINARY), {"-configpath", dir.file("conf") + "/", "-t", dir.file("tour.json")},
                                {{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.file("xdg")}}, dir.path());
        // A failed ASSERT leaves only this helper, not the test that called it. Both tests call it
        // last, so nothing runs on after a failure.
        ASSERT_TRUE(run.waitForExit(120s)) << run.out() << run.err();
        EXPECT_EQ(run.exitCode, 0) << run.err();

        const auto games = apptest::parsePgn(apptest::readFile(pgn));
        ASSERT_EQ(games.size(), 2u) << run.out();
        std::set<std::string> played;
        for (const auto& g : games) {
            // With a FEN tag the move text would begin at some later position, and its first six
            // plies could not be compared with the book's lines.
            EXPECT_EQ(g.tags.count("FEN"), 0u);
            const auto hist = quorvel::FenMoves::parseMoveText(quorvel::ChessVariant::standard, "", g.moves);
            // Checked before the text is built, because a shorter game would give a shortened
            // opening and a misleading mismatch.
            ASSERT_GE(hist.size(), 6u) << g.moves;
            const std::string opening = zlvFirstPlies(hist, 6);
            EXPECT_EQ(bookLines.count(opening), 1u) << opening;
            played.insert(opening);
        }
        EXPECT_EQ(played.size(), 2u);   // each game its own line
    }

    // Counts the entries through a newly opened book object, so the number comes from the file and
    // not from the memory of the object that wrote it.
    int64_t sizeOf(const std::string& bookPath)
    {
        BookZOLV book;
        book.path = bookPath;
        book.loadData();
        return book.size();
    }

    qvgtest::TempDir dir;
    std::string stockfish, sqlite3;
    std::set<std::string> bookLines;
};

}  // namespace

TEST_F(ZlvConsoleTour, GamesStartFromTheLinesOfGamesAddedToABook)
{
    // The tables by the shell, the games by the book itself.
    const std::string bookPath = dir.file("added.zlv.db3");
    ASSERT_TRUE(zlvtest::makeBook(sqlite3, bookPath, {}));
    {
        // The inner block ends the life of this book object before the file is opened again for
        // counting and for the tournament.
        BookZOLV book;
        book.path = bookPath;
        book.loadData();
        for (const auto& moves : zlvTourGames) {
            auto board = zlvtest::boardAfter(moves);
            ASSERT_TRUE(board);
            // A draw, like the 1/2-1/2 results in the PGN text, so both tests put the same games
            // into their books.
            board->result = quorvel::Result(quorvel::ResultType::draw);
            book.add(board.get());
        }
    }
    // Three games of eight plies make 24 moves; the one shared move is stored once, which leaves
    // 23.
    ASSERT_EQ(sizeOf(bookPath), 23);   // the first move e2e4 is shared
    playFrom(bookPath);
}

TEST_F(ZlvConsoleTour, GamesStartFromTheLinesOfABookMadeFromPgn)
{
    const std::string pgn = dir.file("openings.pgn");
    std::ofstream(pgn) << zlvTourPgn;
    const std::string bookPath = dir.file("made.zlv.db3");
    zolv::BookMaker maker;
    maker.paraRecord.inputPaths << QString::fromStdString(pgn);
    maker.paraRecord.outputPaths << QString::fromStdString(bookPath);
    maker.outputType = zolv::BookMaker::zlvOutput;
    // These limits have to let every ply through: the games are only eight plies long and just one
    // move occurs twice. The count of 23 below fails if a move is filtered out.
    maker.paraRecord.cpu = 1;
    maker.paraRecord.minGameLength = 0;
    maker.paraRecord.bookMinRepeat = 1;
    maker.paraRecord.bookMaxPly = 20;
    maker.paraRecord.bookRandomPly = 0;
    maker.isRunning = true;
    ASSERT_TRUE(maker.createBook()) << maker.lastError().toStdString();
    ASSERT_EQ(sizeOf(bookPath), 23);
    playFrom(bookPath);
}
