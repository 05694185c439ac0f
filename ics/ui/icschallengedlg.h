#pragma once
// "Challenge/Seek": a challenge to one player ("match"), a seek any player
// may answer ("seek") or a seek the panel posts again every period. It
// builds the command and hands it back with the mode and the period; its
// values are remembered in the settings once an accepted dialog is asked
// for its command.
#include <QString>

#include "app/dialogs/mydialog.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpacerItem;
class QSpinBox;

struct IcsChallengeCmd {
    QString cmd;     // empty when a challenge names no player
    int mode = 0;    // 0 challenge, 1 seek, 2 automatic seek
    int period = 0;  // seconds
};

class IcsChallengeDlg : public MyDialog {
    Q_OBJECT
public:
    IcsChallengeDlg(const QString& name, QWidget* parent);

    void updateUi();
    // Also stores the dialog's values in the settings.
    IcsChallengeCmd getCmdString() const;
    void languageChange() override;

    // The automatic-seek period of this run.
    static int lastAutoSeekPeriod;

private:
    // The handle in the player box: the chosen player's, or the one typed.
    QString challengedHandle() const;

    struct Form {
        QGroupBox* groupBox = nullptr;
        QRadioButton* challengeRadioButton = nullptr;
        QRadioButton* seekRadioButton = nullptr;
        QRadioButton* autoSeekRadioButton = nullptr;
        QLabel* challengeLabel = nullptr;
        QComboBox* playerComboBox = nullptr;
        QLabel* autoSeekPeriodLabel = nullptr;
        QSpinBox* autoSeekPeriodSpinBox = nullptr;
        QCheckBox* ratedCheckBox = nullptr;
        QLabel* rangeLabel = nullptr;
        QCheckBox* rangeCheckBox = nullptr;
        QSpinBox* minRangeSpinBox = nullptr;
        QLabel* rangeToLabel = nullptr;
        QSpinBox* maxRangeSpinBox = nullptr;
        QSpacerItem* rangeSpacer = nullptr;
        QLabel* label_4 = nullptr;
        QGroupBox* groupBox_2 = nullptr;
        QRadioButton* whiteRadioButton = nullptr;
        QRadioButton* blackRadioButton = nullptr;
        QRadioButton* anyRadioButton = nullptr;
        QLabel* label_3 = nullptr;
        QSpinBox* timeSpinBox = nullptr;
        QLabel* label_2 = nullptr;
        QSpinBox* incrementSpinBox = nullptr;
        QLabel* formulaLabel = nullptr;
        QLineEdit* formulaLineEdit = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
};
