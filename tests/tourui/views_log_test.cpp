// The engine-log viewer: line parsing (sides, directions, colours, boards),
// filters, sections of a log shared by all games, a per-game log, a load
// that fails, and a window closed while loading.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <fstream>

#include "common/formchild.h"
#include "tourui/log/logviewerwidget.h"
#include "tourviewsfixture.h"

using namespace quorvel;

namespace {

// Drives LogViewerWidget at two levels. Some tests feed single lines to parseLine on a viewer
// whose section is already open, and compare its flags, its coloured text and the board it
// replays. Others write a log file, point the tournament manager's log settings at it and let the
// viewer load it in the background. Boards are compared as FEN texts with fenAfter, which plays
// the same moves on a separate board. The log settings live in the global manager, so they are
// switched off again after each test.
class ViewsLog : public tourviews::ViewsFixture {
protected:
    void TearDown() override
    {
        // Under the lock a loader still reading them takes.
        TourMng::LogSettings logs = tourMng.getLogSettings();
        // Only the mode and the path are cleared; the other settings go back as they were read.
        logs.engineMode = false;
        logs.enginePath.clear();
        tourMng.setLogSettings(logs);
        ViewsFixture::TearDown();
    }
    // A viewer with a section open and the two names set.
    std::unique_ptr<LogViewerWidget> viewer(const QString& white, const QString& black)
    {
        auto v = std::make_unique<LogViewerWidget>(nullptr);
        // The unique_ptr owns the viewer, so closing it must not delete it as well.
        v->setAttribute(Qt::WA_DeleteOnClose, false);
        v->whiteName = white;
        v->blackName = black;
        // parseLine replays moves on the board of the current section, so one is opened by hand
        // here; a real load opens its own.
        v->startSection();
        return v;
    }
    bool loadRow(LogViewerWidget& v, int row)
    {
        // The spy must exist before the load starts, or a load that ends quickly would signal
        // unseen and the wait would run out. True means the load ended, not that it succeeded: a
        // row without a record also returns true.
        QSignalSpy done(&v, &LogViewerWidget::signalLoadFinished);
        v.showLogWithGameRow(row);
        return tourviews::waitUntil([&] { return done.count() > 0; }, 10000);
    }
    // A missing board gives an empty text, so a comparison fails with a readable message instead
    // of a crash.
    static std::string boardFen(const BoardCore* board) { return board ? board->getFen(false, false) : std::string(); }
};

std::string fenAfter(const std::vector<std::string>& moves)
{
    std::unique_ptr<BoardCore> b(Game::createBoard(ChessVariant::standard));
    b->newGame("");
    for (const auto& m : moves) {
        const Move mv = b->moveFromString_coordinate(m, moveFormat);
        // EXPECT rather than ASSERT, because the fatal form can't be used in a function that
        // returns a value.
        EXPECT_TRUE(b->checkMake(mv.from, mv.dest, mv.promotion));
    }
    return b->getFen(false, false);
}

TEST_F(ViewsLog, LinesAndBoards)
{
    auto v = viewer("Stockfish", "Fairy");
    // The marker after the name gives the direction: "<" is text sent to the engine (out), ">" is
    // text received from it (in).
    LogRecord r = v->parseLine("1.Stockfish< position startpos moves e2e4 e7e5");
    EXPECT_EQ(r.flags, LogViewerWidget::white | LogViewerWidget::out);
    // The line is turned into HTML, so the "<" marker has to appear escaped as &lt; between the
    // coloured name and the coloured text.
    EXPECT_TRUE(r.line.startsWith("<font color=\"darkred\">1.Stockfish</font>&lt;<font color=\"blue\">"));
    EXPECT_EQ(boardFen(v->board), fenAfter({"e2e4", "e7e5"}));

    v->parseLine("1.Stockfish< position startpos moves d2d4");   // only the first set-up counts
    EXPECT_EQ(boardFen(v->board), fenAfter({"e2e4", "e7e5"}));
    // Only the best move is played; the ponder move b8c6 is left out, which the next line relies
    // on when Black plays it.
    r = v->parseLine("1.Stockfish> bestmove g1f3 ponder b8c6");
    EXPECT_EQ(r.flags, LogViewerWidget::white | LogViewerWidget::in);
    EXPECT_EQ(boardFen(v->board), fenAfter({"e2e4", "e7e5", "g1f3"}));
    v->parseLine("1.Fairy> move Nc6");   // read as SAN
    EXPECT_EQ(boardFen(v->board), fenAfter({"e2e4", "e7e5", "g1f3", "b8c6"}));
    r = v->parseLine("1.Fairy> move zz9");   // unreadable: shown, board unchanged
    EXPECT_EQ(r.flags, LogViewerWidget::black | LogViewerWidget::in);
    EXPECT_EQ(boardFen(v->board), fenAfter({"e2e4", "e7e5", "g1f3", "b8c6"}));

    // Error and warning texts are matched in different letter cases, and both turn red.
    EXPECT_TRUE(v->parseLine("1.Fairy> Error (unknown command)").line.contains("<font color=\"red\">"));
    EXPECT_TRUE(v->parseLine("1.Fairy> WARNING x").line.contains("<font color=\"red\">"));
    EXPECT_TRUE(v->parseLine("1.Fairy> uciok").line.contains("<font color=\"blue\">"));
    EXPECT_FALSE(v->parseLine("1.Fairy> feature done=1").line.contains("<font color=\"blue\">"));

    // Three ways to belong to neither side: a marker with no name before it, no marker at all, and
    // a name that is not one of the two players. Each comes back with its text unchanged and plays
    // no move.
    for (const char* text : {"<no marker at the start", "plain text", "1.Other> bestmove e2e4"}) {
        r = v->parseLine(text);
        EXPECT_EQ(r.flags, LogViewerWidget::other) << text;
        EXPECT_EQ(r.line, QString(text));
    }
}

TEST_F(ViewsLog, SetboardAndReceivedLinesBeforeTheSetUp)
{
    auto v = viewer("W", "B");
    v->parseLine("W> bestmove e2e4");   // no set-up yet: no move
    // With no moves, fenAfter gives the start position, so this shows that e2e4 was not played.
    EXPECT_EQ(boardFen(v->board), fenAfter({}));
    const std::string fen = "8/8/8/4k3/8/8/8/4K2R w K - 0 1";
    // The early bestmove does not use up the set-up: setboard still replaces the board with the
    // FEN that follows it.
    v->parseLine(QString::fromStdString("W< setboard " + fen));
    EXPECT_EQ(boardFen(v->board), fen);
}

TEST_F(ViewsLog, NameInsideTheOtherName)
{
    // "Stock" is the beginning of "Stockfish", so a loose match could credit a line to the wrong
    // player. Both seatings are tried, so the answer can't depend on which side is compared first.
    // The mask drops the direction flag, which is set as well.
    auto v = viewer("Stock", "Stockfish");
    EXPECT_EQ(v->parseLine("Stock> x").flags & (LogViewerWidget::white | LogViewerWidget::black),
              LogViewerWidget::white);
    auto w = viewer("Stockfish", "Stock");
    EXPECT_EQ(w->parseLine("Stock> x").flags & (LogViewerWidget::white | LogViewerWidget::black),
              LogViewerWidget::black);
    EXPECT_EQ(w->parseLine("Stockfish> x").flags & (LogViewerWidget::white | LogViewerWidget::black),
              LogViewerWidget::white);
}

TEST_F(ViewsLog, SectionsFiltersAndBoardsOfASharedLog)
{
    tourMng.engineLogMode = true;
    tourMng.engineLogOneFile = true;
    tourMng.engineLogSeparateBySides = false;
    tourMng.engineLogPath = dir.file("engines.txt");
    MatchRecord* r = add("Stockfish", "Fairy", MatchRecord::completed, ResultType::draw);
    // Lines in a shared log start with the game index plus one, so index 2 matches the "3." lines
    // below.
    r->gameIdx = 2;
    {
        // The inner block closes the stream, so the whole text is on disk before the viewer reads
        // it.
        std::ofstream out(tourMng.engineLogPath);
        for (int section = 0; section < 3; ++section) {
            out << "3. Stockfish vs Fairy\n";
            out << "3.Stockfish< position startpos\n";
            out << "3.Stockfish> info depth 1\n";
            out << "3.Fairy< usermove e2e4\n";
            // A line of another game in the middle of each section; it must be skipped, leaving 7
            // of the 8 lines.
            out << "1.Other< noise\n";
            out << "3.Stockfish> bestmove e2e4\n";
            out << "3.Fairy> move e5\n";
            out << "3. Stockfish vs Fairy, #" << section << " 1/2-1/2\n";
        }
    }
    LogViewerWidget v(nullptr);
    v.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(loadRow(v, 0));
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(v, "pathLineEdit")->text().toStdString(), tourMng.engineLogPath);
    ASSERT_EQ(v.sections.size(), 3);
    EXPECT_EQ(v.records.size(), 3 * 7);
    EXPECT_FALSE(qvgtest::formChild<QComboBox>(v, "comboBox")->isHidden());
    // One entry for all logs together, then one for each of the three sections.
    EXPECT_EQ(qvgtest::formChild<QComboBox>(v, "comboBox")->count(), 4);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(v, "comboBox")->itemText(3), "log 3");
    // The board after "bestmove" is the core's replay of the same moves.
    EXPECT_EQ(boardFen(v.sections[1].board), fenAfter({"e2e4", "e7e5"}));
    // The title counts from the row, 0 plus one, and not from the game index 2.
    EXPECT_EQ(v.windowTitle(), "Log viewer for game 1");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(v, "infoLabel")->text().contains("found: 21, logs: 3")) << qvgtest::formChild<QLabel>(v, "infoLabel")->text().toStdString();

    qvgtest::formChild<QCheckBox>(v, "outCheckBox")->setChecked(false);
    // Each section has 7 lines: two headings, two sent and three received. Hiding the sent ones
    // leaves 5.
    EXPECT_EQ(v.shownLineCount, 3 * 5);   // headings stay
    qvgtest::formChild<QCheckBox>(v, "whiteCheckBox")->setChecked(false);
    qvgtest::formChild<QCheckBox>(v, "blackCheckBox")->setChecked(false);
    // With both sides hidden as well, only the opening and closing headings remain, 2 in each
    // section.
    EXPECT_EQ(v.shownLineCount, 3 * 2);
    // The filters are switched back on first, so that the section chosen next shows all 7 of its
    // lines.
    qvgtest::formChild<QCheckBox>(v, "whiteCheckBox")->setChecked(true);
    qvgtest::formChild<QCheckBox>(v, "blackCheckBox")->setChecked(true);
    qvgtest::formChild<QCheckBox>(v, "outCheckBox")->setChecked(true);
    qvgtest::formChild<QComboBox>(v, "comboBox")->setCurrentIndex(2);
    EXPECT_EQ(v.shownLineCount, 7);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(v, "briefLabel")->text().startsWith("Log 2, total lines: 7 of 7"));

    // A clicked line shows its board only while the board is shown.
    EXPECT_EQ(v.getLogRecordWithScreenIdx(1).ply, 0);
    EXPECT_EQ(v.getLogRecordWithScreenIdx(4).ply, 1);
    EXPECT_EQ(v.getLogRecordWithScreenIdx(5).ply, 2);
    // An index past the last shown line gives a record without a board.
    EXPECT_EQ(v.getLogRecordWithScreenIdx(99).board, nullptr);
}

