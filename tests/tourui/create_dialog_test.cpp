// "New tournament": what each type shows, the game count, what opening and
// closing store, and Start's refusals and its hand-over to the window.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <json/json.h>

#include <fstream>

#include <QPlainTextEdit>

#include "common/formchild.h"
#include "app/dialogs/editjsondlg.h"
#include "common/modalanswer.h"
#include "createfixture.h"
#include "tourui/create/tourparticipalmodel.h"

using createtour::CreateFixture;

namespace {

// Drives CreateTourWidget through its child widgets and compares what it shows with what it stores
// in the global tourMng and in the file at tourPath. Controls write to tourMng as they change or
// on closing, and Start checks the settings before it builds the match list. That building goes on
// after the click has returned, so the tests poll with waitUntil, which keeps the event loop
// running through qWait and gives false once the bound has passed. Refusals arrive in the
// fixture's messages, and successful hand-overs in starts().
bool waitUntil(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs) return false;
        QTest::qWait(10);
    }
    return true;
}

// Parse errors are dropped here, so a missing or broken file shows only in the returned value. A
// caller that needs a clear failure should check isObject() first, as the closing test does.
Json::Value readJson(const std::string& path)
{
    std::ifstream in(path);
    Json::Value json;
    Json::CharReaderBuilder builder;
    std::string errors;
    Json::parseFromStream(builder, in, &json, &errors);
    return json;
}

// The next JSON editor gets this text and is accepted.
void qvgtest_acceptJsonEditor(const QString& text)
{
    // The lambda runs later, when the editor is shown and this function has long returned, so it
    // holds its own copy of the text.
    qvgtest::whenShown<EditJsonDlg>([text](EditJsonDlg* editor) {
        qvgtest::formChild<QPlainTextEdit>(*editor, "plainTextEdit")->setPlainText(text);
        editor->accept();
    });
}

}  // namespace

TEST_F(CreateFixture, EachTypeShowsItsRowsAndColumns)
{
    // Three participants make 3 pairs, and 2 games each give the 6 of type 0. Types 1 and 2 can
    // pair only two of the three in the first round, which gives 2. Type 3 counts games of ticked
    // gauntlet players, and with nobody ticked that is 0.
    const struct {
        int type;
        bool swissRounds, seeding, gauntletColumn;
        const char* count;      // with 3 participants, 2 games per pair
        QString typeStyle;
    } cases[] = {
        { 0, false, false, false, "#games: 6 ", "" },
        { 1, false, true, false, "#games: 2 (1st round)", "" },
        { 2, true, true, false, "#games: 2 (1st round)", "" },
        { 3, false, false, true, "#games: 0 ", "QComboBox {background-color:#c8ffff;}" },
    };
    CreateTourWidget dialog(nullptr);
    for (const char* name : { "alpha", "Beta", "gamma" }) pick(dialog, name);
    dialog.findChild<QSpinBox*>("gamePerPairSpinBox")->setValue(2);
    // One dialog goes through all the types, so a switch also has to hide what the type before it
    // showed: type 3 must take away the Swiss and seeding controls of type 2.
    for (const auto& c : cases) {
        dialog.findChild<QComboBox*>("tourTypeComboBox")->setCurrentIndex(c.type);
        SCOPED_TRACE(c.type);
        // isHidden() reads the widget's own flag. isVisible() would be false for every child here,
        // because the dialog itself is not shown.
        EXPECT_EQ(!dialog.findChild<QSpinBox*>("swissRoundSpinBox")->isHidden(), c.swissRounds);
        EXPECT_EQ(!dialog.findChild<QLabel*>("swissLabel")->isHidden(), c.swissRounds);
        EXPECT_EQ(!dialog.findChild<QComboBox*>("seedingModeComboBox")->isHidden(), c.seeding);
        EXPECT_EQ(!dialog.findChild<QCheckBox*>("seedingFirstRoundCheckBox")->isHidden(), c.seeding);
        EXPECT_EQ(!dialog.findChild<QTableView*>("participatorTableView")->isColumnHidden(2), c.gauntletColumn);
        EXPECT_TRUE(dialog.findChild<QTableView*>("participatorTableView")->isColumnHidden(0));   // single time control
        EXPECT_TRUE(dialog.findChild<QTableView*>("participatorTableView")->isColumnHidden(1));   // sides not locked
        EXPECT_EQ(dialog.findChild<QLabel*>("tourCountLabel")->text(), QString(c.count));
        EXPECT_EQ(dialog.findChild<QComboBox*>("tourTypeComboBox")->styleSheet(), c.typeStyle);
        EXPECT_EQ(static_cast<int>(tourMng.type), c.type);   // written live
    }
    EXPECT_EQ(dialog.findChild<QLabel*>("participantLabel")->text(), QString("Participants (3):"));
    // Still three: picking copies an engine to the participants and leaves it in the available
    // list.
    EXPECT_EQ(dialog.findChild<QLabel*>("availableLabel")->text(), QString("Available (3):"));
    // Start stays enabled for a gauntlet without a tick; that case is refused only when the button
    // is clicked.
    EXPECT_TRUE(dialog.findChild<QPushButton*>("startBtn")->isEnabled());
    EXPECT_EQ(tourMng.participantList, (std::vector<std::string>{ "alpha", "Beta", "gamma" }));
}

