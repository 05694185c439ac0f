#pragma once
// One chart panel: copies the main game's history at every paint, builds a
// pack per chart kind it shows, paints them, coalesces repaints asked by the
// event bus, and shows the board of a move as a tooltip.
#include <QSize>
#include <QStringList>

#include <memory>
#include <vector>

#include "core/base/types.h"
#include "panels/charts/chartdatapack.h"
#include "panels/eval/checkmaingame.h"
#include "uikit/widgets/panelwidget.h"

// `game` is the main game of the last paint; it is only compared, never
// followed, since the main game can go between paints.
class BasicChartWidget : public PanelWidget, public CheckMainGame {
    Q_OBJECT
public:
    explicit BasicChartWidget(ChartContent content, QWidget* parent = nullptr);
    ~BasicChartWidget() override;

    static const QStringList chartContentNameList_long;
    static const QStringList chartContentNameList_short;

    // The chart rectangle inside a widget of that size.
    static QRect chartRect(int width, int height, bool showMoveLabels);
    // The ply a tooltip at x shows (1-based), from the pack under it.
    static int plyAt(const ChartDataPack& pack, int x);

    ChartContent getContent() const { return content; }
    const std::vector<std::unique_ptr<ChartDataPack>>& packs() const { return packList; }

    bool showMoveLabels = false;

public slots:
    void onCustomEvent(CustomEvent event) override;
    void updateGraph();
    void updateGraphWithDelay();

protected:
    bool event(QEvent* event) override;
    QSize sizeHint() const override { return QSize(100, 200); }
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::vector<std::unique_ptr<ChartDataPack>> packList;
    bool updatePending = false;
    ChartContent content;
    std::vector<quorvel::Hist> history;
};
