// The main window's Syzygy Info action and its configuration files dialog
// on event 38; deleting files there with a game against Stockfish playing
// stops the engines first, and nothing writes the deleted files again.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <csignal>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>

#include <signal.h>

#include "../app/childprocess.h"
#include "app/window/mainwindow.h"
#include "board/scene/scene.h"
#include "book/syzygy/syzygytablebase.h"
#include "common/promptrecorder.h"
#include "common/testdata.h"
#include "engine/configs/configmng.h"
#include "game/model/game.h"
#include "prefs/files/settingfileeditdlg.h"
#include "prefs/syzygy/syzygyinfodlg.h"
#include "uikit/events/customeventmng.h"
#include "windowfixture.h"

namespace {

using windowtest::waitFor;

// The files dialog is tested in two ways. Inside the test process a MainWindow is driven with the
// exit function replaced by a recorder, so the state after the "end" of the program can still be
// looked at. In a process of its own, the helper takes the real exit, and its output, status,
// files and engine ids are judged from outside. The fixture changes shared state, namely the exit
// function, the event manager and the tables, and TearDown puts it back once the window has gone.
class SyzygyWindow : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Cleared before the window is built and again after it has gone, so no value left by
        // another test is met here.
        closingStarted = false;
        // When a manager exists already, bus stays empty and its reset in TearDown leaves the
        // other one alone.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        savedExit = SettingFileEditDlg::exitFunction;
        // The function refers to this fixture, which is why TearDown has to restore the saved one
        // before the fixture dies.
        SettingFileEditDlg::exitFunction = [this](int status) { exits.push_back(status); };
        main = std::make_unique<MainWindow>();
        main->show();
    }
    void TearDown() override
    {
        // Loading has to be over before the window it belongs to is destroyed.
        main->waitForDataLoad();
        main.reset();
        Tablebase::SyzygyTablebase::tb_init("<empty>");
        SettingFileEditDlg::exitFunction = savedExit;
        closingStarted = false;
        bus.reset();
        WindowFixture::TearDown();
    }

    std::unique_ptr<CustomEventMng> bus;
    std::unique_ptr<MainWindow> main;
    std::function<void(int)> savedExit;
    std::vector<int> exits;
};

TEST_F(SyzygyWindow, SyzygyInfoFromTheToolsMenu)
{
    QVG_REQUIRE_DATA("syzygy", folder);
    main->waitForDataLoad();
    Tablebase::SyzygyTablebase::tb_init(folder);
    QAction* action = windowtest::part(main, "actionSyzygyInfo");
    EXPECT_TRUE(action->isEnabled());
    qvgtest::PromptRecorder prompts;
    QString census;
    // The label is read while the dialog still exists; the answer then closes it.
    prompts.onDialog = [&census](QDialog* dialog) {
        if (auto dlg = qobject_cast<SyzygyInfoDlg*>(dialog)) census = dlg->findChild<QLabel*>("infoLabel")->text();
        return int(QDialog::Rejected);
    };
    action->trigger();
    // Three men give 5 endgames, a king and one piece against a king. Four men give 15 with both
    // pieces on one side and 15 with one on each: 5 + 15 + 15 = 35. Each has a WDL and a DTZ file,
    // hence 70.
    EXPECT_EQ(census.toStdString(), "Total endgames: 35 (70 files), men: 4<br/>Missing: 0 file");
}

