#pragma once
// Running the Stats tab in a test: Start, then the end of its task and of
// what the task posted.
#include <QCoreApplication>
#include <QPushButton>

#include "dbui/stats/dbstatswidget.h"
#include "windowfixture.h"

namespace statsfixture {

// True when the computation ended with its report shown.
inline bool runToEnd(DbStatsWidget& tab)
{
    tab.findChild<QPushButton*>("startBtn")->click();
    const bool ended = wintest::winWaitFor(
        [&tab]() { return !tab.isComputing() && tab.getState() != DbStatsWidget::computing; });
    QCoreApplication::processEvents();
    return ended && tab.getState() == DbStatsWidget::shown;
}

}  // namespace statsfixture
