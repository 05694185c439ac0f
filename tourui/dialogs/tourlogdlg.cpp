#include "tourui/dialogs/tourlogdlg.h"

TourLogDlg::TourLogDlg(QWidget* parent)
    : MyDialog(parent, "tourlogdlg")
{
}

void TourLogDlg::deleteAllLog(QWidget*)
{
}
