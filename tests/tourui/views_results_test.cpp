// The result tables and the results panel: score texts, empty and large
// fields, cross cells, technical rows, the text report's zoom and save, the
// panel's counts and the rerun of a request made during a computation.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>

#include <sys/stat.h>
#include <unistd.h>

#include "common/formchild.h"
#include "common/promptrecorder.h"
#include "tourui/results/tourresultmodels.h"
#include "tourui/results/tourresultviews.h"
#include "tourui/results/tourresultwidget.h"
#include "tourviewsfixture.h"

using namespace quorvel;

namespace {

// Checks the result side in two ways: table models are fed hand-built TourStats and read back
// through data(), while whole panels compute from match records that add() puts into the shared
// tournament. A panel computes in the background, so those tests attach a signal spy first, call
// updateResult, and wait before they read the models. Settings and tournament state belong to the
// base fixture, which each test starts from.
class ViewsResults : public tourviews::ViewsFixture {};

// The game count is always the sum of the three results, so percentages have a matching divisor:
// player("A", 5, 3, 12) has 20 games and, at two half points a win and one a draw, 13 half points.
TourPlayer player(const std::string& name, int w, int d, int l)
{
    TourPlayer p(name);
    p.winCount = w;
    p.drawCount = d;
    p.lossCount = l;
    p.gameCount = w + d + l;
    return p;
}

TEST_F(ViewsResults, ScoreTexts)
{
    struct Case {
        ScoreResultType type;
        bool half;
        int value, total;
        QString text;
    };
    // With half set, the value counts half points: 13 becomes 6.5, and 6.5 of 20 games is 32.5%.
    // Without it the value is used as it stands. A total of zero must not divide by zero: 0 of 0
    // gives 0.0, and 3 of 0 comes out as 300.0%, as if the total were 1.
    const std::vector<Case> cases = {
        {ScoreResultType::point, true, 13, 20, "6.5"},
        {ScoreResultType::percent, true, 13, 20, "32.5"},
        {ScoreResultType::performant, true, 13, 20, "6.5, 32.5%"},
        {ScoreResultType::point, false, 7, 10, "7"},
        {ScoreResultType::percent, false, 0, 0, "0.0"},
        {ScoreResultType::performant, false, 3, 0, "3, 300.0%"},
    };
    // The expected text is streamed into the message so that a failure names its row of the list.
    for (const Case& c : cases)
        EXPECT_EQ(TourResultTableModel::getScoreString(c.type, c.half, c.value, c.total), c.text) << c.text.toStdString();
}

TEST_F(ViewsResults, ResultTableRows)
{
    TourStats stats;
    // A reaches 2 * 5 + 3 = 13 half points in 20 games; B has no games and covers the zero
    // divisor.
    stats.playerMap["A"] = player("A", 5, 3, 12);
    stats.playerMap["B"] = player("B", 0, 0, 0);
    TourResultTableModel model;
    // The model keeps the pointer and reads the stats at each data() call, so stats has to outlive
    // its use here.
    model.setupTourStats(&stats);
    ASSERT_EQ(model.rowCount(), 2);
    // Sorting by the name column fixes A as row 0 and B as row 1, which the cell checks below rely
    // on.
    model.sortTourPlayers(0, true);
    EXPECT_EQ(model.data(model.index(0, 5), Qt::DisplayRole).toString(), "6.5");
    EXPECT_EQ(model.data(model.index(0, 6), Qt::DisplayRole).toString(), "");
    // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128); 130 is Qt::AlignRight (2) plus the
    // same 128.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 129);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), 130);
    // Only the stats change here, with no new setup call: cells and headers must both follow the
    // new types at once. B's win percentage has no games to divide by and still reads 0.0.
    stats.wdlType = ScoreResultType::percent;
    stats.scoreType = ScoreResultType::performant;
    EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toString(), "0.0");
    EXPECT_EQ(model.data(model.index(0, 5), Qt::DisplayRole).toString(), "6.5, 32.5%");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "wins%");
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "score%");

    // Null detaches the stats, and the model must then report no rows instead of keeping the old
    // ones.
    model.setupTourStats(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ViewsResults, CrossCells)
{
    TourStats stats;
    TourCrossTableModel model;
    // Stats and rows are set directly, so the row order is exactly the order written here and no
    // sorting takes part.
    model.stats = &stats;
    TourPlayer a = player("A", 5, 3, 12);
    a.scoreText = "6.5";
    model.rows = {a, player("B", 0, 0, 0), player("C", 0, 0, 0)};
    // Keys are the row player's name, a dash and the opponent's name. A-B has one dash more in
    // allResults than in finishedResults, standing for a game without a result, so the two text
    // modes can be told apart.
    stats.crossTable["A-B"].winCount = 1;
    stats.crossTable["A-B"].drawCount = 1;
    stats.crossTable["A-B"].allResults = "1=-";
    stats.crossTable["A-B"].finishedResults = "1=";
    stats.crossTable["B-C"].allResults = "-";
    // Six fixed columns come before one column per player: 6 + 3 = 9. Opponent columns are
    // numbered from 1, so column 6 is headed "1".
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "1");
    // Row 0 is A and column 7 is the second opponent, B: one win and one draw make 1.5. A and C
    // have no entry in the cross table, so column 8 stays empty.
    EXPECT_EQ(model.data(model.index(0, 7), Qt::DisplayRole).toString(), "1.5");
    EXPECT_EQ(model.data(model.index(0, 8), Qt::DisplayRole).toString(), "");
    // Column 6 in row 0 is A against itself; the diagonal is marked by its grey background.
    EXPECT_EQ(model.data(model.index(0, 6), Qt::BackgroundRole).value<QColor>(), QColor(180, 180, 180, 100));
    // Mode 1 replaces the sum with the finished results as a string, and the cell turns left
    // aligned.
    stats.crosstableScore = 1;
    EXPECT_EQ(model.data(model.index(0, 7), Qt::DisplayRole).toString(), "1=");
    EXPECT_EQ(model.data(model.index(0, 7), Qt::TextAlignmentRole).toInt(), 129);
    // Mode 2 shows all results, so a pairing with nothing finished still gets its dash.
    stats.crosstableScore = 2;
    EXPECT_EQ(model.data(model.index(1, 8), Qt::DisplayRole).toString(), "-");
    // The score column joins A's scoreText with the percentage, 6.5 / 20 = 32.5, using a blank and
    // no percent sign, unlike getScoreString.
    stats.scoreType = ScoreResultType::performant;
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), "6.5 32.5");

    // 1100 players would need 1106 columns; the count is capped at 1024, so the last players have
    // rows but no opponent column.
    model.rows.clear();
    for (int i = 0; i < 1100; ++i) model.rows.push_back(player("P" + std::to_string(i), 0, 0, 0));
    EXPECT_EQ(model.columnCount(), 1024);
}

