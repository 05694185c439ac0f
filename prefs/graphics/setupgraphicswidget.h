#pragma once
// The "Graphics" page of the preferences: the Piece, Board and Background
// tabs. Every change is stored, saved and announced at once, so open boards,
// panels and the main window follow while the dialog is open.
#include "uikit/widgets/basicwidget.h"

class QTabWidget;
class SetupGraphicsWidget_Background;
class SetupGraphicsWidget_Board;
class SetupGraphicsWidget_Piece;

class SetupGraphicsWidget : public BasicWidget {
    Q_OBJECT
public:
    explicit SetupGraphicsWidget(QWidget* parent = nullptr);

    // The texts are set once: the page is rebuilt with each opening.
    void languageChange() override {}

private:
    struct Form {
        QTabWidget* tabWidget = nullptr;
        SetupGraphicsWidget_Piece* pieceTab = nullptr;
        SetupGraphicsWidget_Board* boardTab = nullptr;
        SetupGraphicsWidget_Background* bkTab = nullptr;
    } ui;
};
