// The live-game list: periods, the tick's requests and removals, reports,
// "now", removal from a row's own button, and the URL games window.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/windowdialogs/livegamemng.h"
#include "app/windowdialogs/openurlgamedlg.h"
#include "app/windowdialogs/openurlitem.h"
#include "common/settingsfixture.h"
#include "common/formchild.h"

namespace {

// deleteLater() only posts an event, and no event loop runs in these tests to handle it.
// processEvents() alone leaves deferred deletes pending, so they are sent here by type before
// whatever else is queued is processed.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class LiveGameTest : public qvgtest::SettingsFixture {
protected:
    // Google Test builds a new fixture object for each test, so every test starts with its own
    // manager and no entry carries over.
    LiveGameMng mng;
};

TEST(OpenUrlAddress, IsUrlCases)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"http://a", false},          // eight characters, no dot
        {"http://a.b", true},
        {"HTTP://a.b", false},        // the scheme's case counts
        {"ftp://a.b.c", false},
        {"https://a.b", true},        // eleven characters with a dot
        {"http:/.", false},           // seven characters
        {"a.http://b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(OpenUrlGameDlg::isURL(c.text), c.ok) << c.text;
}

// A period is kept only for a live entry that has one: live with 0 becomes 1, one-time with 60
// becomes 1, and live with 30 stays 30.
TEST_F(LiveGameTest, AddStoresPeriodOneUnlessLiveWithAPeriod)
{
    EXPECT_TRUE(mng.add("http://a.b/live0", true, 0));
    EXPECT_TRUE(mng.add("http://a.b/once", false, 60));
    EXPECT_TRUE(mng.add("http://a.b/live30", true, 30));
    // A second add of a listed address is refused and leaves the first entry as it was. The checks
    // below still find it one-time with period 1, not live with period 5.
    EXPECT_FALSE(mng.add("http://a.b/once", true, 5));
    EXPECT_EQ(mng.get("http://a.b/live0").interval, 1);
    EXPECT_EQ(mng.get("http://a.b/once").interval, 1);
    EXPECT_EQ(mng.get("http://a.b/live30").interval, 30);
    const LiveGameRecord r = mng.get("http://a.b/once");
    EXPECT_EQ(r.timeLeft, 1);
    EXPECT_EQ(r.status, liveGameNone);
    EXPECT_FALSE(r.live);
    // For an unlisted address get() returns a record with an empty url. The other tests use this
    // to see that an entry has gone.
    EXPECT_TRUE(mng.get("http://unknown.x").url.isEmpty());
    EXPECT_FALSE(mng.downloadedData("http://unknown.x", "x"));
    EXPECT_FALSE(mng.updateDownloadStatus("http://unknown.x", true));
    EXPECT_FALSE(mng.downloadNow("http://unknown.x"));
}

TEST_F(LiveGameTest, RequestedOnTheFirstTickThenOnePeriodAfterEachReport)
{
    // The spy records only what is emitted after its creation, so it has to exist before the first
    // tick.
    QSignalSpy requests(&mng, &LiveGameMng::signalRequestDownload);
    const QString url = "http://a.b/live";
    mng.add(url, true, 3);
    // The period is 3, yet a single tick brings the first request, because the period counts only
    // from a report.
    mng.timerEvent_1_0();
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toString(), url);
    EXPECT_EQ(mng.get(url).status, liveGameDownloading);

    // No report: no second request however long it waits.
    for (int i = 0; i < 5; i++) mng.timerEvent_1_0();
    EXPECT_EQ(requests.count(), 1);

    mng.downloadedData(url, "part");
    EXPECT_EQ(mng.get(url).content, "part");
    // The report sets timeLeft to the period, 3. The next two ticks take it to 2 and 1 without a
    // request, and the third reaches 0 and sends the second one.
    mng.updateDownloadStatus(url, true);
    EXPECT_EQ(mng.get(url).updateCount, 1);
    EXPECT_EQ(mng.get(url).timeLeft, 3);
    mng.timerEvent_1_0();
    mng.timerEvent_1_0();
    EXPECT_EQ(requests.count(), 1);
    mng.timerEvent_1_0();
    EXPECT_EQ(requests.count(), 2);
    // The new request has emptied the content, so the earlier "part" does not end up in front of
    // what the next download delivers.
    EXPECT_TRUE(mng.get(url).content.isEmpty());

    // A failure retries after the period as well.
    mng.updateDownloadStatus(url, false);
    EXPECT_EQ(mng.get(url).status, liveGameFailed);
    for (int i = 0; i < 3; i++) mng.timerEvent_1_0();
    EXPECT_EQ(requests.count(), 3);
}

