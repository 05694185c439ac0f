// The chess-server session against the mock server: login dialogue and
// set-up, passwords per host and account, refused logins, addresses, the
// server's lines cut at every byte, escaped chat, seeks and challenges.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>

#include <QTest>

#include <gtest/gtest.h>

#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "ics/core/icsmng.h"
#include "ics/telnet/qtelnet.h"
#include "ics/ui/icschallengedlg.h"
#include "ics/ui/icsctrlwidget.h"
#include "ics/ui/icstelnetwidget.h"
#include "mockserver.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/lib/memcombobox.h"

using icstest::MockServer;
using icstest::waitFor;

namespace {

// The panel with its session flags in reach.
class PanelProbe : public IcsCtrlWidget {
public:
    using IcsBasicCtrlWidget::challengeMode;
    using IcsBasicCtrlWidget::loginPhase;
    using IcsBasicCtrlWidget::processLine;
    using IcsBasicCtrlWidget::sessionActive;
    using IcsBasicCtrlWidget::timerId;
    using IcsBasicCtrlWidget::autoSeekPeriod;
    using IcsBasicCtrlWidget::seekCmd;

    // Feeds the panel one timer event directly, so a test can run many periods without waiting on
    // the clock. The event carries the panel's current timerId, so a test without a session has to
    // set that field first.
    void timerTick()
    {
        QTimerEvent event(timerId);
        timerEvent(&event);
    }
};

// The order counts: the guest test compares these sixteen, in this sequence, with what the server
// read between the login and the two list requests.
const char* const setupCommands[] = {
    "iset nowrap 1",   "set gin 0",       "set pin 0",         "set mailmess 1",  "set style 12",    "iset defprompt 1",
    "iset gameinfo 1", "iset ms 1",       "iset allresults 1", "iset startpos 1", "iset pendinfo 1", "iset smartmove 1",
    "iset premove 1",  "set bell 0",      "set ptime 0",       "iset lock 1",
};

// Gives each test its own panel and an empty record of the commands it reports. telnet and icsMng
// are not part of the fixture and outlive the panel, so a test that fills or connects them has to
// leave them clean for the next one.
class IcsSession : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        panel = std::make_unique<PanelProbe>();
        // The connection has no context object and captures the fixture; it ends with the panel,
        // which TearDown destroys while the fixture still exists.
        QObject::connect(panel.get(), &IcsBasicCtrlWidget::signalSentCmd, [this](const QString& c) { sent << c; });
    }
    void TearDown() override
    {
        // telnet is shared, so the connection is given up to five seconds to close before the
        // panel goes. The result of the wait is ignored: a slow close does not fail the test here.
        panel->logout();
        waitFor([] { return !telnet->isConnected(); }, 5000);
        panel.reset();
        SettingsFixture::TearDown();
    }
    // Finds a widget by type and object name together. findChild returns null when either differs,
    // so the names used in the tests must match those set in the panel.
    template <class T>
    T* child(const char* name) const
    {
        return panel->findChild<T*>(QLatin1String(name));
    }
    // Leaves the name and password fields as they are; on a fresh panel this means a guest login.
    // login() only sets things going, so callers wait for the state or message they need.
    void connectTo(const MockServer& server)
    {
        child<MemComboBox>("hostComboBox")->setEditText(server.address());
        panel->login();
    }
    QString chatText() const { return child<PlainTextLog>("chatPainTextEdit")->toPlainText(); }
    // Both flags are needed: during the login dialogue sessionActive can already be true while
    // loginPhase still is, the state the transcript test sets by hand.
    bool sessionStarted() const { return !panel->loginPhase && panel->sessionActive; }

    std::unique_ptr<PanelProbe> panel;
    QStringList sent;
    // Tests that run a second server give it another file name in the same directory, so that the
    // commands of the two are not mixed.
    QString logPath() const { return QString::fromStdString(dir.file("mock.log")); }
};

