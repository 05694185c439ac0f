#include "tourui/dialogs/adjudicationdlg.h"

AdjudicationDlg::AdjudicationDlg(QWidget* parent)
    : MyDialog(parent, "adjudicationdlg")
{
}
