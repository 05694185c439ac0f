// The functions dialog's buttons, and the tree graph: its layout numbers,
// labels, depth cut, up lines, zoom, the copied picture and the one window.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "../window/busrecorder.h"
#include "analysistree/dialogs/dpafunctiondlg.h"
#include "analysistree/dialogs/dpamergedlg.h"
#include "analysistree/dialogs/dpaverifydlg.h"
#include "analysistree/graph/dpagraphviewer.h"
#include "analysistree/graph/dpagraphwidget.h"
#include "analysistree/graph/graphlayout.h"
#include "treetoolsfixture.h"
#include "uikit/events/customeventmng.h"

using namespace qvgtools;

namespace {

// Presses the buttons of the functions dialog and checks the tree graph by its layout numbers and
// by the pixels of its picture. The layout runs as a job over the active tree and leaves
// coordinates in the nodes; a widget then scales them, adds its margins and paints. For that
// reason drawing() waits for the job and its result before anything is measured. Trees are grown
// to a chosen shape first, since a single line without branches is laid out but not drawn. Dialogs
// and questions that a button opens are answered by the fixture's prompts, so no press waits for a
// user.
class FunctionsGraphTest : public ToolsTest {
protected:
    // Opens a new dialog for each press, as the button closes it; the Accepted result shows that
    // it did.
    void press(const char* name)
    {
        DPAFunctionDlg dlg(*jobs);
        dlg.findChild<QPushButton*>(name)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }

    // The drawing of the active tree once its layout arrived.
    std::unique_ptr<DPAGraphWidget> drawing()
    {
        auto w = std::make_unique<DPAGraphWidget>(*jobs);
        // Both conditions are needed: the job may have ended before its result has reached the
        // widget. nodeCount is tested and not drawn, which stays false for a single line.
        EXPECT_TRUE(waitFor([&] { return !jobs->isRunning(TreeToolJobs::graph) && w->layoutResult().nodeCount; }));
        QApplication::processEvents();
        // Gives the widget the full size of the drawing, so that width() and height() can be used
        // as the picture's limits.
        w->resize(w->getSize());
        return w;
    }

    // Counts the matching pixels of area, or of the whole image when none is given. QRect's
    // bottom() and right() are the last pixels inside it, hence <= in both loops.
    static int countPixels(const QImage& image, const std::function<bool(QColor)>& match, QRect area = QRect())
    {
        if (area.isNull()) area = image.rect();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) n += match(image.pixelColor(x, y));
        }
        return n;
    }

    static QImage picture(DPAGraphWidget& w)
    {
        // The pixmap comes back as a plain pointer, which is taken over and freed here.
        std::unique_ptr<QPixmap> p(w.getBoardPimap(1));
        return p->toImage();
    }
};

// Twelve plies in one line, to reach a depth at which the gap between plies has shrunk.
const std::vector<std::string> chain12 = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5",
                                          "d2d3", "g8f6", "b1c3", "d7d6", "c1g5", "c8g4"};

}  // namespace

TEST_F(FunctionsGraphTest, EachButtonClosesTheDialogThenWorks)
{
    windowtest::BusRecorder events;
    addProject("f");
    addProject("other");
    dpa::Tree* t = activate(0);
    t->expandToPly(2);
    std::vector<QString> titles;
    // Stands in for each dialog that a button opens: notes its title and closes it as cancelled,
    // so the press returns at once.
    prompts.onDialog = [&](QDialog* d) {
        titles.push_back(d->windowTitle());
        return QDialog::Rejected;
    };
    press("verifyBtn");
    press("mergeBtn");
    press("importEvaluationBtn");
    press("exportPolyglotBtn");
    press("imEx2EPDBtn");
    EXPECT_EQ(titles, (std::vector<QString>{"Verify project f", "Merge current tree",
                                            "Import evaluation data to current tree", "Export to an Opening Book",
                                            "Import/Export EPD"}));
    jobs->waitAll();   // the verification the first dialog started
    QApplication::processEvents();

    press("treeImageBtn");
    // Events are counted only after the event loop has had a turn to deliver them.
    QApplication::processEvents();
    EXPECT_EQ(events.count(CustomEventType::vkaShowTreeImage), 1);

    for (dpa::Node* n : t->nodeList) n->oScore = 5;
    t->updateNodeInfo(true);
    // A known value that a refused reset must leave alone; the confirmed one below sets it to 50.
    t->saveCountdown = -1;
    prompts.answerYes = false;
    press("resetBtn");
    EXPECT_EQ(prompts.seen.back().title, "Scores will be reset");
    EXPECT_EQ(prompts.seen.back().text, "Scores of all nodes will be reset. Are you sure?");
    QApplication::processEvents();
    EXPECT_EQ(events.count(CustomEventType::vkaTreeDataChanged), 0);
    EXPECT_EQ(t->root->score, 5);
    EXPECT_EQ(t->saveCountdown, -1);

    prompts.answerYes = true;
    press("resetLeavesBtn");
    EXPECT_EQ(prompts.seen.back().text, "Scores of all leave nodes will be reset. Are you sure?");
    EXPECT_NE(t->root->score, dpa::ScoreNull);
    EXPECT_NE(child(t->root, 0)->score, dpa::ScoreNull);
    // The tree is two plies deep, so only the nodes of ply 2 are leaves; the root and ply 1 keep
    // their scores.
    EXPECT_EQ(child(child(t->root, 0), 0)->score, dpa::ScoreNull);
    EXPECT_EQ(t->saveCountdown, 50);
    press("resetBtn");
    QApplication::processEvents();
    for (dpa::Node* n : t->nodeList) EXPECT_EQ(n->score, dpa::ScoreNull);
    // One for each confirmed reset, leaves and all; the refused one sent none.
    EXPECT_EQ(events.count(CustomEventType::vkaTreeDataChanged), 2);
    EXPECT_TRUE(events.onGuiThread);

    DPAFunctionDlg dlg(*jobs);
    const size_t before = prompts.seen.size();
    dlg.reject();
    EXPECT_EQ(prompts.seen.size(), before);
}

