#include "tourui/dialogs/tourbookdlg.h"

TourBookDlg::TourBookDlg(QWidget* parent)
    : MyDialog(parent, "tourbookdlg")
{
}
