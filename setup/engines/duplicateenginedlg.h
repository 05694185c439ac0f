/*
 * Declares a dialog that is filled from a source engine and hands its result back through
 * getNewName and the public color field.
 */
#pragma once
// Asks for the name and colour of a copy of an engine.
#include "app/dialogs/mydialog.h"

class ClickableLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvel {
class Config;
}

class DuplicateEngineDlg : public MyDialog {
    Q_OBJECT
public:
    DuplicateEngineDlg(quorvel::Config* source, QWidget* parent = nullptr);

    QString getNewName() const;
    unsigned color = 0xff000000u;   // ARGB
    void languageChange() override;

public slots:
    void setupUi();
    void colorPickup();

private:
    // The widgets are children of the dialog, which deletes them.
    struct Form {
        QLabel* titleLabel = nullptr;
        QLabel* cmdLabel = nullptr;
        QLabel* nameLabel = nullptr;
        QLineEdit* nameLineEdit = nullptr;
        QLabel* colorTextLabel = nullptr;
        ClickableLabel* colorLabel = nullptr;
        QToolButton* colorBtn = nullptr;
        QLabel* msgLabel = nullptr;
        QPushButton* duplicateBtn = nullptr;
    } ui;

    void buildForm();

    // Not owned and may be null; only the constructor reads it, to fill the form.
    quorvel::Config* source = nullptr;
};
