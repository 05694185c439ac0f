// The preferences pages in front of the real main window (offscreen): the
// window follows each change at once.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <shared_mutex>

#include "common/formchild.h"
#include "app/dialogs/errordlg.h"
#include "app/window/mainwindow.h"
#include "board/item/boardg.h"
#include "board/scene/scenebasic.h"
#include "book/syzygy/syzygytablebase.h"
#include "busrecorder.h"
#include "common/jsonfile.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "common/uciprocess.h"
#include "game/mng/analysisgamemng.h"
#include "panels/eval/evaltablewidget.h"
#include "prefs/frame/setupdlg.h"
#include "uikit/paths/patheditwidget.h"
#include "windowfixture.h"

namespace {

// Works the controls of the whole preferences dialog over a running main window and checks what
// changes in the window, the application font, the settings file, the tablebase registry and the
// dialogs that follow. SetUp lets the window's first data load finish before the dialog is built,
// so later load events belong to the test. The tests reach controls by object name through
// child(). Font, tablebase path and settings file path are global to the process, so they are
// saved in SetUp and put back in TearDown.
class PagesLive : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        savedFont = QApplication::font();
        savedPath = quorvel::GameMng::getSyzygyPathForEngines();
        savedJson = gameMng.getJsonPath();
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        // Drops tables left by an earlier test, so that they do not count in this one.
        Tablebase::SyzygyTablebase::tb_free();
        main = std::make_unique<MainWindow>();
        // The window's own first load of books and tables ends first.
        bool loaded = false;
        // Connected before show(), so that a quick load is not missed.
        QObject::connect(main.get(), &BaseWindow::signalDataLoaded, main.get(), [&loaded] { loaded = true; });
        main->show();
        EXPECT_TRUE(windowtest::waitFor([&loaded] { return loaded; }, 20000));
        // The handler writes to a local variable of SetUp, so it has to be cut off before SetUp
        // returns; a later load would otherwise write to a dead variable.
        QObject::disconnect(main.get(), &BaseWindow::signalDataLoaded, main.get(), nullptr);
        // A static value that outlives each dialog; resetting it keeps the page of one test from
        // carrying over to the next.
        SetupDlg::lastItemIndex = -1;
        dlg = std::make_unique<SetupDlg>(main.get());
        dlg->show();
    }
    void TearDown() override
    {
        // The window is the dialog's parent and would delete it too, so the dialog has to go first
        // or it would be deleted twice.
        dlg.reset();
        if (main) main->waitForDataLoad();
        main.reset();
        QApplication::setFont(savedFont);
        quorvel::GameMng::setSyzygyPath(savedPath);
        gameMng.setJsonPath(savedJson);
        Tablebase::SyzygyTablebase::tb_free();
        bus.reset();
        WindowFixture::TearDown();
    }

    template <class T>
    T* child(const char* name)
    {
        T* found = dlg->findChild<T*>(QString::fromLatin1(name));
        // A wrong name is reported with the name itself, which points to the missing control.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<CustomEventMng> bus;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<SetupDlg> dlg;
    QFont savedFont;
    std::string savedPath, savedJson;
};

TEST_F(PagesLive, AppearanceReachesToolBarsDocksFontsBoardAndEvaluation)
{
    const QList<QToolBar*> bars = {windowtest::part<CustomToolBar>(main, "inoutToolBar"),
                                   windowtest::part<CustomToolBar>(main, "controlToolBar"),
                                   windowtest::part<CustomToolBar>(main, "toolToolBar")};
    child<QComboBox>("toolbarSizeComboBox")->setCurrentIndex(2);
    EXPECT_TRUE(windowtest::waitFor(
        [&] { return windowtest::part<CustomToolBar>(main, "toolToolBar")->iconSize() == QSize(64, 64); }, 5000));
    // The wait above watched one bar; the same change is then expected on all three without
    // further waiting.
    for (QToolBar* bar : bars) {
        EXPECT_EQ(bar->iconSize(), QSize(64, 64)) << bar->objectName().toStdString();
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    // The text was shown under the icons before, so this click turns it off and leaves icons only.
    child<QCheckBox>("toolbarTextCheckBox")->click();
    EXPECT_TRUE(windowtest::waitFor([&] {
        return windowtest::part<CustomToolBar>(main, "toolToolBar")->toolButtonStyle() == Qt::ToolButtonIconOnly;
    }));
    for (QToolBar* bar : bars) EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);

    child<QRadioButton>("dockRadioButton1")->click();
    // The first dock choice gives the corners to the left and right docks, the other one to the
    // top and bottom docks. Both are in force when the click returns, so no wait is needed.
    EXPECT_EQ(main->corner(Qt::TopLeftCorner), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main->corner(Qt::BottomRightCorner), Qt::RightDockWidgetArea);
    child<QRadioButton>("dockRadioButton0")->click();
    EXPECT_EQ(main->corner(Qt::TopLeftCorner), Qt::TopDockWidgetArea);
    EXPECT_EQ(main->corner(Qt::BottomRightCorner), Qt::BottomDockWidgetArea);

    child<QSpinBox>("appFontSizeSpinBox")->setValue(20);
    // The application font is set in pixels, while the evaluation table's font below is set in
    // points. In Qt, pixelSize() is -1 for a font sized in points, so the two cannot be swapped.
    EXPECT_EQ(QApplication::font().pixelSize(), 20);

    ASSERT_TRUE(windowtest::waitFor([&] { return main->mainScene() != nullptr; }, 10000));
    BoardG* board = main->mainScene()->getBoardG();
    ASSERT_NE(board, nullptr);
    // The indicator has to be hidden at first, or the later check would prove nothing.
    EXPECT_FALSE(board->isScoreIndicatorVisible());
    child<QComboBox>("scoreIndicatorComboBox")->setCurrentIndex(1);
    EXPECT_TRUE(windowtest::waitFor([&] { return board->isScoreIndicatorVisible(); }, 5000));

    auto* eval = main->findChild<EvalTableWidget*>();
    ASSERT_NE(eval, nullptr);
    auto* view = eval->findChild<QTableView*>("tableView");
    ASSERT_NE(view, nullptr);
    child<QSpinBox>("evalFontSizeSpinBox")->setValue(23);
    EXPECT_TRUE(windowtest::waitFor([&] { return view->font().pointSize() == 23; }, 5000));
}

