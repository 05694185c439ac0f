// The local-network panel offscreen: login by its button, peers' chat shown
// as typed and cut when no one could have typed it, the own row by nick, the remote-act dialog and its question, the
// sharing row and the engine table.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/promptrecorder.h"
#include "net/panel/netenginetablemodel.h"
#include "net/panel/netremoteactdlg.h"
#include "net/panel/netuserctrlwidget.h"
#include "net/panel/netwidget.h"
#include "net/protocol/netcommands.h"
#include "net/users/netuser.h"
#include "net/users/netusertablemodel.h"
#include "netpeers.h"

using nettest::waitFor;

namespace {

// Drives the local-network panel offscreen with no second process: peers are simulated by handing
// joins, leaves and JSON messages straight to the panel's command layer. The fixture builds
// network settings on a free discovery port, then the panel, and the tests reach its widgets by
// object name. Clicks go in through those widgets; results are read from their text and models,
// from the signal that carries outgoing messages, and from recorded prompts. Login state lives in
// the global netUserMng, which outlasts a single panel, so a test that needs a connection logs in
// first.
class NetPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so this comes before the panel is built.
        qvgtest::ensureGuiApp();
        // Nick h with id 3 is the own identity here; tests reuse id 3 for a peer to provoke a
        // clash.
        settings = nettest::harnessSettings(dir, QStringLiteral("h"), 3, nettest::freeUdpPort());
        panel = std::make_unique<NetWidget>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the panel is destroyed while the settings still exist.
        panel.reset();
        settings.reset();
    }
    template <class T>
    T* child(const char* name) const
    {
        // findChild searches the whole widget tree and returns null when either the object name or
        // the type does not match, so a renamed widget shows up here as a null pointer.
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    void login()
    {
        child<QPushButton>("connectBtn")->click();
        // A fatal assertion leaves only this helper; the calling test runs on after a failed
        // login.
        ASSERT_TRUE(netUserMng.isConnected());
    }
    void fromPeer(const QString& nick, const QString& json)
    {
        // The sender is given as nick, @ and an endpoint, the nick itself being name:id. The
        // message is parsed directly, with no socket involved.
        panel->commandLayer()->parseJsonString(nick + QStringLiteral("@127.0.0.1:40000"), json);
    }

    // Declared first and so destroyed last, after the settings whose ini file is placed in it.
    qvgtest::TempDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<NetWidget> panel;
};

