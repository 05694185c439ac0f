#include "net/panel/netuserctrlwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include "net/users/netuser.h"

NetUserCtrlWidget::NetUserCtrlWidget(NetUser* user_, QWidget* parent) : QWidget(parent), user(user_)
{
    setObjectName(QStringLiteral("NetUserCtrlWidget"));
    resize(252, 33);
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    ui.shareBtn = new QToolButton(this);
    ui.shareBtn->setObjectName(QStringLiteral("shareBtn"));
    ui.label = new QLabel(tr("max:"), this);
    ui.label->setObjectName(QStringLiteral("label"));
    ui.label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    ui.spinBox = new QSpinBox(this);
    ui.spinBox->setObjectName(QStringLiteral("spinBox"));
    ui.spinBox->setRange(1, 10000);
    ui.spinBox->setMinimumHeight(22);
    ui.spinBox->setToolTip(tr("Max concurrent game number"));
    layout->addWidget(ui.shareBtn);
    layout->addWidget(ui.label);
    layout->addWidget(ui.spinBox);
    layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (user) ui.spinBox->setValue(user->maxGames);
    connect(ui.spinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        if (user) user->maxGames = value;
    });
    connect(ui.shareBtn, &QToolButton::clicked, this, &NetUserCtrlWidget::on_shareBtn_clicked);
    updateUI();
}

void NetUserCtrlWidget::updateUI()
{
    const bool sharing = user && user->sharing;
    ui.shareBtn->setText(sharing ? tr("Stop") : tr("Share"));
    ui.shareBtn->setStyleSheet(QStringLiteral("background-color:%1;color:%2;padding:4px;margin:2px")
                                   .arg(sharing ? QStringLiteral("darkgreen") : QStringLiteral("white"),
                                        sharing ? QStringLiteral("white") : QStringLiteral("black")));
    ui.shareBtn->setFixedSize(70, 30);
}

void NetUserCtrlWidget::on_shareBtn_clicked(bool)
{
    if (!user) return;
    user->sharing = !user->sharing;
    updateUI();
}
