/*
 * Draws a tree's layout, which a background job computes and the GUI thread then swaps in.
 * calculate starts that job and resets the scales; paintEvent turns layout columns and plies into
 * pixels and draws only what meets the exposed rectangle, using the layout's index to find it. The
 * display flags, maxDepth and the scales are read at paint time, so changing them needs a repaint
 * but no new layout. Resizing after a scale change is left to the caller.
 */
#include "analysistree/graph/dpagraphwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/graph/stackedlines.h"
#include "analysistree/tree/tree.h"
#include "uikit/jobs/guithread.h"

DPAGraphWidget::DPAGraphWidget(TreeToolJobs& jobs_, QWidget* parent)
    : QWidget(parent), jobs(jobs_), layout(std::make_shared<GraphLayout>())
{
    calculate();
}

DPAGraphWidget::~DPAGraphWidget() = default;

void DPAGraphWidget::calculate()
{
    // An empty layout stands in until the job delivers, so layout is never null.
    layout = std::make_shared<GraphLayout>();
    scaleX = scaleY = 1.0;
    // The widget may be gone before the job ends. The job only carries the guard along; it is
    // tested and used in the posted call.
    QPointer<DPAGraphWidget> guard(this);
    jobs.run(TreeToolJobs::graph, this, [guard](dpa::Tree* tree) {
        auto result = std::make_shared<const GraphLayout>(tree ? layoutTree(*tree) : GraphLayout());
        postToGui(qApp, [guard, result] {
            if (!guard) return;
            guard->layout = result;
            guard->update();
            emit guard->signalDataChanged();
            QTimer::singleShot(100, guard, [guard] {
                // The widget can also vanish during the delay, hence the second test.
                if (guard) guard->resize(guard->getSize());
            });
        });
    });
}

// The drawing starts 60 pixels from the left and 20 from the top, so 80 and 40 leave 20 free at
// the right and the bottom. A maxY of 300 at scale 1 gives a height of 340.
QSize DPAGraphWidget::getSize() const
{
    return QSize(int(layout->maxX * scaleX + 80), int(layout->maxY * scaleY + 40));
}

QSize DPAGraphWidget::sizeHint() const
{
    return QSize(layout->maxX, layout->maxY);
}

// The caller owns the pixmap. A divisor below 1 counts as 1, which rules out a division by zero.
QPixmap* DPAGraphWidget::getBoardPimap(int divisor)
{
    const QSize size = getSize();
    divisor = std::max(divisor, 1);
    auto* pixmap = new QPixmap(size.width() / divisor, size.height() / divisor);
    pixmap->fill(Qt::transparent);
    render(pixmap, QPoint(), QRegion(QRect(QPoint(), size)));
    return pixmap;
}

void DPAGraphWidget::copyToClipboard()
{
    // The member takes ownership and frees the picture of the previous copy.
    copiedPixmap.reset(getBoardPimap(1));
    QApplication::clipboard()->setPixmap(*copiedPixmap);
}

