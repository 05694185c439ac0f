#pragma once
// "PQL Help": the position query language's page, read from the resource
// ":/pqlhelp.html".
#include "app/dialogs/mydialog.h"

class QPlainTextEdit;

class PQLHelpDlg : public MyDialog {
    Q_OBJECT
public:
    explicit PQLHelpDlg(QWidget* parent);

    void languageChange() override;

private:
    struct Form {
        QPlainTextEdit* helpTextEdit = nullptr;
    } ui;

    void buildForm();
};
