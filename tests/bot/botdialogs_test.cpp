// The bot dock's dialogs offscreen: the timer, challenge setup, online bots,
// bot settings and chat templates, each opened as the panel opens it, with
// what they store and what the bot then sends to the mock Bot API.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include "botfixture.h"
#include "bot/ui/libotaddonlinebotdlg.h"
#include "bot/ui/libotchallengedlg.h"
#include "bot/ui/libotchatdlg.h"
#include "bot/ui/libotdrawresignsetupdlg.h"
#include "bot/ui/libotmngwidget.h"
#include "bot/ui/libottimerpickupdlg.h"
#include "common/formchild.h"
#include "common/promptrecorder.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"

using namespace bottest;
using qvgtest::formChild;
using quorvel::TimeControlMode;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file, so a check that
// some text is absent also passes when the file does not exist.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fields without a parameter, such as the Elo, keep the record's defaults. The sorting test relies
// on this when it expects an invalid value in the Elo column.
LibotChallengeRecord player(const QString& name, bool selected = false, bool online = false, int succ = 0)
{
    LibotChallengeRecord r;
    r.name = name;
    r.selected = selected;
    r.online = online;
    r.succCnt = succ;
    return r;
}

// Reads the manager's shared list and not the table, so an order checked with it is the stored
// order that the dialogs work on.
QStringList listNames()
{
    QStringList names;
    for (const LibotChallengeRecord& r : libotMng.challengeList) names << r.name;
    return names;
}

// Replaces the selection with the given row indexes, counted from 0 and selected in the order
// given. The Rows flag widens the single index in column 0 to the full row, which selectedRows()
// needs in order to report it.
void highlight(QTableView* view, std::initializer_list<int> rows)
{
    view->selectionModel()->clearSelection();
    for (int row : rows) {
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// ASSERT_NE returns from this helper only, not from the test that called it. A missing button is
// therefore recorded as a failure while the calling test runs on, and its later checks may fail as
// a consequence.
void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    button->click();
}

}  // namespace

// Gives the dialog tests a known starting state. The manager libotMng is shared by the tests, so
// SetUp empties its lists and sets its flags after the base fixture is ready, and TearDown puts
// them back before the base fixture goes. A test that changes another manager field has to restore
// it itself.
class BotDialogs : public BotFixture {
protected:
    void SetUp() override
    {
        BotFixture::SetUp();
        libotMng.challengeList.clear();
        // Marks the list as loaded although nothing was read, so the records a test assigns are
        // the ones in use. botsLoaded below does the same for the bots.
        libotMng.challengeListLoaded = true;
        libotMng.chatStartMsgs.clear();
        libotMng.chatReplyMsgs.clear();
        libotMng.chatEndMsgs.clear();
        libotMng.toPlayer = true;
        libotMng.infoMode = libotMng.pvMode = false;
        libotMng.chatModified = false;
        libotMng.botsLoaded = true;
    }
    void TearDown() override
    {
        // The manager outlives the test: what a dialog changed goes back.
        libotMng.challengeList.clear();
        libotMng.toPlayer = true;
        libotMng.infoMode = libotMng.pvMode = false;
        libotMng.chatModified = false;
        // The base teardown comes last, so the manager is back in its starting state before the
        // base fixture cleans up.
        BotFixture::TearDown();
    }
    // The JSON file that receives the bots with their timers as well as the chat templates and
    // chat choices; the tests below look for all of these in it.
    QString botsFile() const { return getConfigFilePath(BotsJson); }
};

// ---- the timer ---------------------------------------------------------------

TEST_F(BotDialogs, TheTimerDialogStoresOnlyOnOk)
{
    bool autoTimer = true;
    quorvel::TimeControllerRecord timer;
    // The start values differ from what the dialog could write: 5000 nodes against the 777 typed
    // below, and multi against the single kind that a manual choice stores. An unwanted write
    // therefore shows up in the checks.
    timer.timeController.setup(TimeControlMode::nodes, 5000, 0, 0, 0);
    timer.multimode = quorvel::MultiType::multi;
    {
        LibotTimerPickupDlg dialog(autoTimer, timer);
        EXPECT_EQ(dialog.windowTitle(), "Lichess bot timer");
        EXPECT_TRUE(formChild<QRadioButton>(dialog, "autoRadioButton")->isChecked());
        auto* limit = formChild<QSpinBox>(dialog, "m_limitSpinBox");
        ASSERT_NE(limit, nullptr);
        EXPECT_EQ(limit->value(), 5000);
        // Both edits are made before reject(), so a dialog that wrote into the caller's variables
        // on change, and not on OK, would fail the three checks after this block.
        limit->setValue(777);
        formChild<QRadioButton>(dialog, "manualRadioButton")->setChecked(true);
        dialog.reject();
    }
    EXPECT_TRUE(autoTimer);
    EXPECT_EQ(timer.timeController.nodes, 5000);
    EXPECT_EQ(timer.multimode, quorvel::MultiType::multi);
    {
        LibotTimerPickupDlg dialog(autoTimer, timer);
        formChild<QRadioButton>(dialog, "manualRadioButton")->setChecked(true);
        dialog.accept();
    }
    // Manual, untouched editor: the flag clears and the kind becomes single.
    EXPECT_FALSE(autoTimer);
    EXPECT_EQ(timer.timeController.mode, TimeControlMode::nodes);
    EXPECT_EQ(timer.timeController.nodes, 5000);
    EXPECT_EQ(timer.multimode, quorvel::MultiType::single);
    {
        // Opened on the values the second dialog stored. autoTimer is now false, so the manual
        // button has to be checked from the start, and this time the new limit of 777 must arrive
        // in the record.
        LibotTimerPickupDlg dialog(autoTimer, timer);
        EXPECT_TRUE(formChild<QRadioButton>(dialog, "manualRadioButton")->isChecked());
        formChild<QSpinBox>(dialog, "m_limitSpinBox")->setValue(777);
        dialog.accept();
    }
    EXPECT_EQ(timer.timeController.nodes, 777);
}

