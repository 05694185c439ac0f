#include "dialogs/chess960/chess960positionselectordlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/chess960/chess960positionselectorwidget.h"

Chess960PositionSelectorDlg::Chess960PositionSelectorDlg(QWidget* parent)
    : MyDialog(parent, QString())
{
    resize(533, 384);
    chess960PositionSelectorWidget = new Chess960PositionSelectorWidget(this);
    chess960PositionSelectorWidget->setObjectName("chess960PositionSelectorWidget");
    okBtn = new QPushButton(this);
    okBtn->setObjectName("okBtn");
    okBtn->setDefault(true);
    cancelBtn = new QPushButton(this);
    cancelBtn->setObjectName("cancelBtn");
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okBtn);
    buttons->addWidget(cancelBtn);
    buttons->addStretch();
    auto whole = new QVBoxLayout(this);
    whole->addWidget(chess960PositionSelectorWidget, 1);
    whole->addLayout(buttons);
    connect(okBtn, &QPushButton::clicked, this, [this]() { accept(); });
    connect(cancelBtn, &QPushButton::clicked, this, [this]() { reject(); });
    languageChange();
}

Chess960PositionSelectorDlg::~Chess960PositionSelectorDlg() = default;

QString Chess960PositionSelectorDlg::selectedFenString() const
{
    return chess960PositionSelectorWidget->selectedFenString();
}

void Chess960PositionSelectorDlg::languageChange()
{
    setWindowTitle(tr("Chess960 All Positions"));
    okBtn->setText(tr("OK"));
    cancelBtn->setText(tr("Cancel"));
}
