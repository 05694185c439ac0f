// The tree graph's paint against a plain drawing of every node and link of
// the tree, pixel for pixel, over views where the paint looks links up and,
// on a picture in memory, leaves stacked ones out: zooms, scroll positions,
// options, a wide view.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <mutex>

#include "analysistree/graph/dpagraphwidget.h"
#include "analysistree/graph/graphlayout.h"
#include "treetoolsfixture.h"

using namespace qvgtools;

namespace {

struct View {
    const char* name;
    double scaleX;
    QRect region;   // in the drawing; a negative left is measured from the root
    bool upLines, grid, revert, evaluated;
    int maxDepth;
};

// A picture in memory (read back by the paint) or a pixmap (not read).
struct Target {
    QImage image;
    QPixmap pixmap;
    Target(bool inMemory, QSize size)
    {
        if (inMemory)
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        else
            pixmap = QPixmap(size);
    }
    QPaintDevice* device() { return image.isNull() ? static_cast<QPaintDevice*>(&pixmap) : &image; }
    QImage result() const { return (image.isNull() ? pixmap.toImage() : image).convertToFormat(QImage::Format_ARGB32); }
};

// Every link of the tree drawn one by one from the nodes' own layout fields.
// In a picture of its own, or onto device with the region's top-left at at.
QImage plainDrawing(dpa::Tree& tree, const DPAGraphWidget& w, const QRect& region, bool inMemory,
                    QImage* device = nullptr, QPoint at = QPoint())
{
    const GraphLayout& g = w.layoutResult();
    Target target(inMemory, device ? QSize(1, 1) : region.size());
    QPainter p(device ? static_cast<QPaintDevice*>(device) : target.device());
    if (device) p.setClipRect(QRect(at, region.size()));
    p.translate(at - region.topLeft());
    const QColor line = w.revertColor ? Qt::white : Qt::black;
    const QColor grid = w.revertColor ? Qt::darkGray : Qt::lightGray;
    p.fillRect(region, w.revertColor ? Qt::black : Qt::white);
    auto px = [&](const dpa::Node* n) { return n->layoutX * w.scaleX + 60; };
    auto py = [&](const dpa::Node* n) { return n->layoutY * w.scaleY + 20; };
    if (w.showGrid) {
        p.setPen(grid);
        for (int k = 0; k <= g.deepestPly; ++k) {
            const int y = int(k * g.plyGap * w.scaleY + 20);
            p.drawLine(60, y, int(g.maxX * w.scaleX + 60), y);
        }
    }
    auto links = [&](bool upward) {
        for (dpa::Node* s : tree.nodeList) {
            if (s->ply > w.maxDepth) continue;
            for (const dpa::MoveNode& c : s->children) {
                const dpa::Node* t = c.node;
                if (t->ply > w.maxDepth || (t->ply < s->ply) != upward) continue;
                p.drawLine(int(px(s)), int(py(s)), int(px(t)), int(py(t)));
            }
        }
    };
    p.setPen(line);
    links(false);
    p.setPen(w.showUpLines ? QColor(Qt::blue) : line);
    links(true);
    if (w.showEvaluated) {
        for (dpa::Node* n : tree.nodeList) {
            if (n->ply <= w.maxDepth && n->oScore != dpa::ScoreNull)
                p.fillRect(QRect(int(px(n) - 1), int(py(n) - 1), 2, 2), Qt::green);
        }
    }
    p.setFont(QFont("Helvetica", 12));
    p.setPen(line);
    p.drawText(QPointF(px(tree.root) - 4, py(tree.root) - 3), "root");
    p.fillRect(QRect(int(px(tree.root) - 2), int(py(tree.root) - 2), 4, 4), Qt::red);
    p.drawText(QPointF(2, 26), "depth/nodes");
    for (int i = 1; i <= std::min(w.maxDepth, g.deepestPly); ++i) {
        p.drawText(QPointF(2, i * g.plyGap * w.scaleY + 20),
                   DPAGraphWidget::plyLabel(i, g.plyNodeCount[static_cast<size_t>(i)]));
    }
    p.end();
    return target.result();
}

QImage painted(DPAGraphWidget& w, const QRect& region, bool inMemory)
{
    Target target(inMemory, region.size());
    w.render(target.device(), QPoint(), QRegion(region));
    return target.result();
}

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

}  // namespace

