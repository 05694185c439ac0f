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

    PlayerLogoWidget* humanLogoWidget = nullptr;
    PlayerLogoWidget* engineLogoWidget = nullptr;
    PlayerLogoWidget* remoteEngineLogoWidget = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

private:
    QLabel* label_3 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
};
