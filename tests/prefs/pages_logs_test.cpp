// The logs page's buttons: the configuration files dialog and the errors
// dialog are asked for only after the preferences have closed; the folder
// button hands the configuration folder to the desktop.
#include <QDesktopServices>
#include <QToolButton>
#include <QUrl>

#include "pages_fixture.h"
#include "prefs/frame/setupdlg.h"
#include "prefs/pages/setuplogwidget.h"
#include "uikit/config/configpath.h"

namespace {

// Clicks the buttons of the logs page and records what leaves it: bus events through the fixture's
// takeEvents, and opened addresses through an object registered as the desktop's handler for file
// URLs. One test runs the page inside a whole SetupDlg, because it checks that the dialog is
// already hidden when the event arrives; the other needs the page alone. Around both tests the
// global mainConfigPath is saved and put back.
class PagesUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class PagesLogs : public pagestest::PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        savedConfigPath = mainConfigPath;
    }
    void TearDown() override
    {
        mainConfigPath = savedConfigPath;
        PagesFixture::TearDown();
    }
    QString savedConfigPath;
};

TEST_F(PagesLogs, DialogButtonsCloseThePreferencesFirst)
{
    const std::pair<const char*, int> buttons[] = {{"settingFileMngBtn", CustomEventType::showConfigFilesDialog},
                                                   {"errorBtn", CustomEventType::showErrorDialog}};
    for (const auto& entry : buttons) {
        const char* button = entry.first;
        const int event = entry.second;
        SCOPED_TRACE(button);
        SetupDlg dlg;
        dlg.show();
        // Starts as true, so an event that never arrives fails the check just like one sent while
        // the dialog is still visible.
        bool openWhenAsked = true;
        // Declared after dlg and openWhenAsked and so destroyed before them, which ends the
        // connection while the lambda's references are still valid.
        QObject probe;
        QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &probe,
                         [&](CustomEvent e) {
                             if (e.type == event) openWhenAsked = dlg.isVisible();
                         });
        dlg.findChild<QToolButton*>(button)->click();
        EXPECT_EQ(takeEvents(), std::vector<int>{event});
        EXPECT_FALSE(openWhenAsked);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST_F(PagesLogs, FolderButtonShowsTheConfigurationFolder)
{
    PagesUrlRecorder recorder;
    // The slot is called by its name through the meta-object, so renaming open would break this
    // only at run time.
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    SetupLogWidget page;
    page.show();
    mainConfigPath = QString::fromStdString(dir.path()) + "/";
    page.findChild<QToolButton*>("openCfgFolderBtn")->click();
    mainConfigPath.clear();
    page.findChild<QToolButton*>("openCfgFolderBtn")->click();   // no folder: nothing
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first(), QUrl::fromLocalFile(QString::fromStdString(dir.path()) + "/"));
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(takeEvents().empty());
}

}  // namespace

#include "pages_logs_test.moc"