TEST_F(PagesLive, TablebaseFolderRegistersTheTablesForEnginesAndAdjudication)
{
    QVG_REQUIRE_DATA("syzygy", syzygy);
    // Listens before the path is entered, so that the load event it causes is counted.
    windowtest::BusRecorder recorder;
    QLineEdit* edit = qvgtest::formChild<QLineEdit>(*child<PathEditWidget>("egtbPathEditWidget"), "lineEdit");
    edit->clear();
    // Typed key by key and ended with Return, so that the change runs through the same signals as
    // a user's input.
    QTest::keyClicks(edit, QString::fromStdString(syzygy));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(windowtest::waitFor([&] { return recorder.count(CustomEventType::tablebasesLoaded) == 1; }, 20000));
    EXPECT_TRUE(recorder.onGuiThread);
    const Json::Value root = qvgtest::readJsonFile(dir.file("quorvelmain.json"));
    EXPECT_EQ(root["endgames"]["syzygypath"].asString(), syzygy);
    {
        // A shared lock is enough for reading the registry.
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        // 35 tables with a WDL and a DTZ file each make 70, which agrees with the 35 that the
        // engine reports at the end.
        EXPECT_EQ(Tablebase::numWdl + Tablebase::numDtz, 70);
        EXPECT_EQ(Tablebase::syzygyPathString, syzygy);
    }

    // A second opening keeps the registry and its checksum results.
    Tablebase::SyzygyTablebase::updateChecksum("KQvK.rtbw", true);
    auto bits = [] {
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        for (const auto& info : Tablebase::syzygyInfoVec)
            if (info.name == "KQvK") return info.flags;
        return -1;
    };
    const int checked = bits();
    // The .rtbw file holds the WDL table, so the two WDL flags are expected: tested, and matching
    // its checksum.
    const int good = Tablebase::SyzygyWdlTested | Tablebase::SyzygyWdlMatched;
    EXPECT_EQ(checked & good, good);
    // Reset first, because a plain assignment would build the new dialog while the old one still
    // exists.
    dlg.reset();
    dlg = std::make_unique<SetupDlg>(main.get());
    main->waitForDataLoad();
    // The load has ended and waiting events are delivered before the count is read, so a second
    // load event would show up here.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.count(CustomEventType::tablebasesLoaded), 1);
    EXPECT_EQ(bits(), checked);

    // The engines get the folder through their Syzygy path option.
    QVG_REQUIRE_PROGRAM("stockfish", sf);
    const quorvel::Option option = gameMng.getOverrideOption("SyzygyPath", false);
    ASSERT_EQ(option.valueString, syzygy);
    qvgtest::UciPeer engine(sf);
    ASSERT_TRUE(engine.running());
    engine.send("uci");
    ASSERT_FALSE(engine.waitFor("uciok", 10000).empty());
    engine.send("setoption name " + std::string("SyzygyPath") + " value " + option.valueString);
    // UCI engines answer readyok after handling the earlier commands, so the report on the tables
    // is among the lines collected up to it.
    engine.send("isready");
    std::vector<std::string> lines;
    ASSERT_FALSE(engine.waitFor("readyok", 10000, &lines).empty());
    bool found = false;
    for (const std::string& line : lines) found = found || line == "info string Found 35 tablebases";
    EXPECT_TRUE(found);
}

TEST_F(PagesLive, InfoErrorsOpensTheErrorsDialogAfterThePreferencesClose)
{
    bool shown = false;
    bool settingsOpen = true;
    // The dialog stays owned by dlg after it closes, so its visibility can still be asked from the
    // callback.
    SetupDlg* settings = dlg.get();
    qvgtest::whenShown<ErrorDlg>([&](ErrorDlg* errors) {
        shown = true;
        // Starts as true, so the last check passes only if this ran and found the preferences
        // closed.
        settingsOpen = settings->isVisible();
        errors->reject();
    });
    child<QToolButton>("errorBtn")->click();
    EXPECT_TRUE(windowtest::waitFor([&] { return shown; }, 5000));
    EXPECT_FALSE(settingsOpen);
}

TEST_F(PagesLive, ViewEditDeleteOpensTheFilesDialogAfterThePreferencesClose)
{
    qvgtest::PromptRecorder recorder;
    QStringList opened;
    bool settingsOpen = true;
    SetupDlg* settings = dlg.get();
    // Answers each dialog with a rejection, so that none stays open and blocks the test.
    recorder.onDialog = [&](QDialog* dialog) {
        opened << QString(dialog->metaObject()->className());
        settingsOpen = settings->isVisible();
        return int(QDialog::Rejected);
    };
    child<QToolButton>("settingFileMngBtn")->click();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(windowtest::waitFor([&] { return !opened.isEmpty(); }, 5000));
    // Comparing the whole list also shows that no other dialog came up along the way.
    EXPECT_EQ(opened, QStringList{"SettingFileEditDlg"});
    EXPECT_FALSE(settingsOpen);
}

}  // namespace