TEST_F(NetPanel, LoginChatAndTheOwnRow)
{
    auto connectBtn = child<QPushButton>("connectBtn");
    ASSERT_NE(connectBtn, nullptr);
    EXPECT_EQ(connectBtn->text(), QStringLiteral("Connect"));
    EXPECT_FALSE(child<QWidget>("frame")->isEnabled());
    login();
    EXPECT_EQ(connectBtn->text(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(child<QWidget>("frame")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("nameLineEdit")->isEnabled());

    // A peer with this copy's id: only the own row is marked.
    panel->commandLayer()->newParticipant(QStringLiteral("ann:3"));
    auto users = child<QTableView>("userTableView");
    // The own row comes first and ann second; the row indexes below rely on this.
    ASSERT_EQ(users->model()->rowCount(), 2);
    EXPECT_EQ(users->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkBlue));
    // Both rows have id 3, so marking by id alone would colour this one too.
    EXPECT_FALSE(users->model()->index(1, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(users->model()->index(1, 0).data().toString(), QStringLiteral("ann"));
    EXPECT_TRUE(child<QTextEdit>("textEdit")->toPlainText().contains(QStringLiteral("* ann has joined")));

    // Markup and a claimed author from a peer show as typed, under the link's nick.
    fromPeer(QStringLiteral("ann:3"),
             QStringLiteral("{\"cmd\": 1, \"username\": \"h:3\", \"text\": \"<b>x</b>\"}"));
    const QString shown = child<QTextEdit>("textEdit")->toPlainText();
    // Interpreted markup would lose its tags in the plain text. The prefix is ann although the
    // message claims h:3 as its author.
    EXPECT_TRUE(shown.contains(QStringLiteral("ann: <b>x</b>"))) << shown.toStdString();
    EXPECT_FALSE(child<QTextEdit>("textEdit")->toHtml().contains(QStringLiteral("<b>x</b>")));

    // The own chat line goes out and shows in dark blue.
    QSignalSpy sent(panel->commandLayer(), &NetCommands::signalSendString);
    child<QLineEdit>("chatLineEdit")->setText(QStringLiteral("hello"));
    // Emits the line edit's signal by name, so no key event or keyboard focus is needed.
    QMetaObject::invokeMethod(child<QLineEdit>("chatLineEdit"), "returnPressed");
    ASSERT_EQ(sent.count(), 1);
    EXPECT_TRUE(sent.at(0).at(0).toString().contains(QStringLiteral("\"hello\"")));
    EXPECT_TRUE(child<QLineEdit>("chatLineEdit")->text().isEmpty());
    // This is the CSS colour darkblue; Qt::darkBlue, expected in the user table, is #000080.
    EXPECT_TRUE(child<QTextEdit>("textEdit")->toHtml().contains(QStringLiteral("#00008b")));

    // A megabyte of one word is cut to what is shown (laid out whole it
    // held the window for minutes).
    fromPeer(QStringLiteral("ann:3"),
             QStringLiteral("{\"cmd\": 1, \"text\": \"%1\"}").arg(QString(1000000, QLatin1Char('y'))));
    const QString last = child<QTextEdit>("textEdit")->document()->lastBlock().text();
    EXPECT_TRUE(last.startsWith(QStringLiteral("ann: yyy"))) << last.left(40).toStdString();
    // 1000000 characters less the 998000 reported leaves 2000 shown.
    EXPECT_TRUE(last.endsWith(QStringLiteral("[998000 more characters]"))) << last.right(40).toStdString();
    // The prefix takes 5 characters, the kept text 2000 and the marker 24, about 2029 in all, so
    // the bound leaves little slack.
    EXPECT_LT(last.size(), 2100);

    // Ann announces an engine before leaving, so the departure is that of a peer with an engine
    // list.
    fromPeer(QStringLiteral("ann:3"), QStringLiteral("{\"cmd\": 0, \"players\": [\"E1\"]}"));
    panel->commandLayer()->participantLeft(QStringLiteral("ann:3"));
    EXPECT_TRUE(child<QTextEdit>("textEdit")->toPlainText().contains(QStringLiteral("* ann has left")));
    EXPECT_EQ(users->model()->rowCount(), 1);

    connectBtn->click();
    EXPECT_FALSE(netUserMng.isConnected());
    EXPECT_EQ(connectBtn->text(), QStringLiteral("Connect"));
}

TEST_F(NetPanel, RemoteActionsGoToTheChosenPeerOnly)
{
    login();
    panel->commandLayer()->newParticipant(QStringLiteral("ann:42"));
    panel->commandLayer()->newParticipant(QStringLiteral("bob:7"));
    auto users = child<QTableView>("userTableView");
    auto remoteAct = child<QToolButton>("remoteActBtn");
    users->selectRow(0);
    // Row 0 is the own row, which offers no remote actions.
    EXPECT_FALSE(remoteAct->isEnabled());
    users->selectRow(1);
    EXPECT_TRUE(remoteAct->isEnabled());

    qvgtest::PromptRecorder recorder;
    QSignalSpy sent(panel->commandLayer(), &NetCommands::signalSendString);
    QString title, shutdownText;
    // Must be set before the click below, since the dialog is handled during that click. Pressing
    // quitBtn in here raises the confirmation question, which is recorded as well.
    recorder.onDialog = [&](QDialog* dialog) {
        title = dialog->windowTitle();
        shutdownText = dialog->findChild<QPushButton*>(QStringLiteral("shutdownBtn"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("quitBtn"))->click();
        return int(QDialog::Accepted);
    };
    remoteAct->click();
    EXPECT_EQ(title, QStringLiteral("Remote computer ann"));
    EXPECT_EQ(shutdownText, QStringLiteral("Shutdown computer ann"));
    ASSERT_EQ(recorder.count(prompts::Kind::question), 1);
    const prompts::Prompt& question = recorder.seen.back();
    EXPECT_EQ(question.title, QStringLiteral("Remote computer"));
    EXPECT_EQ(question.text, QStringLiteral("Quit the remote QuorvelGUI on computer ann\nAre you sure?"));
    // Bob is present too, so a single message addressed to ann:42 shows that nothing went to him.
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(1).toString(), QStringLiteral("ann:42"));
    // The match includes the spaces around the colon, so it depends on how the JSON is written
    // out.
    EXPECT_TRUE(sent.at(0).at(0).toString().contains(QStringLiteral("\"cmd\" : 5")));

    // Each action's question names it; No sends nothing.
    recorder.answerYes = false;
    NetRemoteActDlg dialog(QStringLiteral("ann:42"), panel.get());
    const std::vector<std::pair<const char*, QString>> buttons = {
        {"logoutBtn", QStringLiteral("Logout the remote QuorvelGUI on computer ann\nAre you sure?")},
        {"quitBtn", QStringLiteral("Quit the remote QuorvelGUI on computer ann\nAre you sure?")},
        {"shutdownBtn", QStringLiteral("Shutdown the remote computer ann\nAre you sure?")},
    };
    for (const auto& [name, text] : buttons) {
        dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
        EXPECT_EQ(recorder.seen.back().text, text);
    }
    // Still the one message from the confirmed quit above; the three refused actions added none.
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(NetPanel, UsersSharingRowAndEngineTable)
{
    NetUser ann(QStringLiteral("Ann:42"));
    EXPECT_EQ(ann.displayName, QStringLiteral("Ann"));
    EXPECT_EQ(ann.userIdString, QStringLiteral("42"));
    EXPECT_EQ(ann.userId, 42);
    EXPECT_EQ(ann.rmDisplayName, QStringLiteral("rm::Ann"));
    EXPECT_EQ(ann.rmFullName, QStringLiteral("rm::Ann:42"));
    NetUser plain(QStringLiteral("nocolon"));
    // Without a colon there is no name part: the display name stays empty and the id falls back to
    // 0.
    EXPECT_TRUE(plain.displayName.isEmpty());
    EXPECT_EQ(plain.userId, 0);

    // The row gets a pointer to ann and changes that object, as the sharing and maxGames checks
    // show, so ann must outlive it.
    NetUserCtrlWidget row(&ann);
    auto share = row.findChild<QToolButton*>(QStringLiteral("shareBtn"));
    auto spin = row.findChild<QSpinBox*>(QStringLiteral("spinBox"));
    EXPECT_EQ(share->text(), QStringLiteral("Share"));
    share->click();
    EXPECT_EQ(share->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(share->styleSheet().contains(QStringLiteral("darkgreen")));
    EXPECT_TRUE(ann.sharing);
    share->click();
    EXPECT_TRUE(share->styleSheet().startsWith(QStringLiteral("background-color:white")));
    spin->setValue(3);
    EXPECT_EQ(ann.maxGames, 3);
    spin->setValue(0);
    // Out-of-range values are clamped, not refused: 0 becomes 1 and 20000 becomes 10000.
    EXPECT_EQ(spin->value(), 1);
    spin->setValue(20000);
    EXPECT_EQ(spin->value(), 10000);

    NetEngineTableModel engines;
    EXPECT_EQ(engines.rowCount(), 0);
    EXPECT_EQ(engines.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Engine"));
    EXPECT_EQ(engines.headerData(1, Qt::Horizontal).toString(), QStringLiteral("With user"));
    // Two columns only; a section past them yields an invalid QVariant.
    EXPECT_FALSE(engines.headerData(2, Qt::Horizontal).isValid());
}

}  // namespace

// A peer flooding the chat: the view keeps its last lines only, the newest
// one last, however many arrive.
TEST_F(NetPanel, AChatFloodKeepsTheViewBounded)
{
    login();
    panel->commandLayer()->newParticipant(QStringLiteral("ann:4"));
    // Going 500 past the limit forces old lines to be dropped whatever the limit is.
    const int lines = BasicNetWidget::maxEventLines + 500;
    for (int i = 0; i < lines; ++i)
        fromPeer(QStringLiteral("ann:4"), QStringLiteral("{\"cmd\": 1, \"text\": \"line %1\"}").arg(i));
    const QTextDocument* view = child<QTextEdit>("textEdit")->document();
    EXPECT_EQ(view->blockCount(), BasicNetWidget::maxEventLines);
    EXPECT_EQ(view->lastBlock().text(), QStringLiteral("ann: line %1").arg(lines - 1));
    EXPECT_EQ(view->firstBlock().text(), QStringLiteral("ann: line %1").arg(lines - BasicNetWidget::maxEventLines));
}
