// The coach over the scripted engine answering each position from a table:
// the verdict of every rule, "No info", runs over all moves that go on over
// such plies, a take-back during a search, a mating move the engine did not
// pick, and the panel's line and summary; then Stockfish on a known blunder.
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "coach_fixture.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "tools/coach/coachrules.h"

using coachtest::answer;
using coachtest::tableBlock;

namespace {

const char* const coachAfterE4 = "startpos moves e2e4";
const char* const coachAfterE5 = "startpos moves e2e4 e7e5";

struct CoachTableCase {
    const char* name;
    std::string before;   // the engine's lines for the position before 1...e5
    std::string after;    // and after it
    int want;
};

std::string coachReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The squares, the side to move and the castling rights of a FEN.
std::string coachFenPosition(const std::string& fen)
{
    std::istringstream in(fen);
    std::string squares, side, castling;
    in >> squares >> side >> castling;
    return squares + " " + side + " " + castling;
}

class CoachCheck : public coachtest::CoachFixture {};

}  // namespace

TEST_F(CoachCheck, VerdictsOfEachRule)
{
    // Scores as the engine reports them, from the side to move.
    const CoachTableCase cases[] = {
        {"matched", answer("cp 30", "e7e5 g1f3"), "", coachrules::matched},
        {"loses 70", answer("cp 30", "d7d5"), answer("cp 40", "g1f3"), coachrules::fine},
        {"loses 71", answer("cp 30", "d7d5"), answer("cp 41", "g1f3"), coachrules::blunder},
        {"plain, then mates", answer("cp 30", "d7d5"), answer("mate -2", "g1f3"), coachrules::fine},
        {"plain, then mated", answer("cp 30", "d7d5"), answer("mate 3", "g1f3"), coachrules::blunder},
        {"mate kept", answer("mate 3", "d7d5"), answer("mate -4", "g1f3"), coachrules::fine},
        {"mate let go", answer("mate 3", "d7d5"), answer("cp -500", "g1f3"), coachrules::blunder},
        {"mated anyway", answer("mate -3", "d7d5"), answer("cp 900", "g1f3"), coachrules::fine},
        {"no line first", "info string thinking\nbestmove d7d5\n", "", coachrules::noInfo},
        {"no line after", answer("cp 30", "d7d5"), "bestmove g1f3\n", coachrules::noInfo},
        {"no score first", "info depth 8 nodes 5000 pv d7d5\nbestmove d7d5\n", "", coachrules::noInfo},
        {"no score after", answer("cp 30", "d7d5"), "info depth 8 nodes 5000 pv g1f3\nbestmove g1f3\n",
         coachrules::noInfo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startGame("e2e4 e7e5");
        ASSERT_NO_FATAL_FAILURE(useTable(tableBlock(coachAfterE4, c.before) + tableBlock(coachAfterE5, c.after)));
        panel->coach(game, 2);
        EXPECT_EQ(verdictOf(2), c.want);
        const quorvel::Hist r = record(2);
        if (c.want == coachrules::matched) {
            EXPECT_EQ(r.coach.moveScore().score, r.coach.bestScore().score);
            EXPECT_EQ(r.coach.moveScore().pv.size(), r.coach.bestScore().pv.size());
        }
        if (c.want == coachrules::fine || c.want == coachrules::blunder) {
            // The played line starts with the move, its score turned to the mover.
            ASSERT_FALSE(r.coach.moveScore().pv.empty());
            EXPECT_EQ(r.coach.moveScore().pv.front().move.dest, r.move.dest);
        }
        EXPECT_EQ(record(1).coachVerdict, 0);   // only the ply asked for
        // The analyser's game first, so that the manager's list empties.
        quorvel::analyserMng.removeAllAnalysers(quorvel::Analyser::AnalyserType::coach);
        endGame();
    }
}

TEST_F(CoachCheck, PanelShowsLineAndSummaryByTheVerdictsRule)
{
    // 1.e4 matches; 1...e5 loses exactly the threshold: fine, and the
    // summary must not count it as a blunder.
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock("startpos", answer("cp 20", "e2e4 e7e5")) +
                                     tableBlock(coachAfterE4, answer("cp 30", "d7d5")) +
                                     tableBlock(coachAfterE5, answer("cp 40", "g1f3"))));
    startGame("e2e4 e7e5");
    panel->reCoach(true);
    ASSERT_TRUE(panel->isAllMovesOn());
    ASSERT_TRUE(qvgtest::waitFor([&] { return !panel->isAllMovesOn(); }, 20000));
    EXPECT_EQ(record(1).coachVerdict, coachrules::matched);
    EXPECT_EQ(record(2).coachVerdict, coachrules::fine);

    panel->updateUI();
    EXPECT_TRUE(infoText().startsWith("Fine! #ply 2, diff ")) << infoText().toStdString();
    const QString html = panel->findChild<QPlainTextEdit*>("plainTextEdit")->toPlainText();
    EXPECT_TRUE(html.contains("Coach move score")) << html.toStdString();
    EXPECT_TRUE(html.contains("Actual move score"));
    EXPECT_TRUE(html.contains("White: average diff")) << html.toStdString();
    EXPECT_TRUE(html.contains("blunders 0 of 1")) << html.toStdString();
    EXPECT_FALSE(html.contains("blunders 1 of 1")) << html.toStdString();

    // The matched ply shows the score and the line only.
    scene->showPly(1);
    panel->updateUI();
    EXPECT_TRUE(infoText().startsWith("Fine (matched) #ply 1, diff ")) << infoText().toStdString();
    const QString matched = panel->findChild<QPlainTextEdit*>("plainTextEdit")->toPlainText();
    EXPECT_TRUE(matched.startsWith("score: ")) << matched.toStdString();
    EXPECT_FALSE(matched.contains("Actual move score"));

    // The start position shows nothing.
    scene->showPly(0);
    panel->updateUI();
    EXPECT_TRUE(infoText().isEmpty());
    EXPECT_FALSE(panel->findChild<QLabel*>("iconLabel")->isVisible());

    // Without details only the icon and the line.
    settings->coach_detail = false;
    scene->showPly(2);
    panel->updateUI();
    EXPECT_TRUE(infoText().startsWith("Fine! #ply 2"));
    EXPECT_FALSE(panel->findChild<QPlainTextEdit*>("plainTextEdit")->isVisible());
}

