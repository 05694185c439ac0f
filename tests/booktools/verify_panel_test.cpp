// The book verification panel: the path check, the engine list by
// configuration name, the start/stop button's four states, and a whole run
// with the scripted engine.
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextEdit>

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "booktools/dialog/booktooldlg.h"
#include "booktools/verify/bookverifier.h"
#include "booktools/verifypanel/bookverifywidget.h"
#include "common/settingsfixture.h"
#include "engine/analysers/analyser.h"
#include "uikit/paths/patheditwidget.h"
#include "verify_fixtures.h"

using namespace quorvel;

namespace {

// Key of the scripted configuration: the combo box carries it as item data and the settings store
// it, while the visible text is the full name, this key plus " (table)".
const char* const panelEngine = "qvg-verify-panel";

// Gives each test a scripted engine and a small real book, then drives the panel through its child
// widgets. They are looked up by object name, so a renamed widget shows up when the tests run, not
// when they compile.
class VerifyPanelTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // Counted before the skip below, because TearDown runs for a skipped test too and waits
        // until the pool is back to this number.
        playersBefore = playerMng.playerCount();
        polyglot = qvgtest::findProgram("polyglot");
        if (polyglot.empty()) GTEST_SKIP() << "program not installed: polyglot";
        table = dir.file("table.txt");
        std::ofstream(table) << "position *\ninfo depth 1 score cp 20 nodes 5 pv a2a3\nbestmove a2a3\nend\n";
        ASSERT_TRUE(verifytest::registerTableEngine(panelEngine, table, dir.file("engine.log")));
        book = verifytest::makeBook(polyglot, dir, "panel", verifytest::transpositionGames());
        ASSERT_FALSE(book.empty());
    }
    void TearDown() override
    {
        // The engines go first, while the base fixture's settings are still in place.
        verifytest::removeVerifyEngines(playersBefore);
        SettingsFixture::TearDown();
    }

    void setPath(BookVerifyWidget& panel, const std::string& path)
    {
        panel.findChild<PathEditWidget*>("inputPathEditWidget")->setPath(QString::fromStdString(path));
        // Called by hand so that the button and the message follow the new path at once. The
        // extension test counts exactly one message for both calls together.
        panel.setupUI();
    }
    QPushButton* button(BookVerifyWidget& panel) { return panel.findChild<QPushButton*>("processingBtn"); }
    void pickEngine(BookVerifyWidget& panel)
    {
        auto box = panel.findChild<QComboBox*>("engineComboBox");
        // findData gives -1 for an unknown name, which leaves the box without a selection and
        // fails the check below. That assertion returns from this helper alone; the calling test
        // goes on.
        box->setCurrentIndex(box->findData(QString(panelEngine)));
        ASSERT_GE(box->currentIndex(), 0);
    }

    std::string polyglot, table, book;
    size_t playersBefore = 0;
};

}  // namespace

TEST_F(VerifyPanelTest, ThePathNeedsAKnownExtension)
{
    BookVerifyWidget panel;
    QSignalSpy messages(&panel, &BookVerifyWidget::signalMessage);
    // Nothing here creates these files, so the extension decides, whatever the case of its
    // letters: BOOK.BIN passes.
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {{"/tmp/x/BOOK.BIN", true}, {"/tmp/x/a.zlv.db3", true}, {"/tmp/x/a.pgn", true},
                 {"/tmp/x/a.txt", false}, {"", false}};
    for (const auto& c : cases) {
        messages.clear();
        setPath(panel, c.path);
        EXPECT_EQ(button(panel)->isEnabled(), c.accepted) << c.path;
        ASSERT_EQ(messages.count(), 1);
        const QString text = messages.at(0).at(0).toString();
        // An empty path disables the button as a wrong one does, but its message is empty too.
        if (c.accepted || !*c.path) {
            EXPECT_TRUE(text.isEmpty()) << c.path;
        } else {
            EXPECT_EQ(text, "Error: input path must have extension .bin (Polyglot), .pgn, .epd (text) or .zlv.db3, "
                            ".epd.db3 (SQLite)");
            EXPECT_EQ(messages.at(0).at(1).value<MsgType>(), MsgType::error);
        }
    }
}