TEST_F(ViewsLog, PerGameLogOpensASectionAndFailuresAreShown)
{
    tourMng.engineLogMode = true;
    tourMng.engineLogOneFile = false;
    tourMng.engineLogSeparateBySides = false;
    tourMng.engineLogPath = dir.file("engines.txt");
    MatchRecord* r = add("W", "B", MatchRecord::completed, ResultType::draw);
    // The path is built by the game manager's own function from the record's data, so the file
    // lies where the viewer will look for it.
    const std::string path =
        GameMng::createLogPath(tourMng.engineLogPath, false, tourMng.engineLogGameTitleSurfix, tourMng.isTourMng,
                               r->gameIdx, GameType::tournament, 0, "W", "B", r->result, false, Side::none);
    {
        std::ofstream out(path);
        // These lines have neither a game number nor a heading, yet the viewer must open a section
        // for them.
        out << "W< position startpos\nW> bestmove d2d4\n";
    }
    LogViewerWidget v(nullptr);
    v.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(loadRow(v, 0));
    ASSERT_EQ(v.sections.size(), 1);
    EXPECT_EQ(v.records.size(), 2);
    // With a single section there is nothing to choose between.
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(v, "comboBox")->isHidden());
    EXPECT_EQ(boardFen(v.sections[0].board), fenAfter({"d2d4"}));

    ASSERT_TRUE(loadRow(v, 5));   // no such record
    EXPECT_EQ(qvgtest::formChild<QLabel>(v, "infoLabel")->text(), "Error: cannot get engine log");
}

TEST_F(ViewsLog, ClosedWhileLoading)
{
    tourMng.engineLogMode = true;
    tourMng.engineLogOneFile = true;
    tourMng.engineLogSeparateBySides = false;
    tourMng.engineLogPath = dir.file("big.txt");
    add("W", "B", MatchRecord::completed, ResultType::draw);
    {
        std::ofstream out(tourMng.engineLogPath);
        out << "1. W vs B\n";
        // Enough lines that the load is very likely still running when the viewer is deleted.
        for (int i = 0; i < 200000; ++i) out << "1.W> info depth " << i << "\n";
    }
    auto* v = new LogViewerWidget(nullptr);
    v->showLogWithGameRow(0);
    delete v;   // the load stops and its thread deletes itself
    // Running the event loop gives late signals and deferred deletions the chance to arrive after
    // the viewer has gone; the test passes if none of them crashes.
    QTest::qWait(200);
    QCoreApplication::processEvents();
    SUCCEED();
}

}  // namespace