TEST_F(IcsSession, GuestLoginSendsGuestTheReturnTheSetUpInOrderThenTheLists)
{
    MockServer server(logPath(), {"--games", "5", "--players", "7"});
    ASSERT_GT(server.port, 0);
    connectTo(server);
    // The lists are requested last, so once both have arrived the server has read everything
    // compared below. The sizes 5 and 7 differ, so one list cannot pass for the other.
    ASSERT_TRUE(waitFor([&] { return icsMng.gameList.size() == 5 && icsMng.playerList.size() == 7; }, 15000))
        << icsMng.gameList.size() << " games, " << icsMng.playerList.size() << " players";

    // The empty string is the bare Return that follows the name "guest".
    QStringList expected{"guest", ""};
    for (const char* c : setupCommands) expected << c;
    expected << "games /s" << "players";
    // Just the start of the log is compared, so later commands do no harm. If fewer have arrived,
    // mid() gives a shorter list and the comparison fails.
    EXPECT_EQ(server.commands().mid(0, expected.size()), expected);
    // The mock asks DO TTYPE once and DO NAWS twice: each option is
    // answered once (a second WILL would be a new request, and loops), and
    // no window size follows, the program setting none.
    const QStringList telnetNotes = server.log().filter(QRegularExpression("^# "));
    EXPECT_EQ(telnetNotes, (QStringList{"# WILL 24", "# WILL 31", "# TTYPE QUORVELGUI-TERM"}))
        << telnetNotes.join('\n').toStdString();
    // The handle is the one the server gave out, not the "guest" that was sent. It shows in the
    // name field but must not be stored as the user's account.
    EXPECT_EQ(icsMng.userHandle, "GuestMOCK");
    EXPECT_EQ(child<QLineEdit>("userNameLineEdit")->text(), "GuestMOCK");
    EXPECT_TRUE(settings->ics_account.isEmpty());
    // A timerId of -1 means that no timer runs: it must differ during the session and be -1 again
    // after the logout.
    EXPECT_NE(panel->timerId, -1);
    EXPECT_EQ(icsMng.playerList.at(0).type, "U");

    // Logging out sends "quit" and gives the guest handle back.
    panel->logout();
    EXPECT_TRUE(waitFor([&] { return server.received("quit"); }, 5000));
    EXPECT_TRUE(child<QLineEdit>("userNameLineEdit")->text().isEmpty());
    EXPECT_EQ(panel->timerId, -1);
}

TEST_F(IcsSession, MemberPasswordGoesOnlyToItsHostAndAccountAndIsNeverShown)
{
    MockServer server(logPath(), {"--password", "s3cret-pw"});
    // Both servers accept the same password, so the second login can fail only because nothing is
    // stored for that address, not because the password would be wrong there.
    MockServer other(QString::fromStdString(dir.file("other.log")), {"--password", "s3cret-pw"});
    ASSERT_GT(server.port, 0);
    ASSERT_GT(other.port, 0);
    settings->setIcsPassword(server.address(), "Tester", "s3cret-pw");
    ASSERT_EQ(settings->icsPassword(server.address(), "Tester").toStdString(), "s3cret-pw");

    child<MemComboBox>("hostComboBox")->setEditText(server.address());
    auto* user = child<QLineEdit>("userNameLineEdit");
    user->setText("Tester");
    // setText() does not emit textEdited, which Qt keeps for edits by the user. Emitting it by
    // hand runs the panel's handler, which looks up the stored password and fills the field
    // checked next.
    emit user->textEdited("Tester");
    EXPECT_EQ(child<QLineEdit>("passwordLineEdit")->text(), "s3cret-pw");
    panel->login();
    ASSERT_TRUE(waitFor([&] { return sessionStarted(); }, 15000));
    EXPECT_EQ(server.commands().mid(0, 2), (QStringList{"Tester", "s3cret-pw"}));
    // The record holds what the panel announces through signalSentCmd. The password must reach the
    // server, as the line above shows, without appearing in that signal.
    EXPECT_FALSE(sent.contains("s3cret-pw"));
    EXPECT_EQ(icsMng.userHandle, "Tester");
    panel->logout();
    // The next login uses the same telnet object, so the first connection must be gone before it
    // starts.
    ASSERT_TRUE(waitFor([] { return !telnet->isConnected(); }, 5000));

    // Another host: no password of its own, so none is sent; the panel gives up.
    child<MemComboBox>("hostComboBox")->setEditText(other.address());
    // The changed host alone must empty the field; the account name is still "Tester" and no edit
    // signal is emitted for it.
    EXPECT_TRUE(child<QLineEdit>("passwordLineEdit")->text().isEmpty());
    panel->login();
    ASSERT_TRUE(waitFor([&] { return chatText().contains("the password is empty"); }, 15000));
    EXPECT_EQ(other.commands(), QStringList{"Tester"});
    EXPECT_FALSE(panel->sessionActive);
    EXPECT_TRUE(waitFor([] { return !telnet->isConnected(); }, 5000));
    EXPECT_FALSE(sent.contains("s3cret-pw"));
    // The password never reaches the settings file.
    settings->save();
    // Searches the raw bytes of the file after an explicit save, so the text would be found under
    // whatever key it had been written.
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("s3cret-pw"));
}