TEST_F(SyzygyWindow, DeletingWithAStockfishGamePlaying)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    auto config = new quorvel::Config();
    // The game text below names this configuration for White and for Black, so one entry gives two
    // engine processes.
    config->name = config->fullName = "syzygy52-sf";
    config->protocol = quorvel::Protocol::uci;
    config->command = stockfish;
    config->detailsPending = false;
    ASSERT_TRUE(quorvel::configMng.insert(config, true));
    main->waitForDataLoad();

    Scene* scene = main->_tabNew(quorvel::ChessVariant::standard, nullptr, true);
    ASSERT_NE(scene, nullptr);
    scene->createGame(quorvel::ChessVariant::standard, SceneBasic::createFromPgnText,
                      "[White \"syzygy52-sf\"]\n[Black \"syzygy52-sf\"]\n\n*\n", quorvel::GameType::normal, -1);
    quorvel::Game* game = scene->getGame();
    ASSERT_NE(game, nullptr);
    // The board starts the game itself; both sides' engines then run.
    ASSERT_TRUE(waitFor([] { return windowtest::childProcesses().size() >= 2; }, 20000)) << "Stockfish did not start";

    const std::vector<int> playing = windowtest::childProcesses();
    const QString layout = getConfigFilePath(LayoutFile), mainJson = getConfigFilePath(MainJson);
    // Both files are written here so that the dialog has something to delete, whatever was saved
    // before. The streams close at once.
    std::ofstream(layout.toStdString()) << "layout";
    std::ofstream(mainJson.toStdString()) << "{}";
    qvgtest::PromptRecorder prompts;
    bool shown = false;
    // Has to be set before the event is sent. The click on delBtn runs the deletion while the
    // dialog is still open, and the question it asks is counted by the same recorder.
    prompts.onDialog = [&shown](QDialog* dialog) {
        auto dlg = qobject_cast<SettingFileEditDlg*>(dialog);
        if (!dlg) return int(QDialog::Rejected);
        shown = true;
        dlg->findChild<QCheckBox*>("layoutFileCheckBox")->setChecked(true);
        dlg->findChild<QCheckBox*>("jsonGameMngCheckBox")->setChecked(true);
        dlg->findChild<QPushButton*>("delBtn")->click();
        return int(QDialog::Rejected);
    };
    CustomEventMng::doEmitCustomEvent(CustomEventType::showConfigFilesDialog, 0);
    // The replaced exit function returns, so the test goes on from here with the window still
    // alive.
    ASSERT_TRUE(waitFor([&] { return !exits.empty(); }, 20000));
    EXPECT_TRUE(shown);
    // Compares the whole list: a second call of the exit function would give two entries and fail.
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(prompts.count(prompts::Kind::question), 1);
    EXPECT_TRUE(windowtest::childProcesses().empty());
    // Runs only if a child is left, and names it by its command line to make the failure readable.
    for (int child : windowtest::childProcesses()) {
        std::ifstream cmd("/proc/" + std::to_string(child) + "/cmdline");
        std::string text;
        std::getline(cmd, text);
        ADD_FAILURE() << "child " << child << ": " << text << " playing " << ::testing::PrintToString(playing);
    }
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_FALSE(QFile::exists(mainJson));
    // The game's ticks, the managers and the window write nothing more (a
    // layout save asked for by the window's resizing comes 1 s later).
    CustomEventMng::doEmitCustomEvent(CustomEventType::windowResized, 0);
    // The condition is never true, so this is a plain wait of 1.5 s, longer than the delay of the
    // layout save.
    waitFor([] { return false; }, 1500);
    EXPECT_FALSE(QFile::exists(layout)) << "layout";
    EXPECT_FALSE(QFile::exists(mainJson)) << "main";
    quorvel::configMng.remove("syzygy52-sf");
}

// The real program with Stockfish playing, ended by the files dialog with
// its own exit: status 0, both files gone, the settings kept, no engine left.
TEST(SyzygyConfigFilesProcess, DeletingEndsTheProgramWithNoEngineLeft)
{
    QVG_REQUIRE_PROGRAM("stockfish", stockfish);
    qvgtest::TempDir home;
    const std::string config = home.file("conf") + "/";
    const auto r = apptest::runChild(qvgtest::builtFile(QVG_CONFIGFILES_HELPER), {"-configpath", config, "-engine", stockfish}, "",
                                     {{"QT_QPA_PLATFORM", "offscreen"}, {"HOME", home.path()},
                                      {"XDG_CONFIG_HOME", home.file("cfg")}},
                                     60000);
    ASSERT_FALSE(r.timedOut);
    // The helper returns 3 without engines and 4 when the dialog came back, so 0 stands for the
    // program's own exit.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const size_t at = r.out.find("engines:");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Skips the 8 characters of "engines:". For "engines: 41 42" at position 0 the line break is
    // at 14, and 14 - 0 - 8 = 6 characters remain, " 41 42".
    std::istringstream line(r.out.substr(at + 8, r.out.find('\n', at) - at - 8));
    std::vector<int> engines;
    for (int pid = 0; line >> pid;) engines.push_back(pid);
    ASSERT_EQ(engines.size(), 2u) << r.out;
    // Signal 0 sends nothing and only asks whether the process exists; ESRCH is the answer for one
    // that is gone. An error of another kind does not pass.
    for (int pid : engines) EXPECT_TRUE(::kill(pid, 0) == -1 && errno == ESRCH) << "engine " << pid << " left";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(config + "quorvellayout.dat")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(config + "quorvelmain.json")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(config + "QuorvelGUI.ini")));
}

}  // namespace
