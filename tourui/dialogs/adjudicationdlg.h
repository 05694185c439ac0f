#pragma once

#include "app/dialogs/mydialog.h"

class AdjudicationDlg : public MyDialog
{
    Q_OBJECT
public:
    explicit AdjudicationDlg(QWidget* parent);
};