TEST_F(ViewsResults, TechnicalRows)
{
    TourStats stats;
    TourTechResultTableModel model;
    model.stats = &stats;
    TourPlayer a = player("A", 1, 0, 1);
    a.faultLossCount = 1;
    model.setResultVec({a, player("B", 0, 0, 0)});
    // The totals are chosen for round averages: 2000000 nodes over 2 moves is 1000000, shown in
    // thousands as 1000; over a time of 4 it is 500000; depth 30 over 2 moves is 15.0.
    EngineTechStats s;
    s.nodeTotal = 2000000;
    s.depthTotal = 30;
    s.moveCount = 2;
    s.gameCount = 1;
    s.timeTotal = 4;
    // The statistics are matched to rows by player name; B gets none.
    model.setTechStats({{"A", s}});
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toLongLong(), 1000);
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toLongLong(), 500000);
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), "15.0");
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), "2.0");
    EXPECT_EQ(model.data(model.index(0, 7), Qt::DisplayRole).toInt(), 1);
    // A loss by fault is drawn in red so that it stands out from the plain figures.
    EXPECT_EQ(model.data(model.index(0, 7), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    // A player with neither games nor statistics gives invalid values in all eight columns, not
    // zeros.
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(model.data(model.index(1, c), Qt::DisplayRole).isValid()) << c;
    // False puts the highest value first and true the lowest. B, without statistics, ranks below
    // A's 1000.
    model.sort(1, false);
    EXPECT_EQ(model.rows[0].name, "A");
    model.sort(1, true);
    EXPECT_EQ(model.rows[0].name, "B");
}

TEST_F(ViewsResults, ExportCells)
{
    TourStats stats;
    TourCrossTableModel model;
    model.stats = &stats;
    model.rows = {player("A", 0, 0, 0), player("B", 0, 0, 0)};
    TourResultTableView view;
    // The flag makes the view treat the cells as a cross table, which the diagonal checks below
    // depend on.
    view.crossTable = true;
    view.title = "Cross <x>";
    // The title goes into HTML, so its angle brackets must come out escaped.
    EXPECT_EQ(view.topHtmlBody(), "<h1>Cross &lt;x&gt;</h1>");
    // Row 1, column 7 is B against itself (6 fixed columns plus index 1). HTML marks it by colour
    // alone, plain text by an x.
    EXPECT_EQ(view.cell2Text(&model, 1, 7, true), "<td style='background-color:#DDDDDD;'></td>");
    EXPECT_EQ(view.cell2Text(&model, 1, 7, false), "x");
    EXPECT_EQ(view.cell2Text(&model, 0, 0, true), "<td style='text-align:left;'>A</td>");
}

TEST_F(ViewsResults, TextReportZoomAndSave)
{
    TourResultPlainText text;
    // Size 5 is the lower limit: zooming out leaves it alone, zooming in gives 6. The size is kept
    // in the shared settings and also applied to the widget's own font.
    settings->tour_plainTextFontSize = 5;
    text.zoom(false);
    EXPECT_EQ(settings->tour_plainTextFontSize, 5);
    text.zoom(true);
    EXPECT_EQ(settings->tour_plainTextFontSize, 6);
    EXPECT_EQ(text.font().pointSize(), 6);

    text.setPlainText("report");
    const std::string path = dir.file("report.txt");
    text.saveToFile(QString::fromStdString(path));
    // Opened without the text flag, the file is compared byte for byte, so an added line end would
    // fail the check.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("report"));

    // Root may write regardless of the permission bits, so the failing save can only be provoked
    // as an ordinary user.
    if (geteuid() != 0) {
        const std::string locked = dir.file("locked");
        // Mode 0500 lets the owner enter and list the directory but not create a file in it.
        mkdir(locked.c_str(), 0500);
        // The recorder has to exist before the save, as the message appears during that call. The
        // text names the file only, without its directory.
        qvgtest::PromptRecorder prompts;
        text.saveToFile(QString::fromStdString(locked + "/out.txt"));
        ASSERT_EQ(prompts.seen.size(), 1u);
        const QString shown = prompts.seen[0].text;
        EXPECT_EQ(shown, "Error or insufficient privileges: The text could not be saved to file \"out.txt\".");
    }
}

TEST_F(ViewsResults, MainPanelCountsAndParticipantsWithoutGames)
{
    // C takes part but never finishes a game, which is what separates the two tables further down.
    tourMng.participantList = {"A", "B", "C"};
    {
        // This panel is built before any record exists, and its block ends before the next one is
        // created.
        TourResultWidget panel(nullptr, nullptr, nullptr, true);
        EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "infoLabel")->text(), "No tournament");
        EXPECT_EQ(qvgtest::formChild<QTabWidget>(panel, "tabWidget")->count(), 4);
        EXPECT_FALSE(qvgtest::formChild<QCheckBox>(panel, "rateCheckBox")->isHidden() &&
                     qvgtest::formChild<QLabel>(panel, "infoLabel")->isHidden());
    }
    // Seven finished games with alternating colours and three unplayed ones against C give the
    // 7/10 below.
    for (int i = 0; i < 7; ++i) add(i % 2 ? "A" : "B", i % 2 ? "B" : "A", MatchRecord::completed, ResultType::win);
    for (int i = 0; i < 3; ++i) add("A", "C");

    TourResultWidget panel(nullptr, nullptr, nullptr, true);
    // The spy is attached before the request; attached later, it could miss the signal.
    QSignalSpy updated(&panel, &TourResultWidget::signalUpdated);
    panel.updateResult(true, false, nullptr);
    ASSERT_TRUE(tourviews::waitUntil([&] { return updated.count() >= 1; }, 10000));
    EXPECT_EQ(qvgtest::formChild<QLabel>(panel, "infoLabel")->text(), "#games: 7/10");
    EXPECT_EQ(qvgtest::formChild<QProgressBar>(panel, "progressBar")->maximum(), 10);
    EXPECT_EQ(qvgtest::formChild<QProgressBar>(panel, "progressBar")->value(), 7);
    // The result table lists only A and B, which have finished games, while the cross table also
    // has a row for C.
    EXPECT_EQ(panel.resultModel->rowCount(), 2);
    ASSERT_EQ(panel.crossModel->rowCount(), 3);
    // Without this flag the loop would pass silently if C's row were absent.
    bool foundC = false;
    for (const auto& p : panel.crossModel->rows) {
        if (p.name == "C") {
            foundC = true;
            EXPECT_EQ(p.scoreText, "0");
            EXPECT_EQ(p.gameCount, 0);
        }
    }
    EXPECT_TRUE(foundC);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(panel, "eloOfsToEngineComboBox")->count(), 4);
}

