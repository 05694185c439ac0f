// The preferences frame with its engines and databases pages: the list, the page it opens
// on, the filter, and the settings saved on closing.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

#include "common/filehooks.h"
#include "common/settingsfixture.h"
#include "core/base/enums.h"
#include "engine/configs/configmng.h"
#include "prefs/database/setupdbwidget.h"
#include "prefs/frame/setupdlg.h"
#include "setup/engines/enginemanagementwidget.h"

namespace {

class SetupDlgTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        quorvel::configMng.clear();
        SetupDlg::lastItemIndex = -1;
    }
};

TEST_F(SetupDlgTest, OpensOnTheFirstPageByTitle)
{
    SetupDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Settings");
    EXPECT_EQ(dlg.ui.filterLineEdit->placeholderText(), "Filter");
    ASSERT_EQ(dlg.ui.listWidget->count(), 3);
    EXPECT_EQ(dlg.ui.listWidget->item(0)->text(), "Database");
    EXPECT_EQ(dlg.ui.listWidget->item(0)->data(100).toInt(), 1);
    EXPECT_EQ(dlg.ui.listWidget->item(1)->text(), "Engines");
    EXPECT_EQ(dlg.ui.listWidget->item(1)->data(100).toInt(), 0);
    EXPECT_EQ(dlg.ui.listWidget->item(2)->text(), "Graphics");
    EXPECT_EQ(dlg.ui.listWidget->currentRow(), 0);
    EXPECT_EQ(dlg.ui.titleLabel->text(), "Database");
    EXPECT_NE(qobject_cast<SetupDbWidget*>(dlg.ui.stackedWidget->currentWidget()), nullptr);
    EXPECT_EQ(dlg.ui.stackedWidget->currentWidget()->objectName(), "dbPage");
    EXPECT_EQ(SetupDlg::lastItemIndex, 1);
    EXPECT_EQ(dlg.ui.stackedWidget->widget(0)->objectName(), "enginePage");
    EXPECT_NE(qobject_cast<EngineManagementWidget*>(dlg.ui.stackedWidget->widget(0)), nullptr);
    // The pages' button and label texts are searchable.
    ASSERT_EQ(dlg.itemList.size(), 3u);
    EXPECT_TRUE(dlg.itemList[1].searchString.startsWith("engines\n"));
    EXPECT_TRUE(dlg.itemList[1].searchString.contains("configure"));
    EXPECT_TRUE(dlg.itemList[0].searchString.contains("games table with columns:"));
}

TEST_F(SetupDlgTest, FilterNarrowsTheListAndKeepsThePage)
{
    SetupDlg dlg;
    dlg.showItemByUpdatingList(0);
    ASSERT_EQ(dlg.ui.titleLabel->text(), "Engines");
    dlg.ui.filterLineEdit->setText("z");   // one first character does not filter yet
    EXPECT_EQ(dlg.ui.listWidget->count(), 3);
    EXPECT_TRUE(dlg.filterString.isEmpty());
    dlg.ui.filterLineEdit->setText("  ZZQ ");
    EXPECT_EQ(dlg.filterString, "zzq");
    EXPECT_EQ(dlg.ui.listWidget->count(), 0);
    EXPECT_EQ(dlg.ui.titleLabel->text(), "Engines");
    dlg.ui.filterLineEdit->setText("overall");
    EXPECT_EQ(dlg.ui.listWidget->count(), 1);
    dlg.ui.filterLineEdit->setText("games table");
    ASSERT_EQ(dlg.ui.listWidget->count(), 1);
    EXPECT_EQ(dlg.ui.listWidget->item(0)->text(), "Database");
    dlg.ui.filterLineEdit->clear();
    EXPECT_EQ(dlg.ui.listWidget->count(), 3);
    dlg.showItem(7);   // no such page
    EXPECT_NE(SetupDlg::lastItemIndex, 7);
}

TEST_F(SetupDlgTest, TheDatabasesPageClosesTheDialog)
{
    SetupDlg dlg;
    dlg.show();
    auto* page = dlg.findChild<SetupDbWidget*>("dbPage");
    ASSERT_NE(page, nullptr);
    emit page->signalRequestClose();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SetupDlgTest, ClosingSavesTheSettings)
{
    {
        SetupDlg dlg;
        settings->showTitleBar = !settings->showTitleBar;
    }
    EXPECT_TRUE(QFile::exists(iniPath));
}

}  // namespace
