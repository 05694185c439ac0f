// The database window from the main window: a dialog of its own or the
// Database dock by the "dlgmode" setting; in the dock a path or a text is
// shown and only the plain action flips the dock; the four database actions.
#include <QAction>

#include "dbui/window/dbviewer.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

class DbViewerDocksTest : public WindowFixture {
protected:
    CustomDockWidget* dock() { return window->getDockWidget(DockWidgetType::database); }
    QString file(const char* name) { return QString::fromStdString(dir.file(name)); }
};

TEST_F(DbViewerDocksTest, DialogModeKeepsOneWindowAndPointsItAtEachPath)
{
    settings->db_dlgmode = true;
    open();
    window->showDb(file("a.pgn"), true);
    QPointer<DbViewer> viewer = window->dbViewer.data();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(dock(), nullptr);

    window->showDb(file("b.pgn"), true);
    EXPECT_EQ(window->dbViewer.data(), viewer.data());
    EXPECT_EQ(settings->dbNameList.items.first().path, file("b.pgn"));
    viewer->close();
    ASSERT_TRUE(windowtest::waitFor([&viewer]() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return viewer.isNull();
    }));
    EXPECT_TRUE(window->dbViewer.isNull());
}

TEST_F(DbViewerDocksTest, InTheDockAPathShowsAndOnlyTheActionFlips)
{
    settings->db_dlgmode = false;
    open();
    window->show();
    window->showDb();
    ASSERT_NE(dock(), nullptr);
    EXPECT_EQ(dock()->widget(), window->dbViewer.data());
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_FALSE(window->dbViewer->isWindow());

    // The plain action flips it.
    windowtest::part(window, "actionDatabase")->trigger();
    EXPECT_FALSE(dock()->isVisible());
    windowtest::part(window, "actionDatabase")->trigger();
    EXPECT_TRUE(dock()->isVisible());

    // Files opened one after the other are each shown; the dock stays.
    DbViewer* viewer = window->dbViewer.data();
    window->showDb(file("first.pgn"), true);
    EXPECT_TRUE(dock()->isVisible());
    window->showDb(file("second.pgn"), true);
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_EQ(window->dbViewer.data(), viewer);
    EXPECT_EQ(settings->dbNameList.items.first().path, file("second.pgn"));

    // A hidden dock comes back for a text of several games.
    windowtest::part(window, "actionDatabase")->trigger();
    ASSERT_FALSE(dock()->isVisible());
    window->showDb("[Event \"a\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n1. d4 *\n", false);
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_FALSE(viewer->isListMode());

    // Back to dialog mode: the dock goes, the viewer is a window again.
    settings->db_dlgmode = true;
    window->showDb();
    EXPECT_EQ(dock(), nullptr);
    ASSERT_TRUE(window->dbViewer);
    EXPECT_TRUE(window->dbViewer->isWindow());
    delete window->dbViewer.data();
}

TEST_F(DbViewerDocksTest, TheDatabaseActionsAreThere)
{
    open();
    for (QAction* action : {part("actionDatabase"), part("actionCreateDatabase"), part("actionEncryptMng"),
                            part("actionViewTournamentDB")}) {
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    }
    settings->db_dlgmode = true;
    part("actionDatabase")->trigger();
    ASSERT_TRUE(window->dbViewer);
    EXPECT_TRUE(window->dbViewer->isListMode());
    delete window->dbViewer.data();
}

}  // namespace
