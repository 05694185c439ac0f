// Tools > Compute Opening Book opens the computed-book window, one at a
// time: two would share one resume file.
#include <QAction>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "booktools/computingpanel/bookcomputingwidget.h"

void BaseWindow::connectComputingBookAction()
{
    QAction* action = ui->actionComputingBook;
    connect(action, &QAction::triggered, this, [this]() { BookComputingWidget::showWindow(this); });
    setActionConnected(action);
    action->setEnabled(true);
}
