// The electronic-board panel over Qt's real BlueZ back end, BlueZ itself
// mocked on a private bus: adapters, scans, the board found by its exact
// name, its services, drops, failures and a powered-off adapter.
#include <QBluetoothDeviceDiscoveryAgent>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "common/guiapp.h"
#include "eboard/devicebase.h"
#include "eboard/eboardwidget.h"
#include "tests/eboard/bluezbus.h"

namespace {

using Line = std::pair<QString, MsgType>;

// Clicks the real EBoardWidget while commands to a mocked BlueZ add, drop or remove adapters and
// boards, then checks the panel's messages, its button and the D-Bus calls the mock logged. SetUp
// brings up the bus, startBluez puts the mock and its adapters on it, and makePanel comes after
// that in order to find them. Messages gather in lines in order of arrival, and the waiting
// helpers run the Qt event loop until a text or a state appears. clickWithTimeout sets how long a
// scan lasts, which has to leave room for the commands sent meanwhile.
const char* const batteryLine =
    "serviceDiscovered discovered. Battery Service {0000180f-0000-1000-8000-00805f9b34fb}";

class EBoardPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        if (!qvgtest::BluezBus::available()) GTEST_SKIP() << "dbus-daemon or python3-dbusmock missing";
        // The first call of bus() starts the daemon and sets the system bus address. It has to
        // come before the panel, because Qt keeps the first system bus connection it opens.
        ASSERT_TRUE(bus().busUp());
    }

    static qvgtest::BluezBus& bus() { return qvgtest::BluezBus::instance(); }

    // With 0 there is BlueZ but no adapter; with 2 there are hci0 and hci1, named host0 and host1.
    // A failed ASSERT in here leaves only this helper, not the test that called it.
    void startBluez(int adapters)
    {
        ASSERT_TRUE(bus().startMock());
        for (int i = 0; i < adapters; i++) {
            ASSERT_TRUE(bus().run({"adapter", QStringLiteral("hci%1").arg(i), QStringLiteral("host%1").arg(i)}));
        }
    }

    // The connection is made after the constructor has run, so lines misses what the panel reports
    // while it is built. Tests read that from the info label.
    void makePanel()
    {
        panel = std::make_unique<EBoardWidget>();
        QObject::connect(panel.get(), &EBoardWidget::signalMessage,
                         [this](const QString& text, MsgType type) { lines.emplace_back(text, type); });
    }

    QToolButton* button() const { return panel->findChild<QToolButton*>("connectBtn"); }
    QLabel* info() const { return panel->findChild<QLabel*>("infoLabel"); }
    void click() { QTest::mouseClick(button(), Qt::LeftButton); }

    // A click whose scan runs for the given time: the first click builds the
    // device object with its default timeout, a second one restarts the scan.
    void clickWithTimeout(int ms)
    {
        // device() is null until the first click.
        if (!panel->device()) click();
        panel->device()->discoveryTimeoutMs = ms;
        click();
    }

    // Matches the whole text in any line so far, old ones included. A test that waits for a text a
    // second time must clear lines first.
    bool waitForLine(const QString& text, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return hasLine(text); }, ms);
    }
    bool hasLine(const QString& text) const
    {
        for (const Line& line : lines) {
            if (line.first == text) return true;
        }
        return false;
    }
    // The lines from the last "Scanning for devices..." on.
    std::vector<Line> lastScanLines() const
    {
        // Starts at the end, so without a scan line the result is empty. Each later scan line
        // moves the start on, which skips the short first scan of clickWithTimeout.
        auto from = lines.end();
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            if (it->first == "Scanning for devices...") from = it;
        }
        return {from, lines.end()};
    }
    bool discovering(const QString& adapter)
    {
        QString out;
        // The script prints a Python bool, hence "True". A script that fails counts as not
        // discovering.
        return bus().run({"discovering", adapter}, &out) && out == "True";
    }
    QStringList deviceCalls(const QString& address)
    {
        QString out;
        // Looks at hci0 only. If the script fails, the list is empty.
        bus().run({"calls", "hci0", address}, &out);
        return out.split(' ', Qt::SkipEmptyParts);
    }
    // Needs a click before it, as device() must exist. A scan goes on after a board is connected,
    // so this usually waits for the scan's timeout; the 40 s must be longer than that.
    bool waitForScanEnd(int ms = 40000)
    {
        return QTest::qWaitFor([&] { return !panel->device()->isScanning(); }, ms);
    }

    std::unique_ptr<EBoardWidget> panel;
    std::vector<Line> lines;
};