TEST_F(VerifyPanelTest, TheEngineListShowsFullNamesAndKeepsNames)
{
    // The saved name is read while the panel is constructed, so the key is set first. A name
    // without a configuration falls back to the first row.
    ini()->setValue("booktools/engineName", "qvg-verify-no-such-engine");
    {
        BookVerifyWidget panel;
        EXPECT_EQ(panel.findChild<QComboBox*>("engineComboBox")->currentIndex(), 0);
    }
    ini()->setValue("booktools/engineName", panelEngine);
    BookVerifyWidget panel;
    auto box = panel.findChild<QComboBox*>("engineComboBox");
    EXPECT_EQ(box->currentData().toString(), panelEngine);
    EXPECT_EQ(box->currentText(), QString(panelEngine) + " (table)");
}

TEST_F(VerifyPanelTest, FourClicksRunAbortResetAndRunAgain)
{
    auto panel = std::make_unique<BookVerifyWidget>();
    pickEngine(*panel);
    setPath(*panel, book);
    ASSERT_TRUE(button(*panel)->isEnabled());
    // The texts after each click: started, aborted, back to idle, started again.
    const char* const expected[] = {"Stop processing...", "Aborted!", "Start", "Stop processing..."};
    for (int click = 0; click < 4; ++click) {
        button(*panel)->click();
        EXPECT_EQ(button(*panel)->text(), expected[click]) << click;
        if (click == 1) {
            // The stopped worker ends and leaves the state aborted.
            ASSERT_TRUE(verifytest::waitUntil([&] { return !panel->isWorkerRunning(); }, 10000));
            // Delivers what the ended worker may have left queued for this thread; such a late
            // update must not replace the aborted text.
            QCoreApplication::processEvents();
            EXPECT_EQ(button(*panel)->text(), "Aborted!");
        }
    }
    // The fourth click left a run going, and the engine cannot be changed meanwhile.
    EXPECT_FALSE(panel->findChild<QComboBox*>("engineComboBox")->isEnabled());
    // Destroyed while running: it stops and waits for its worker.
    panel.reset();
}

TEST_F(VerifyPanelTest, AWholeRunEndsDoneWithItsReport)
{
    BookVerifyWidget panel;
    pickEngine(panel);
    setPath(panel, book);
    button(panel)->click();
    ASSERT_TRUE(verifytest::waitUntil([&] { return panel.state() == BookVerifyWidget::done; }, 60000));
    // The state may turn to done before the button's text follows, hence a second wait.
    ASSERT_TRUE(verifytest::waitUntil([&] { return button(panel)->text() == "Done"; }, 5000));
    const QString report = panel.findChild<QTextEdit*>("reportTextEdit")->toPlainText();
    // Nine positions have entries; the start position is walked but not evaluated, which leaves
    // eight.
    EXPECT_TRUE(report.contains("Evaluated: 8")) << report.toStdString();
    EXPECT_EQ(ini()->value("booktools/engineName").toString(), panelEngine);
    EXPECT_EQ(ini()->value("path/bookverify-input").toString(), QString::fromStdString(book));
    EXPECT_TRUE(panel.findChild<QComboBox*>("engineComboBox")->isEnabled());
}

TEST_F(VerifyPanelTest, TheBookToolsWindowBuildsThePanelButShowsOnlyItsNewTab)
{
    auto dlg = new BookToolDlg(nullptr);
    dlg->show();
    auto tabs = dlg->findChild<QTabWidget*>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 1);
    auto panel = dlg->findChild<BookVerifyWidget*>("bookVerifyWidget");
    ASSERT_NE(panel, nullptr);
    // The panel is a child of the window, yet no page of its tab widget.
    EXPECT_EQ(tabs->indexOf(panel), -1);
    EXPECT_FALSE(panel->isVisible());
    // Its constructor ran: the engine list is filled.
    EXPECT_GE(panel->findChild<QComboBox*>("engineComboBox")->findData(QString(panelEngine)), 0);
    delete dlg;
}