TEST_F(CreateFixture, LockedSideAndMultiTimerShowTheirColumns)
{
    CreateTourWidget dialog(nullptr);
    dialog.findChild<QCheckBox*>("lockedSideCheckBox")->click();
    EXPECT_TRUE(tourMng.lockedMode);
    EXPECT_FALSE(dialog.findChild<QTableView*>("participatorTableView")->isColumnHidden(1));
    EXPECT_EQ(dialog.findChild<QCheckBox*>("lockedSideCheckBox")->styleSheet(), QString("QCheckBox {background-color:#ffffc8;}"));
    dialog.findChild<QCheckBox*>("lockedSideCheckBox")->click();
    EXPECT_FALSE(tourMng.lockedMode);
    EXPECT_TRUE(dialog.findChild<QTableView*>("participatorTableView")->isColumnHidden(1));

    // Set behind the dialog's back, so no signal tells it about the change and the columns have to
    // be updated by hand.
    tourMng.GameMng::timeControllerRecord.multimode = quorvel::MultiType::multi;
    dialog.updateShowColumn4ParticipatorTableView();
    EXPECT_FALSE(dialog.findChild<QTableView*>("participatorTableView")->isColumnHidden(0));
}

TEST_F(CreateFixture, OpeningFixesTheStoredTypeAndDropsUnknownPlayers)
{
    // 7 lies outside the types 0 to 3 that the combo box offers. The dialog falls back to round
    // robin and writes that into tourMng as well, so the bad value does not live on.
    tourMng.type = static_cast<quorvel::TourType>(7);
    // The engine is called "Beta", so "BETA" finds nothing: names are matched with their letter
    // case, and an unmatched one is dropped.
    tourMng.participantList = { "alpha", "BETA", "gamma" };
    {
        CreateTourWidget dialog(nullptr);
        EXPECT_EQ(dialog.findChild<QComboBox*>("tourTypeComboBox")->currentText(), QString("Round Robin"));
        EXPECT_EQ(tourMng.type, quorvel::TourType::roundRobin);
        EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "alpha", "gamma" }));
        EXPECT_TRUE(dialog.findChild<QCheckBox*>("playCheckBox")->isChecked());
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("shutdownComputerCheckBox")->isChecked());
        EXPECT_EQ(dialog.windowTitle(), QString("New tournament - standard"));
    }
    // Checked after the dialog is gone, to show that the shortened list is also the one left in
    // tourMng.
    EXPECT_EQ(tourMng.participantList, (std::vector<std::string>{ "alpha", "gamma" }));
}

TEST_F(CreateFixture, ClosingStoresEveryControlAndWritesTheFile)
{
    {
        CreateTourWidget dialog(nullptr);
        pick(dialog, "alpha");
        // The same engine twice is allowed. Both entries count in the label and both must reach
        // the file, in the order they were picked.
        pick(dialog, "alpha");
        pick(dialog, "gamma");
        dialog.findChild<QSpinBox*>("gamePerPairSpinBox")->setValue(4);
        dialog.findChild<QSpinBox*>("concurrencySpinBox")->setValue(3);
        dialog.findChild<QCheckBox*>("concurrencyThreadCheckBox")->setChecked(true);
        dialog.findChild<QLineEdit*>("siteLineEdit")->setText(QString::fromUtf8("Zürich"));
        dialog.findChild<QLineEdit*>("eventLineEdit")->setText("Spring cup");
        dialog.findChild<QCheckBox*>("swapSideCheckBox")->setChecked(false);
        dialog.findChild<QComboBox*>("shuffleComboBox")->setCurrentIndex(3);
        EXPECT_EQ(dialog.findChild<QLabel*>("participantLabel")->text(), QString("Participants (3):"));
        dialog.close();
    }
    const Json::Value json = readJson(tourPath);
    // Stops here when the file is missing or unreadable, before any value is looked up in it.
    ASSERT_TRUE(json.isObject()) << tourPath;
    const Json::Value& base = json["base"];
    EXPECT_EQ(base["games per pair"].asInt(), 4);
    EXPECT_EQ(base["concurrency"].asInt(), 3);
    EXPECT_TRUE(base["concurrencyThreads"].asBool());
    EXPECT_EQ(base["site"].asString(), "Zürich");
    EXPECT_EQ(base["event"].asString(), "Spring cup");
    EXPECT_FALSE(base["swap pair sides"].asBool());
    ASSERT_EQ(json["players"].size(), 3u);
    EXPECT_EQ(json["players"][0].asString(), "alpha");
    EXPECT_EQ(json["players"][1].asString(), "alpha");
    EXPECT_EQ(json["players"][2].asString(), "gamma");
    // Item 3 of the shuffle box. This one is read from tourMng, not from the file.
    EXPECT_EQ(tourMng.shuffle, quorvel::ShuffleType::carousel);
}

