#pragma once
// The "Move & Move Panel" page: notation, move helpers, the last-move mark,
// the replay period, and what the move list shows. Each change is saved at
// once; changes other windows follow are announced on the bus.
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class SetupMoveMarkWidget;

class SetupMoveWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupMoveWidget(QWidget* parent);

    // The guide text of the chosen engine-information format.
    void computingInfoGuide();

    // Seconds shown for a stored period, and the period stored for shown
    // seconds (rounded to the millisecond, at least 100).
    static double periodSeconds(int ms);
    static int periodMs(double seconds);

private:
    struct Form {
        QLabel* notationLabel = nullptr;
        QComboBox* m_notationComboBox = nullptr;
        QLabel* guideLabel = nullptr;
        QCheckBox* moveAnimationCheckBox = nullptr;
        QCheckBox* showLegalMovesCheckBox = nullptr;
        QCheckBox* moveCursorCheckBox = nullptr;
        QLabel* promoteLabel = nullptr;
        QCheckBox* autoQueenPromotionCheckBox = nullptr;
        QLabel* markLabel = nullptr;
        SetupMoveMarkWidget* setupMoveMarkWidget = nullptr;
        QLabel* periodLabel = nullptr;
        QDoubleSpinBox* autoMovePeriodSpinBox = nullptr;
        QLabel* panelLabel = nullptr;
        QLabel* fontLabel = nullptr;
        QComboBox* moveListFontComboBox = nullptr;
        QLabel* sizeLabel = nullptr;
        QSpinBox* moveListFontSizeSpinBox = nullptr;
        QLabel* computingLabel = nullptr;
        QComboBox* computingInfoComboBox = nullptr;
        QLabel* computingInfoGuideLabel = nullptr;
        QLabel* showLabel = nullptr;
        QCheckBox* moveListCommentCheckBox = nullptr;
        QCheckBox* moveListScoreCheckBox = nullptr;
        QCheckBox* oneMovePerLineCheckBox = nullptr;
        QCheckBox* moveListTooltipCheckBox = nullptr;
        QLabel* colorsLabel = nullptr;
        QLabel* playedLabel = nullptr;
        ClickableLabel* moveColorLabel = nullptr;
        QLabel* notYetLabel = nullptr;
        ClickableLabel* moveLeftColorLabel = nullptr;
        QLabel* commentLabel = nullptr;
        ClickableLabel* commentColorLabel = nullptr;
    } ui;

    void buildForm();
    void setTexts();
    void loadAndConnect();
    void computingInfoChanged(int index);
};
