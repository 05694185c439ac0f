/*
 * Puts the bots tab and the playing tab into one tab widget and passes game log entries from the
 * first to the second, so that neither tab needs to know the other.
 */
#include "bot/ui/libotwidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "bot/ui/libotgamewidget.h"
#include "bot/ui/libotmngwidget.h"
#include "game/base/gamecallback.h"

LibotWidget::LibotWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white)
{
    setObjectName("LibotWidget");
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName("tabWidget");
    // Made without a parent, as addTab hands each page to the tab widget.
    botTab = new LibotMngWidget;
    botTab->setObjectName("botTab");
    gameTab = new LibotGameWidget;
    gameTab->setObjectName("gameTab");
    tabWidget->addTab(botTab, tr("Bots"));
    tabWidget->addTab(gameTab, tr("Playing"));
    tabWidget->setCurrentIndex(0);
    layout->addWidget(tabWidget);
    connect(botTab, &LibotMngWidget::signalLogGame, gameTab, &LibotGameWidget::signalLog);
}