TEST_F(FunctionsGraphTest, LayoutOfARootAndThreeChildren)
{
    addProject("g");
    dpa::Tree* t = activate(0);
    std::vector<dpa::Node*> three = grow(t, t->root, {"e2e4", "d2d4", "c2c4"});
    // One node with a score of its own, which the picture marks in green.
    three[1]->oScore = 3;
    auto w = drawing();
    const GraphLayout& g = w->layoutResult();
    ASSERT_TRUE(g.drawn);
    EXPECT_EQ(g.deepestPly, 1);
    EXPECT_EQ(g.plyGap, 200);
    EXPECT_EQ(t->root->layoutX, 60);
    // Leaves stand 60 apart and the root sits over the middle one, at 60.
    EXPECT_EQ((std::vector<int>{three[0]->layoutX, three[1]->layoutX, three[2]->layoutX}),
              (std::vector<int>{0, 60, 120}));
    EXPECT_EQ(three[2]->layoutY, 200);
    // The margins add 80 to the width and 40 to the height: 120 + 80 and 200 + 40.
    EXPECT_EQ(w->getSize(), QSize(200, 240));

    // The picture: white ground, the red root, one green mark, black links.
    QImage image = picture(*w);
    EXPECT_EQ(image.size(), QSize(200, 240));
    EXPECT_EQ(image.pixelColor(190, 120), QColor(Qt::white));
    // Layout coordinates are moved by 60 and 20 in the picture, so the root at (60, 0) lies at
    // (120, 20) and the scored child at (60, 200) lies at (120, 220).
    EXPECT_EQ(image.pixelColor(120, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(120, 220), QColor(Qt::green));
    // The area starts at x = 60 to stay clear of the depth labels and ends above the children, so
    // the black in it comes from the links.
    EXPECT_GT(countPixels(image, [](QColor c) { return c == QColor(Qt::black); }, QRect(60, 60, 140, 100)), 50);

    // "+" and "-" change the width only; the copy has the drawing's size.
    DPAGraphViewer viewer(*jobs);
    ASSERT_TRUE(waitFor([&] { return viewer.drawing()->layoutResult().drawn; }));
    viewer.findChild<QToolButton*>("increaseBtn")->click();
    // Only the 120 of the layout is scaled, not the margin: 150 + 80 = 230. The two steps back
    // give 120 + 80 = 200 and then 96 + 80 = 176.
    EXPECT_EQ(viewer.drawing()->getSize(), QSize(int(120 * 1.25 + 80), 240));
    viewer.findChild<QToolButton*>("decreaseBtn")->click();
    viewer.findChild<QToolButton*>("decreaseBtn")->click();
    EXPECT_EQ(viewer.drawing()->getSize(), QSize(int(120 * 1.25 * 0.8 * 0.8 + 80), 240));
    viewer.findChild<QToolButton*>("copyBtn")->click();
    ASSERT_NE(viewer.drawing()->lastCopy(), nullptr);
    EXPECT_EQ(viewer.drawing()->lastCopy()->size(), viewer.drawing()->getSize());
    EXPECT_EQ(QApplication::clipboard()->pixmap().size(), viewer.drawing()->getSize());
}

TEST_F(FunctionsGraphTest, PlyGapLabelsAndSingleLines)
{
    addProject("g");
    dpa::Tree* t = activate(0);
    dpa::Node* n = t->root;
    for (size_t i = 0; i < chain12.size(); ++i) {
        n = grow(t, n, {chain12[i]})[0];
        // After four plies the gap is 150; at twelve, below, it is 50.
        if (i == 3) {
            auto w = drawing();
            EXPECT_EQ(w->layoutResult().plyGap, 150);
            EXPECT_FALSE(w->layoutResult().drawn);   // a single line
            // Nothing but the margins, as a single line has no width and is not drawn.
            EXPECT_EQ(w->getSize(), QSize(80, 40));
        }
    }
    // A second branch at the root is enough to have the whole tree drawn.
    grow(t, t->root, {"d2d4"});
    auto w = drawing();
    EXPECT_EQ(w->layoutResult().deepestPly, 12);
    EXPECT_EQ(w->layoutResult().plyGap, 50);
    EXPECT_TRUE(w->layoutResult().drawn);
    // Thousands and millions are cut, not rounded: 2500 gives 2K. Exactly 1000 is still written
    // out in full.
    EXPECT_EQ(DPAGraphWidget::plyLabel(2, 2500), "2/2K");
    EXPECT_EQ(DPAGraphWidget::plyLabel(1, 1000), "1/1000");
    EXPECT_EQ(DPAGraphWidget::plyLabel(3, 2000001), "3/2M");

    // To depth 3: nothing drawn right of the labels below ply 3.
    const int y5 = 5 * 50 + 20;
    auto ink = [](QColor c) { return c != QColor(Qt::white); };
    // Checks first that the row of ply 5 has ink; without this the empty area expected after the
    // cut would prove nothing.
    EXPECT_GT(countPixels(picture(*w), ink, QRect(60, y5 - 2, w->width() - 60, 5)), 0);
    w->maxDepth = 3;
    // From the row of ply 4, y = 220, down to the bottom edge, right of the labels.
    EXPECT_EQ(countPixels(picture(*w), ink, QRect(60, 4 * 50 + 20, w->width() - 60, w->height() - 4 * 50 - 20)), 0);
}

TEST_F(FunctionsGraphTest, UpLinesAreBlueWhenAsked)
{
    addProject("g");
    dpa::Tree* t = activate(0);
    dpa::Node* n = t->root;
    // The knights go out and back: the fourth move reaches the root again.
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) n = grow(t, n, {m})[0];
    // The tree joins equal positions, so the last move links ply 3 back to the root instead of
    // adding a node.
    ASSERT_EQ(n, t->root);
    grow(t, t->root, {"e2e4"});
    auto w = drawing();
    auto blue = [](QColor c) { return c == QColor(Qt::blue); };
    EXPECT_EQ(countPixels(picture(*w), blue), 0);
    w->showUpLines = true;
    EXPECT_GT(countPixels(picture(*w), blue), 20);
}

