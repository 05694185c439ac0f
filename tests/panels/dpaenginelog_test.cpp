// The analysis pool's log: lines posted from engine threads, engines of one
// name told apart, the notice line, and no tie to the main game.
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>
#include <thread>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "panels/enginelog/dpaenginelogwidget.h"
#include "panels/enginelog/enginelogwidget.h"
#include "uikit/events/customeventmng.h"

namespace {

using quorvel::EngineLog;
using quorvel::LogType;

// The panel is built after the base SetUp and destroyed before the base TearDown, so it lives
// wholly inside what the base fixture prepares.
class DpaEngineLogTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        panel = std::make_unique<DPAEngineLogWidget>();
        panel->resize(540, 300);
        // A log view that is hidden drops the lines it is given, so the panel must be shown before
        // a test posts to it.
        panel->show();
    }
    void TearDown() override
    {
        panel.reset();
        SettingsFixture::TearDown();
    }
    // findChild gives null when no child has this type and object name, so the tests assert the
    // result before they use it.
    PlainTextLog* view() const { return panel->findChild<PlainTextLog*>("plainTextEdit"); }
    QLabel* info() const { return panel->findChild<QLabel*>("infoLabel"); }
    std::unique_ptr<DPAEngineLogWidget> panel;
};

TEST_F(DpaEngineLogTest, EnginesOfOneNamePostingFromTheirThreadsAreToldApart)
{
    ASSERT_NE(view(), nullptr);
    // Both records carry the same name; only the last argument differs, 0 here and 1 below, and it
    // becomes the suffix in "Stockfish-0" and "Stockfish-1".
    std::thread first([&] { emit panel->signalLog(EngineLog("Stockfish", "bestmove e2e4", LogType::received), true, 0); });
    std::thread second([&] { emit panel->signalLog(EngineLog("Stockfish", "bestmove d2d4", LogType::received), true, 1); });
    first.join();
    second.join();
    // Joining proves only that both emits have returned. The records are handled later in this
    // thread, so the test waits for the count to reach 2. The threads may post in either order,
    // hence the checks with contains.
    ASSERT_TRUE(qvgtest::waitFor([&] { return view()->handledCount() >= 2; }));
    const QString text = view()->toPlainText();
    EXPECT_TRUE(text.contains("Stockfish-0 > bestmove e2e4")) << text.toStdString();
    EXPECT_TRUE(text.contains("Stockfish-1 > bestmove d2d4")) << text.toStdString();
}

TEST_F(DpaEngineLogTest, TheMainGameNeverShowsTheEngineControls)
{
    auto inner = panel->findChild<EngineLogWidget*>("engineLogWidget");
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->allowEngineInput);
    for (int type :
         {CustomEventType::gameOpened, CustomEventType::playersChanged, CustomEventType::mainTabChanged}) {
        CustomEventMng::doEmitCustomEvent(type, 0);
        qvgtest::spin(20);
        // isVisibleTo asks whether the control would show if the panel did, so the result does not
        // depend on the window being on screen.
        EXPECT_FALSE(qvgtest::formChild<QToolButton>(*inner, "sideBtn")->isVisibleTo(panel.get()));
        EXPECT_FALSE(qvgtest::formChild<QLineEdit>(*inner, "lineEdit")->isVisibleTo(panel.get()));
    }
}

TEST_F(DpaEngineLogTest, NoticeLineColoursAndHides)
{
    ASSERT_NE(info(), nullptr);
    EXPECT_FALSE(info()->isVisibleTo(panel.get()));
    const struct {
        const char* text;
        bool isError;
        bool shown;
        const char* colour;
    } cases[] = {
        {"Done", false, true, "darkgreen"},
        {"Error: cannot write /x.epd", true, true, "red"},
        {"", false, false, nullptr},
    };
    // The cases share one panel and their order matters: the empty text comes last and has to hide
    // a line that the two before it made visible.
    for (const auto& c : cases) {
        panel->showMsg(c.text, c.isError);
        EXPECT_EQ(info()->isVisibleTo(panel.get()), c.shown) << c.text;
        if (c.colour) {
            EXPECT_EQ(info()->text(), QString(c.text));
            EXPECT_TRUE(info()->styleSheet().contains(c.colour)) << c.text;
        }
    }
}

}  // namespace
