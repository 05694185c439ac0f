// GNU Chess as a puzzle engine: its UCI mode has no MultiPV option, so a
// run that must show a solution to be the only one ends saying so instead
// of storing mates it never compared with a second line; a run of mates
// only needs no second line and goes through.
#include <fstream>
#include <string>
#include <vector>

#include "puzzle_fixture.h"
#include "tools/puzzle/puzzlegenerator.h"

using namespace puzzletest;

TEST(PuzzleGnuChess, VerifyingRunsEndSayingTheEngineHasNoMultiPv)
{
    qvgtest::ensureGuiApp();
    QVG_REQUIRE_PROGRAM("gnuchess", gnuchess);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("mate.pgn");
    // White mates in three; Qb4 is the one quiet first move that does.
    std::ofstream(pgn) << "[Event \"m\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n"
                          "[FEN \"8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - 0 1\"]\n\n1-0\n\n";
    auto config = new quorvel::Config;
    config->name = config->fullName = "puzzle-gnuchess";
    config->protocol = quorvel::Protocol::uci;
    config->command = gnuchess;
    config->initStrings = {"--uci"};
    config->detailsPending = false;
    quorvel::configMng.insert(config, true);

    const struct {
        int purpose;
        bool fails;
    } cases[] = {{1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        const std::string out = dir.file("out" + std::to_string(c.purpose) + ".epd");
        PuzzleParam p;
        p.purpose = c.purpose;
        p.pieceMin = 3;
        p.pieceMax = 32;
        p.depthMin = 5;
        p.depthMax = 5;
        p.sacrifice = false;
        p.concurrency = 1;
        p.inputPath = QString::fromStdString(pgn);
        p.outputPath = QString::fromStdString(out);
        p.engineName = "puzzle-gnuchess";
        std::vector<QString> errors;
        std::mutex mutex;
        PuzzleGenerator generator;
        generator.messageFunc = [&](const QString& text, MsgType type) {
            std::lock_guard<std::mutex> guard(mutex);
            if (type == MsgType::error) errors.push_back(text);
        };
        FinishCounter<PuzzleGenerator> finished(&generator);
        ASSERT_TRUE(generator.start(p)) << generator.lastError().toStdString();
        ASSERT_TRUE(waitUntil([&] { return finished.value() > 0; }, 60000)) << c.purpose;
        EXPECT_EQ(generator.hasFailed(), c.fails) << c.purpose;
        std::vector<std::string> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::lock_guard<std::mutex> guard(mutex);
        if (c.fails) {
            EXPECT_TRUE(lines.empty()) << c.purpose << ": " << lines.front();
            ASSERT_EQ(errors.size(), 1u) << c.purpose;
            EXPECT_EQ(errors[0].toStdString(),
                      "Engine puzzle-gnuchess has no MultiPV option: no puzzle can be verified. Stopped!");
            EXPECT_EQ(generator.lastError().toStdString(),
                      "Engine puzzle-gnuchess has no MultiPV option: no puzzle can be verified");
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].rfind("8/2p5/k7/5R2/8/6pp/K7/4Q3 w - - dm 3;", 0), 0u) << lines[0];
        }
    }
    qvgtest::removeEngine("puzzle-gnuchess");
}
