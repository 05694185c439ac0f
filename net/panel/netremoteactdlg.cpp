#include "net/panel/netremoteactdlg.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "net/panel/netwidget.h"
#include "net/peer/client.h"
#include "uikit/lib/prompts.h"

NetRemoteActDlg::NetRemoteActDlg(const QString& nick, QWidget* parent)
    : MyDialog(parent, QString()), userNick(nick), userDisplayName(Client::nick2DisplayName(nick))
{
    buildForm();
    languageChange();
}

void NetRemoteActDlg::buildForm()
{
    setObjectName(QStringLiteral("NetRemoteActDlg"));
    resize(385, 183);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto make = [this, layout](QPushButton*& button, const char* name) {
        button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        layout->addWidget(button);
    };
    make(ui.logoutBtn, "logoutBtn");
    make(ui.quitBtn, "quitBtn");
    make(ui.shutdownBtn, "shutdownBtn");
    layout->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    make(ui.cancelBtn, "cancelBtn");
    ui.cancelBtn->setDefault(true);
    connect(ui.logoutBtn, &QPushButton::clicked, this, &NetRemoteActDlg::on_logoutBtn_clicked);
    connect(ui.quitBtn, &QPushButton::clicked, this, &NetRemoteActDlg::on_quitBtn_clicked);
    connect(ui.shutdownBtn, &QPushButton::clicked, this, &NetRemoteActDlg::on_shutdownBtn_clicked);
    connect(ui.cancelBtn, &QPushButton::clicked, this, &NetRemoteActDlg::on_cancelBtn_clicked);
}

void NetRemoteActDlg::languageChange()
{
    setWindowTitle(tr("Remote computer %1").arg(userDisplayName));
    ui.logoutBtn->setText(tr("Logout the remote %1").arg(QStringLiteral("QuorvelGUI")));
    ui.quitBtn->setText(tr("Quit the remote %1").arg(QStringLiteral("QuorvelGUI")));
    ui.shutdownBtn->setText(tr("Shutdown computer %1").arg(userDisplayName));
    ui.cancelBtn->setText(tr("Cancel"));
}

void NetRemoteActDlg::remoteCommand(int action)
{
    // Each question names its own action.
    QString text;
    NetBroadcastCmd cmd;
    switch (action) {
    case 0:
        text = tr("Logout the remote %1 on computer %2").arg(QStringLiteral("QuorvelGUI"), userDisplayName);
        cmd = NetBroadcastCmd::logout;
        break;
    case 1:
        text = tr("Quit the remote %1 on computer %2").arg(QStringLiteral("QuorvelGUI"), userDisplayName);
        cmd = NetBroadcastCmd::quitProgram;
        break;
    case 2:
        text = tr("Shutdown the remote computer %1").arg(userDisplayName);
        cmd = NetBroadcastCmd::shutdownComputer;
        break;
    default:
        return;
    }
    if (!prompts::question(this, tr("Remote computer"), text + tr("\nAre you sure?"), prompts::Default::no)) return;
    if (auto panel = qobject_cast<NetWidget*>(parentWidget())) panel->remoteCommand(userNick, cmd);
    accept();
}

void NetRemoteActDlg::on_logoutBtn_clicked(bool)
{
    remoteCommand(0);
}

void NetRemoteActDlg::on_quitBtn_clicked(bool)
{
    remoteCommand(1);
}

void NetRemoteActDlg::on_shutdownBtn_clicked(bool)
{
    remoteCommand(2);
}

void NetRemoteActDlg::on_cancelBtn_clicked(bool)
{
    reject();
}