TEST_F(CreateFixture, PickUnpickCopyAndRemove)
{
    // The sort column is static and shared by the engine models, so it is set before the dialog
    // builds its lists. Sorting ignores letter case; by plain character codes "Beta" would come
    // before "alpha".
    TourEngineModel::sortColumn = 3;   // the available list by name
    CreateTourWidget dialog(nullptr);
    EXPECT_EQ(names(dialog.availableModel), (std::vector<std::string>{ "alpha", "Beta", "gamma" }));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("startBtn")->isEnabled());
    pick(dialog, "Beta");
    // One participant is not enough for Start; the tests that click it with two show that two are.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("startBtn")->isEnabled());
    emit dialog.findChild<QToolButton*>("copyEnginesBtn")->clicked();   // nothing selected: all of them
    // The Beta picked earlier stays in front and the three copied engines follow, so Beta is now
    // there twice.
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "Beta", "alpha", "Beta", "gamma" }));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("startBtn")->isEnabled());
    // A double click on "Name" removes that row; on "Time Id" it does not.
    emit dialog.findChild<QTableView*>("participatorTableView")->doubleClicked(dialog.participantModel->index(1, 3));
    emit dialog.findChild<QTableView*>("participatorTableView")->doubleClicked(dialog.participantModel->index(0, 0));
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "Beta", "Beta", "gamma" }));
    // Removing a selected duplicate removes its first row only.
    dialog.findChild<QTableView*>("participatorTableView")->selectRow(1);
    emit dialog.findChild<QToolButton*>("clearEnginesBtn")->clicked();
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "Beta", "gamma" }));
    // No row has been selected again, and this one click takes both rows that are left: an empty
    // selection means all, as for the copy button.
    emit dialog.findChild<QToolButton*>("clearEnginesBtn")->clicked();
    EXPECT_EQ(dialog.participantModel->rowCount(), 0);
    EXPECT_EQ(dialog.findChild<QLabel*>("participantLabel")->text(), QString("Participants (0):"));
}

TEST_F(CreateFixture, StartWhilePlayingAsksAndMakesNothing)
{
    CreateTourWidget dialog(nullptr);
    pick(dialog, "alpha");
    pick(dialog, "gamma");
    // Only the state is set; no game is running. That is enough for Start to ask its question.
    tourMng.tourState = static_cast<int32_t>(quorvel::TourMng::TourState::playing);
    // Has to be set before the click, because the question is answered while the click is still
    // being handled.
    answerYes = false;
    dialog.findChild<QPushButton*>("startBtn")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QString("Error"));
    EXPECT_EQ(messages[0].text, QString("A tournament is playing\nStop the tournament?"));
    // Gives a list job that should not exist the time to show itself; without the wait the checks
    // below could pass too early.
    QTest::qWait(50);
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 0);
    EXPECT_TRUE(starts().empty());
    EXPECT_TRUE(dialog.isEnabled());
    // Answering no leaves the running tournament untouched.
    EXPECT_EQ(tourMng.tourState.load(), static_cast<int32_t>(quorvel::TourMng::TourState::playing));
}

TEST_F(CreateFixture, GauntletWithoutTickIsRefused)
{
    CreateTourWidget dialog(nullptr);
    pick(dialog, "alpha");
    pick(dialog, "gamma");
    dialog.findChild<QComboBox*>("tourTypeComboBox")->setCurrentIndex(3);
    dialog.findChild<QPushButton*>("startBtn")->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString("At least one participant must be ticked as the gauntlet"));
    // This refusal comes before the list is built, so the dialog is usable at once and there is
    // nothing to wait for.
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 0);
}

