// The Syzygy information dialog: census texts, the checksum and checking
// lines, Start/Stop and Reset through a pass, a refused start while a
// stopped pass finishes, closing mid-pass, the sorting kept for the next
// opening and the refresh on a registry rebuild.
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "book/syzygy/syzygytablebase.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "prefs/syzygy/egtbfiletablemodel.h"
#include "prefs/syzygy/syzygyinfodlg.h"
#include "prefs/syzygy/syzygyinfothread.h"
#include "syzygy_tables.h"
#include "uikit/events/customeventmng.h"

namespace {

using TB = Tablebase::SyzygyTablebase;
using syzygyfiles::writeTable;

// One full chunk and 64 bytes of a second, so hashing such a table goes through threadStarter,
// where the gate can hold it. A 64-byte table fits in a single chunk.
constexpr uint64_t twoChunks = syzygyfiles::chunkBytes + 64;

// Holds the first hashing-thread start of a pass until opened.
struct StartGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;

    // The starter keeps a pointer to this gate, so the gate has to outlive any pass that may start
    // a thread. The tests therefore declare it before the dialog, which is then destroyed first.
    void install()
    {
        SyzygyInfoThread::threadStarter = [this](std::function<void()> work) {
            std::unique_lock<std::mutex> lock(mutex);
            reached = true;
            changed.notify_all();
            // The wait gives up the mutex while it blocks, which lets waitReached() and release()
            // take it. Since open is never set back, later starts pass straight through.
            changed.wait(lock, [this] { return open; });
            return std::thread(std::move(work));
        };
    }
    bool waitReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns the value of reached: at once if the start has already happened, false if 20
        // seconds go by without one.
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return reached; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Gives each test an empty registry, zeroed pass counters and an event manager. The starter and
// the counters are static members of SyzygyInfoThread, so a value left by one test would be seen
// by the next.
class SyzygyDialog : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Made only when the process has no manager yet. Otherwise bus stays null and the reset in
        // TearDown does nothing.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        TB::tb_init("<empty>");
        // The "failed x/y" line is checked against exact numbers, so counts from an earlier test
        // must not leak in.
        SyzygyInfoThread::filesChecked = 0;
        SyzygyInfoThread::filesGood = 0;
        SyzygyInfoThread::filesFailed = 0;
        savedStarter = SyzygyInfoThread::threadStarter;
    }
    void TearDown() override
    {
        // The installed starter points to a gate local to the test body, which is gone by now.
        SyzygyInfoThread::threadStarter = savedStarter;
        TB::tb_free();
        bus.reset();
        SettingsFixture::TearDown();
    }

    static QString info(SyzygyInfoDlg& dlg) { return dlg.findChild<QLabel*>("infoLabel")->text(); }
    static QPushButton* button(SyzygyInfoDlg& dlg, const char* name) { return dlg.findChild<QPushButton*>(name); }
    // Looks the row up by the name in column 0, so the result doesn't depend on the current
    // sorting. An unknown name gives an invalid QVariant, whose toString() is empty.
    static QVariant cell(SyzygyInfoDlg& dlg, const std::string& name, int column, int role = Qt::DisplayRole)
    {
        EgtbFileTableModel* model = dlg.tableModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, 0), Qt::DisplayRole).toString().toStdString() == name) {
                return model->data(model->index(row, column), role);
            }
        }
        return QVariant();
    }

    std::unique_ptr<CustomEventMng> bus;
    SyzygyInfoThread::ThreadStarter savedStarter;
};

// One three-man table is enough for the census to count all five three-man endgames (Q, R, B, N, P
// against a bare king). Each has a .rtbw and a .rtbz file, ten in all, so 1, 2 and 9 files present
// leave 9, 8 and 1 missing. Both 0 and 1 take the singular "file".
TEST_F(SyzygyDialog, CensusTextsSingularAndPlural)
{
    {
        SyzygyInfoDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), "Syzygy Info");
        EXPECT_EQ(info(dlg), "Total endgames: 0 (0 file), men: 0<br/>Missing: 0 file");
        EXPECT_EQ(dlg.tableModel()->rowCount(), 0);
    }
    const struct {
        std::vector<const char*> files;
        const char* text;
    } cases[] = {
        {{"KQvK.rtbw"}, "Total endgames: 5 (1 file), men: 3<br/>Missing: 9 files"},
        {{"KQvK.rtbw", "KQvK.rtbz"}, "Total endgames: 5 (2 files), men: 3<br/>Missing: 8 files"},
        {{"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz", "KBvK.rtbw", "KBvK.rtbz", "KNvK.rtbw", "KNvK.rtbz",
          "KPvK.rtbw"},
         "Total endgames: 5 (9 files), men: 3<br/>Missing: 1 file"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the files of the previous case out of the count.
        qvgtest::TempDir folder;
        for (const char* file : c.files) ASSERT_TRUE(writeTable(folder.file(file), 64));
        TB::tb_init(folder.path());
        SyzygyInfoDlg dlg;
        EXPECT_EQ(info(dlg), c.text);
    }
}