TEST_F(LiveGameTest, OneTimeEntryLeavesAfterSuccessAtOnceAndSixTicksAfterFailure)
{
    // Created before the two adds, so the count of 1 checked further down also shows that adding
    // an entry does not emit signalListChanged.
    QSignalSpy changed(&mng, &LiveGameMng::signalListChanged);
    mng.add("http://a.b/good", false, 0);
    mng.add("http://a.b/bad", false, 0);
    // This tick takes both entries from timeLeft 1 to 0 and requests them. A report gives a
    // one-time entry no new period, so its timeLeft goes on below zero.
    mng.timerEvent_1_0();
    mng.updateDownloadStatus("http://a.b/good", true);
    mng.updateDownloadStatus("http://a.b/bad", false);
    // The entry that succeeded leaves on this tick. The failed one stays with timeLeft -1, and the
    // four ticks of the loop below take it to -5.
    mng.timerEvent_1_0();
    EXPECT_TRUE(mng.get("http://a.b/good").url.isEmpty());
    EXPECT_EQ(changed.count(), 1);
    for (int i = 0; i < 4; i++) mng.timerEvent_1_0();
    EXPECT_FALSE(mng.get("http://a.b/bad").url.isEmpty());   // timeLeft -5, still red
    mng.timerEvent_1_0();
    EXPECT_TRUE(mng.get("http://a.b/bad").url.isEmpty());    // -6
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(LiveGameTest, NowRequestsAtOnceAndThePeriodChangeCountsFromTheNextReport)
{
    QSignalSpy requests(&mng, &LiveGameMng::signalRequestDownload);
    const QString url = "http://a.b/live";
    mng.add(url, true, 30);
    mng.timerEvent_1_0();
    mng.updateDownloadStatus(url, true);
    // The first request came from the tick and this is the second, sent without waiting for the 30
    // ticks the report had just set.
    EXPECT_TRUE(mng.downloadNow(url));
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(mng.get(url).status, liveGameDownloading);
    // While a download is under way a new period is only stored: timeLeft stays 0, and the next
    // report starts the count at 10 instead of 30.
    mng.updateInterval(url, 10);
    EXPECT_EQ(mng.get(url).timeLeft, 0);
    mng.updateDownloadStatus(url, true);
    EXPECT_EQ(mng.get(url).timeLeft, 10);
}

TEST_F(LiveGameTest, RowWidgetsFollowTheEntriesAndARowRemovesItselfSafely)
{
    // Made on the heap because the test deletes the dialog before its end, while the manager still
    // lives.
    auto dlg = new OpenUrlGameDlg(&mng);
    mng.add("http://a.b/1", true, 30);
    mng.add("http://a.b/2", false, 0);
    // The entries were added straight to the manager after the dialog was built, so the table is
    // told to take them in before its row widgets are looked up.
    dlg->sortAndResizeTable();
    auto live = qobject_cast<OpenUrlItem*>(qvgtest::formChild<QTableView>(*dlg, "tableView")->indexWidget(qvgtest::formChild<QTableView>(*dlg, "tableView")->model()->index(0, 0)));
    auto once = qobject_cast<OpenUrlItem*>(qvgtest::formChild<QTableView>(*dlg, "tableView")->indexWidget(qvgtest::formChild<QTableView>(*dlg, "tableView")->model()->index(1, 0)));
    ASSERT_NE(live, nullptr);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(live->url, "http://a.b/1");
    // The dialog is never shown, so isVisible() would be false for every child. isHidden() tells
    // whether the widget itself was hidden explicitly.
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(*live, "nowBtn")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(*live, "spinBox")->value(), 30);
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*once, "nowBtn")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(*once, "removeBtn")->isHidden());
    EXPECT_FALSE(qvgtest::formChild<QLabel>(*once, "label")->isHidden());

    // The tick refreshes the row before it changes the status: blue next time.
    mng.timerEvent_1_0();
    mng.timerEvent_1_0();
    EXPECT_EQ(qvgtest::formChild<QLabel>(*live, "urlLabel")->styleSheet(), "QLabel{color: blue}");
    mng.updateDownloadStatus("http://a.b/1", false);
    // The row is refreshed by hand because a tick would also count timeLeft down. It is still the
    // full 30 that the failed report set, which gives "30 /".
    live->updateUi();
    EXPECT_EQ(qvgtest::formChild<QLabel>(*live, "urlLabel")->styleSheet(), "QLabel{color: red}");
    EXPECT_EQ(qvgtest::formChild<QLabel>(*live, "infoLabel")->text(), "1");
    EXPECT_EQ(qvgtest::formChild<QLabel>(*live, "timeLeftLabel")->text(), "30 /");

    // The period spin box writes the entry.
    qvgtest::formChild<QSpinBox>(*live, "spinBox")->setValue(45);
    EXPECT_EQ(mng.get("http://a.b/1").interval, 45);

    // QPointer turns null when its object is destroyed, so the test can ask about the row
    // afterwards without touching freed memory.
    QPointer<OpenUrlItem> guard(live);
    // The click comes from a button inside the row, so the row has to outlive this call. The entry
    // is gone at once, the widget only after the deferred deletes have run.
    qvgtest::formChild<QToolButton>(*live, "removeBtn")->click();
    EXPECT_TRUE(mng.get("http://a.b/1").url.isEmpty());
    flushDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(qvgtest::formChild<QTableView>(*dlg, "tableView")->model()->rowCount(), 1);
    // The row widget is looked up again instead of reusing the earlier pointer. The entry that was
    // on row 1 is now on row 0.
    auto rebuilt = qobject_cast<OpenUrlItem*>(qvgtest::formChild<QTableView>(*dlg, "tableView")->indexWidget(qvgtest::formChild<QTableView>(*dlg, "tableView")->model()->index(0, 0)));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->url, "http://a.b/2");
    EXPECT_FALSE(mng.remove("http://a.b/1"));

    // Deleting the dialog takes the row widgets with it, while the manager goes on. Its itemWidget
    // must then read null and not point at a deleted row.
    delete dlg;
    flushDeferredDeletes();
    EXPECT_TRUE(mng.get("http://a.b/2").itemWidget.isNull());
}