TEST_F(CreateFixture, FailingListReEnablesWithItsMessage)
{
    CreateTourWidget dialog(nullptr);
    pick(dialog, "alpha");
    pick(dialog, "gamma");
    dialog.findChild<QComboBox*>("tourTypeComboBox")->setCurrentIndex(3);
    // Every participant is a gauntlet player: nobody to play against.
    for (int row = 0; row < 2; ++row) {
        dialog.participantModel->setData(dialog.participantModel->index(row, 2), Qt::Checked, Qt::CheckStateRole);
    }
    dialog.findChild<QPushButton*>("startBtn")->click();
    // The ticks satisfy the check for a missing gauntlet player, so no box appears. The failure
    // comes later, from building the list, and is reported in the dialog's own label.
    EXPECT_TRUE(messages.empty());
    // The dialog is disabled while the list is built, so being enabled again marks the end of the
    // job.
    ASSERT_TRUE(waitUntil([&dialog] { return dialog.isEnabled(); }, 20000));
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "infoLabel")->text(), QString("Error: cannot create the match list"));
    EXPECT_FALSE(qvgtest::formChild<QLabel>(dialog, "infoLabel")->isHidden());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("startBtn")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QComboBox*>("tourTypeComboBox")->isEnabled());
    EXPECT_TRUE(starts().empty());
    // 0 is QDialog::Rejected: a failed start must not count as accepted.
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(CreateFixture, TooManyGamesAreRefusedWithTheCount)
{
    // Three more beside alpha, Beta and gamma: six engines make 6 * 5 / 2 = 15 pairs.
    for (const char* name : { "delta", "epsilon", "zeta" }) createtour::addEngine(name, 2000);
    CreateTourWidget dialog(nullptr);
    emit dialog.findChild<QToolButton*>("copyEnginesBtn")->clicked();   // six engines: 15 pairs
    EXPECT_EQ(dialog.findChild<QSpinBox*>("gamePerPairSpinBox")->maximum(), 100000);
    dialog.findChild<QSpinBox*>("gamePerPairSpinBox")->setValue(100000);
    dialog.findChild<QPushButton*>("startBtn")->click();
    ASSERT_EQ(messages.size(), 1u);
    // 15 pairs times 100000 games are 1500000. The number is formatted through QLocale because the
    // message groups its digits by locale.
    EXPECT_TRUE(messages[0].text.contains(QLocale().toString(1500000))) << messages[0].text.toStdString();
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 0);
    // Exactly the limit is accepted.
    messages.clear();
    dialog.findChild<QSpinBox*>("gamePerPairSpinBox")->setValue(1);
    dialog.findChild<QPushButton*>("startBtn")->click();
    ASSERT_TRUE(waitUntil([this] { return !starts().empty(); }, 20000));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 15);
}

TEST_F(CreateFixture, StartBuildsTheListAcceptsAndHandsOverPlay)
{
    CreateTourWidget dialog(nullptr);
    for (const char* name : { "alpha", "Beta", "gamma" }) pick(dialog, name);
    dialog.findChild<QSpinBox*>("gamePerPairSpinBox")->setValue(2);
    EXPECT_EQ(dialog.findChild<QLabel*>("tourCountLabel")->text(), QString("#games: 6 "));
    // This box decides the flag handed over by Start, and the shutdown option is shown only when
    // play is ticked.
    dialog.findChild<QCheckBox*>("playCheckBox")->setChecked(false);
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("shutdownComputerCheckBox")->isHidden());
    dialog.findChild<QPushButton*>("startBtn")->click();
    // The click has returned but the list is still being built; the disabled dialog keeps the
    // settings from changing meanwhile.
    EXPECT_FALSE(dialog.isEnabled());
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "infoLabel")->text(), QString("Generating match list..."));
    ASSERT_TRUE(waitUntil([this] { return !starts().empty(); }, 20000));
    // Exactly one hand-over, carrying the unticked play box.
    EXPECT_EQ(starts(), std::vector<bool>{ false });
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(tourMng.getMatchRecordListSize(), 6);
    // The dialog only prepares the tournament; with play off, nobody sets the state to playing.
    EXPECT_EQ(tourMng.tourState.load(), 0);
}

TEST_F(CreateFixture, EditedJsonThatDoesNotLoadIsIgnored)
{
    // The editor is answered with broken text.
    CreateTourWidget dialog(nullptr);
    pick(dialog, "alpha");
    pick(dialog, "gamma");
    // Arranged before the click below, which opens the editor and handles the answer before it
    // returns.
    qvgtest_acceptJsonEditor("{ not json");
    emit qvgtest::formChild<QToolButton>(dialog, "jsonBtn")->clicked();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QString("Error:"));
    EXPECT_EQ(messages[0].text, QString("Cannot parse JSON string, ignored!"));
    // The rejected text must not have cleared or changed what was already picked.
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "alpha", "gamma" }));
    // The saved flag is cleared: a later change is stored on closing.
    dialog.findChild<QSpinBox*>("gamePerPairSpinBox")->setValue(5);
    // Called directly, so the dialog need not be closed. Finding 5 in the file shows that the save
    // was not skipped.
    dialog.save();
    EXPECT_EQ(readJson(tourPath)["base"]["games per pair"].asInt(), 5);
}
