// The crash dialog: its file list, the folder link it opens, the quit request
// it posts while staying open, and the close button that only closes it.
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/windowdialogs/crashdlg.h"
#include "common/formchild.h"
#include "common/guiapp.h"
#include "common/modalanswer.h"
#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"

namespace {

// Clicks the buttons of CrashDlg and catches what leaves the dialog in two recorder objects, one
// for URLs opened through QDesktopServices and one for events sent through CustomEventMng. The
// recorders are locals of their tests, so each is registered before the click and taken off again
// before it goes out of scope. The fixture saves and restores the global mainConfigPath, which one
// test changes.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class BusRecorder : public QObject {
    Q_OBJECT
public:
    QList<CustomEvent> events;
public slots:
    void onCustomEvent(CustomEvent event) { events << event; }
};

class CrashDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        savedConfigPath = mainConfigPath;
    }
    void TearDown() override { mainConfigPath = savedConfigPath; }

    QString savedConfigPath;
};

TEST_F(CrashDlgTest, ListsTheFilesToCheck)
{
    CrashDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Crash detected");
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "helpLabel")->text().startsWith("- QuorvelGUI.ini: general setup info\n"));
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "helpLabel")->text().contains("- quorvelplaying.json: current tournament records\n"));
}

TEST_F(CrashDlgTest, FolderButtonOpensTheConfigurationFolderOnly)
{
    UrlRecorder recorder;
    // Qt now passes file URLs to the slot named "open" instead of starting a file manager. The
    // slot is found by its name.
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    CrashDlg dialog;
    dialog.show();

    // Set after the dialog was built, so the button has to read the path at the click.
    mainConfigPath = "/tmp/qvg-crash-config/";
    qvgtest::formChild<QPushButton>(dialog, "visitCfgFolderBtn")->click();
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first(), QUrl::fromLocalFile("/tmp/qvg-crash-config/"));
    EXPECT_TRUE(dialog.isVisible());

    // With an empty path the click opens nothing, and the count stays at 1.
    mainConfigPath.clear();
    qvgtest::formChild<QPushButton>(dialog, "visitCfgFolderBtn")->click();
    EXPECT_EQ(recorder.urls.size(), 1);
    QDesktopServices::unsetUrlHandler("file");
}

TEST_F(CrashDlgTest, RestartAsksToQuitAndStaysOpenCloseOnlyCloses)
{
    BusRecorder recorder;
    CustomEventMng::doConnect(&recorder);
    CrashDlg dialog;
    dialog.show();

    qvgtest::formChild<QPushButton>(dialog, "restartBtn")->click();
    // The event arrives through the event loop, so the test waits for it; the assertion also
    // guards the first() calls below.
    ASSERT_TRUE(qvgtest::waitFor([&] { return !recorder.events.isEmpty(); }));
    EXPECT_EQ(recorder.events.first().type, CustomEventType::quitApplication);
    EXPECT_EQ(recorder.events.first().value, 0);
    EXPECT_TRUE(dialog.isVisible());

    qvgtest::formChild<QPushButton>(dialog, "closeBtn")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Leaves time for a late second event, without which the count below could pass too early.
    qvgtest::spin(50);
    EXPECT_EQ(recorder.events.size(), 1);
    CustomEventMng::removeConnect(&recorder);
}

}  // namespace

#include "crashdlg_test.moc"