TEST_F(BotDialogs, TheRowsTimerButtonSavesTheBotAndMarksItsGames)
{
    LiBot* bot = addBot("alpha", "tok-a");
    bot->autoTimer = true;
    // The panel is built after the bot is added, so it has a row for it, and the row's timer
    // button shows "auto" because autoTimer was set beforehand.
    LibotMngWidget panel;
    auto* timerBtn = formChild<QToolButton>(panel, "timerBtn");
    ASSERT_NE(timerBtn, nullptr);
    EXPECT_EQ(timerBtn->text(), "auto");
    qvgtest::PromptRecorder prompts;
    // Runs when the panel opens its dialog, so the click on timerBtn below returns only after the
    // whole exchange is over. The handler must be installed before that click.
    prompts.onDialog = [](QDialog* d) {
        EXPECT_EQ(d->objectName(), "BotTimerDlg");
        formChild<QRadioButton>(*d, "manualRadioButton")->setChecked(true);
        auto* mode = formChild<QComboBox>(*d, "m_tcComboBox");
        EXPECT_EQ(mode->count(), 3);   // Depth, Nodes, Move time
        mode->setCurrentIndex(2);
        // accept() is called on the dialog itself because that is where the timer dialog writes
        // its values back; the returned number only reports the result.
        d->accept();
        return int(QDialog::Accepted);
    };
    timerBtn->click();
    EXPECT_EQ(prompts.count(prompts::Kind::dialog), 1);
    EXPECT_FALSE(bot->autoTimer);
    // The change has to reach three places: the bot's own fields, this mark for its games, and the
    // bots file read below.
    EXPECT_TRUE(bot->timerChanged);
    EXPECT_EQ(bot->timer.timeController.mode, TimeControlMode::movetime);
    const QByteArray file = fileBytes(botsFile());
    EXPECT_TRUE(file.contains("\"autoTimer\" : false")) << file.toStdString();
    EXPECT_TRUE(file.contains("movetime")) << file.toStdString();
    // The bots file is written in readable JSON, and the token must not appear in it as plain
    // text.
    EXPECT_FALSE(file.contains("tok-a"));
}

// ---- the challenge list and dialog ------------------------------------------

