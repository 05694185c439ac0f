/*
 * Builds one tab widget with three tabs in the constructor and does nothing more. Each tab is a
 * widget of its own, so the page passes no settings to them and only places them.
 */
#include "prefs/graphics/setupgraphicswidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "prefs/graphics/setupgraphicswidget_background.h"
#include "prefs/graphics/setupgraphicswidget_board.h"
#include "prefs/graphics/setupgraphicswidget_piece.h"
#include "uikit/icons/iconlookup.h"

SetupGraphicsWidget::SetupGraphicsWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    setObjectName("SetupGraphicsWidget");
    auto layout = new QVBoxLayout(this);
    ui.tabWidget = new QTabWidget(this);
    ui.tabWidget->setObjectName("tabWidget");
    layout->addWidget(ui.tabWidget);
    ui.pieceTab = new SetupGraphicsWidget_Piece(ui.tabWidget);
    ui.pieceTab->setObjectName("pieceTab");
    ui.boardTab = new SetupGraphicsWidget_Board(ui.tabWidget);
    ui.boardTab->setObjectName("boardTab");
    ui.bkTab = new SetupGraphicsWidget_Background(ui.tabWidget);
    ui.bkTab->setObjectName("bkTab");
    // Tabs take their positions from the order of these calls: Piece is 0, Board 1 and Background
    // 2, so the index set below opens the page on Piece.
    ui.tabWidget->addTab(ui.pieceTab, tr("Piece"));
    ui.tabWidget->addTab(ui.boardTab, tr("Board"));
    ui.tabWidget->addTab(ui.bkTab, tr("Background"));
    ui.tabWidget->setCurrentIndex(0);
    setWindowTitle(tr("Graphics"));
    setWindowIcon(IconLookup::icon(":/board@2x.png"));
    paintBackground = false;
}