TEST_F(IcsSession, AWrongPasswordIsShownInRedAndTheSessionLogsOut)
{
    MockServer server(logPath(), {"--password", "right"});
    ASSERT_GT(server.port, 0);
    child<MemComboBox>("hostComboBox")->setEditText(server.address());
    auto* user = child<QLineEdit>("userNameLineEdit");
    user->setText("Tester");
    emit user->textEdited("Tester");
    auto* password = child<QLineEdit>("passwordLineEdit");
    password->setText("wrong");
    emit password->textEdited("wrong");
    panel->login();
    ASSERT_TRUE(waitFor([&] { return chatText().contains("Invalid password!"); }, 15000));
    EXPECT_FALSE(panel->sessionActive);
    EXPECT_TRUE(waitFor([] { return !telnet->isConnected(); }, 5000));
    // The whole log is compared, not just its start: after the refusal there is no second try and
    // no set-up command.
    EXPECT_EQ(server.commands(), (QStringList{"Tester", "wrong"}));
    EXPECT_FALSE(sent.contains("wrong"));
}

// A server that goes away, cannot be reached or stays silent during the
// login ends the session with a message; the panel can log in again.
TEST_F(IcsSession, AServerThatClosesIsUnreachableOrStaysSilentDuringTheLoginEndsTheSession)
{
    {
        // Held by pointer so that the server can be destroyed at a chosen moment, in the middle of
        // the login.
        auto gone = std::make_unique<MockServer>(QString::fromStdString(dir.file("gone.log")), QStringList{"--silent"});
        ASSERT_GT(gone->port, 0);
        connectTo(*gone);
        // The connection has to stand before the server goes; otherwise this would test the
        // unreachable case that follows.
        ASSERT_TRUE(waitFor([] { return telnet->isConnected(); }, 5000));
        gone.reset();
        EXPECT_TRUE(waitFor([&] { return chatText().contains("Connection to the server lost"); }, 10000))
            << chatText().toStdString();
        EXPECT_FALSE(panel->sessionActive);
    }
    {
        // Nobody listens on the port: the connection is never made.
        quint16 port = 0;
        {
            // Port 0 lets the system choose a free port. The probe closes at the end of its block,
            // which leaves a port number that was free a moment ago and has no listener.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        child<MemComboBox>("hostComboBox")->setEditText(QStringLiteral("127.0.0.1:%1").arg(port));
        panel->login();
        EXPECT_TRUE(waitFor([&] { return chatText().contains(QStringLiteral("Could not connect to 127.0.0.1:%1").arg(port)); },
                            10000))
            << chatText().toStdString();
        EXPECT_FALSE(panel->sessionActive);
    }
    MockServer silent(logPath(), {"--silent"});
    ASSERT_GT(silent.port, 0);
    // The timeout is static and so shared by all panels. It is put back before the result is
    // checked, so that a failure cannot leave later tests with 1.5 seconds.
    const int kept = IcsBasicCtrlWidget::loginTimeoutMs;
    IcsBasicCtrlWidget::loginTimeoutMs = 1500;
    connectTo(silent);
    // The chat still holds the messages of the two earlier failures; each part looks for a
    // different text, so an old message cannot satisfy a later wait.
    const bool givenUp = waitFor([&] { return chatText().contains("did not complete the login"); }, 15000);
    IcsBasicCtrlWidget::loginTimeoutMs = kept;
    EXPECT_TRUE(givenUp) << chatText().toStdString();
    EXPECT_FALSE(panel->sessionActive);
    // Comparing the socket state itself means that a socket still connecting or closing does not
    // pass.
    EXPECT_TRUE(waitFor([] { return telnet->state() == QAbstractSocket::UnconnectedState; }, 5000));

    // The next login goes as ever.
    MockServer server(QString::fromStdString(dir.file("second.log")), {});
    ASSERT_GT(server.port, 0);
    // The same panel is used as for the three failures, which shows that none of them leaves a
    // state that blocks a new login.
    connectTo(server);
    ASSERT_TRUE(waitFor([&] { return sessionStarted(); }, 15000));
    EXPECT_TRUE(telnet->isConnected());
}

// A line break in what the user types (a pasted text, a chat line, a
// formula) stays inside its command: the server never reads a second one.
TEST_F(IcsSession, ALineBreakInACommandNeverStartsAnotherCommand)
{
    MockServer server(logPath(), {});
    ASSERT_GT(server.port, 0);
    connectTo(server);
    ASSERT_TRUE(waitFor([&] { return sessionStarted(); }, 15000));
    IcsTelnetWidget console;
    // Each break character becomes one space, so "\r\n" leaves two: "a\r\nresign" arrives as "a
    // resign". fromConsole chooses between the console's input box and the panel's sendCmd(), as
    // both paths must keep the rule.
    struct Case {
        const char* typed;
        const char* received;
        bool fromConsole;
    } cases[] = {
        {"tell Rival hi\nquit", "tell Rival hi quit", false},
        {"tell Rival a\r\nresign", "tell Rival a  resign", false},
        {"finger\nquit", "finger quit", true},
        {"finger\rabort", "finger abort", true},
    };
    for (const Case& c : cases) {
        if (c.fromConsole) emit console.findChild<MemComboBox*>("comboBox")->command(c.typed);
        else panel->sendCmd(c.typed);
        EXPECT_TRUE(waitFor([&] { return server.received(c.received); }, 10000))
            << c.typed << ": " << server.commands().join('|').toStdString();
    }
    // Checked after every joined command has arrived, so the server has already read the lines
    // that a split would have produced.
    for (const char* alone : {"quit", "resign", "abort"}) EXPECT_FALSE(server.received(alone)) << alone;
    EXPECT_TRUE(telnet->isConnected());
}

TEST(IcsAddress, OnlyHostDotPortWithAPortOfOneTo65535)
{
    // The port cases sit on the limits: 65535 passes, 65536 and 0 do not. 70000 would become 4464
    // if it were cut to 16 bits, so it must be refused before any such conversion. "localhost"
    // fails for want of a dot, ".org" for want of a name before it.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"freechess.org:5000", true}, {"127.0.0.1:5000", true},     {"a.b:65535", true}, {"localhost:5000", false},
        {".org:5000", false},         {"freechess.org", false},     {"freechess.org:0", false},
        {"freechess.org:x", false},   {"freechess.org:50:00", false}, {"freechess.org:70000", false},
        {"freechess.org:65536", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IcsBasicCtrlWidget::parseAddress(c.text, nullptr, nullptr), c.ok) << c.text;
}

TEST_F(IcsSession, AWrongAddressShowsHostIncorrectAndConnectsNowhere)
{
    // Has to exist before login() is called, since it is what records the message box.
    qvgtest::PromptRecorder recorder;
    child<MemComboBox>("hostComboBox")->setEditText("freechess.org:70000");
    panel->login();
    // An assertion rather than an expectation, because the next line reads the first entry.
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].title, "Host incorrect");
    EXPECT_EQ(telnet->state(), QAbstractSocket::UnconnectedState);
}

