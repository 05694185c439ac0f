// "New tournament" (also event 47) and "Demo": each dialog is built on the
// stack and run modally; the creation dialog hands the new match list back
// through the window's startTournament.
#include <QAction>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "tourui/create/createtourwidget.h"
#include "tourui/create/tourdemodlg.h"

void MainWindow::setupTournamentDialogs()
{
    if (Form* f = ui) {
        connect(f->actionCreateTour, &QAction::triggered, this, &MainWindow::showCreateTourDialog);
        connect(f->actionDemo, &QAction::triggered, this, &MainWindow::showDemoTourDialog);
    }
}

void MainWindow::showCreateTourDialog()
{
    CreateTourWidget dialog(this);
    dialog.exec();
}

void MainWindow::showDemoTourDialog()
{
    TourDemoDlg dialog(this);
    dialog.exec();
}
