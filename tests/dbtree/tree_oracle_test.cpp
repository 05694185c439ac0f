// Table Tree against an independent reading of the same games: the oracle
// script builds the tree of move sequences from pgn-extract's coordinate
// moves and positions and compares it row by row (EPD, move, counts, ID
// sets, row order and 'TreeNodeCount').
#include <gtest/gtest.h>

#include <cstdlib>

#include <QFile>

#include "treetest.h"
#include "common/testdata.h"

using namespace treetest;

namespace {

struct OracleRun {
    std::string pgnExtract, python, prepared, db;
};

// The prepared games of the inputs and their database; false to skip.
bool oraclePrepare(const qvgtest::TempDir& dir, const QStringList& inputs, const std::string& name, OracleRun& run,
                   quorvel::ChessVariant variant = quorvel::ChessVariant::standard)
{
    run.pgnExtract = qvgtest::findProgram("pgn-extract");
    run.python = qvgtest::findProgram("python3");
    if (run.pgnExtract.empty() || run.python.empty()) return false;
    run.prepared = dir.file(name + "-prepared.pgn");
    QStringList args{QString::fromStdString(qvgtest::sourceFile(QVG_TREE_ORACLE)), "prepare", QString::fromStdString(run.pgnExtract),
                     QString::fromStdString(run.prepared)};
    args << inputs;
    const gamedbtest::RunResult r = gamedbtest::run(run.python, args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    run.db = dir.file(name + ".kelbo.db3");
    gamedbtest::TestBuilder b;
    b.paraRecord.chessVariant = variant;
    gamedbtest::build(b, {QString::fromStdString(run.prepared)}, QString::fromStdString(run.db), "", 1);
    return true;
}

void oracleCheck(const OracleRun& run, int depth, int cpu)
{
    SCOPED_TRACE("depth " + std::to_string(depth));
    TestTree tree;
    ASSERT_TRUE(buildTree(tree, QString::fromStdString(run.db), depth, cpu)) << tree.messages.join("\n").toStdString();
    const gamedbtest::RunResult r =
        gamedbtest::run(run.python, {QString::fromStdString(qvgtest::sourceFile(QVG_TREE_ORACLE)), "check", QString::fromStdString(run.pgnExtract),
                                     QString::fromStdString(run.prepared), QString::fromStdString(run.db),
                                     QString::number(depth)});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
}

}  // namespace

TEST(TreeOracle, StandardGamesAtDepthsOneFiveTwelve)
{
    QVG_REQUIRE_DATA("pgn", pgnDir);
    qvgtest::TempDir dir;
    QStringList inputs;
    for (const char* name : {"anastasian-lewis.pgn", "chessbase-empty-line.pgn", "molinari-bordais-1979.pgn",
                             "uci-moves.pgn", "utf8-bom.pgn"})
        inputs << QString::fromStdString(pgnDir + "/" + name);
    // pgn-extract's opening lines: many shared prefixes and transpositions.
    if (QFile::exists("/usr/share/pgn-extract/eco.pgn")) inputs << "/usr/share/pgn-extract/eco.pgn";
    // The bench games when they were made (scripts/make-bench-pgn).
    if (const char* bench = std::getenv("QVG_BENCH_PGN")) inputs << bench;
    OracleRun run;
    if (!oraclePrepare(dir, inputs, "standard", run)) GTEST_SKIP() << "pgn-extract or python3 missing";
    oracleCheck(run, 1, 2);
    oracleCheck(run, 5, 0);
    oracleCheck(run, 12, 1);
}

TEST(TreeOracle, Chess960GamesGiveARootPerStartPosition)
{
    QVG_REQUIRE_DATA("pgn/cutechess-fischerrandom.pgn", pgn);
    qvgtest::TempDir dir;
    OracleRun run;
    if (!oraclePrepare(dir, {QString::fromStdString(pgn)}, "c960", run, quorvel::ChessVariant::chess960)) GTEST_SKIP() << "pgn-extract or python3 missing";
    oracleCheck(run, 5, 0);
    oracleCheck(run, 12, 2);
    oracleCheck(run, 1, 2);
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    ASSERT_EQ(shell(sqlite3, run.db, "SELECT count(*) FROM Games"), "4");
    // At depth 1 every row is a root's: one position per start FEN.
    EXPECT_EQ(shell(sqlite3, run.db, "SELECT count(DISTINCT EPD) FROM Tree"),
              shell(sqlite3, run.db, "SELECT count(DISTINCT FEN) FROM Games"));
}
