#pragma once
// "Create a new Voskar Chess Analysis Project": a name, an optional data
// file, the setup page and the root position on a board editor.  Create
// hands the record to the project manager; a record it refuses keeps the
// dialog open with its contents.
#include "app/dialogs/mydialog.h"

class DPASetupWidget;
class EditWidget;
class PathEditWidget;
class QLabel;
class QLineEdit;
class QPushButton;

class DPACreateNewProjectDlg : public MyDialog {
    Q_OBJECT
public:
    explicit DPACreateNewProjectDlg(QWidget* parent = nullptr);
    ~DPACreateNewProjectDlg() override;

    void updateUi();
    void languageChange() override;

private:
    struct Form {
        QLabel* label = nullptr;
        QLineEdit* nameLineEdit = nullptr;
        QLabel* label_2 = nullptr;
        PathEditWidget* dataPahtEditWidget = nullptr;
        DPASetupWidget* setupWidget = nullptr;
        QPushButton* createBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
        QLabel* label_3 = nullptr;
        QLabel* fenLabel = nullptr;
        QLineEdit* fenLineEdit = nullptr;
        EditWidget* editWidget = nullptr;
    } ui;

    void buildForm();
    void setupInitialPosition();
    void on_createBtn_clicked();
    void on_cancelBtn_clicked();
};
