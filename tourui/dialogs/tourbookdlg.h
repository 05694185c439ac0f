#pragma once

#include "app/dialogs/mydialog.h"

class TourBookDlg : public MyDialog
{
    Q_OBJECT
public:
    explicit TourBookDlg(QWidget* parent);
};
