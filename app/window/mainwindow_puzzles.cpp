/*
 * Wires the puzzle generator action to a single widget, built on the first trigger with the window
 * as parent and kept, so later triggers show the same one again.
 */
#include <QAction>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "tools/puzzle/puzzlegeneratorwidget.h"

void MainWindow::setupPuzzleGenerator()
{
    Form* f = ui;
    if (!f) return;
    QAction* action = f->actionPuzzleGenerator;
    setActionConnected(action);
    action->setVisible(true);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this] {
        if (!puzzleGeneratorWidget) puzzleGeneratorWidget = new PuzzleGeneratorWidget(this);
        puzzleGeneratorWidget->showDialog();
    });
}