// A session's worth of server text, as the mock would send it after login.
const char sessionTranscript[] =
    "fics% \n"
    "  7 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11\n"
    " 12 ++++ GuestCD ---- Other   [ wr  2  12] 2:05 - 1:57 (39-39) B: 3\n"
    " 14 1600 Alpha   1700 Beta    [ sr 15   0] 9:05 - 8:57 (39-39) W: 20\n"
    "\n  2 games displayed (of 3).\n"
    "1803.Fred(U)   1702 Bob   1650 Carol(C)\n"
    " 3 players displayed (of 3).\n"
    "Tester (1834) seeking 5 2 rated blitz (\"play 12\" to respond)\n"
    "GuestXY (++++) seeking 1 0 unrated lightning (\"play 15\" to respond)\n"
    "Tester tells you: <img src=x> hi\n"
    "Rival says: a & b\n"
    "fics% Your seek has been posted with index 5.\n"
    "Illegal move (e2e5).\n";

// Holds copies of the results as plain values, so the first run can still be compared after later
// runs have reset the shared lists and the chat.
struct Snapshot {
    QList<int> games;
    QStringList players;
    QStringList seeks;
    QString chat;
};

TEST_F(IcsSession, ATranscriptCutAtEveryByteGivesTheSameRecordsAndMessages)
{
    // Feeds the transcript in two pieces split at cut, without any server. Everything a former run
    // left, in icsMng, the chat and the flags, is reset first, so that the position of the cut is
    // the only difference between runs. A cut at either end makes one piece empty, so hasText()
    // must also accept a length of zero.
    auto run = [this](int cut) {
        icsMng.resetForLogin();
        child<PlainTextLog>("chatPainTextEdit")->clear();
        panel->sessionActive = true;
        panel->loginPhase = true;
        // Pretend the lists were asked for: the sessionTranscript answers them.
        const QByteArray text(sessionTranscript);
        panel->hasText(text.constData(), cut);
        panel->hasText(text.constData() + cut, text.size() - cut);
        EXPECT_TRUE(icstest::landLists(*panel)) << "cut at " << cut;
        Snapshot s;
        for (const IcsGame& g : icsMng.gameList) s.games << g.gameNumber;
        for (const IcsPlayer& p : icsMng.playerList) s.players << p.name + "/" + p.type + "/" + QString::number(p.elo);
        for (const SeekingPlayer& p : icsMng.seekingList) s.seeks << p.name + "/" + QString::number(p.index);
        s.chat = chatText();
        return s;
    };
    // The first "fics% " ends the login phase and asks for both lists.
    const Snapshot whole = run(int(sizeof(sessionTranscript)) - 1);
    // Of the three game lines, number 12 leaves no record.
    EXPECT_EQ(whole.games, (QList<int>{7, 14}));
    // The players come out by name, not in the order of the text, which begins with Fred. The type
    // is the letter in parentheses and is empty for Bob, hence the two slashes.
    EXPECT_EQ(whole.players, (QStringList{"Bob//1702", "Carol/C/1650", "Fred/U/1803"}));
    // The index is the number in the "play 12" part, the one needed to answer the seek, not the
    // rating or the time.
    EXPECT_EQ(whole.seeks, (QStringList{"Tester/12", "GuestXY/15"}));
    // The markup must appear as typed: were it taken as HTML, the tag would be missing from the
    // plain text.
    EXPECT_TRUE(whole.chat.contains("Tester: <img src=x> hi")) << whole.chat.toStdString();
    EXPECT_TRUE(whole.chat.contains("Rival: a & b"));
    EXPECT_TRUE(whole.chat.contains("Your seek has been posted with index 5."));
    EXPECT_TRUE(whole.chat.contains("Illegal move (e2e5)."));
    // The full length is left out because the run above covers it. sizeof counts the closing null
    // of the string, hence the 1 taken off.
    for (int cut = 0; cut < int(sizeof(sessionTranscript)) - 1; cut++) {
        const Snapshot s = run(cut);
        ASSERT_EQ(s.games, whole.games) << "cut at " << cut;
        ASSERT_EQ(s.players, whole.players) << "cut at " << cut;
        ASSERT_EQ(s.seeks, whole.seeks) << "cut at " << cut;
        ASSERT_EQ(s.chat, whole.chat) << "cut at " << cut;
    }
}

