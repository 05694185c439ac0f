// The board of a tab keeps its size while the docks around it grow, and
// never gets smaller than its least size: the docks give way first.
#include <QLayout>
#include <QTableView>
#include <QTextBrowser>

#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

class BoardSizeTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        open();
        window->show();
        QCoreApplication::processEvents();
    }

    GraphicsView* boardView() const
    {
        for (auto view : window->findChildren<GraphicsView*>()) {
            if (view->isVisible() && view->minimumHeight() == ClockAndBoard::minimumBoardEdge) return view;
        }
        return nullptr;
    }
};

TEST_F(BoardSizeTest, DocksGiveWayAndTheBoardDoesNotJump)
{
    window->keepDockSizes();
    QCoreApplication::processEvents();
    GraphicsView* view = boardView();
    ASSERT_NE(view, nullptr);
    const QSize before = view->size();
    EXPECT_GE(std::min(before.width(), before.height()), ClockAndBoard::minimumBoardEdge);

    // An engine table gains its status line: the board stays where it was.
    for (auto status : window->evalDockWidget->findChildren<QTextBrowser*>("textBrowser")) status->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), before);

    // A second engine table in the same dock: the dock keeps its size.
    QLayout* tables = window->evalDockWidget->widget()->layout();
    ASSERT_NE(tables, nullptr);
    tables->addWidget(new QTableView());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), before);

    // The tournament docks come in beside: they give way before the board does.
    window->showTourDockWidget(true);
    if (auto result = window->getDockWidget(DockWidgetType::tournamentResult)) result->show();
    QCoreApplication::processEvents();
    EXPECT_GE(view->height(), ClockAndBoard::minimumBoardEdge);
    EXPECT_GE(view->width(), ClockAndBoard::minimumBoardEdge);
}

}  // namespace