TEST_F(FunctionsGraphTest, DeepChainsAreCutAtTheTables)
{
    addProject("g");
    dpa::Tree* t = activate(0);
    {
        // 5,000 plies of knight moves, laid out without leaving the tables.
        std::lock_guard<std::mutex> guard(t->treeMutex);
        dpa::Node* last = t->root;
        for (int i = 0; i < 5000; ++i) {
            auto* next = new dpa::Node;
            // The keys are made up and only have to differ from each other; 99 for the side node
            // lies outside this run.
            next->hashKey = 1000 + static_cast<uint64_t>(i);
            next->ply = static_cast<uint16_t>(i + 1);
            t->append(next);
            // The same move at each ply: the nodes are linked by hand, and no board replays the
            // moves.
            quorvel::MoveFull m(62, 45, 0, quorvel::Piece(quorvel::KNIGHT, quorvel::Side::white));
            last->insertChild(m, next);
            last = next;
        }
        // Without this second branch the chain would be a single line and would not be drawn.
        auto* side = new dpa::Node;
        side->hashKey = 99;
        side->ply = 1;
        t->append(side);
        t->root->insertChild(quorvel::MoveFull(52, 36, 0, quorvel::Piece()), side);
    }
    GraphLayout g = layoutTree(*t);
    EXPECT_TRUE(g.drawn);
    EXPECT_EQ(g.deepestPly, 1023);
    // The root, 1023 nodes of the chain and the side node: 1025 points, although the tree has over
    // 5,000 nodes.
    EXPECT_EQ(g.points.size(), 1025u);

    // The window over it closes while its layout may still run.
    auto* viewer = new DPAGraphViewer(*jobs);
    viewer->show();
    viewer->close();
    jobs->waitAll();
    QApplication::processEvents();
    // The viewer is not deleted by hand. A deferred delete is not carried out by processEvents()
    // outside a running event loop, so it is sent explicitly here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
