/*
 * Joins the panel to the command layer: signals from NetCommands become chat lines, notes and
 * table refreshes, and the panel's requests go back down to it. doConnectNetwork and
 * disConnectNetwork log in and out through that layer, and the destructor logs out the same way.
 * If the settings ask for it and hold a name, a login follows two seconds after construction.
 */
#include "net/panel/netwidget.h"

#include <QTextEdit>
#include <QTimer>

#include "net/panel/netenginetablemodel.h"
#include "net/peer/client.h"
#include "net/protocol/netcommands.h"
#include "net/users/netuser.h"
#include "uikit/settings/settings.h"

NetWidget::NetWidget(QWidget* parent) : BasicNetWidget(parent)
{
    commands = new NetCommands(this);
    connect(commands, &NetCommands::joined, this, &NetWidget::newParticipant);
    connect(commands, &NetCommands::left, this, &NetWidget::participantLeft);
    connect(commands, &NetCommands::chat, this, &BasicNetWidget::appendMessage);
    connect(commands, &NetCommands::note, this, &BasicNetWidget::appendNote);
    connect(commands, &NetCommands::usersChanged, this, &BasicNetWidget::refreshUserTable);
    connect(commands, &NetCommands::netEnginesChanged, this, [this] { engineModel->refresh(); });
    connect(commands, &NetCommands::logoutRequested, this, [this] {
        // The timer lets the emitting code finish before the button handler runs.
        QTimer::singleShot(100, this, [this] { on_connectBtn_clicked(true); });
    });
    connect(&netUserMng, &NetUserMng::signalUserRemoved, this, &BasicNetWidget::removedUser);
    updateUI();
    if (Settings::instance && Settings::instance->network_auto && !Settings::instance->network_name.isEmpty()) {
        QTimer::singleShot(2000, this, [this] {
            // The user may have logged in by hand during the two seconds.
            if (netUserMng.isConnected()) return;
            doConnectNetwork();
            updateUI();
        });
    }
}

NetWidget::~NetWidget()
{
    disConnectNetwork();
}

void NetWidget::doConnectNetwork()
{
    callback_add();
    ui.chatLineEdit->clear();
    ui.textEdit->clear();
    // Login comes after the clearing, so a line it adds to the log is not wiped.
    commands->login();
    refreshUserTable();
    engineModel->refresh();
}

void NetWidget::disConnectNetwork()
{
    commands->logout();
    engineModel->refresh();
    refreshUserTable();
}

void NetWidget::broadcastAvaiEngines(const QString& toName)
{
    commands->broadcastAvaiEngines(toName);
}

void NetWidget::remoteCommand(const QString& user, NetBroadcastCmd cmd)
{
    commands->remoteCommand(user, cmd);
}

void NetWidget::newParticipant(const QString& nick)
{
    // The id is cut off for display: "Anna:7" gives "* Anna has joined".
    appendNote(tr("* %1 has joined").arg(Client::nick2DisplayName(nick)));
}

void NetWidget::participantLeft(const QString& nick)
{
    appendNote(tr("* %1 has left").arg(Client::nick2DisplayName(nick)));
    engineModel->refresh();
}