// Start, Stop while a file is hashed (a second Start is refused until the
// pass has ended), a whole pass, then Reset.
TEST_F(SyzygyDialog, PassButtonsLinesAndReset)
{
    // Two chunks each: the second one is hashed on a thread of its own.
    ASSERT_TRUE(writeTable(dir.file("KQvK.rtbw"), twoChunks));
    // Written with false as its last argument, this is the one table whose check is expected to
    // fail. KQvK thus has a good .rtbw and a bad .rtbz.
    ASSERT_TRUE(writeTable(dir.file("KQvK.rtbz"), 64, false));
    ASSERT_TRUE(writeTable(dir.file("KRvK.rtbw"), 64));
    TB::tb_init(dir.path());
    StartGate gate;
    gate.install();

    SyzygyInfoDlg dlg;
    QPushButton* start = button(dlg, "checksumStartBtn");
    QPushButton* reset = button(dlg, "checksumResetBtn");
    EXPECT_EQ(start->text(), "Start");
    EXPECT_TRUE(reset->isEnabled());

    start->click();
    EXPECT_EQ(start->text(), "Stop");
    EXPECT_FALSE(reset->isEnabled());
    ASSERT_TRUE(gate.waitReached());
    // The size shown is 16 bytes more than the size handed to writeTable.
    const QString checking =
        QString("<br/>Checking: %1, %2").arg(QString::fromStdString(dir.file("KQvK.rtbw"))).arg(twoChunks + 16);
    // The line may come some time after the click, so it is polled for. The gate keeps the pass
    // inside this file meanwhile, and the text can't move on to the next one.
    ASSERT_TRUE(qvgtest::waitFor([&] { return info(dlg).endsWith(checking); })) << info(dlg).toStdString();
    EXPECT_FALSE(info(dlg).contains("Checksum:"));

    start->click();   // Stop
    // Stopping is a request: the thread object stays until the file in hand is done. Until then
    // the button already reads "Start" but is disabled, while Reset is available again.
    SyzygyInfoThread* stopping = dlg.checksumThread();
    ASSERT_NE(stopping, nullptr);
    EXPECT_EQ(start->text(), "Start");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(reset->isEnabled());
    // The slot is called directly because click() does nothing on a disabled button. The same
    // pointer and a running flag still false show that no pass was created or resumed.
    dlg.on_checksumStartBtn_clicked(false);   // refused: the old pass still hashes
    EXPECT_EQ(dlg.checksumThread(), stopping);
    EXPECT_FALSE(stopping->running);

    gate.release();
    ASSERT_TRUE(qvgtest::waitFor([&] { return dlg.checksumThread() == nullptr; }));
    EXPECT_TRUE(start->isEnabled());
    // The held file is finished and counted, the other two are not: none failed out of one
    // checked. KQvK reads "Good" although its .rtbz has not been looked at yet.
    EXPECT_TRUE(info(dlg).endsWith("<br/>Checksum: failed 0/1")) << info(dlg).toStdString();
    EXPECT_EQ(cell(dlg, "KQvK", 4).toString(), "Good");

    start->click();
    ASSERT_TRUE(qvgtest::waitFor([&] { return dlg.checksumThread() == nullptr; }));
    // All three files are now counted and the bad .rtbz is the one failure, hence 1/3. The failed
    // file also replaces the earlier "Good" of its endgame.
    EXPECT_TRUE(info(dlg).endsWith("<br/>Checksum: failed 1/3")) << info(dlg).toStdString();
    EXPECT_EQ(cell(dlg, "KQvK", 4).toString(), "failed dtz");
    EXPECT_EQ(cell(dlg, "KQvK", 0, Qt::BackgroundRole), QVariant(QColor(Qt::red)));
    EXPECT_EQ(cell(dlg, "KRvK", 4).toString(), "Good");

    reset->click();
    // Reset empties the result column, but the red background of KQvK and the totals line both
    // stay.
    ASSERT_TRUE(qvgtest::waitFor([&] { return cell(dlg, "KRvK", 4).toString().isEmpty(); }));
    EXPECT_EQ(cell(dlg, "KQvK", 4).toString(), "");
    EXPECT_EQ(cell(dlg, "KQvK", 0, Qt::BackgroundRole), QVariant(QColor(Qt::red)));
    EXPECT_TRUE(info(dlg).endsWith("<br/>Checksum: failed 1/3"));
}