// Later steps paint over earlier ones: background, grid, links, upward links, evaluated marks,
// then the texts and the root mark.
void DPAGraphWidget::paintEvent(QPaintEvent* event)
{
    const GraphLayout& g = *layout;
    if (!g.drawn) return;
    lineColor = revertColor ? Qt::white : Qt::black;
    backgroundColor = revertColor ? Qt::black : Qt::white;
    gridColor = revertColor ? Qt::darkGray : Qt::lightGray;
    const QRect clip = event->rect();
    QPainter painter(this);
    painter.fillRect(clip, backgroundColor);
    // A picture in memory can be read back, so links stacked on pixels
    // already drawn are left out.
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    // Stays null on other devices, such as a pixmap that is not backed by an image.
    const QImage* readBack = device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    auto pxOf = [&](int32_t x) { return x * scaleX + 60; };
    auto pyOf = [&](int ply) { return double(ply * g.plyGap) * scaleY + 20; };
    if (showGrid) {
        painter.setPen(gridColor);
        painter.setBrush(gridColor);
        for (int k = 0; k <= g.deepestPly; ++k) {
            const int y = int(k * g.plyGap * scaleY + 20);
            if (y < clip.top() || y > clip.bottom()) continue;
            painter.drawLine(60, y, int(g.maxX * scaleX + 60), y);
        }
    }
    // The layout columns that can show in the exposed ones, with a margin
    // for rounding; the exact tests below decide.
    auto column = [](double x) { return int64_t(std::max(-1e12, std::min(1e12, x))); };
    // Undoes pxOf for the edges of the exposed area: at scale 1 a left edge of 160 gives column
    // 100, less the margin 98. The clamp in column keeps a huge quotient within the range of the
    // integer cast.
    const int64_t lo = column(std::floor((clip.left() - 60) / scaleX)) - 2;
    const int64_t hi = column(std::ceil((clip.right() - 58) / scaleX)) + 2;
    // A link is drawn only when its box meets the exposed rectangle; the
    // index hands over the links of the rows in view near its columns. A
    // link on the same pixels as the one before (siblings) is skipped.
    std::vector<QLine> lines;
    // Without showUpLines the first pass draws all links in one colour. With it, that pass leaves
    // the upward ones to a second pass in their own colour. The pen has to be set before each
    // call.
    auto drawLinks = [&](bool upward) {
        lines.clear();
        for (const GraphIndex::Cell& cell : g.index.cells()) {
            if (cell.bottomPly > maxDepth) continue;
            if (upward ? !cell.upward : (showUpLines && cell.upward)) continue;
            const int y1 = int(pyOf(cell.parentPly())), y2 = int(pyOf(cell.childPly()));
            // A whole cell is dropped by its two rows before its links are looked up.
            if (std::max(y1, y2) < clip.top() || std::min(y1, y2) > clip.bottom()) continue;
            const auto range = g.index.spans(cell, lo, hi);
            for (const GraphIndex::Span* s = range.first; s != range.second; ++s) {
                const int x1 = int(pxOf(s->from)), x2 = int(pxOf(s->to));
                if (std::max(x1, x2) < clip.left() || std::min(x1, x2) > clip.right()) continue;
                const QLine line(x1, y1, x2, y2);
                if (lines.empty() || lines.back() != line) lines.push_back(line);
            }
        }
        drawStackedLines(painter, readBack, clip, lines);
    };
    painter.setPen(lineColor);
    drawLinks(false);
    if (showUpLines) {
        painter.setPen(upLineColor);
        drawLinks(true);
    }
    if (showEvaluated) {
        // A row's marks come by column, so marks on the same pixels follow
        // each other and are drawn once.
        std::vector<QRect> marks;
        const int lastRow = std::min(maxDepth, g.deepestPly);
        for (int ply = 0; ply <= lastRow; ++ply) {
            const int y = int(pyOf(ply) - 1);
            if (y + 1 < clip.top() || y > clip.bottom()) continue;
            const auto range = g.index.marks(ply, lo, hi);
            // Limits the comparison with the previous mark to marks of the same row.
            const size_t rowStart = marks.size();
            for (const int32_t* x = range.first; x != range.second; ++x) {
                const QRect mark(int(pxOf(*x) - 1), y, 2, 2);
                if (!mark.intersects(clip)) continue;
                if (marks.size() > rowStart && marks.back() == mark) continue;
                marks.push_back(mark);
            }
        }
        // A pen would add an outline and make the 2 by 2 marks larger.
        painter.setPen(Qt::NoPen);
        painter.setBrush(evaluatedColor);
        painter.drawRects(marks.data(), int(marks.size()));
        painter.setBrush(Qt::NoBrush);
    }
    painter.setFont(QFont("Helvetica", 12));
    painter.setPen(lineColor);
    if (g.root >= 0) {
        const GraphLayout::Point& r = g.points[static_cast<size_t>(g.root)];
        // r.y is already a layout height, so it is scaled without the plyGap factor that pyOf
        // applies to a ply.
        const double x = pxOf(r.x), y = r.y * scaleY + 20;
        painter.drawText(QPointF(x - 4, y - 3), tr("root"));
        painter.fillRect(QRect(int(x - 2), int(y - 2), 4, 4), Qt::red);
    }
    painter.drawText(QPointF(2, 26), tr("depth/nodes"));
    // The third bound keeps the index into plyNodeCount below plyLimit.
    const int last = std::min({maxDepth, g.deepestPly, GraphLayout::plyLimit - 1});
    for (int i = 1; i <= last; ++i) {
        painter.drawText(QPointF(2, i * g.plyGap * scaleY + 20), plyLabel(i, g.plyNodeCount[static_cast<size_t>(i)]));
    }
}

// Shortens large counts by cutting, not rounding: 1000 stays 1000, 1001 becomes 1K, 1999 also 1K,
// 1000000 is 1000K and 2500000 is 2M. At ply 12 the last reads "12/2M".
QString DPAGraphWidget::plyLabel(int ply, int n)
{
    QString suffix;
    if (n >= 1000001) {
        suffix = "M";
        n /= 1000000;
    } else if (n >= 1001) {
        suffix = "K";
        n /= 1000;
    }
    return QString("%1/%2%3").arg(ply).arg(n).arg(suffix);
}
