#pragma once
// One speed class and an Elo range for the bots that are online now; the
// challenge dialog asks the service and adds those that fit.
#include "app/dialogs/mydialog.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

class LibotAddOnlineBotDlg : public MyDialog {
    Q_OBJECT
public:
    explicit LibotAddOnlineBotDlg(QWidget* parent = nullptr);

    // The speed is a member name of a user's "perfs" on the service.
    void getEloRange(QString& speed, int& from, int& to) const;

    void languageChange() override;

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* label_6 = nullptr;
        QComboBox* comboBox = nullptr;
        QLabel* label_5 = nullptr;
        QSpinBox* fromEloSpinBox = nullptr;
        QLabel* label_4 = nullptr;
        QSpinBox* toEloSpinBox = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
};
