#pragma once
// The "Arrow & Mark" page: engines' thinking arrows, threat arrows and
// marks, engines' JSON arrows and the user's own arrows and marks with a
// colour per modifier key. Each change is saved at once; what boards must
// redraw at once is announced on the bus.
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class QCheckBox;
class QFrame;
class QLabel;
class QSpinBox;

class SetupArrowWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupArrowWidget(QWidget* parent);

    // Ends the JSON-arrow edits: save, event 59.
    void saveAndEmitBubbleChanged();

private:
    struct Form {
        QLabel* thinkingLabel = nullptr;
        QSpinBox* thinkingArrowSpinBox = nullptr;
        QCheckBox* thinkingArrowOppSideCheckBox = nullptr;
        QCheckBox* thinkingArrowWithScoreCheckBox = nullptr;
        QCheckBox* threatMoveCheckBox = nullptr;
        ClickableLabel* threatMoveLabel = nullptr;
        QCheckBox* showUnprotectedPiecesCheckBox = nullptr;
        ClickableLabel* threatenedPieceColorLabel = nullptr;
        QCheckBox* customArrowCheckBox = nullptr;
        ClickableLabel* customArrowColorLabel = nullptr;
        QLabel* colorLabels[3] = {};
        QCheckBox* userArrowMaskCheckBox = nullptr;
        QFrame* frame = nullptr;
        QLabel* userArrowLabel = nullptr;
        QLabel* userMaskLabel = nullptr;
        // default, with Ctrl, with Shift, with Alt
        QLabel* arrowKeyLabels[4] = {};
        ClickableLabel* userArrowColorLabels[4] = {};
        QLabel* maskKeyLabels[4] = {};
        ClickableLabel* userMaskColorLabels[4] = {};
    } ui;

    void buildForm();
    void setTexts();
    void loadAndConnect();
};
