#pragma once
// The contents of one chart dock: one chart, or every active kind stacked
// with short captions (or drawn in one box).
#include <QList>
#include <QPair>

#include "panels/charts/chartdatapack.h"
#include "uikit/widgets/panelwidget.h"

class BasicChartWidget;
class QLabel;
class QVBoxLayout;

class ChartWidget : public PanelWidget {
    Q_OBJECT
public:
    explicit ChartWidget(ChartContent content, QWidget* parent = nullptr);
    ~ChartWidget() override;

    // (Re)builds the charts; again when the chart settings change.
    void setup(ChartContent content);
    void removeAll();

    const QList<QPair<QLabel*, BasicChartWidget*>>& charts() const { return chartList; }

public slots:
    // Every chart of the dock, coalesced as each chart coalesces its own.
    void updateGraphWithDelay();

private:
    ChartContent content = chartContentNone;
    bool oneBox = false;
    QList<QPair<QLabel*, BasicChartWidget*>> chartList;
    QVBoxLayout* layout = nullptr;
};
