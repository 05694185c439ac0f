#pragma once
// "Custom pieces": the pictures of the piece style "Custom", either one SVG
// file holding all twelve pieces or one file per piece. Every change is
// stored and saved at once, and sent as event 62 while that style is in use.
#include <QList>

#include "app/dialogs/mydialog.h"

class CustomPieceSelectorWidget;
class PathEditWidget;
class QFrame;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;

class CustomPieceSelectorDlg : public MyDialog {
    Q_OBJECT
public:
    explicit CustomPieceSelectorDlg(QWidget* parent = nullptr);

    // Redraws the twelve previews of the one SVG file.
    void updateSvgImg();
    // Writes the twelve slot paths in slot order and saves.
    void saveChanges();
    void languageChange() override;

    static constexpr int slotCount = 12;

private:
    struct Form {
        QRadioButton* svgRadioButton = nullptr;
        QLabel* pathLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QHBoxLayout* svgWhiteHorizontalLayout = nullptr;
        QHBoxLayout* svgBlackHorizontalLayout = nullptr;
        QRadioButton* imgPerFileRadioButton = nullptr;
        QFrame* multiFileFrame = nullptr;
        QVBoxLayout* multiFileLayout = nullptr;
        QLabel* whiteHeaderLabel = nullptr;
        QLabel* blackHeaderLabel = nullptr;
    } ui;

    void buildForm();
    void buildPieceRows();
    void onSlotChanged(CustomPieceSelectorWidget* slot);
    void onSvgPathChanged();
    void onModeChanged();

    // Black king to pawn, then white king to pawn.
    CustomPieceSelectorWidget* pieceSlots[slotCount] = {};
    QList<QLabel*> svgPreviews;
};
