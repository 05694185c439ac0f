#pragma once
// "Setup logos and countries": the default logos, countries and human name
// shown for players that have none of their own. Changes are written as
// they are made; OK and Cancel only close the dialog.
#include "app/dialogs/mydialog.h"

class PlayerLogoWidget;
class QDialogButtonBox;
class QLabel;

class SetupLogoDlg : public MyDialog {
    Q_OBJECT
public:
    explicit SetupLogoDlg(QWidget* parent = nullptr);
    ~SetupLogoDlg() override;

    void languageChange() override;

private:
    struct Form {
        QLabel* label_3 = nullptr;
        PlayerLogoWidget* humanLogoWidget = nullptr;
        QLabel* label = nullptr;
        PlayerLogoWidget* engineLogoWidget = nullptr;
        QLabel* label_2 = nullptr;
        PlayerLogoWidget* remoteEngineLogoWidget = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
};
