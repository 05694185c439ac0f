#pragma once
// "Remove move info": counts the main game's engine scores and comments and
// removes what the user ticks.
#include "app/dialogs/mydialog.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;

class RemoveComputerInfoDlg : public MyDialog {
    Q_OBJECT
public:
    explicit RemoveComputerInfoDlg(QWidget* parent);

    // Counts again, shows the counts and enables what can be used.
    void updateUI();
    void accept() override;
    void languageChange() override;

private:
    // The widgets, by the object names tests find them with.
    struct Form {
        QLabel* infoLabel = nullptr;
        QCheckBox* removeCompInfoCheckBox = nullptr;
        QCheckBox* removeCommentCheckBox = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
};