TEST_F(EBoardPanel, WithoutBluezOrAdapterTheClickSaysWhy)
{
    // No BlueZ on the bus at all.
    makePanel();
    EXPECT_TRUE(panel->findChild<QWidget*>("localAdapterWidget")->isHidden());
    // Shown before any click: the panel looks for adapters while it is built.
    EXPECT_EQ(info()->text(), "Error: Local Bluetooth adapter is not found!");
    click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasLine("Writing or reading from the device resulted in an error."); },
                                10000));
    // Gives a late message time to arrive, so the checks below prove that the error has the last
    // word and no scan text replaces it.
    QTest::qWait(200);
    EXPECT_EQ(info()->text(), "Writing or reading from the device resulted in an error.");
    EXPECT_NE(lines.back().first, "Scanning for devices...");
    EXPECT_EQ(lines.back().second, MsgType::error);
    EXPECT_EQ(button()->text(), "Connect");
}

TEST_F(EBoardPanel, BluezWithoutAdapterIsNoAdapter)
{
    startBluez(0);
    makePanel();
    EXPECT_TRUE(panel->findChild<QWidget*>("localAdapterWidget")->isHidden());
    EXPECT_EQ(info()->text(), "Error: Local Bluetooth adapter is not found!");
    click();
    ASSERT_TRUE(waitForLine("Writing or reading from the device resulted in an error.", 10000));
    QTest::qWait(200);
    EXPECT_EQ(info()->text(), "Writing or reading from the device resulted in an error.");
    EXPECT_EQ(button()->text(), "Connect");
    // The error comes without BlueZ ever having been asked to scan.
    EXPECT_EQ(bus().callCount("StartDiscovery"), 0);
}

TEST_F(EBoardPanel, OneAdapterHidesTheChoiceAndScansOnIt)
{
    startBluez(1);
    makePanel();
    EXPECT_TRUE(panel->findChild<QWidget*>("localAdapterWidget")->isHidden());
    EXPECT_TRUE(lines.empty());
    click();
    // Button and label change within the click itself, before BlueZ has answered.
    EXPECT_EQ(button()->text(), "Searching...");
    EXPECT_EQ(info()->text(), "Scanning for devices...");
    // Polled, because the request travels over the bus and takes effect later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return discovering("hci0"); }, 10000));
}

TEST_F(EBoardPanel, TwoAdaptersOfferAChoiceAndScanOnTheChosenOne)
{
    startBluez(2);
    makePanel();
    auto* row = panel->findChild<QWidget*>("localAdapterWidget");
    EXPECT_FALSE(row->isHidden());
    auto* adapters = panel->findChild<QComboBox*>("adapterComboBox");
    ASSERT_EQ(adapters->count(), 2);
    // The first adapter is labelled "Default", the next one by its position, counted from 1, each
    // followed by its address.
    EXPECT_EQ(adapters->itemText(0), "Default 00:01:02:03:04:05");
    EXPECT_EQ(adapters->itemText(1), "2 01:02:03:04:05:06");
    EXPECT_EQ(adapters->currentIndex(), 0);
    adapters->setCurrentIndex(1);
    click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return discovering("hci1"); }, 10000));
    // Only the chosen adapter scans; the default one stays idle.
    EXPECT_FALSE(discovering("hci0"));
}