TEST_F(ViewsResults, RequestDuringAComputationRunsOnceMore)
{
    // Many games make it likely that the first computation is still running when the next requests
    // arrive.
    for (int i = 0; i < 200; ++i) add("A", "B", MatchRecord::completed, ResultType::draw);
    TourResultWidget panel(nullptr, nullptr, nullptr, true);
    QSignalSpy updated(&panel, &TourResultWidget::signalUpdated);
    panel.updateResult(true, true, nullptr);
    // Whether the requests overlap depends on timing, so it is recorded and the expected count
    // follows from it.
    const bool overlapped = panel.isComputing();
    panel.updateResult(false, true, nullptr);
    panel.updateResult(false, true, nullptr);
    ASSERT_TRUE(tourviews::waitUntil([&] { return !panel.isComputing() && updated.count() >= (overlapped ? 2 : 1); },
                                     20000));
    // Runs the event loop a little longer, so that a surplus computation would get the chance to
    // start and be counted.
    QTest::qWait(50);
    ASSERT_TRUE(tourviews::waitUntil([&] { return !panel.isComputing(); }, 20000));
    QCoreApplication::processEvents();
    // Two requests during one computation give one more, not two.
    if (overlapped) {
        EXPECT_EQ(updated.count(), 2);
    }
    EXPECT_EQ(panel.resultModel->rowCount(), 2);
}

