#pragma once
// A longer text in a monospaced editor with a button that copies it all.
#include "app/dialogs/mydialog.h"

class QPlainTextEdit;
class QToolButton;

class TextDlg : public MyDialog {
    Q_OBJECT
public:
    explicit TextDlg(const QString& text, QWidget* parent = nullptr);

    void languageChange() override;

private:
    struct Form {
        QToolButton* copyBtn = nullptr;
        QPlainTextEdit* plainTextEdit = nullptr;
    } ui;

    void buildForm();
    void copyAll();
};