TEST_F(CoachCheck, BlunderOneAboveTheThresholdIsShownAndCounted)
{
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock("startpos", answer("cp 20", "e2e4")) +
                                     tableBlock(coachAfterE4, answer("cp 30", "d7d5")) +
                                     tableBlock(coachAfterE5, answer("cp 41", "g1f3"))));
    startGame("e2e4 e7e5");
    panel->reCoach(true);
    ASSERT_TRUE(qvgtest::waitFor([&] { return !panel->isAllMovesOn(); }, 20000));
    panel->updateUI();
    EXPECT_TRUE(infoText().startsWith("Blunder move detected! #ply 2")) << infoText().toStdString();
    EXPECT_TRUE(panel->findChild<QPlainTextEdit*>("plainTextEdit")->toPlainText().contains("blunders 1 of 1"));
}

TEST_F(CoachCheck, RunGoesOnOverPliesWithoutInformation)
{
    // The first ply's search gives no line, the second's verification none
    // (nor the third's search, of the same position): all are "No info" and
    // the run still reaches the last ply.
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock("startpos", "info string nothing\nbestmove e2e4\n") +
                                     tableBlock(coachAfterE4, answer("cp 30", "d7d5")) +
                                     tableBlock(coachAfterE5, "bestmove g1f3\n") +
                                     tableBlock("startpos moves e2e4 e7e5 g1f3", answer("cp -20", "b8c6"))));
    startGame("e2e4 e7e5 g1f3 b8c6");
    panel->reCoach(true);
    ASSERT_TRUE(qvgtest::waitFor([&] { return !panel->isAllMovesOn(); }, 30000));
    EXPECT_EQ(record(1).coachVerdict, coachrules::noInfo);
    EXPECT_EQ(record(2).coachVerdict, coachrules::noInfo);
    EXPECT_EQ(record(3).coachVerdict, coachrules::noInfo);
    EXPECT_EQ(record(4).coachVerdict, coachrules::matched);
    scene->showPly(1);
    panel->updateUI();
    EXPECT_EQ(infoText(), "No info #ply 1");
}

