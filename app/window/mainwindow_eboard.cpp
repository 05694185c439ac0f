// Tools > Electronic board...: the board panel in a window of its own, one
// at a time, deleted when it is closed.
#include <QAction>
#include <QVBoxLayout>

#include "app/dialogs/thewidgetdialog.h"
#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "eboard/eboardwidget.h"

void MainWindow::installEBoardAction()
{
    QAction* action = ui->actionEBoard;
    connect(action, &QAction::triggered, this, [this]() {
        if (!eboardWindow) {
            eboardWindow = new TheWidgetDialog(true, this, "eboard");
            eboardWindow->setWindowTitle(tr("Electronic board"));
            auto* layout = new QVBoxLayout(eboardWindow);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new EBoardWidget(eboardWindow));
            eboardWindow->resize(640, 360);
        }
        eboardWindow->showDialog();
    });
    setActionConnected(action);
    action->setEnabled(true);
}