// The dialog closed mid-file: the pass finishes that file and checks no more.
TEST_F(SyzygyDialog, ClosingMidPassStopsAfterTheFileInHand)
{
    ASSERT_TRUE(writeTable(dir.file("KQvK.rtbw"), twoChunks));
    ASSERT_TRUE(writeTable(dir.file("KRvK.rtbw"), twoChunks));
    TB::tb_init(dir.path());
    StartGate gate;
    gate.install();
    auto dlg = std::make_unique<SyzygyInfoDlg>();
    button(*dlg, "checksumStartBtn")->click();
    ASSERT_TRUE(gate.waitReached());
    SyzygyInfoThread* pass = dlg->checksumThread();
    ASSERT_NE(pass, nullptr);
    // Opens the gate once the closing dialog has asked the pass to stop.
    std::thread opener([&gate, pass] {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pass->running && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
        gate.release();
    });
    dlg.reset();
    opener.join();
    EXPECT_EQ(SyzygyInfoThread::filesChecked, 1);
    // The mask keeps bits 1 to 3. The checked table has bits 1 and 2 set and bit 3 clear; the
    // table never reached has none of them.
    EXPECT_EQ(syzygyfiles::flagsOf("KQvK") & 0xE, 0x6);
    EXPECT_EQ(syzygyfiles::flagsOf("KRvK") & 0xE, 0);
}

// A sort order and a core count chosen in one dialog don't carry over: the next one starts sorted
// by column 1, ascending, with 2 in the spin box.
TEST_F(SyzygyDialog, ReopeningSortsByMenWithTwoThreads)
{
    ASSERT_TRUE(writeTable(dir.file("KQvKR.rtbw"), 64));
    TB::tb_init(dir.path());
    {
        SyzygyInfoDlg dlg;
        auto view = dlg.findChild<QTableView*>("tableView");
        view->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        // In character order 'v' comes after the capital letters, so KRvKR ranks above KRRvK and
        // is first when descending.
        EXPECT_EQ(dlg.tableModel()->data(dlg.tableModel()->index(0, 0), Qt::DisplayRole).toString(), "KRvKR");
        dlg.findChild<QSpinBox*>("checksumCoreSpinBox")->setValue(7);
    }
    SyzygyInfoDlg dlg;
    auto header = dlg.findChild<QTableView*>("tableView")->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(dlg.findChild<QSpinBox*>("checksumCoreSpinBox")->value(), 2);
    EgtbFileTableModel* model = dlg.tableModel();
    // A single four-man table brings in the whole set up to four men: 5 endgames with three men
    // and 30 with four. Ascending by men, the last row, 34, must show 4.
    ASSERT_EQ(model->rowCount(), 35);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "KBvK");
    EXPECT_EQ(model->data(model->index(34, 1), Qt::DisplayRole), QVariant(4));
}

// Event 35 (tables loaded): the new registry and its census show at once.
TEST_F(SyzygyDialog, TablebasesLoadedRefreshesTableAndCensus)
{
    // Opened before the files exist, so the 5 rows and "2 files" below can only come from a
    // refresh of the open dialog.
    SyzygyInfoDlg dlg;
    EXPECT_EQ(dlg.tableModel()->rowCount(), 0);
    ASSERT_TRUE(writeTable(dir.file("KQvK.rtbw"), 64));
    ASSERT_TRUE(writeTable(dir.file("KQvK.rtbz"), 64));
    TB::tb_init(dir.path());
    CustomEventMng::doEmitCustomEvent(CustomEventType::tablebasesLoaded, 0);
    ASSERT_TRUE(qvgtest::waitFor([&] { return info(dlg).contains("(2 files)"); })) << info(dlg).toStdString();
    EXPECT_EQ(dlg.tableModel()->rowCount(), 5);
}

}  // namespace