TEST_F(EBoardPanel, ConnectsToTheBoardNamedExactlyAndListsItsServices)
{
    startBluez(1);
    makePanel();
    // 10 s, because each mock command below starts a Python process while the scan has to keep
    // running.
    clickWithTimeout(10000);
    EXPECT_EQ(button()->text(), "Searching...");
    // Boards that come into range while the scan runs.
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:01", "chessup"}));
    // Differs from the board before it only in upper and lower case, and this is the one to be
    // connected.
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:02", "ChessUp"}));
    ASSERT_TRUE(bus().run({"service", "hci0", "AA:BB:CC:DD:EE:02", "0000180f-0000-1000-8000-00805f9b34fb"}));
    ASSERT_TRUE(bus().run({"service", "hci0", "AA:BB:CC:DD:EE:02", "6e400001-b5a3-f393-e0a9-e50e24dcca9e"}));
    ASSERT_TRUE(waitForLine(batteryLine));
    // Qt has a name for the standard battery service but none for this UUID, which leaves two
    // spaces in the text.
    ASSERT_TRUE(waitForLine("serviceDiscovered discovered.  {6e400001-b5a3-f393-e0a9-e50e24dcca9e}"));

    const std::vector<Line> expected = {
        {"Scanning for devices...", MsgType::success},
        {"An eboard found. Connecting...", MsgType::info},
        {"Controller connected. Search services...", MsgType::success},
    };
    const std::vector<Line> seen = lastScanLines();
    // Three fixed lines and at least one for each of the two services. The order of the services
    // is left open, so the lines after the third are checked by type only.
    ASSERT_GE(seen.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(seen[i], expected[i]) << i;
    for (size_t i = expected.size(); i < seen.size(); i++) EXPECT_EQ(seen[i].second, MsgType::success);

    EXPECT_EQ(bus().callCount("Connect"), 1);
    EXPECT_TRUE(deviceCalls("AA:BB:CC:DD:EE:02").contains("Connect"));
    EXPECT_FALSE(deviceCalls("AA:BB:CC:DD:EE:01").contains("Connect"));
    // The link is up, but the scan still runs: the button turns to "Connected" only when the scan
    // ends.
    EXPECT_EQ(button()->text(), "Searching...");
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(button()->text(), "Connected");
    EXPECT_FALSE(hasLine("No eboard found."));
}

TEST_F(EBoardPanel, OfTwoBoardsOnlyTheFirstIsConnected)
{
    startBluez(1);
    makePanel();
    clickWithTimeout(8000);
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:03", "ChessUp"}));
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:04", "ChessUp"}));
    ASSERT_TRUE(waitForLine("Controller connected. Search services..."));
    // The scan is left to run out, so the second board has had its chance before the counts are
    // taken.
    ASSERT_TRUE(waitForScanEnd());
    int found = 0;
    for (const Line& line : lines) found += line.first == "An eboard found. Connecting...";
    EXPECT_EQ(found, 1);
    EXPECT_EQ(bus().callCount("Connect"), 1);
}

TEST_F(EBoardPanel, ADropFreesTheButtonAndTheNextClickConnectsAgain)
{
    startBluez(1);
    makePanel();
    clickWithTimeout(6000);
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:05", "ChessUp"}));
    ASSERT_TRUE(waitForLine("Controller connected. Search services..."));
    // The button reads "Connected" only from here on, so the drop comes after this.
    ASSERT_TRUE(waitForScanEnd());
    ASSERT_EQ(button()->text(), "Connected");

    ASSERT_TRUE(bus().run({"drop", "hci0", "AA:BB:CC:DD:EE:05"}));
    ASSERT_TRUE(waitForLine("LowEnergy controller disconnected"));
    EXPECT_EQ(info()->text(), "LowEnergy controller disconnected");
    EXPECT_EQ(button()->text(), "Connect");
    EXPECT_FALSE(panel->device()->isConnected());

    // Otherwise the wait below would find the line of the first connection.
    lines.clear();
    click();
    // The mock's log keeps the first call, so the second connection makes 2. A dropped board is
    // still known to the mock and is found again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus().callCount("Connect") == 2; }, 20000));
    ASSERT_TRUE(waitForLine("Controller connected. Search services..."));

    // Dropped again and gone: the next scan says so.
    ASSERT_TRUE(waitForScanEnd());
    ASSERT_TRUE(bus().run({"drop", "hci0", "AA:BB:CC:DD:EE:05"}));
    ASSERT_TRUE(waitForLine("LowEnergy controller disconnected"));
    // Now the board is removed as well, so the next scan has nothing to find. The 6 s timeout set
    // earlier still holds for it.
    ASSERT_TRUE(bus().run({"remove", "hci0", "AA:BB:CC:DD:EE:05"}));
    lines.clear();
    click();
    ASSERT_TRUE(waitForLine("No eboard found."));
    EXPECT_EQ(lines.back(), Line("No eboard found.", MsgType::info));
    EXPECT_EQ(button()->text(), "Connect");
}

TEST_F(EBoardPanel, AFailedConnectionIsReportedAndTriedAgain)
{
    startBluez(1);
    makePanel();
    clickWithTimeout(6000);
    // The extra "fail" makes the mock refuse the connection.
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:06", "ChessUp", "fail"}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const Line& line : lines) {
                // Only the start of the text is compared, since the reason follows it; waitForLine
                // wants the whole text.
                if (line.first.startsWith("LowEnergy controller error: ")) return true;
            }
            return false;
        },
        20000));
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(button()->text(), "Connect");
    EXPECT_FALSE(panel->device()->isConnected());
    // There may have been more than one attempt by now, so the count after the next click is
    // compared with this one and not with a fixed number.
    const int tries = bus().callCount("Connect");
    EXPECT_GE(tries, 1);
    click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bus().callCount("Connect") > tries; }, 20000));
}