TEST_F(CoachCheck, TakeBackDuringTheSearchWritesNothing)
{
    // The search of the position before 1...e5 answers only on "stop".
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock(coachAfterE4, "@wait\n" + answer("cp 30", "d7d5")) +
                                     tableBlock(coachAfterE5, answer("cp 200", "g1f3")) +
                                     tableBlock("startpos moves e2e4 d7d5", answer("cp 200", "e4d5"))));
    startGame("e2e4 e7e5");
    panel->coach(game, 2);
    EXPECT_EQ(record(2).coachVerdict, coachrules::computing);
    ASSERT_TRUE(qvgtest::waitFor([&] { return coachReadFile(logPath).find("go") != std::string::npos; }, 10000));

    game->getBoard()->takeBack();
    play("d7d5");
    ASSERT_NE(analyser(), nullptr);
    analyser()->stopComputing();
    ASSERT_TRUE(qvgtest::waitFor([&] { return !analyser()->isComputing(); }, 10000));
    qvgtest::waitFor([] { return false; }, 200);   // any late post has its turn
    EXPECT_EQ(record(2).coachVerdict, 0);
    EXPECT_TRUE(record(2).coach.empty());
    EXPECT_EQ(coachReadFile(logPath).find("position startpos moves e2e4 e7e5\n"), std::string::npos);
}

TEST_F(CoachCheck, MatingMoveTheEngineDidNotPickIsJudgedWithoutASearch)
{
    // 1.f3 e5 2.g4 Qh4#: the engine preferred another move, and the mated
    // position answers "mate 0" with no move, which must not hang the check.
    const std::string mated = "startpos moves f2f3 e7e5 g2g4 d8h4";
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock("startpos moves f2f3 e7e5 g2g4", answer("cp 400", "b8c6")) +
                                     tableBlock(mated, "info depth 0 score mate 0\nbestmove (none)\n")));
    startGame("f2f3 e7e5 g2g4 d8h4");
    panel->coach(game, 65535);
    EXPECT_EQ(verdictOf(4), coachrules::fine);
    EXPECT_TRUE(record(4).coach.moveScore().mating);
    EXPECT_EQ(coachReadFile(logPath).find("position " + mated + "\n"), std::string::npos);
}

TEST_F(CoachCheck, AMoveWhileTheCoachSearchesIsNotCoached)
{
    ASSERT_NO_FATAL_FAILURE(useTable(tableBlock(coachAfterE4, "@wait\n" + answer("cp 30", "d7d5")) +
                                     tableBlock(coachAfterE5, answer("cp 30", "g1f3"))));
    startGame("e2e4 e7e5 g1f3");
    panel->coach(game, 2);
    ASSERT_EQ(record(2).coachVerdict, coachrules::computing);
    panel->coach(game, 3);
    EXPECT_EQ(record(3).coachVerdict, 0);
    analyser()->stopComputing();
    EXPECT_EQ(verdictOf(2), coachrules::fine);
}

TEST_F(CoachCheck, SearchThatCannotStartMarksAnError)
{
    // An analyser whose engine never started: its search cannot run.
    startGame("e2e4 e7e5");
    CoachAnalyser idle("qvgcoach-never-started", nullptr);
    bool done = false;
    QObject::connect(&idle, &CoachAnalyser::signalCoachUpdated, [&done](bool d) { done = d; });
    idle.coach(game, 2, panel->coachTimeControl());
    EXPECT_TRUE(done);
    EXPECT_EQ(record(2).coachVerdict, coachrules::error);
    EXPECT_FALSE(idle.isComputing());
    scene->showPly(2);
    panel->updateUI();
    EXPECT_EQ(infoText(), "Error #ply 2");
}

