#pragma once
// The "Board" tab of the graphics page: opacity, coordinates, board base,
// resizing, the materials of the cells and the base, and the central text.
// Board looks go out as event 63, sizes as 61, the central text as 64.
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class FontWidget;
class MatSelector;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class SetupGraphicsWidget_Board : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupGraphicsWidget_Board(QWidget* parent = nullptr);

    void readSettings();
    // Every value of the tab into its member, then saved.
    void saveSettings();
    // Shows the cell columns only for a chess-family variant.
    void updateUI();
    void graphicsBoardChanged();
    void boardSizeChanged();
    // The texts are set once: the tab is rebuilt with each opening.
    void languageChange() override {}

private:
    struct Form {
        QLabel* opacityLabel = nullptr;
        QSlider* boardOpacitySlider = nullptr;
        QLabel* coordinateLabel = nullptr;
        QComboBox* coordinateComboBox = nullptr;
        QLabel* coordinateColorTextLabel = nullptr;
        ClickableLabel* coordinateColorLabel = nullptr;
        QCheckBox* showBoardBaseCheckBox = nullptr;
        QCheckBox* m_boardAutoResizeCheck = nullptr;
        QCheckBox* m_boardInCenterCheckBox = nullptr;
        QLabel* whiteCellLabel = nullptr;
        MatSelector* whiteCellSelectorWidget = nullptr;
        QLabel* blackCellLabel = nullptr;
        MatSelector* blackCellSelectorWidget = nullptr;
        QLabel* baseLabel = nullptr;
        MatSelector* boardSelectorWidget = nullptr;
        QLabel* centralTextLabel = nullptr;
        QLineEdit* centralTextLineEdit = nullptr;
        QLabel* fontLabel = nullptr;
        FontWidget* fontWidget = nullptr;
        QLabel* colorLabel = nullptr;
        ClickableLabel* centralTextColorLabel = nullptr;
        QCheckBox* shadowCheckBox = nullptr;
    } ui;

    void buildForm();
    void setTexts();
    void connectBoardControls();
    void setupCentralText();
    void centerTextChanged();
    // saveSettings(), then the bus event (none for pagestore::noEvent).
    void storeBoard(int event);

    bool chessFamily = true;
};
