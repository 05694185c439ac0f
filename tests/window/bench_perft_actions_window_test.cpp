// Benchmark/Cmd and Perft in the real main window: on, one window of each
// however often triggered, a new one after the last was closed, and Perft
// in the Tools menu beside Benchmark/Cmd.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "app/window/mainwindow.h"
#include "tools/benchmark/benchmarkwidget.h"
#include "tools/perft/perftwidget.h"
#include "windowfixture.h"

namespace {

class BenchPerftActionsTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        main = std::make_unique<MainWindow>();
        bool started = false;
        QObject::connect(main.get(), &MainWindow::signalStartupDone, [&started] { started = true; });
        main->show();
        ASSERT_TRUE(windowtest::waitFor([&started] { return started; }, 20000));
    }
    void TearDown() override
    {
        main.reset();
        WindowFixture::TearDown();
    }
    std::unique_ptr<MainWindow> main;
};

template <class W>
void benchCheckOneWindow(MainWindow& main, QAction* action)
{
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    action->trigger();
    QList<W*> list = main.findChildren<W*>();
    ASSERT_EQ(list.size(), 1);
    QPointer<W> first = list.first();
    EXPECT_TRUE(first->isVisible());
    first->close();   // deletes itself
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));   // deferred deletes too
    action->trigger();
    list = main.findChildren<W*>();
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list.first()->isVisible());
}

}  // namespace

TEST_F(BenchPerftActionsTest, EachActionKeepsOneWindow)
{
    benchCheckOneWindow<BenchmarkWidget>(*main, windowtest::part(main, "actionBenchmark"));
    benchCheckOneWindow<PerftWidget>(*main, windowtest::part(main, "actionPerft"));
    const QList<QAction*> tools = windowtest::part<QMenu>(main, "menuTools")->actions();
    const int bench = tools.indexOf(windowtest::part(main, "actionBenchmark"));
    ASSERT_GE(bench, 0);
    ASSERT_LT(bench + 1, tools.size());
    EXPECT_EQ(tools[bench + 1], windowtest::part(main, "actionPerft"));
}