// Real engine: 1.e4 e5 2.Qh5 Nc6 3.Bc4 Nf6?? 4.Qxf7#.
TEST_F(CoachCheck, StockfishFindsTheScholarsMateBlunder)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    ASSERT_TRUE(coachtest::registerCoachEngine("qvgcoach-stockfish", stockfish, {}));
    ASSERT_NO_FATAL_FAILURE(useEngine("qvgcoach-stockfish"));
    panel->coachTimeControl().timeController.setup(quorvel::TimeControlMode::depth, 12, 0, 0, 0);
    startGame("e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7");
    panel->coach(game, 6);
    EXPECT_EQ(verdictOf(6, 60000), coachrules::blunder);
    scene->showPly(6);
    panel->updateUI();
    EXPECT_TRUE(infoText().startsWith("Blunder move detected! #ply 6")) << infoText().toStdString();
    // The mate itself is the engine's own choice.
    panel->coach(game, 7);
    EXPECT_EQ(verdictOf(7, 60000), coachrules::matched);
}

// An all-moves run over a long game while the user browses, takes moves
// back and plays others: every verdict written belongs to the move its
// record holds.
TEST_F(CoachCheck, RunOverALongGameWhileTheUserBrowsesAndTakesBack)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    ASSERT_TRUE(coachtest::registerCoachEngine("qvgcoach-stockfish", stockfish, {}));
    ASSERT_NO_FATAL_FAILURE(useEngine("qvgcoach-stockfish"));
    panel->coachTimeControl().timeController.setup(quorvel::TimeControlMode::depth, 2, 0, 0, 0);
    startGame();
    quorvel::BoardCore* board = game->getBoard();
    // A long legal game, different moves chosen by a fixed rule.
    auto playOne = [board](int salt) {
        std::vector<quorvel::MoveFull> moves;
        board->genLegalOnly(moves, quorvel::sideToMove(board));
        if (moves.empty()) return false;
        const auto& m = moves[static_cast<size_t>(salt * 7 + 3) % moves.size()];
        return board->checkMake(m.from, m.dest, m.promotion);
    };
    for (int ply = 0; ply < 100 && playOne(ply); ++ply) {
    }
    scene->attach(game);
    const int length = quorvel::plyCount(board);
    ASSERT_GT(length, 40);

    panel->reCoach(true);
    int step = 0;
    qvgtest::waitFor([&] {
        ++step;
        scene->showPly((step * 13) % (quorvel::plyCount(board) + 1));
        panel->updateUI();
        if (step % 40 == 0 && quorvel::plyCount(board) > 10) {
            board->takeBack();
            playOne(step);
            scene->attach(game);
        }
        return !panel->isAllMovesOn();
    }, 120000);
    EXPECT_FALSE(panel->isAllMovesOn());
    qvgtest::waitFor([&] { return !analyser()->isComputing(); }, 10000);

    int judged = 0;
    for (const quorvel::Hist& r : quorvel::historyCopy(board)) {
        EXPECT_GE(r.coachVerdict, 0);
        EXPECT_LE(r.coachVerdict, coachrules::error);
        if (r.coachVerdict < coachrules::matched || r.coachVerdict > coachrules::blunder) continue;
        ++judged;
        const auto& played = r.coach.moveScore();
        ASSERT_FALSE(played.pv.empty());
        EXPECT_EQ(static_cast<const quorvel::Move&>(played.pv.front().move), static_cast<const quorvel::Move&>(r.move));
    }
    EXPECT_GT(judged, length / 2);
}