TEST_F(ViewsResults, DestroyedWhileComputingWaits)
{
    for (int i = 0; i < 300; ++i) add("A", "B", MatchRecord::completed, ResultType::win);
    // Held by pointer so that the test decides when the panel dies, before any pending event is
    // handled.
    auto panel = std::make_unique<TourResultWidget>(nullptr, nullptr, nullptr, false);
    panel.reset();   // clears the flag and waits for the job
    // Delivers what the job may have left in the queue; an event reaching the dead panel would
    // show up here.
    QCoreApplication::processEvents();
    SUCCEED();
}

// The tables measure each cell text once; the sizes equal those the style
// gives cell by cell, hidden or shown, in every cross-table mode.
TEST_F(ViewsResults, CachedCellSizesEqualTheMeasuredOnes)
{
    // Names of very different lengths make the column widths depend on the content.
    const std::vector<std::string> names = {"Alpha", "B", "Charlie Longname", "D"};
    // Each ordered pair plays once, 12 games in all, and (i + j) % 3 spreads three result values
    // over them: Alpha against B has 0 + 1, so value 2.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = 0; j < names.size(); ++j)
            if (i != j) add(names[i], names[j], MatchRecord::completed, static_cast<ResultType>(1 + (i + j) % 3));
    // An unplayed game makes the finished and the full result strings differ between the modes.
    add("Alpha", "B");
    tourMng.participantList = names;

    TourResultWidget panel(nullptr, nullptr, nullptr, true);
    QSignalSpy updated(&panel, &TourResultWidget::signalUpdated);
    panel.updateResult(true, false, nullptr);
    ASSERT_TRUE(tourviews::waitUntil([&] { return updated.count() >= 1; }, 10000));

    // Column widths come first, then row heights, in one list, so a single comparison covers both.
    auto sizes = [](QTableView* view) {
        std::vector<int> s;
        for (int c = 0; c < view->model()->columnCount(); ++c) s.push_back(view->columnWidth(c));
        for (int r = 0; r < view->model()->rowCount(); ++r) s.push_back(view->rowHeight(r));
        return s;
    };
    // The reference: a standard delegate that asks the style for each cell.
    QStyledItemDelegate plain;
    // Hidden comes first because the panel stays visible once shown.
    for (bool shown : {false, true}) {
        if (shown) panel.show();
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(mode) + (shown ? " shown" : " hidden"));
            tourMng.crosstableScore = mode;
            const auto table = [&panel](const char* name) -> QTableView* {
                return qvgtest::formChild<TourResultTableView>(panel, name);
            };
            for (QTableView* view : {table("resultTableView"), table("crossTableView"), table("techTableView")}) {
                QAbstractItemDelegate* cached = view->itemDelegate();
                // Without this check, a view using a plain delegate would be compared with itself
                // and pass.
                ASSERT_NE(qobject_cast<CachedSizeDelegate*>(cached), nullptr);
                view->setColumnWidth(0, 3);   // the second pass must size anew
                TourResultWidget::resizeToContents(view, view->model()->columnCount());
                const std::vector<int> fromCache = sizes(view);
                view->setItemDelegate(&plain);
                view->setColumnWidth(0, 3);
                TourResultWidget::resizeToContents(view, view->model()->columnCount());
                EXPECT_EQ(fromCache, sizes(view));
                // A view does not own its delegate, and the plain one dies before the panel; the
                // next mode also expects the cached one.
                view->setItemDelegate(cached);
            }
        }
    }
}

TEST_F(ViewsResults, DatabasePanelIgnoresTournamentEvents)
{
    // Stats handed to the panel replace the tournament as its source. They are declared first and
    // so outlive the panel.
    TourStats stats;
    stats.playerMap["X"] = player("X", 1, 0, 0);
    stats.playerNames.insert("X");
    TourResultWidget panel(nullptr, &stats, nullptr, true);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(panel, "infoLabel")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QProgressBar>(panel, "progressBar")->isHidden());
    // The tournament has no records here, so a recomputation from it would lose the one row for X.
    panel.updateResult(true, false, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.resultModel->rowCount(), 1);
    // Changing the combo box writes straight into the stats object that was passed in.
    qvgtest::formChild<QComboBox>(panel, "scoreComboBox")->setCurrentIndex(1);
    EXPECT_EQ(stats.scoreType, ScoreResultType::percent);
}

}  // namespace
