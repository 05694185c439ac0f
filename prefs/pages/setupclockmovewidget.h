/*
 * Declares a preferences page whose controls sit together in one private struct, so the class
 * itself has a small surface: a constructor, a destructor, a panel setup call and a language hook.
 * Building the form and setting up the logos are private steps, while the panel setup can also be
 * called from outside.
 */
#pragma once
// The "Clock" page: where the clock panels and the names stand, the clock
// fonts and colours, logos and flags with their sizes, and the extra
// information a clock shows. Each change is saved and, but for "Scores",
// announced with event 70.
#include "uikit/widgets/basicwidget.h"

// The struct below holds just pointers to these classes, so declaring their names is enough here;
// code that uses a control needs its full header.
class ClickableLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

class SetupClockMoveWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupClockMoveWidget(QWidget* parent);
    ~SetupClockMoveWidget() override;

    void setupClockPanel();
    void languageChange() override;

private:
    // The pointers start null and the struct frees nothing itself, so a control may be touched
    // only after the form has been built.
    struct Form {
        QLabel* locateLabel = nullptr;
        QComboBox* clockComboBox = nullptr;
        QCheckBox* clockBorderCheckBox = nullptr;
        QLabel* nameLabel = nullptr;
        QComboBox* clockNamePositionComboBox = nullptr;
        QLabel* fontSizeLabel = nullptr;
        QLabel* fontTextLabel = nullptr;
        // Text and digits have separate size boxes, this one and clockFontSizeTimerSpinBox.
        QSpinBox* clockFontSizeSpinBox = nullptr;
        QLabel* fontDigitLabel = nullptr;
        QSpinBox* clockFontSizeTimerSpinBox = nullptr;
        QCheckBox* digitFontCheckBox = nullptr;
        QLabel* normalLabel = nullptr;
        QLabel* normalTextLabel = nullptr;
        // Colour fields are clickable labels, unlike the plain captions around them: text, digit
        // and background, once for the normal state and once for the highlighted one.
        ClickableLabel* clockTextColorLabel = nullptr;
        QLabel* normalDigitLabel = nullptr;
        ClickableLabel* clockDigitColorLabel = nullptr;
        QLabel* normalBgLabel = nullptr;
        ClickableLabel* clockBgColorLabel = nullptr;
        QLabel* highlightLabel = nullptr;
        QLabel* highlightTextLabel = nullptr;
        ClickableLabel* clockHighlighTextColorLabel = nullptr;
        QLabel* highlightDigitLabel = nullptr;
        ClickableLabel* clockHighlighDigitColorLabel = nullptr;
        QLabel* highlightBgLabel = nullptr;
        ClickableLabel* clockHighlightBgColorLabel = nullptr;
        QLabel* logoLabel = nullptr;
        // Logos and flags have matching sets of a check box, a width and a height; the tool button
        // exists for logos alone.
        QCheckBox* logoCheckBox = nullptr;
        QLabel* logoWidthLabel = nullptr;
        QSpinBox* logoWidthSpinBox = nullptr;
        QLabel* logoHeightLabel = nullptr;
        QSpinBox* logoHeightSpinBox = nullptr;
        QToolButton* logoBtn = nullptr;
        QLabel* flagLabel = nullptr;
        QCheckBox* flagCheckBox = nullptr;
        QLabel* flagWidthLabel = nullptr;
        QSpinBox* flagWidthSpinBox = nullptr;
        QLabel* flagHeightLabel = nullptr;
        QSpinBox* flagHeightSpinBox = nullptr;
        QLabel* extraLabel = nullptr;
        QCheckBox* eloCheckBox = nullptr;
        QCheckBox* showEngineScoreCheckBox = nullptr;
        QCheckBox* showCommentCheckBox = nullptr;
    } ui;

    void buildForm();
    void setupLogos();
};