class GraphPaintTest : public ToolsTest {};

TEST_F(GraphPaintTest, EveryViewHasThePixelsOfAPlainDrawingOfTheTree)
{
    addProject("g");
    dpa::Tree* t = activate(0);
    ASSERT_NE(t, nullptr);
    t->expandToPly(3);
    // The knights back home: a link from ply 3 up to the root.
    dpa::Node* n = t->root;
    for (const char* m : {"g1f3", "g8f6", "f3g1"}) {
        const quorvel::MoveFull mv = move(t, n, m);
        for (const dpa::MoveNode& c : n->children) {
            if (c.move.from == mv.from && c.move.dest == mv.dest) n = c.node;
        }
    }
    ASSERT_EQ(n->ply, 3);
    ASSERT_EQ(grow(t, n, {"f6g8"})[0], t->root);
    {
        std::lock_guard<std::mutex> guard(t->treeMutex);
        for (size_t i = 0; i < t->nodeList.size(); i += 3) t->nodeList[i]->oScore = int(i % 50);
    }
    auto w = std::make_unique<DPAGraphWidget>(*jobs);
    ASSERT_TRUE(waitFor([&] { return !jobs->isRunning(TreeToolJobs::graph) && w->layoutResult().drawn; }));
    QApplication::processEvents();
    const int rootX = t->root->layoutX;
    ASSERT_GT(t->nodeList.size(), 5000u);

    const View views[] = {
        {"first view", 1.0, QRect(0, 0, 800, 600), false, false, false, true, 1000},
        {"over the root, up lines and grid", 1.0, QRect(-400, 0, 800, 640), true, true, false, true, 1000},
        {"whole tree in 900 pixels, reversed", 0.03, QRect(0, 0, 900, 640), true, false, true, true, 1000},
        {"whole tree narrower still", 0.012, QRect(0, 0, 400, 640), false, false, false, true, 1000},
        {"widened, cut at ply 2", 1.25 * 1.25, QRect(-300, 100, 700, 400), false, true, false, true, 2},
        {"a wide view", 0.2, QRect(0, 0, 5400, 640), true, false, false, false, 1000},
        {"bottom rows only", 2.0, QRect(-500, 430, 600, 210), true, false, true, true, 1000},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        w->scaleX = v.scaleX;
        w->showUpLines = v.upLines;
        w->showGrid = v.grid;
        w->revertColor = v.revert;
        w->showEvaluated = v.evaluated;
        w->maxDepth = v.maxDepth;
        w->resize(w->getSize());
        QRect region = v.region;
        if (region.left() < 0) region.moveLeft(int(rootX * v.scaleX + 60) + region.left());
        for (bool inMemory : {true, false}) {
            const QImage got = painted(*w, region, inMemory);
            const QImage want = plainDrawing(*t, *w, region, inMemory);
            ASSERT_EQ(got.size(), want.size());
            EXPECT_EQ(differingPixels(got, want), 0) << (inMemory ? "in memory" : "pixmap");
        }
        const QImage want = plainDrawing(*t, *w, region, true);
        // Inside a larger picture, as a window's: the paint reads its own
        // place, not the ink around it.
        QImage window(region.size() + QSize(340, 290), QImage::Format_ARGB32_Premultiplied);
        window.fill(w->revertColor ? Qt::white : Qt::black);
        QImage plainWindow = window;
        w->render(&window, QPoint(300, 250), QRegion(region));
        plainDrawing(*t, *w, region, true, &plainWindow, QPoint(300, 250));
        EXPECT_EQ(differingPixels(window, plainWindow), 0) << "inside a window";
        // Something of the tree is in every view.
        const QRgb ground = want.pixel(want.width() - 1, want.height() - 1);
        int ink = 0;
        for (int y = 0; y < want.height(); ++y) {
            for (int x = 0; x < want.width(); ++x) ink += want.pixel(x, y) != ground;
        }
        EXPECT_GT(ink, 200);
    }
}
