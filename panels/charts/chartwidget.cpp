/*
 * Builds the charts of a dock from the settings: setup drops the old widgets, picks the kinds to
 * show, pairs each chart with an optional caption and lays the pairs out from top to bottom. The
 * pairs in chartList are the shared state, which updateGraphWithDelay walks to pass a refresh on.
 */
#include "panels/charts/chartwidget.h"

#include <QLabel>
#include <QVBoxLayout>

#include "panels/charts/basicchartwidget.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

ChartWidget::ChartWidget(ChartContent c, QWidget* parent) : PanelWidget(parent)
{
    setup(c);
    setStyleSheet(UiLib::boardToolTipStyleSheet);
}

ChartWidget::~ChartWidget()
{
    removeAll();
}

void ChartWidget::setup(ChartContent c)
{
    const Settings* s = Settings::instance;
    const bool onePanel = s ? s->chart_onePanel : true;
    const bool box = s ? s->chart_oneBox : false;
    // content starts as chartContentNone, so the first call for a real kind gets past this test.
    if (c == content && c != chartContentAll && box == oneBox) return;
    content = c;
    oneBox = box;
    removeAll();

    for (int i = chartContentScore; i <= chartContentTbhits; ++i) {
        const bool active = i == chartContentScore || (s && s->chart_active[i]);
        if (!active || !(content == chartContentAll || i == content || onePanel)) continue;
        auto chart = new BasicChartWidget(static_cast<ChartContent>(i), this);
        chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QLabel* caption = nullptr;
        if (i != chartContentScore && onePanel) {
            caption = UiLib::createAccessibilyLabel(BasicChartWidget::chartContentNameList_short.at(i), this);
            caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
        chartList.append(qMakePair(caption, chart));
        // One chart is enough in one box or without onePanel: with content 3 active and onePanel
        // off, the loop skips 0 to 2 and stops after adding 3.
        if ((onePanel && oneBox) || !onePanel) break;
    }
    if (!chartList.isEmpty()) chartList.last().second->showMoveLabels = true;

    layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& pair : chartList) {
        if (pair.first) layout->addWidget(pair.first);
        layout->addWidget(pair.second);
    }
}

void ChartWidget::removeAll()
{
    for (const auto& pair : chartList) {
        delete pair.first;
        delete pair.second;
    }
    chartList.clear();
    // A QWidget accepts just one layout, so the old one must go before setup installs the next.
    delete layout;
    layout = nullptr;
}

void ChartWidget::updateGraphWithDelay()
{
    for (const auto& pair : chartList) pair.second->updateGraphWithDelay();
}