TEST_F(BotDialogs, OpeningSortsTheSharedListAndLoadsTheTerms)
{
    LiBot* bot = addBot("alpha", "tok-a");
    // The neighbours in the sorted result are decided by different keys. "cat" precedes "amy" with
    // 3 accepted against 0, "amy" precedes "Bob" by being online although Bob has 1 accepted,
    // "Bob" precedes "dan" because checked outranks online, and "dan" precedes "zed" by being
    // online.
    libotMng.challengeList = {player("zed"), player("Bob", true, false, 1), player("amy", true, true, 0),
                              player("cat", true, true, 3), player("dan", false, true)};
    bot->challengeParam.color = "white";
    bot->challengeParam.chess960 = true;
    bot->challengeParam.time = 300;
    bot->challengeParam.increment = 5;
    {
        LibotChallengeDlg dialog(bot, &bot->challengeParam);
        EXPECT_EQ(dialog.windowTitle(), "Challenges by alpha");
        // Checked first, online before offline, more accepted first, then the name.
        EXPECT_EQ(listNames(), (QStringList{"cat", "amy", "Bob", "dan", "zed"}));
        EXPECT_TRUE(formChild<QRadioButton>(dialog, "whiteRadioButton")->isChecked());
        EXPECT_TRUE(formChild<QRadioButton>(dialog, "chess960RadioButton")->isChecked());
        EXPECT_EQ(formChild<QSpinBox>(dialog, "initialTimeSpinBox")->value(), 300);
        EXPECT_EQ(formChild<QSpinBox>(dialog, "incrementSpinBox")->value(), 5);
        EXPECT_TRUE(formChild<QCheckBox>(dialog, "shuffleCheckBox")->isChecked());
        auto* view = formChild<QTableView>(dialog, "tableView");
        const QAbstractItemModel* m = view->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "@");
        EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "WDL");
        EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The model shows the sorted list, so row 0 is "cat", online and green, and row 4 is
        // "zed", offline and gray.
        EXPECT_EQ(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
        EXPECT_EQ(m->data(m->index(4, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
        // "cat" has 3 accepted challenges, yet its WDL is all zeros: accepted challenges are not
        // counted as game results.
        EXPECT_EQ(m->data(m->index(0, 5)).toString(), "0/0/0");
        EXPECT_FALSE(m->data(m->index(0, 2)).isValid());   // no Elo known
    }
    // An empty color stands for a random one, so the dialog opened next has to check the random
    // button and not keep white.
    bot->challengeParam.color.clear();
    LibotChallengeDlg dialog(bot, &bot->challengeParam);
    EXPECT_TRUE(formChild<QRadioButton>(dialog, "randomRadioButton")->isChecked());
}

TEST_F(BotDialogs, TheChallengeButtonFollowsTheFirstBlockingMessage)
{
    LiBot* bot = addBot("alpha", "tok-a");
    // The cases follow the order in which the dialog looks for obstacles. The first three each
    // have one obstacle: no list, no login, or nobody checked. "ready" has none, and "working"
    // differs from it only by a running cycle.
    struct Case {
        const char* what;
        QList<LibotChallengeRecord> list;
        bool online, working;
        QString message;
    } cases[] = {
        {"empty", {}, true, false, "Error: Player list is empty"},
        {"offline", {player("bob", true)}, false, false, "Error: The bot is not logged in yet"},
        {"none checked", {player("bob")}, true, false, "Error: None player is selected"},
        {"ready", {player("bob", true)}, true, false, ""},
        {"working", {player("bob", true)}, true, true, "The bot has been challenging..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        libotMng.challengeList = c.list;
        bot->online = c.online;
        // challengeIdx is the position in challengeParam.names while a cycle runs and -1 when none
        // does, so both fields are set together to imitate a cycle that stands at "bob".
        bot->challengeIdx = c.working ? 0 : -1;
        bot->challengeParam.names = c.working ? QStringList{"bob"} : QStringList{};
        LibotChallengeDlg dialog(bot, &bot->challengeParam);
        EXPECT_EQ(formChild<QLabel>(dialog, "infoLabel")->text(), c.message);
        EXPECT_EQ(formChild<QPushButton>(dialog, "okBtn")->isEnabled(), c.message.isEmpty());
        // The dialog is never shown, so isVisible() would be false for every child. isVisibleTo()
        // tells whether the widget would appear if the dialog did.
        EXPECT_EQ(formChild<QWidget>(dialog, "stopChallengingWidget")->isVisibleTo(&dialog), c.working);
        if (c.working) {
            click(formChild<QPushButton>(dialog, "stopChallengingBtn"));
            // Stopping ends the cycle at once. Since "bob" is checked and the bot is online, no
            // other obstacle remains and the challenge button comes back without reopening the
            // dialog.
            EXPECT_EQ(bot->challengeIdx, -1);
            EXPECT_FALSE(formChild<QWidget>(dialog, "stopChallengingWidget")->isVisibleTo(&dialog));
            EXPECT_TRUE(formChild<QPushButton>(dialog, "okBtn")->isEnabled());
        }
    }
    // The online flag was set by hand without a login and the last case leaves it true, so it is
    // cleared before the fixture takes the bot down.
    bot->online = false;
}

TEST_F(BotDialogs, ListButtonsRemoveMoveAddAndCheckRows)
{
    LiBot* bot = addBot("alpha", "tok-a");
    libotMng.challengeList = {player("p1", true), player("p2"), player("p3"), player("p4"), player("p5"),
                              player("p6")};
    LibotChallengeDlg dialog(bot, &bot->challengeParam);
    auto* view = formChild<QTableView>(dialog, "tableView");
    EXPECT_EQ(listNames(), (QStringList{"p1", "p2", "p3", "p4", "p5", "p6"}));
    // Rows 5 and 2 (counted from 1), highlighted in that order.
    highlight(view, {4, 1});
    click(formChild<QToolButton>(dialog, "delBtn"));
    // The selected indexes 4 and 1 are p5 and p2. Removing index 1 first would shift the rows so
    // that index 4 became p6, so a delete must not reuse old indexes after a shift; p6 surviving
    // proves that it did not.
    EXPECT_EQ(listNames(), (QStringList{"p1", "p3", "p4", "p6"}));
    // The stored list follows the deletion immediately, while the dialog is still open.
    EXPECT_EQ(settings->lichess_bot_challenge_list.size(), 4);

    // The first row can't go up and the last can't go down. Both clicks must leave the order alone
    // and not wrap around to the other end.
    highlight(view, {0});
    click(formChild<QToolButton>(dialog, "upBtn"));
    EXPECT_EQ(listNames(), (QStringList{"p1", "p3", "p4", "p6"}));
    highlight(view, {3});
    click(formChild<QToolButton>(dialog, "downBtn"));
    EXPECT_EQ(listNames(), (QStringList{"p1", "p3", "p4", "p6"}));
    // With both top rows highlighted, row 0 has nowhere to go and row 1 changes places with it, so
    // p1, p3 becomes p3, p1.
    highlight(view, {0, 1});
    click(formChild<QToolButton>(dialog, "upBtn"));
    EXPECT_EQ(listNames(), (QStringList{"p3", "p1", "p4", "p6"}));
    highlight(view, {1});
    click(formChild<QToolButton>(dialog, "downBtn"));
    EXPECT_EQ(listNames(), (QStringList{"p3", "p4", "p1", "p6"}));
    // The highlight moves with the row, from index 1 to 2, so that further clicks keep moving p1
    // and not the row that took its place.
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().at(0).row(), 2);

    // A new row is light red until named, and again when its name is cleared;
    // checking another row meanwhile keeps it.
    click(formChild<QToolButton>(dialog, "addBtn"));
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->data(m->index(4, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 200));
    EXPECT_TRUE(m->setData(m->index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_TRUE(m->setData(m->index(4, 1), "newbie"));
    EXPECT_FALSE(m->data(m->index(4, 1), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(m->setData(m->index(4, 1), ""));
    EXPECT_EQ(m->data(m->index(4, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 200));
    // The dialog's list has 5 rows but the stored one stays at 4: a row without a name is kept on
    // screen and left out of the settings.
    EXPECT_EQ(settings->lichess_bot_challenge_list.size(), 4);
    // Column 2 holds the Elo, which can't be edited by hand, so setData has to refuse it.
    EXPECT_FALSE(m->setData(m->index(4, 2), 1500));

    // "select all online" with nobody online changes nothing.
    const QStringList before = libotMng.challenge_selectedList();
    click(formChild<QToolButton>(dialog, "selectAllOnlineBtn"));
    EXPECT_EQ(libotMng.challenge_selectedList(), before);
    libotMng.challenge_setOnline("p4", true);
    click(formChild<QToolButton>(dialog, "selectAllOnlineBtn"));
    // Selecting the online players adds to the checks already there. p1 and p3 were checked
    // before, p4 joins them, and the names come back in list order and not in the order of
    // checking.
    EXPECT_EQ(libotMng.challenge_selectedList(), (QStringList{"p3", "p4", "p1"}));
    click(formChild<QToolButton>(dialog, "unselectAllBtn"));
    EXPECT_TRUE(libotMng.challenge_selectedList().isEmpty());
    click(formChild<QToolButton>(dialog, "selectAllBtn"));
    // The count of 5 includes the row whose name was cleared above, since "select all" checks rows
    // without looking at their names.
    EXPECT_EQ(libotMng.challenge_selectedList().size(), 5);
}

TEST_F(BotDialogs, ChallengeWritesTheTermsAndTheCycleSendsThemToTheService)
{
    startMock();
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    // Login completes through the event loop, so the test has to wait for the ready state. Without
    // it the panel would open the challenge dialog for a bot that is not logged in, with its
    // button disabled.
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));
    libotMng.challengeList = {player("bob", true), player("ann"), player("cy", true)};
    settings->lichess_bot_challenge_list.clear();
    LibotMngWidget panel;
    auto* challengeBtn = formChild<QToolButton>(panel, "challengeBtn");
    ASSERT_NE(challengeBtn, nullptr);
    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* d) {
        EXPECT_EQ(d->objectName(), "LibotChallengeDlg");
        // Shuffling is on by default and would make the order of "bob" and "cy" a matter of
        // chance, while the checks below need "bob" to be first.
        formChild<QCheckBox>(*d, "shuffleCheckBox")->setChecked(false);
        formChild<QRadioButton>(*d, "blackRadioButton")->setChecked(true);
        formChild<QCheckBox>(*d, "ratedCheckBox")->setChecked(false);
        formChild<QSpinBox>(*d, "initialTimeSpinBox")->setValue(600);
        formChild<QSpinBox>(*d, "incrementSpinBox")->setValue(7);
        formChild<QSpinBox>(*d, "delaySpinBox")->setValue(0);
        formChild<QSpinBox>(*d, "timeoutSpinBox")->setValue(45);
        formChild<QSpinBox>(*d, "limit24SpinBox")->setValue(99);
        // The dialog's own button writes the terms and closes the dialog, so the result is read
        // back from it and not made up here.
        formChild<QPushButton>(*d, "okBtn")->click();
        return d->result();
    };
    challengeBtn->click();
    // Logged in: the online states were asked for. The request left before
    // the dialog, but reaches the mock only once the event loop has run.
    EXPECT_TRUE(waitUntil([&] { return !mock->requests("/api/users/status").isEmpty(); }, 20000));
    EXPECT_EQ(bot->challengeParam.names, (QStringList{"bob", "cy"}));
    EXPECT_EQ(bot->challengeParam.color, "black");
    EXPECT_FALSE(bot->challengeParam.rated);
    EXPECT_EQ(bot->challengeParam.time, 600);
    EXPECT_EQ(bot->challengeIdx, 0);
    EXPECT_FALSE(settings->lichess_bot_challenge_send_rated);
    EXPECT_EQ(settings->lichess_bot_challenge_time, 600);
    EXPECT_EQ(settings->lichess_bot_challenge_increment, 7);
    EXPECT_EQ(settings->lichess_bot_challenge_timeout, 45);
    EXPECT_EQ(settings->lichess_bot_challenge_limit24, 99);
    // The value has to arrive in the INI file under the lichess-bot group, and not just in the
    // settings object.
    EXPECT_EQ(QSettings(iniPath, QSettings::IniFormat).value("lichess-bot/challenge_time").toInt(), 600);
    // The manager's tick runs now: the first challenge goes to bob with the terms.
    ASSERT_TRUE(waitUntil([&] { return !mock->requests("/api/challenge/bob").isEmpty(); }, 20000));
    // The mock reports the form as an array of name and value pairs. Joining them to "name=value"
    // checks the order too, and comparing the full list shows that the delay, the timeout and the
    // daily limit are not sent.
    const QJsonArray form = mock->requests("/api/challenge/bob")[0].toObject()["form"].toArray();
    QStringList fields;
    for (const auto& f : form) fields << f.toArray()[0].toString() + "=" + f.toArray()[1].toString();
    EXPECT_EQ(fields, (QStringList{"rated=false", "color=black", "clock.limit=600", "clock.increment=7"}));
    // "cy" is still ahead in the cycle, so the cycle is stopped before the logout to keep a
    // further challenge from going out.
    bot->challenge_stop();
    bot->logout();
}

TEST_F(BotDialogs, ShuffleKeepsOneNameAndCancelKeepsOnlyTheLimit)
{
    LiBot* bot = addBot("alpha", "tok-a");
    // Set by hand to enable the challenge button without a login; the end of the test clears it
    // again.
    bot->online = true;
    libotMng.challengeList = {player("bob", true), player("ann")};
    qvgtest::PromptRecorder prompts;
    {
        LibotChallengeDlg dialog(bot, &bot->challengeParam);
        formChild<QSpinBox>(dialog, "limit24SpinBox")->setValue(17);
        formChild<QSpinBox>(dialog, "initialTimeSpinBox")->setValue(999);
        formChild<QPushButton>(dialog, "cancelBtn")->click();
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    }
    // The limit survives Cancel in both the settings object and the file, while the 999 seconds
    // typed beside it are dropped and the time stays at 180.
    EXPECT_EQ(settings->lichess_bot_challenge_limit24, 17);
    EXPECT_EQ(QSettings(iniPath, QSettings::IniFormat).value("lichess-bot/challenge_limit24").toInt(), 17);
    EXPECT_EQ(settings->lichess_bot_challenge_time, 180);
    EXPECT_TRUE(bot->challengeParam.names.isEmpty());
    {
        LibotChallengeDlg dialog(bot, &bot->challengeParam);
        formChild<QPushButton>(dialog, "okBtn")->click();
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    // "ann" is in the list but not checked, so shuffling has one name to work on and must return
    // just that one.
    EXPECT_EQ(bot->challengeParam.names, QStringList{"bob"});
    // Two names: both orders turn up.
    libotMng.challengeList = {player("bob", true), player("ann", true)};
    QSet<QString> orders;
    // Ends as soon as both orders have been seen. If they are equally likely, the chance of 60
    // runs all giving the same order is 2 to the power of -59, so a failure here points to the
    // shuffle and not to bad luck.
    for (int i = 0; i < 60 && orders.size() < 2; i++) {
        LibotChallengeDlg dialog(bot, &bot->challengeParam);
        formChild<QPushButton>(dialog, "okBtn")->click();
        orders.insert(bot->challengeParam.names.join(","));
        QThread::usleep(50);
    }
    EXPECT_EQ(orders, (QSet<QString>{"ann,bob", "bob,ann"}));
    bot->online = false;
}

TEST_F(BotDialogs, OnlineBotsInTheRangeJoinTheListWithoutTheToken)
{
    startMock();
    LiBot* bot = addBot("alpha", "tok-a");
    // Without ratings the "perfs" key is left out altogether and not sent empty, so "Unrated"
    // tests a user object that lacks it.
    auto user = [](const QString& name, const QJsonObject& perfs) {
        QJsonObject u{{"id", name.toLower()}, {"username", name}};
        if (!perfs.isEmpty()) u["perfs"] = perfs;
        return QJsonValue(u);
    };
    auto blitz = [](int rating) { return QJsonObject{{"blitz", QJsonObject{{"rating", rating}, {"games", 9}}}}; };
    // For the range 1600 to 4000, "Low" falls below it, while "Edge" and "Top" sit exactly on its
    // ends and count as inside. "Unrated" and "NoBlitz" have no blitz rating and join with 0. The
    // text that is not JSON and the blank line are skipped, and "bad/name" is left out although
    // its 2000 is in range.
    mock->control("online", {{"lines", QJsonArray{user("Low", blitz(1500)), user("Edge", blitz(1600)),
                                                   user("Top", blitz(4000)), user("Unrated", {}),
                                                   user("NoBlitz", QJsonObject{{"bullet", QJsonObject{{"rating", 1700}}}}),
                                                   "not json", user("bad/name", blitz(2000)), ""}}});
    libotMng.challengeList = {player("edge", true)};
    qvgtest::PromptRecorder prompts;
    LibotChallengeDlg dialog(bot, &bot->challengeParam);
    // Cancel sends nothing.
    prompts.onDialog = [](QDialog*) { return int(QDialog::Rejected); };
    click(formChild<QToolButton>(dialog, "addOnlineBotBtn"));
    // That nothing was sent can't be waited for as an event, so the loop runs for a fixed 300 ms
    // in which a request would have had time to reach the mock.
    QTest::qWait(300);
    EXPECT_TRUE(mock->requests("/api/bot/online").isEmpty());
    prompts.onDialog = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Add Online Bots");
        formChild<QSpinBox>(*d, "fromEloSpinBox")->setValue(1600);
        return int(QDialog::Accepted);
    };
    click(formChild<QToolButton>(dialog, "addOnlineBotBtn"));
    // The list starts with one name, so growth beyond 1 shows that the streamed answer has been
    // taken in. Checking earlier would see only "edge".
    ASSERT_TRUE(waitUntil([&] { return libotMng.challengeList.size() > 1; }, 20000));
    const QJsonArray served = mock->requests("/api/bot/online");
    ASSERT_EQ(served.size(), 1);
    EXPECT_EQ(served[0].toObject()["auth"].toString(), "");
    QMap<QString, int> elo;
    for (const LibotChallengeRecord& r : libotMng.challengeList) elo.insert(r.name, r.elo);
    // Sorted by lower-cased name; the listed "edge" takes the new Elo and check.
    EXPECT_EQ(listNames(), (QStringList{"edge", "NoBlitz", "Top", "Unrated"}));
    EXPECT_EQ(elo.value("edge"), 1600);
    EXPECT_EQ(elo.value("Top"), 4000);
    EXPECT_EQ(elo.value("NoBlitz"), 0);
    EXPECT_EQ(elo.value("Unrated"), 0);
    EXPECT_FALSE(libotMng.challengeList.at(0).selected);
}

TEST_F(BotDialogs, TheOnlineBotsDialogHandsItsChoiceOnUnchanged)
{
    LibotAddOnlineBotDlg dialog;
    QString speed;
    // Starting at -1, which is outside the range, shows that getEloRange really writes both
    // numbers.
    int from = -1, to = -1;
    dialog.getEloRange(speed, from, to);
    EXPECT_EQ(speed, "blitz");
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 4000);
    auto* speeds = formChild<QComboBox>(dialog, "comboBox");
    QStringList keys;
    for (int i = 0; i < speeds->count(); i++) keys << speeds->itemText(i);
    EXPECT_EQ(keys, (QStringList{"blitz", "bullet", "correspondence", "classical", "rapid"}));
    speeds->setCurrentIndex(4);
    // The lower end is set above the upper one on purpose. The dialog neither swaps nor corrects
    // them, so whoever calls getEloRange has to cope with an inverted range.
    formChild<QSpinBox>(dialog, "fromEloSpinBox")->setValue(3000);
    formChild<QSpinBox>(dialog, "toEloSpinBox")->setValue(1000);
    dialog.getEloRange(speed, from, to);
    EXPECT_EQ(speed, "rapid");
    EXPECT_EQ(from, 3000);
    EXPECT_EQ(to, 1000);
}

// ---- bot settings --------------------------------------------------------------

TEST_F(BotDialogs, TheSettingsDialogShowsTheDefaultsAndWritesNothingUntouched)
{
    settings->lichess_bot_timeout = 60;   // the fixture's games never abort
    // Saving first brings the file up to date, so the byte comparison below starts from a complete
    // file and any difference comes from the dialog.
    settings->save();
    const QByteArray before = fileBytes(iniPath);
    {
        LibotDrawResignSetupDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "Bot Settings");
        EXPECT_EQ(formChild<QSpinBox>(dialog, "abortTimeOutSpinBox")->value(), 60);
        EXPECT_DOUBLE_EQ(formChild<QDoubleSpinBox>(dialog, "marginDoubleSpinBox")->value(), 2.0);
        for (const char* box : {"chess960CheckBox", "chessStandardCheckBox", "whiteCheckBox", "blackCheckBox",
                                "otherBotCheckBox", "casualCheckBox", "ratedCheckBox", "ultraBulletCheckBox",
                                "bulletCheckBox", "blitzCheckBox", "rapidCheckBox"}) {
            EXPECT_TRUE(formChild<QCheckBox>(dialog, box)->isChecked()) << box;
        }
        EXPECT_FALSE(formChild<QCheckBox>(dialog, "classicalCheckBox")->isChecked());
        EXPECT_FALSE(formChild<QCheckBox>(dialog, "drawModeCheckBox")->isChecked());
        EXPECT_FALSE(formChild<QCheckBox>(dialog, "resignModeCheckBox")->isChecked());
        EXPECT_EQ(formChild<QSpinBox>(dialog, "adjudicationMaxGameLengthSpinBox")->value(), 600);
        EXPECT_EQ(formChild<QSpinBox>(dialog, "drawScoreSpinBox")->value(), 9);
        EXPECT_EQ(formChild<QSpinBox>(dialog, "drawStartPlySpinBox")->value(), 100);
        EXPECT_EQ(formChild<QSpinBox>(dialog, "drawRangePlySpinBox")->value(), 20);
        EXPECT_EQ(formChild<QSpinBox>(dialog, "resignScoreSpinBox")->value(), -600);
        EXPECT_EQ(formChild<QSpinBox>(dialog, "resignRangePlySpinBox")->value(), 4);
        EXPECT_FALSE(formChild<QCheckBox>(dialog, "drawByEgtbCheckBox")->isChecked());
        EXPECT_FALSE(formChild<QCheckBox>(dialog, "resignByEgtbCheckBox")->isChecked());
        EXPECT_FALSE(formChild<PathEditWidget>(dialog, "egtbPathEditWidget")->isCheckedCheckBox());
        EXPECT_TRUE(formChild<QRadioButton>(dialog, "noServerRB")->isChecked());
        // Even an accepted dialog must leave the file identical to the byte when no control was
        // touched, so filling the controls on opening must not count as a change.
        dialog.accept();
    }
    EXPECT_EQ(fileBytes(iniPath), before);

    // Out of range: shown clamped, not written back; mode 3: no server button.
    settings->lichess_bot_resign_score = 0;
    settings->lichess_bot_timeout = 20000;
    settings->lichess_bot_egtb_online_mode = 3;
    settings->save();
    const QByteArray stored = fileBytes(iniPath);
    {
        LibotDrawResignSetupDlg dialog;
        // The boxes clamp what they are given: 0 is shown as -1 and 20000 as 10000. As the
        // controls save on change, loading a clamped value could overwrite the setting, which the
        // checks after the block rule out.
        EXPECT_EQ(formChild<QSpinBox>(dialog, "resignScoreSpinBox")->value(), -1);
        EXPECT_EQ(formChild<QSpinBox>(dialog, "abortTimeOutSpinBox")->value(), 10000);
        for (const char* rb : {"noServerRB", "chessdbRB", "lichessRB"}) {
            EXPECT_FALSE(formChild<QRadioButton>(dialog, rb)->isChecked()) << rb;
        }
        dialog.reject();
    }
    EXPECT_EQ(settings->lichess_bot_resign_score, 0);
    EXPECT_EQ(settings->lichess_bot_timeout, 20000);
    EXPECT_EQ(fileBytes(iniPath), stored);
}

// The controls save as soon as they change, so the dialog is neither accepted nor rejected here.
// The later steps build on the values set by the earlier ones, so their order matters.
TEST_F(BotDialogs, EveryControlSavesItsSettingAndEmptyGroupsAreMarked)
{
    LibotDrawResignSetupDlg dialog;
    QSettings ini(iniPath, QSettings::IniFormat);
    // sync() comes before each read so that this separate QSettings object picks up what was last
    // written and does not answer from an older state.
    auto stored = [&](const char* key) {
        ini.sync();
        return ini.value(QString("lichess-bot/") + key);
    };
    formChild<QSpinBox>(dialog, "abortTimeOutSpinBox")->setValue(90);
    EXPECT_EQ(stored("timeout").toInt(), 90);
    formChild<QDoubleSpinBox>(dialog, "marginDoubleSpinBox")->setValue(3.5);
    EXPECT_DOUBLE_EQ(stored("margin").toDouble(), 3.5);
    formChild<QCheckBox>(dialog, "drawModeCheckBox")->click();
    EXPECT_TRUE(stored("draw_mode").toBool());
    formChild<QSpinBox>(dialog, "drawStartPlySpinBox")->setValue(40);
    EXPECT_EQ(stored("draw_from_fly").toInt(), 40);
    formChild<QCheckBox>(dialog, "resignByEgtbCheckBox")->click();
    EXPECT_EQ(stored("resign_egtb").toInt(), 1);
    formChild<QRadioButton>(dialog, "lichessRB")->setChecked(true);
    EXPECT_EQ(stored("egtb_online_mode").toInt(), 2);
    formChild<QDoubleSpinBox>(dialog, "timeoutDoubleSpinBox")->setValue(1.5);
    // The box counts in seconds and the setting in milliseconds, so 1.5 is stored as 1500.
    EXPECT_EQ(stored("egtb_online_timeout_ms").toInt(), 1500);

    const struct {
        QStringList boxes;
    } groups[] = {
        {{"whiteCheckBox", "blackCheckBox"}},
        {{"chessStandardCheckBox", "chess960CheckBox"}},
        {{"ratedCheckBox", "casualCheckBox"}},
        {{"ultraBulletCheckBox", "bulletCheckBox", "blitzCheckBox", "rapidCheckBox", "classicalCheckBox"}},
    };
    // With a whole group off, no challenge could match it, so all its boxes are marked. Checking a
    // single one clears the marks on the whole group. This leaves the last box of each group on,
    // which is why bullet is off and classical on afterwards.
    for (const auto& g : groups) {
        SCOPED_TRACE(g.boxes.join(",").toStdString());
        for (const QString& name : g.boxes) formChild<QCheckBox>(dialog, name.toLatin1())->setChecked(false);
        for (const QString& name : g.boxes) {
            EXPECT_EQ(formChild<QCheckBox>(dialog, name.toLatin1())->styleSheet(), errorStyleSheetString);
        }
        formChild<QCheckBox>(dialog, g.boxes.last().toLatin1())->setChecked(true);
        for (const QString& name : g.boxes) {
            EXPECT_TRUE(formChild<QCheckBox>(dialog, name.toLatin1())->styleSheet().isEmpty());
        }
    }
    EXPECT_FALSE(stored("challenge_bullet").toBool());
    EXPECT_TRUE(stored("challenge_classical").toBool());
    // This box belongs to no group and may be off by itself, so it gets no mark. It stays off to
    // show below that the reset leaves it alone.
    formChild<QCheckBox>(dialog, "otherBotCheckBox")->setChecked(false);
    EXPECT_TRUE(formChild<QCheckBox>(dialog, "otherBotCheckBox")->styleSheet().isEmpty());

    // The folder widget's box changes the local-tables switch only.
    auto* folder = formChild<PathEditWidget>(dialog, "egtbPathEditWidget");
    auto* folderBox = folder->findChild<QCheckBox*>();
    ASSERT_NE(folderBox, nullptr);
    folderBox->click();
    EXPECT_TRUE(settings->lichess_bot_egtb_local);
    // These two were switched on earlier in the test and must still be on after the click on the
    // folder's box.
    EXPECT_TRUE(settings->lichess_bot_draw_mode);
    EXPECT_EQ(settings->lichess_bot_resign_egtb, 1);

    // Reset: areas 3 to 5 only.
    click(formChild<QPushButton>(dialog, "resetBtn"));
    // Draw, resign and tablebase settings return to their defaults, such as 100 plies and 2000 ms.
    // The timeout of 90, the margin of 3.5 and the switched-off bot challenges keep the values set
    // above.
    EXPECT_FALSE(stored("draw_mode").toBool());
    EXPECT_EQ(stored("draw_from_fly").toInt(), 100);
    EXPECT_EQ(stored("resign_egtb").toInt(), 0);
    EXPECT_EQ(stored("egtb_online_mode").toInt(), 0);
    EXPECT_EQ(stored("egtb_online_timeout_ms").toInt(), 2000);
    EXPECT_FALSE(settings->lichess_bot_egtb_local);
    EXPECT_EQ(stored("timeout").toInt(), 90);
    EXPECT_DOUBLE_EQ(stored("margin").toDouble(), 3.5);
    EXPECT_FALSE(stored("challenge_bot").toBool());
    // The reset has to refresh the open dialog as well as the stored values, or the controls would
    // show settings that no longer hold.
    EXPECT_TRUE(formChild<QRadioButton>(dialog, "noServerRB")->isChecked());
    EXPECT_EQ(formChild<QSpinBox>(dialog, "drawStartPlySpinBox")->value(), 100);
}

TEST_F(BotDialogs, AFilterTurnedOffInTheDialogDeclinesTheNextChallenge)
{
    startMock();
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->state == LibotState::ready; }, 20000));
    LibotMngWidget panel;
    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Bot Settings");
        // Unchecking the box is enough to save the filter, so the handler returns a result without
        // calling accept() on the dialog.
        formChild<QCheckBox>(*d, "bulletCheckBox")->setChecked(false);
        return int(QDialog::Accepted);
    };
    click(formChild<QToolButton>(panel, "drawresignSetupBtn"));
    EXPECT_FALSE(settings->lichess_bot_challenge_bullet);
    // Builds an incoming challenge from "bob" to "alpha" in which only the id and the speed vary,
    // so a different answer to two of them can come only from the speed.
    auto challenge = [](const QString& id, const QString& speed) {
        return line({{"type", "challenge"},
                     {"challenge", QJsonObject{{"id", id},
                                               {"challenger", QJsonObject{{"id", "bob"}, {"name", "bob"}}},
                                               {"destUser", QJsonObject{{"id", "alpha"}, {"name", "alpha"}}},
                                               {"variant", QJsonObject{{"key", "standard"}}},
                                               {"speed", speed},
                                               {"rated", true},
                                               {"color", "random"}}}});
    };
    // The blitz challenge is the control: its acceptance shows that the bot is answering
    // challenges, so the refusal of the bullet one is due to the filter.
    mock->eventRaw({challenge("cb1", "bullet"), challenge("cb2", "blitz")});
    ASSERT_TRUE(waitUntil([&] {
        return !mock->requests("/api/challenge/cb1/decline").isEmpty()
               && !mock->requests("/api/challenge/cb2/accept").isEmpty();
    }, 20000)) << lines.join(" | ").toStdString();
    // Checked after both answers have arrived, since before that a missing accept would prove
    // nothing.
    EXPECT_TRUE(mock->requests("/api/challenge/cb1/accept").isEmpty());
    bot->logout();
}