TEST_F(IcsSession, ALineOver64KiBIsDroppedInRedTheNextStillCountsAndLongOnesShowCut)
{
    panel->sessionActive = true;
    panel->loginPhase = false;
    // About 100 KiB without a line break, well over the limit. The short line after it shows that
    // reading resumes at the next line break.
    const QByteArray huge = "Rival says: " + QByteArray(100 * 1024, 'x') + "\nRival says: after\n";
    panel->hasText(huge.constData(), huge.size());
    EXPECT_TRUE(chatText().contains("dropped"));
    EXPECT_TRUE(chatText().contains("Rival: after"));
    // No part of the dropped line may reach the chat, neither its start nor its tail.
    EXPECT_FALSE(chatText().contains("xxxx"));

    // Kept lines no one types are shown cut (one took a second to lay out).
    const QByteArray longChat = QByteArray(5000, 'N') + " says: " + QByteArray(60000, 'y') + "\n" +
                                "Illegal move (" + QByteArray(60000, 'z') + ").\n";
    // The chat line has 5000 + 7 + 60000 = 65007 characters, just below 64 KiB, so it is kept and
    // only its display is cut.
    panel->hasText(longChat.constData(), longChat.size());
    // A name shows 64 characters and a message 2000, each followed by the count of the rest: 5000
    // - 64 = 4936 and 60000 - 2000 = 58000.
    EXPECT_TRUE(chatText().contains(QString(64, 'N') + " [4936 more characters]: " + QString(2000, 'y') +
                                    " [58000 more characters]"))
        << chatText().right(100).toStdString();
    // Here the limit of 2000 covers the whole line: 14 characters of "Illegal move (" and 1986 of
    // the z's. The line has 14 + 60000 + 2 = 60016 characters, so 58016 remain.
    EXPECT_TRUE(chatText().contains("Illegal move (" + QString(1986, 'z') + " [58016 more characters]"))
        << chatText().right(100).toStdString();
}

