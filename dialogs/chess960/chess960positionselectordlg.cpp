/*
 * Wraps the start position picker in a dialog with OK and Cancel. The picker does the choosing and
 * keeps the result; the dialog only closes itself and passes the chosen FEN on to its caller.
 */
#include "dialogs/chess960/chess960positionselectordlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/chess960/chess960positionselectorwidget.h"

Chess960PositionSelectorDlg::Chess960PositionSelectorDlg(QWidget* parent)
    : MyDialog(parent, QString())
{
    buildForm();
    connect(ui.okBtn, &QPushButton::clicked, this, [this]() { accept(); });
    connect(ui.cancelBtn, &QPushButton::clicked, this, [this]() { reject(); });
    // Needs the buttons made by buildForm. The picker sets its own label texts, so they are not
    // repeated here.
    languageChange();
}

void Chess960PositionSelectorDlg::buildForm()
{
    resize(533, 384);
    ui.chess960PositionSelectorWidget = new Chess960PositionSelectorWidget(this);
    ui.chess960PositionSelectorWidget->setObjectName("chess960PositionSelectorWidget");
    ui.okBtn = new QPushButton(this);
    ui.okBtn->setObjectName("okBtn");
    ui.okBtn->setDefault(true);
    ui.cancelBtn = new QPushButton(this);
    ui.cancelBtn->setObjectName("cancelBtn");
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui.okBtn);
    buttons->addWidget(ui.cancelBtn);
    buttons->addStretch();
    auto whole = new QVBoxLayout(this);
    whole->addWidget(ui.chess960PositionSelectorWidget, 1);
    whole->addLayout(buttons);
}

Chess960PositionSelectorDlg::~Chess960PositionSelectorDlg() = default;

// Can be const although the picker's method is not, because ui holds just a pointer to it. The
// dialog keeps no copy, so each call asks the picker again.
QString Chess960PositionSelectorDlg::selectedFenString() const
{
    return ui.chess960PositionSelectorWidget->selectedFenString();
}

void Chess960PositionSelectorDlg::languageChange()
{
    setWindowTitle(tr("Chess960 All Positions"));
    ui.okBtn->setText(tr("OK"));
    ui.cancelBtn->setText(tr("Cancel"));
}
