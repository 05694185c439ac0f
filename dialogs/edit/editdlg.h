#pragma once
// "Edit board": the position editor under a FEN line. It opens on the main
// game's position and hands back the FEN of what the user built; by default
// only a legal position can be accepted.
#include <QString>

#include "app/dialogs/mydialog.h"

class EditWidget;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

class EditDlg : public MyDialog {
    Q_OBJECT
public:
    explicit EditDlg(QWidget* parent);

    // Off: any arrangement of pieces may be accepted. Takes effect with the
    // next refresh.
    void setLegalOnly(bool on);
    QString getFenString();

    void languageChange() override;

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QLabel* fenLabel = nullptr;
        QLineEdit* fenLineEdit = nullptr;
        QPushButton* fenCopyBtn = nullptr;
        EditWidget* editWidget = nullptr;
        QLabel* label_2 = nullptr;
        QLabel* label_3 = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    // After a change on the board: OK and the FEN line follow the editor.
    void updateUi();
    // After typing: the editor follows the line, which keeps its text.
    void fenTyped(const QString& text);
    void copyFen();
    // Whether OK may take the editor's position; `typed`, when given, must
    // also read as a position of the variant.
    bool acceptable(const QString* typed) const;
    void setOkEnabled(bool on);

    bool legalOnly = true;
};