TEST_F(IcsSession, TheChallengeDialogOpensOnThePlayerItWasAskedFor)
{
    icsMng.playerList = {IcsPlayer{"Alice", "", 1500}, IcsPlayer{"Tester", "", 1834}, IcsPlayer{"Zoe", "C", 1600}};
    // "Nobody" is not in the player list, yet the dialog must challenge that name and not fall
    // back on a listed player.
    for (const char* player : {"Tester", "Zoe", "Nobody"}) {
        IcsChallengeDlg dlg(player, nullptr);
        dlg.findChild<QRadioButton*>("challengeRadioButton")->click();
        // Each field that could alter the command is set, so the result does not depend on the
        // values the dialog opens with.
        dlg.findChild<QCheckBox*>("ratedCheckBox")->setChecked(false);
        dlg.findChild<QSpinBox*>("timeSpinBox")->setValue(5);
        dlg.findChild<QSpinBox*>("incrementSpinBox")->setValue(2);
        dlg.findChild<QRadioButton*>("anyRadioButton")->setChecked(true);
        dlg.findChild<QCheckBox*>("rangeCheckBox")->setChecked(false);
        dlg.findChild<QLineEdit*>("formulaLineEdit")->clear();
        EXPECT_EQ(dlg.getCmdString().cmd, QStringLiteral("match %1 unrated 5 2").arg(player)) << player;
    }
    // A handle typed over the box's choice is the one challenged.
    for (const char* typed : {"Bob", "Zoe", " Carol "}) {
        IcsChallengeDlg dlg("Tester", nullptr);
        dlg.findChild<QCheckBox*>("ratedCheckBox")->setChecked(false);
        dlg.findChild<QSpinBox*>("timeSpinBox")->setValue(5);
        dlg.findChild<QSpinBox*>("incrementSpinBox")->setValue(2);
        dlg.findChild<QRadioButton*>("anyRadioButton")->setChecked(true);
        auto* box = dlg.findChild<QComboBox*>("playerComboBox");
        // Selecting the text first makes the typed keys replace "Tester" instead of adding to it.
        // Real key events are used so that the box reacts as it does to a user.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        EXPECT_EQ(dlg.getCmdString().cmd, QStringLiteral("match %1 unrated 5 2").arg(QString(typed).trimmed())) << typed;
    }
    // The list is shared with the other tests, which expect to fill it themselves.
    icsMng.playerList.clear();
}

