/*
 * Declares a preferences page that loads its controls from the settings once, when it is
 * constructed, and from then on writes each edit straight back. The form struct holds the controls
 * shared by the building, translating and connecting steps. Changes made to the settings elsewhere
 * do not reach a page that is already open.
 */
#pragma once
// The "Appearance" page of the preferences: font sizes, tool bars, the
// score indicator, docking corners, piece figures, board tool tips, the
// move-statistics bubbles and the colour of engines without one.
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class SetupAppearanceWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupAppearanceWidget(QWidget* parent = nullptr);

    // Needs the controls from buildForm(); it replaces texts and leaves values alone.
    void languageChange() override;

    // The statistic keys the bubble boxes offer, "none" first.
    static const char* const bubbleKeys[10];

private:
    // The pointers are null until buildForm() has run.
    struct Form {
        QLabel* label_11 = nullptr;
        QLabel* appFontSizeLabel = nullptr;
        QSpinBox* appFontSizeSpinBox = nullptr;
        QLabel* label_21 = nullptr;
        QSpinBox* tourTextResultFontSizeSpinBox = nullptr;
        QLabel* label_13 = nullptr;
        QSpinBox* logFontSizeSpinBox = nullptr;
        QLabel* label_7 = nullptr;
        QCheckBox* toolbarTextCheckBox = nullptr;
        QLabel* label_9 = nullptr;
        QComboBox* toolbarStyleComboBox = nullptr;
        QLabel* label_12 = nullptr;
        QComboBox* toolbarSizeComboBox = nullptr;
        QLabel* label_6 = nullptr;
        QComboBox* scoreIndicatorComboBox = nullptr;
        QLabel* label_14 = nullptr;
        // Half of a symmetric range in pawns: 5 stands for -5 to 5.
        QSpinBox* scoreIndicatorRangeSpinBox = nullptr;
        QLabel* label_4 = nullptr;
        // The array index equals the stored docking style.
        QRadioButton* dockRadioButton[4] = {};
        QLabel* graphicNotationLabel = nullptr;
        QCheckBox* graphicNotationCheckBox = nullptr;
        QLabel* graphicNotationGuideLabel = nullptr;
        QLabel* label_22 = nullptr;
        QSpinBox* boardTooltipHeightSpinBox = nullptr;
        QLabel* label = nullptr;
        QCheckBox* showMoveStatsBubbleCheckBox = nullptr;
        QLabel* label_2 = nullptr;
        ClickableLabel* statsColorLabel = nullptr;
        QLabel* label_8 = nullptr;
        QComboBox* moveStatsBubbleSizeComboBox = nullptr;
        QLabel* label_3 = nullptr;
        QComboBox* mainBubbleComboBox = nullptr;
        QLabel* label_10 = nullptr;
        QComboBox* secondBubbleComboBox = nullptr;
        QLabel* label_18 = nullptr;
        ClickableLabel* unknownEngineColorLabel = nullptr;
    } ui;

    void buildForm();
    // Fills each control before connecting it, and must run a single time.
    void connectControls();
    // Saves and applies a docking style, unless it is the current one.
    void dockingClicked(int style);
};