// ---- chat templates ----------------------------------------------------------

TEST_F(BotDialogs, TheChatDialogEditsTheTemplatesInPlace)
{
    libotMng.chatStartMsgs = QStringList{"s1", "s2", "s3", "s4", "s5"};
    // Writes the five templates once to give the file a known content, against which the refused
    // "Clear all" is compared.
    libotMng.saveToJsonFile(false);
    const QByteArray file = fileBytes(botsFile());
    qvgtest::PromptRecorder prompts;
    LibotChatDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Auto chat setup");
    // The groups use the same child names, such as infoLabel, tableView and delBtn, so a child is
    // looked up inside its group's widget and not from the dialog.
    auto* start = formChild<QWidget>(dialog, "startChatMsgWidget");
    auto* reply = formChild<QWidget>(dialog, "replyChatMsgWidget");
    EXPECT_EQ(formChild<QLabel>(*start, "infoLabel")->text(), "Greeting");
    EXPECT_EQ(formChild<QLabel>(*reply, "infoLabel")->text(), "Reply");
    auto* view = formChild<QTableView>(*start, "tableView");
    ASSERT_EQ(view->model()->rowCount(), 5);

    // No to "Clear all": nothing changes.
    prompts.answerYes = false;
    click(formChild<QToolButton>(dialog, "clearAllBtn"));
    ASSERT_EQ(prompts.count(prompts::Kind::question), 1);
    EXPECT_EQ(prompts.seen.back().title, "Delete all chat templates");
    EXPECT_EQ(libotMng.chatStartMsgs.size(), 5);
    EXPECT_EQ(fileBytes(botsFile()), file);

    // Rows 4 then 2 selected: exactly those go.
    highlight(view, {3, 1});
    // Indexes 3 and 1 are s4 and s2. If index 1 went first and the old index 3 were then reused,
    // s5 would be deleted in place of s4.
    click(formChild<QToolButton>(*start, "delBtn"));
    EXPECT_EQ(libotMng.chatStartMsgs, (QStringList{"s1", "s3", "s5"}));
    EXPECT_TRUE(libotMng.chatModified);

    // Edits are trimmed; an empty list's delete does nothing.
    QAbstractItemModel* m = view->model();
    EXPECT_TRUE(m->setData(m->index(0, 0), "  Hello <RivalName>  "));
    EXPECT_EQ(libotMng.chatStartMsgs.at(0), "Hello <RivalName>");
    // Text made only of spaces is trimmed to nothing, but the row stays in the list as an empty
    // template.
    EXPECT_TRUE(m->setData(m->index(1, 0), "   "));
    EXPECT_EQ(libotMng.chatStartMsgs.at(1), "");
    click(formChild<QToolButton>(*reply, "addBtn"));
    EXPECT_EQ(libotMng.chatReplyMsgs, QStringList{""});
    highlight(formChild<QTableView>(*reply, "tableView"), {0});
    click(formChild<QToolButton>(*reply, "delBtn"));
    EXPECT_TRUE(libotMng.chatReplyMsgs.isEmpty());
    click(formChild<QToolButton>(*reply, "delBtn"));
    EXPECT_TRUE(libotMng.chatReplyMsgs.isEmpty());

    // Built-in twice: twice; Yes to "Clear all": empty lists, written at once.
    click(formChild<QToolButton>(dialog, "addDefaultBtn"));
    // The end list was empty until now, so this is the number of built-in templates for it. The
    // second click must double it, as the button appends and does not check for duplicates.
    const int once = libotMng.chatEndMsgs.size();
    click(formChild<QToolButton>(dialog, "addDefaultBtn"));
    EXPECT_EQ(libotMng.chatEndMsgs.size(), 2 * once);
    EXPECT_EQ(formChild<QTableView>(dialog, "tableView")->model()->rowCount(), libotMng.chatStartMsgs.size());
    prompts.answerYes = true;
    click(formChild<QToolButton>(dialog, "clearAllBtn"));
    EXPECT_TRUE(libotMng.chatStartMsgs.isEmpty() && libotMng.chatReplyMsgs.isEmpty() && libotMng.chatEndMsgs.isEmpty());
    // The table was open while the dialog emptied the lists, so its model has to report the change
    // and not keep its old rows.
    EXPECT_EQ(view->model()->rowCount(), 0);
    // Empty lists are left out of the file, so the key itself is gone. Unlike the edits above,
    // which only set chatModified, clearing writes the file while the dialog is still open.
    EXPECT_FALSE(fileBytes(botsFile()).contains("\"start\""));
}

TEST_F(BotDialogs, ThePanelWritesTheChatChoicesWhenTheDialogCloses)
{
    addBot("alpha", "tok-a");
    LibotMngWidget panel;
    qvgtest::PromptRecorder prompts;
    prompts.onDialog = [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Auto chat setup");
        // Both choices go straight to the manager on the click, which is why they hold although
        // the dialog ends as rejected.
        formChild<QCheckBox>(*d, "pvCheckBox")->click();
        formChild<QRadioButton>(*d, "chatToSpectatorRB")->click();
        // Closed by the window's button: rejected.
        return int(QDialog::Rejected);
    };
    click(formChild<QToolButton>(panel, "chatBtn"));
    EXPECT_TRUE(libotMng.pvMode);
    EXPECT_FALSE(libotMng.toPlayer);
    // The panel writes the file after the dialog closes, whatever its result, and the cleared flag
    // shows that no change is left unsaved.
    EXPECT_FALSE(libotMng.chatModified);
    const QByteArray file = fileBytes(botsFile());
    EXPECT_TRUE(file.contains("\"pvMode\" : true")) << file.toStdString();
    EXPECT_TRUE(file.contains("\"toPlayer\" : false")) << file.toStdString();
}
