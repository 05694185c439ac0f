// The ZLV browser as the database window's Tree tab once its factory is
// installed: made for a ZLV book, showing the root rows from the window's
// own connection, passing a selected row on, gone for a game database.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTableView>

#include "booktools/browser/zlvtreequerymodel.h"
#include "booktools/browser/zlvtreeviewwidget.h"
#include "dbui/windowfixture.h"
#include "zlv_fixture.h"

namespace {

class ZlvDbWindow : public wintest::WinFixture {
protected:
    void SetUp() override
    {
        WinFixture::SetUp();
        ZlvTreeViewWidget::installFactory();
    }
    void TearDown() override
    {
        dbtabs::factories().zlvTree = nullptr;
        WinFixture::TearDown();
    }
};

}  // namespace

TEST_F(ZlvDbWindow, ZlvBookGetsTheBrowserTab)
{
    QVG_REQUIRE_PROGRAM("sqlite3", sqlite3);
    const std::string book = path("window.zlv.db3"), games = path("games.kelbo.db3");
    ASSERT_TRUE(zlvtest::makeBook(sqlite3, book,
                                  {{{}, "e2e4", 1, 2, 0, 0, ""}, {{}, "d2d4", 1, 1, 0, 0, ""}, {{"e2e4"}, "e7e5", 1, 1, 0, 0, ""}}));
    ASSERT_TRUE(wintest::winBuildGameDb(games, 5));
    auto viewer = wintest::winNewViewer();
    DbViewer& v = *viewer;
    ASSERT_TRUE(wintest::winOpenIn(v, book));
    auto* tab = qobject_cast<ZlvTreeViewWidget*>(v.dbWidget()->zlvTreeTab());
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wintest::winWaitFor([tab] { return tab->queryModel() && tab->queryModel()->rowCount() == 2; }));

    int passedOn = 0;
    QObject::connect(v.dbWidget(), &DbWidget::signalShowGameWithSqlRecord,
                     [&passedOn](quorvel::ChessVariant, const QSqlRecord& r) { passedOn += !r.value("Move").isNull(); });
    tab->findChild<QTableView*>("tableView")->selectRow(0);
    EXPECT_EQ(passedOn, 1);

    ASSERT_TRUE(wintest::winOpenIn(v, games));
    EXPECT_EQ(v.dbWidget()->zlvTreeTab(), nullptr);
    ASSERT_TRUE(wintest::winOpenIn(v, book));
    EXPECT_NE(qobject_cast<ZlvTreeViewWidget*>(v.dbWidget()->zlvTreeTab()), nullptr);
}
