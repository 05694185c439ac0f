// The main window opens the preferences on its Settings action and on bus
// event 6, with the page whose title sorts first in front.
#include <QLabel>
#include <QStackedWidget>

#include <memory>

#include "app/window/mainwindow.h"
#include "common/formchild.h"
#include "common/modalanswer.h"
#include "prefs/frame/setupdlg.h"
#include "uikit/events/customeventmng.h"
#include "windowfixture.h"

namespace {

class PrefsTest : public windowtest::WindowFixture {};

// The dialog opens on its first page by title.
TEST_F(PrefsTest, SettingsActionAndEventSixOpenThePreferences)
{
    std::unique_ptr<CustomEventMng> bus;
    if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
    auto main = std::make_unique<MainWindow>();
    main->show();

    auto watch = [](QStringList& titles) {
        qvgtest::whenShown<SetupDlg>([&titles](SetupDlg* dlg) {
            titles << dlg->windowTitle() << qvgtest::formChild<QLabel>(*dlg, "titleLabel")->text();
            dlg->reject();
        });
    };
    QStringList byAction;
    watch(byAction);
    windowtest::part(main, "actionSettings")->trigger();
    EXPECT_EQ(byAction, (QStringList{ "Settings", "Appearance" }));

    QStringList byEvent;
    watch(byEvent);
    CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 0);
    EXPECT_TRUE(windowtest::waitFor([&byEvent] { return !byEvent.isEmpty(); }, 5000));
    EXPECT_EQ(byEvent, (QStringList{ "Settings", "Appearance" }));
    main->waitForDataLoad();
}

}  // namespace
