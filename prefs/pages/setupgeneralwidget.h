#pragma once
// The "General" page of the preferences: how scores are written across the
// interface and where a game opened in a board starts showing.
#include "uikit/widgets/basicwidget.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class SetupGeneralWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupGeneralWidget(QWidget* parent = nullptr);
    // Stores the show-game-at choice; the dialog's closing save writes it.
    ~SetupGeneralWidget() override;

    // The fixed-ply box is shown only for "at a fixed ply".
    void setupUI();
    void languageChange() override;

private:
    struct Form {
        QLabel* label_2 = nullptr;
        QButtonGroup* buttonGroup_2 = nullptr;
        QRadioButton* pawnScoreUnitRadioButton = nullptr;
        QRadioButton* centipawnScoreUnitRadioButton = nullptr;
        QCheckBox* scoreInWhiteViewCheckBox = nullptr;
        QLabel* label_6 = nullptr;
        QComboBox* showGameAtComboBox = nullptr;
        QSpinBox* showGameAtFixedMoveSpinBox = nullptr;
    } ui;

    void buildForm();
    void scoreUnitClicked();
    void whiteViewToggled(bool checked);
};
