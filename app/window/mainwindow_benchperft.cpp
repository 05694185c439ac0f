// The Benchmark/Cmd and Perft actions: one window of each, built on first
// use, forgotten when it is closed (it deletes itself).
#include <QAction>
#include <QMenu>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "tools/benchmark/benchmarkwidget.h"
#include "tools/perft/perftwidget.h"

void MainWindow::installBenchPerftActions()
{
    Form& f = *ui;
    connect(f.actionBenchmark, &QAction::triggered, this, [this]() {
        if (!benchmarkWidget) benchmarkWidget = new BenchmarkWidget(this);
        benchmarkWidget->showDialog();
    });
    connect(f.actionPerft, &QAction::triggered, this, [this]() {
        if (!perftWidget) perftWidget = new PerftWidget(this);
        perftWidget->showDialog();
    });
    // Beside Benchmark/Cmd: an action no menu held could not be reached.
    f.menuTools->insertAction(f.actionSyzygyInfo, f.actionPerft);
    for (QAction* action : {f.actionBenchmark, f.actionPerft}) {
        setActionConnected(action);
        action->setEnabled(true);
    }
}
