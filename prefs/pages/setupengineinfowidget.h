#pragma once
// The "Engine Info Panel" page of the preferences: the evaluation tables'
// font and line count and the principal-variation board.
#include "uikit/widgets/basicwidget.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class SetupEngineInfoWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupEngineInfoWidget(QWidget* parent = nullptr);

    void languageChange() override;

private:
    struct Form {
        QLabel* label_22 = nullptr;
        QComboBox* engineInfoFontComboBox = nullptr;
        QLabel* label_2 = nullptr;
        QSpinBox* evalFontSizeSpinBox = nullptr;
        QLabel* label_23 = nullptr;
        QSpinBox* maxInfoLineSpinBox = nullptr;
        QCheckBox* engineInfoOneLinePVCheckBox = nullptr;
        QLabel* label_3 = nullptr;
        QCheckBox* twoPvCheckBox = nullptr;
        QCheckBox* pvTooltipCheckBox = nullptr;
    } ui;

    void buildForm();
    void connectControls();
};
