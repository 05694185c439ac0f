/*
 * Builds three tabs and wires them together: commands sent from the control tab are echoed in the
 * console, a login clears the console, and updated results go to the result tab. The constructor
 * runs buildForm first, because languageChange and the connections use the tabs it creates.
 */
#include "ics/ui/icswidget.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "ics/ui/icsctrlwidget.h"
#include "ics/ui/icsresultwidget.h"
#include "ics/ui/icstelnetwidget.h"
#include "uikit/lib/uilib.h"

IcsWidget::IcsWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    languageChange();
    // The "> " prefix sets sent commands apart from server text, so "moves" is logged as ">
    // moves".
    connect(ui.icsCtrlTab, &IcsBasicCtrlWidget::signalSentCmd, ui.telnetTab,
            [this](const QString& cmd) { ui.telnetTab->addText(QStringLiteral("> %1").arg(cmd)); });
    connect(ui.icsCtrlTab, &IcsBasicCtrlWidget::signalLogin, ui.telnetTab, &IcsTelnetWidget::clearAll);
    connect(ui.icsCtrlTab, &IcsCtrlWidget::signalResultUpdated, ui.resultTab, &IcsResultWidget::updateResult);
}

IcsWidget::~IcsWidget() = default;

void IcsWidget::buildForm()
{
    setObjectName(QStringLiteral("IcsWidget"));
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    ui.tabWidget = named<QTabWidget>(this, "tabWidget");
    ui.icsCtrlTab = named<IcsCtrlWidget>(ui.tabWidget, "icsCtrlTab");
    ui.resultTab = named<IcsResultWidget>(ui.tabWidget, "resultTab");
    ui.telnetTab = named<IcsTelnetWidget>(ui.tabWidget, "telnetTab");
    ui.tabWidget->addTab(ui.icsCtrlTab, QString());
    ui.tabWidget->addTab(ui.resultTab, QString());
    ui.tabWidget->addTab(ui.telnetTab, QString());
    ui.tabWidget->setCurrentIndex(0);
    layout->addWidget(ui.tabWidget);
}

void IcsWidget::languageChange()
{
    setWindowTitle(QString());
    // These indexes follow the addTab order in buildForm; reordering the tabs there without
    // changing them here would swap the captions.
    ui.tabWidget->setTabText(0, tr("Control"));
    ui.tabWidget->setTabText(1, tr("Result"));
    ui.tabWidget->setTabText(2, tr("Log"));
}