// Stockfish over a game with comments, a glyph and nested side lines: each
// move, of the main line or of a side line, is judged in the position it was
// played in (a side line's first move and the main-line move after a side
// line were judged after the move before them in the stored order), and the
// game's text comes back unchanged.
TEST_F(CoachCheck, SideLineMovesAreJudgedWhereTheyWerePlayed)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    ASSERT_TRUE(coachtest::registerCoachEngine("qvgcoach-stockfish", stockfish, {}));
    ASSERT_NO_FATAL_FAILURE(useEngine("qvgcoach-stockfish"));
    panel->coachTimeControl().timeController.setup(quorvel::TimeControlMode::depth, 6, 0, 0, 0);
    startGame();
    quorvel::BoardCore* board = game->getBoard();
    ASSERT_TRUE(quorvel::Game::parsePGNString(*board, "[Event \"e\"]\n[Result \"*\"]\n\n1. e4 {King's pawn} e5 2. Nf3 "
                                                      "(2. Bc4 {Bishop} Nf6 (2... Bc5 3. Qh5) 3. d3) 2... Nc6 $1 "
                                                      "3. Bb5 a6 *\n"));
    scene->attach(game);
    // Each stored record, in order, and the moves of the line before it.
    const struct {
        const char* move;
        const char* before;
    } records[] = {
        {"e2e4", ""},
        {"e7e5", "e2e4"},
        {"g1f3", "e2e4 e7e5"},
        {"f1c4", "e2e4 e7e5"},
        {"g8f6", "e2e4 e7e5 f1c4"},
        {"f8c5", "e2e4 e7e5 f1c4"},
        {"d1h5", "e2e4 e7e5 f1c4 f8c5"},
        {"d2d3", "e2e4 e7e5 f1c4 g8f6"},
        {"b8c6", "e2e4 e7e5 g1f3"},
        {"f1b5", "e2e4 e7e5 g1f3 b8c6"},
        {"a7a6", "e2e4 e7e5 g1f3 b8c6 f1b5"},
    };
    ASSERT_EQ(quorvel::plyCount(board), static_cast<int>(std::size(records)));
    const auto pgn = [this] {
        return game->toPgn(quorvel::Notation::san, quorvel::moveFormat, quorvel::CommentComputerInfoType::none, -1,
                           true);
    };
    const std::string textBefore = pgn();

    panel->reCoach(true);
    ASSERT_TRUE(qvgtest::waitFor([&] { return !panel->isAllMovesOn(); }, 120000)) << "the run never ended";
    ASSERT_TRUE(qvgtest::waitFor([&] { return !analyser()->isComputing(); }, 10000));

    const auto history = quorvel::historyCopy(board);
    for (size_t i = 0; i < std::size(records); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + records[i].move);
        const quorvel::Hist& r = history[i];
        EXPECT_EQ(r.move.toCoordinateString(quorvel::ChessVariant::standard, quorvel::moveFormat, false),
                  records[i].move);
        EXPECT_GE(r.coachVerdict, coachrules::matched);
        EXPECT_LE(r.coachVerdict, coachrules::blunder);
        std::unique_ptr<quorvel::BoardCore> expected(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
        expected->newGame("");
        std::istringstream words(records[i].before);
        for (std::string w; words >> w;) {
            ASSERT_TRUE(expected->checkMake(expected->coordinateStringToPos(w.substr(0, 2), quorvel::moveFormat),
                                            expected->coordinateStringToPos(w.substr(2, 2), quorvel::moveFormat), 0));
        }
        const std::string fen = expected->getFen(false, false);
        const std::string searched = r.coach.bestScore().fen;
        EXPECT_EQ(coachFenPosition(searched), coachFenPosition(fen));
        ASSERT_FALSE(r.coach.moveScore().pv.empty());
        EXPECT_EQ(static_cast<const quorvel::Move&>(r.coach.moveScore().pv.front().move),
                  static_cast<const quorvel::Move&>(r.move));
    }
    EXPECT_EQ(pgn(), textBefore);
}
