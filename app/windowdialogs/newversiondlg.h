#pragma once
// Tells the user that a newer build has been published.
#include "app/dialogs/mydialog.h"

class ClickableLabel;
class QLabel;

class NewVersionDlg : public MyDialog {
    Q_OBJECT
public:
    explicit NewVersionDlg(QWidget* parent = nullptr);

    void languageChange() override;

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* versionLabel = nullptr;
        QLabel* label_2 = nullptr;
        ClickableLabel* downloadLabel = nullptr;
    } ui;

    void buildForm();
};