TEST_F(LiveGameTest, TheComboShowsTheEmptyItemAndTheFirstTenAddresses)
{
    QStringList list;
    // The text that is no address is skipped and uses up none of the ten places. Of the 12
    // addresses, site0 to site9 fill items 1 to 10, and site10 and site11 are left out.
    list << "not an address";
    for (int i = 0; i < 12; i++) list << QString("http://site%1.org/game.pgn").arg(i);
    settings->gameUrlList = list;
    OpenUrlGameDlg dlg(&mng);
    ASSERT_EQ(qvgtest::formChild<QComboBox>(dlg, "comboBox")->count(), 11);
    EXPECT_EQ(qvgtest::formChild<QComboBox>(dlg, "comboBox")->itemText(0), "");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(dlg, "comboBox")->itemText(1), "http://site0.org/game.pgn");
    EXPECT_EQ(qvgtest::formChild<QComboBox>(dlg, "comboBox")->itemText(10), "http://site9.org/game.pgn");
}

TEST_F(LiveGameTest, OpenAddsTheAddressOnceAndRefusesItWhileListed)
{
    OpenUrlGameDlg dlg(&mng);
    qvgtest::formChild<QComboBox>(dlg, "comboBox")->setEditText("nonsense");
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "openBtn")->isEnabled());
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text(), "Error: string is not an URL");
    EXPECT_FALSE(qvgtest::formChild<QLabel>(dlg, "infoLabel")->isHidden());

    const QString url = "https://games.example.org/live.pgn";
    qvgtest::formChild<QComboBox>(dlg, "comboBox")->setEditText(url);
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "openBtn")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dlg, "infoLabel")->isHidden());
    // The interval of 20 survives only because the entry is live. With the box unchecked the
    // manager would store 1.
    qvgtest::formChild<QCheckBox>(dlg, "liveCheckBox")->setChecked(true);
    qvgtest::formChild<QSpinBox>(dlg, "intervalSpinBox")->setValue(20);
    qvgtest::formChild<QPushButton>(dlg, "openBtn")->click();
    EXPECT_EQ(mng.get(url).interval, 20);
    EXPECT_TRUE(mng.get(url).live);
    // The address must reach both the settings object in memory and the ini file, and the combo
    // box is emptied once the entry is accepted.
    EXPECT_EQ(settings->gameUrlList, QStringList{url});
    EXPECT_EQ(ini()->value("gameUrlList").toStringList(), QStringList{url});
    EXPECT_TRUE(qvgtest::formChild<QComboBox>(dlg, "comboBox")->currentText().isEmpty());
    EXPECT_EQ(qvgtest::formChild<QTableView>(dlg, "tableView")->model()->rowCount(), 1);

    // The address is typed again because the successful open cleared the field. The text passes as
    // an address, so the refusal comes from the click, and the stored list keeps its single copy.
    qvgtest::formChild<QComboBox>(dlg, "comboBox")->setEditText(url);
    qvgtest::formChild<QPushButton>(dlg, "openBtn")->click();
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text(), "Error: this url is opening");
    EXPECT_EQ(settings->gameUrlList, QStringList{url});
}

}  // namespace