TEST_F(EBoardPanel, APoweredOffAdapterIsReportedInRed)
{
    startBluez(1);
    // Switched off before the panel is built. The adapter still exists, so the message differs
    // from the one for a missing adapter.
    ASSERT_TRUE(bus().run({"poweroff", "hci0"}));
    makePanel();
    click();
    ASSERT_TRUE(waitForLine("The Bluetooth adaptor is powered off.", 10000));
    QTest::qWait(200);
    EXPECT_EQ(info()->text(), "The Bluetooth adaptor is powered off.");
    EXPECT_EQ(lines.back().second, MsgType::error);
    EXPECT_EQ(button()->text(), "Connect");
}

TEST_F(EBoardPanel, NoBoardInTimeSaysSo)
{
    startBluez(1);
    makePanel();
    // 1.5 s and no device on the mock, so the scan ends empty.
    clickWithTimeout(1500);
    ASSERT_TRUE(waitForLine("No eboard found."));
    EXPECT_EQ(lines.back(), Line("No eboard found.", MsgType::info));
    EXPECT_EQ(button()->text(), "Connect");
}

TEST_F(EBoardPanel, ASecondClickReplacesTheScan)
{
    startBluez(1);
    makePanel();
    click();
    // The first scan has to reach BlueZ before the second click, or the count of 2 below would not
    // tell the two scans apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus().callCount("StartDiscovery") == 1; }, 10000));
    // A QPointer turns null when its object is deleted, which shows that the old agent is gone and
    // not merely stopped.
    QPointer<QBluetoothDeviceDiscoveryAgent> first =
        panel->device()->findChild<QBluetoothDeviceDiscoveryAgent*>();
    ASSERT_TRUE(first);
    click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bus().callCount("StartDiscovery") == 2; }, 10000));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(panel->device()->findChildren<QBluetoothDeviceDiscoveryAgent*>().size(), 1);
}

TEST_F(EBoardPanel, DeletingThePanelDisconnectsTheBoard)
{
    startBluez(1);
    makePanel();
    clickWithTimeout(6000);
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:07", "ChessUp"}));
    ASSERT_TRUE(waitForLine("Controller connected. Search services..."));
    panel.reset();
    // The call may reach the mock only after the panel is gone, so the wait uses the bus alone and
    // must not touch the panel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bus().callCount("Disconnect") >= 1; }, 10000));
}

// An adapter unplugged after the panel listed it: the click on it says so;
// one unplugged while a board is connected ends the link and the scan, and
// the button offers to connect again.
TEST_F(EBoardPanel, AnUnpluggedAdapterIsReportedAndFreesTheButton)
{
    startBluez(2);
    makePanel();
    auto* adapters = panel->findChild<QComboBox*>("adapterComboBox");
    // Unplugged after the panel filled its list, so the box still offers hci1.
    ASSERT_TRUE(bus().run({"unplug", "hci1"}));
    adapters->setCurrentIndex(1);
    click();
    ASSERT_TRUE(waitForLine("Error: Local Bluetooth adapter is not found!", 10000));
    EXPECT_EQ(lines.back().second, MsgType::error);
    EXPECT_EQ(button()->text(), "Connect");

    adapters->setCurrentIndex(0);
    // With a 60 s scan, an end within the 20 s allowed below can only be the work of the
    // unplugging.
    clickWithTimeout(60000);
    ASSERT_TRUE(bus().run({"device", "hci0", "AA:BB:CC:DD:EE:08", "ChessUp"}));
    ASSERT_TRUE(waitForLine("Controller connected. Search services..."));
    // The messages of the first connection go, so the disconnect line has to come from the
    // unplugging.
    lines.clear();
    ASSERT_TRUE(bus().run({"unplug", "hci0"}));
    ASSERT_TRUE(waitForLine("LowEnergy controller disconnected"));
    // The scan's own end comes long before its 60 s.
    ASSERT_TRUE(waitForScanEnd(20000));
    EXPECT_FALSE(panel->device()->isConnected());
    EXPECT_EQ(button()->text(), "Connect");
}

}  // namespace
