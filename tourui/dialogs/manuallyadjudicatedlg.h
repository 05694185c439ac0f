#pragma once
// "Manual Adjudication": sets the result of one match record by hand. The
// dialog keeps the record's index, never a pointer into the live list; the
// tournament manager writes the result under its records lock.
#include "app/dialogs/mydialog.h"

class QLabel;
class QPushButton;
class QRadioButton;

class ManuallyAdjudicateDlg : public MyDialog {
    Q_OBJECT
public:
    ManuallyAdjudicateDlg(int recordIndex, QWidget* parent);

    // The title and the state message of the record as it is now.
    void updateUI();
    void languageChange() override;

private:
    struct Form {
        QLabel* gameTitleLabel = nullptr;
        QLabel* infoLabel = nullptr;
        QLabel* label = nullptr;
        QRadioButton* winRadioButton = nullptr;
        QRadioButton* drawRadioButton = nullptr;
        QRadioButton* loseRadioButton = nullptr;
        QPushButton* okBtn = nullptr;
    } ui;

    void buildForm();
    void onOkClicked();

    int recordIndex;
};
