#pragma once
// The drawing of the tree graph: the layout comes from a job; painting
// draws only that result, clipped to the exposed rectangle.
#include <QColor>
#include <QSize>
#include <QWidget>

#include <memory>

#include "analysistree/graph/graphlayout.h"

class QPixmap;
class TreeToolJobs;

class DPAGraphWidget : public QWidget {
    Q_OBJECT
public:
    DPAGraphWidget(TreeToolJobs& jobs, QWidget* parent = nullptr);
    ~DPAGraphWidget() override;

    // Starts a layout pass on the jobs' thread.
    void calculate();
    QSize getSize() const;
    QSize sizeHint() const override;
    // The caller owns the pixmap.
    QPixmap* getBoardPimap(int divisor);
    void copyToClipboard();
    const GraphLayout& layoutResult() const { return *layout; }
    // The count at the left of a ply row: "2/2K" for 2500 nodes on ply 2.
    static QString plyLabel(int ply, int n);
    const QPixmap* lastCopy() const { return copiedPixmap.get(); }

    int maxDepth = 1000;
    double scaleX = 1.0, scaleY = 1.0;
    bool showEvaluated = true, showGrid = false, revertColor = false, showUpLines = false;

signals:
    void signalDataChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TreeToolJobs& jobs;
    std::shared_ptr<const GraphLayout> layout;
    std::unique_ptr<QPixmap> copiedPixmap;
    QColor lineColor = Qt::black, backgroundColor = Qt::white, evaluatedColor = Qt::green,
           gridColor = Qt::lightGray, upLineColor = Qt::blue;
};
