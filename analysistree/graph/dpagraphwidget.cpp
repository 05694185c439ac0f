#include "analysistree/graph/dpagraphwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QLine>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "analysistree/dialogs/treetooljobs.h"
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
    layout = std::make_shared<GraphLayout>();
    scaleX = scaleY = 1.0;
    QPointer<DPAGraphWidget> guard(this);
    jobs.run(TreeToolJobs::graph, this, [guard](dpa::Tree* tree) {
        auto result = std::make_shared<const GraphLayout>(tree ? layoutTree(*tree) : GraphLayout());
        postToGui(qApp, [guard, result] {
            if (!guard) return;
            guard->layout = result;
            guard->update();
            emit guard->signalDataChanged();
            QTimer::singleShot(100, guard, [guard] {
                if (guard) guard->resize(guard->getSize());
            });
        });
    });
}

QSize DPAGraphWidget::getSize() const
{
    return QSize(int(layout->maxX * scaleX + 80), int(layout->maxY * scaleY + 40));
}

QSize DPAGraphWidget::sizeHint() const
{
    return QSize(layout->maxX, layout->maxY);
}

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
    copiedPixmap.reset(getBoardPimap(1));
    QApplication::clipboard()->setPixmap(*copiedPixmap);
}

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
    auto px = [&](const GraphLayout::Point& p) { return p.x * scaleX + 60; };
    auto py = [&](const GraphLayout::Point& p) { return p.y * scaleY + 20; };
    if (showGrid) {
        painter.setPen(gridColor);
        painter.setBrush(gridColor);
        for (int k = 0; k <= g.deepestPly; ++k) {
            const int y = int(k * g.plyGap * scaleY + 20);
            if (y < clip.top() || y > clip.bottom()) continue;
            painter.drawLine(60, y, int(g.maxX * scaleX + 60), y);
        }
    }
    // A link is drawn only when its box meets the exposed rectangle. A big
    // tree puts many links on the same pixels, siblings one after another:
    // such a repeat is skipped and the rest go to the painter in one call.
    std::vector<QLine> lines;
    auto drawLinks = [&](bool upward) {
        lines.clear();
        for (const auto& link : g.links) {
            const GraphLayout::Point& s = g.points[link.first];
            const GraphLayout::Point& t = g.points[link.second];
            if (s.ply > maxDepth || t.ply > maxDepth) continue;
            const bool up = t.ply < s.ply;
            if (upward ? !up : (showUpLines && up)) continue;
            const int x1 = int(px(s)), y1 = int(py(s)), x2 = int(px(t)), y2 = int(py(t));
            if (std::max(x1, x2) < clip.left() || std::min(x1, x2) > clip.right() ||
                std::max(y1, y2) < clip.top() || std::min(y1, y2) > clip.bottom()) {
                continue;
            }
            const QLine line(x1, y1, x2, y2);
            if (lines.empty() || lines.back() != line) lines.push_back(line);
        }
        painter.drawLines(lines.data(), int(lines.size()));
    };
    painter.setPen(lineColor);
    drawLinks(false);
    if (showUpLines) {
        painter.setPen(upLineColor);
        drawLinks(true);
    }
    if (showEvaluated) {
        // Each mark's corner once: most of a big tree's marks share pixels.
        std::vector<bool> marked(size_t(clip.width() + 2) * size_t(clip.height() + 2), false);
        std::vector<QRect> marks;
        for (const GraphLayout::Point& p : g.points) {
            if (!p.evaluated || p.ply > maxDepth) continue;
            const QRect mark(int(px(p) - 1), int(py(p) - 1), 2, 2);
            if (!mark.intersects(clip)) continue;
            const size_t at = size_t(mark.y() - clip.y() + 1) * size_t(clip.width() + 2) + size_t(mark.x() - clip.x() + 1);
            if (marked[at]) continue;
            marked[at] = true;
            marks.push_back(mark);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(evaluatedColor);
        painter.drawRects(marks.data(), int(marks.size()));
        painter.setBrush(Qt::NoBrush);
    }
    painter.setFont(QFont("Helvetica", 12));
    painter.setPen(lineColor);
    if (g.root >= 0) {
        const GraphLayout::Point& r = g.points[static_cast<size_t>(g.root)];
        painter.drawText(QPointF(px(r) - 4, py(r) - 3), tr("root"));
        painter.fillRect(QRect(int(px(r) - 2), int(py(r) - 2), 4, 4), Qt::red);
    }
    painter.drawText(QPointF(2, 26), tr("depth/nodes"));
    const int last = std::min({maxDepth, g.deepestPly, GraphLayout::plyLimit - 1});
    for (int i = 1; i <= last; ++i) {
        painter.drawText(QPointF(2, i * g.plyGap * scaleY + 20), plyLabel(i, g.plyNodeCount[static_cast<size_t>(i)]));
    }
}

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
