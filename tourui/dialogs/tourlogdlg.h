#pragma once

#include "app/dialogs/mydialog.h"

class TourLogDlg : public MyDialog
{
    Q_OBJECT
public:
    explicit TourLogDlg(QWidget* parent);

    static void deleteAllLog(QWidget* parent);
};