TEST_F(IcsSession, ChallengeAndSeekCommandsAndTheAutomaticSeekPeriod)
{
    // One row holds the dialog's fields and the command they must give. The side is written
    // "White" in a match but "black" in a seek, and any side adds no word. In the third row the
    // range is ticked from 1600 to 1600, yet the command carries just the formula.
    struct Case {
        const char* mode;
        const char* player;
        bool rated;
        int time, increment;
        const char* side;
        bool range;
        int min, max;
        const char* formula;
        const char* cmd;
    } cases[] = {
        {"challengeRadioButton", "Tester", true, 5, 2, "whiteRadioButton", false, 1000, 2000, "", "match Tester rated 5 2 White"},
        {"seekRadioButton", "", false, 3, 0, "anyRadioButton", true, 1200, 1600, "", "seek 3 0 unrated 1200-1600"},
        {"seekRadioButton", "", false, 3, 0, "blackRadioButton", true, 1600, 1600, "f1", "seek 3 0 unrated black f1"},
        // No player to challenge: nothing to send.
        {"challengeRadioButton", "", true, 5, 2, "anyRadioButton", false, 1000, 2000, "f1", ""},
    };
    for (const Case& c : cases) {
        icsMng.playerList.clear();
        if (*c.player) icsMng.playerList = {IcsPlayer{"Tester", "", 1834}};
        IcsChallengeDlg dlg(c.player, nullptr);
        dlg.findChild<QRadioButton*>(c.mode)->click();
        dlg.findChild<QCheckBox*>("ratedCheckBox")->setChecked(c.rated);
        dlg.findChild<QSpinBox*>("timeSpinBox")->setValue(c.time);
        dlg.findChild<QSpinBox*>("incrementSpinBox")->setValue(c.increment);
        dlg.findChild<QRadioButton*>(c.side)->setChecked(true);
        dlg.findChild<QCheckBox*>("rangeCheckBox")->setChecked(c.range);
        dlg.findChild<QSpinBox*>("minRangeSpinBox")->setValue(c.min);
        dlg.findChild<QSpinBox*>("maxRangeSpinBox")->setValue(c.max);
        dlg.findChild<QLineEdit*>("formulaLineEdit")->setText(c.formula);
        EXPECT_EQ(dlg.getCmdString().cmd.toStdString(), c.cmd);
    }
    // The dialog stores the formula in the settings, so the last row's text is still there once
    // its dialog is gone.
    EXPECT_EQ(settings->ics_dlg_formula, "f1");

    // An automatic seek: "unseek" and the seek once at once, then every period,
    // but not while the user plays.
    qvgtest::PromptRecorder recorder;
    // Stands in for the user when the seek button opens the dialog: picks the automatic seek with
    // a period of 60 and accepts.
    recorder.onDialog = [](QDialog* d) {
        d->findChild<QRadioButton*>("autoSeekRadioButton")->click();
        d->findChild<QSpinBox*>("autoSeekPeriodSpinBox")->setValue(60);
        return int(QDialog::Accepted);
    };
    panel->on_seekBtn_clicked();
    ASSERT_EQ(panel->challengeMode, 2);
    EXPECT_EQ(sent, (QStringList{"unseek", panel->seekCmd}));
    sent.clear();
    // There is no connection and so no running timer; any id will do as long as the panel and the
    // event built by timerTick() agree on it.
    panel->timerId = 1;
    settings->ics_mode = false;
    // One tick counts as one unit of the period, so 60 ticks must give exactly one repeat of the
    // pair.
    for (int i = 0; i < 60; i++) panel->timerTick();
    EXPECT_EQ(sent, (QStringList{"unseek", panel->seekCmd}));
    // With a game of the user's own in progress, 120 ticks span two full periods, so two repeats
    // would show if the seek were not held back.
    icsMng.setPlaying(7);
    sent.clear();
    for (int i = 0; i < 120; i++) panel->timerTick();
    EXPECT_TRUE(sent.isEmpty());
    // Ends the game in the shared icsMng and takes back the invented timer id, so that TearDown's
    // logout finds the panel without a timer.
    icsMng.showing_clear(7);
    panel->timerId = -1;
}

}  // namespace
