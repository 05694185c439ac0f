#pragma once
// The "Piece" tab of the graphics page: the piece style of every board, its
// scale, the shadow and the colours of the vector styles, with a preview of
// both kings. Each change is stored, saved and sent as event 62.
#include <array>

#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class Settings;

class SetupGraphicsWidget_Piece : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupGraphicsWidget_Piece(QWidget* parent = nullptr);

    // Draws both preview kings from the controls.
    void pieceSetup();
    // The texts are set once: the tab is rebuilt with each opening.
    void languageChange() override {}

    // What "default" puts back.
    static const unsigned defaultWhitePieceColor = 0xffffffffu;
    static const unsigned defaultWhitePieceStrokeColor = 0xff000000u;
    static const unsigned defaultBlackPieceColor = 0xffffffffu;
    static const unsigned defaultBlackPieceStrokeColor = 0xff000000u;

private:
    struct Form {
        QLabel* styleLabel = nullptr;
        QComboBox* chessPieceStyleComboBox = nullptr;
        QToolButton* customPieceBtn = nullptr;
        QLabel* scaleLabel = nullptr;
        QSpinBox* pieceScaleSpinBox = nullptr;
        QLabel* m_whitePieceLabel = nullptr;
        QLabel* m_blackPieceLabel = nullptr;
        QToolButton* defaultPieceStyleColorBtn = nullptr;
        QCheckBox* shadowCheckBox = nullptr;
        QLabel* colorsLabel = nullptr;
        QLabel* whiteLabel = nullptr;
        QLabel* blackLabel = nullptr;
        QLabel* whiteFillLabel = nullptr;
        QLabel* whiteStrokeLabel = nullptr;
        QLabel* blackFillLabel = nullptr;
        QLabel* blackStrokeLabel = nullptr;
        ClickableLabel* whitePieceColorLabel = nullptr;
        ClickableLabel* whitePieceStrokeColorLabel = nullptr;
        ClickableLabel* blackPieceColorLabel = nullptr;
        ClickableLabel* blackPieceStrokeColorLabel = nullptr;
    } ui;

    // A colour swatch, the member it edits and what "default" puts back.
    struct PieceColour {
        ClickableLabel* swatch;
        unsigned Settings::*member;
        unsigned reset;
    };

    void buildForm();
    void setTexts();
    // White fill, white stroke, black fill, black stroke.
    std::array<PieceColour, 4> colours() const;
    void onStyleChanged(int row);
    void onDefaultColors();
    void openCustomPieces();
};
