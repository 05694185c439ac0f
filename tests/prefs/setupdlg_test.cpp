// The preferences frame with its engines page: the list, the page it opens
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

TEST_F(SetupDlgTest, OpensOnTheEnginesPage)
{
    SetupDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Settings");
    EXPECT_EQ(dlg.ui.filterLineEdit->placeholderText(), "Filter");
    ASSERT_EQ(dlg.ui.listWidget->count(), 1);
    EXPECT_EQ(dlg.ui.listWidget->item(0)->text(), "Engines");
    EXPECT_EQ(dlg.ui.listWidget->item(0)->data(100).toInt(), 0);
    EXPECT_EQ(dlg.ui.listWidget->currentRow(), 0);
    EXPECT_EQ(dlg.ui.titleLabel->text(), "Engines");
    EXPECT_NE(qobject_cast<EngineManagementWidget*>(dlg.ui.stackedWidget->currentWidget()), nullptr);
    EXPECT_EQ(dlg.ui.stackedWidget->currentWidget()->objectName(), "enginePage");
    EXPECT_EQ(SetupDlg::lastItemIndex, 0);
    // The page's button and label texts are searchable.
    ASSERT_EQ(dlg.itemList.size(), 1u);
    EXPECT_TRUE(dlg.itemList[0].searchString.startsWith("engines\n"));
    EXPECT_TRUE(dlg.itemList[0].searchString.contains("configure"));
}

TEST_F(SetupDlgTest, FilterNarrowsTheListAndKeepsThePage)
{
    SetupDlg dlg;
    dlg.ui.filterLineEdit->setText("z");   // one first character does not filter yet
    EXPECT_EQ(dlg.ui.listWidget->count(), 1);
    EXPECT_TRUE(dlg.filterString.isEmpty());
    dlg.ui.filterLineEdit->setText("  ZZQ ");
    EXPECT_EQ(dlg.filterString, "zzq");
    EXPECT_EQ(dlg.ui.listWidget->count(), 0);
    EXPECT_EQ(dlg.ui.titleLabel->text(), "Engines");
    dlg.ui.filterLineEdit->setText("overall");
    EXPECT_EQ(dlg.ui.listWidget->count(), 1);
    dlg.ui.filterLineEdit->clear();
    EXPECT_EQ(dlg.ui.listWidget->count(), 1);
    dlg.showItem(7);   // no such page
    EXPECT_EQ(SetupDlg::lastItemIndex, 0);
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
