// The look pages in the preferences frame: each under its object name with
// its list title and icon, its texts searchable, and opening the dialog
// stores and announces nothing.
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

#include "common/filehooks.h"
#include "common/formchild.h"
#include "engine/configs/configmng.h"
#include "look_fixture.h"
#include "prefs/frame/setupdlg.h"
#include "prefs/pages/setuparrowwidget.h"
#include "prefs/pages/setupchartwidget.h"
#include "prefs/pages/setupclockmovewidget.h"
#include "prefs/pages/setupmovewidget.h"
#include "prefs/sound/setupsoundwidget.h"

namespace {

// Builds one whole preferences dialog and looks at five of its pages from outside, through object
// names, the page stack and the dialog's own item records. Set-up resets state that outlives a
// dialog, so the result doesn't depend on what ran before. The test then goes from construction,
// through a table of pages, to typing in the filter box and reading the list that is left.
class LookFrame : public looktest::LookFixture {
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        qvgtest::installFileHooks();
        quorvel::configMng.clear();
        // The member is static, so a value left by an earlier dialog in the same process would
        // still be there when this test builds its own.
        SetupDlg::lastItemIndex = -1;
    }

    // Returns the first record with this exact title, or null. The pointer leads into the dialog's
    // own list, so it must not outlive the dialog.
    static const SetupItem* item(const SetupDlg& dlg, const QString& title)
    {
        for (const SetupItem& i : dlg.itemList)
            if (i.title == title) return &i;
        return nullptr;
    }
};

TEST_F(LookFrame, ThePagesAreInTheStackWithTheirTitlesAndIcons)
{
    mark();
    SetupDlg dlg;
    // takeEvents() runs the event loop first, so announcements queued during construction are seen
    // as well.
    EXPECT_TRUE(takeEvents().empty());
    const struct {
        const char* object;
        // The position in the stack, checked twice below: as the record's index and as the place
        // where the stack really holds the page. The rows jump from 9 to 11, so a page inserted
        // earlier in the stack shifts the numbers here.
        int index;
        const char* title;
        const char* text;   // something only that page says
    } pages[] = {
        {"clockPage", 6, "Clock", "name over digit:"},
        {"chartPage", 7, "Charts", "all in one panel"},
        {"arrowPage", 8, "Arrow & Mark", "thinking arrows:"},
        {"movePage", 9, "Move & Move Panel", "same for from and to squares"},
        {"soundPage", 11, "Sound & Accessibility", "speech configuration:"},
    };
    for (const auto& p : pages) {
        QWidget* page = dlg.findChild<QWidget*>(p.object);
        ASSERT_NE(page, nullptr) << p.object;
        // A page that merely had the dialog as ancestor would also be found by name; the parent
        // check shows that it was added to the stack.
        EXPECT_EQ(page->parentWidget(), qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget"));
        const SetupItem* record = item(dlg, p.title);
        ASSERT_NE(record, nullptr) << p.title;
        EXPECT_EQ(record->index, p.index) << p.title;
        EXPECT_EQ(qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget")->widget(p.index), page);
        EXPECT_FALSE(record->icon.isNull()) << p.title;
        EXPECT_TRUE(record->searchString.contains(p.text)) << p.title;
    }
    // The lookup above accepts any QWidget with the name. The cast checks the class, and since it
    // passes null through, a page that isn't found fails here too.
    EXPECT_NE(qobject_cast<SetupClockMoveWidget*>(dlg.findChild<QWidget*>("clockPage")), nullptr);
    EXPECT_NE(qobject_cast<SetupChartWidget*>(dlg.findChild<QWidget*>("chartPage")), nullptr);
    EXPECT_NE(qobject_cast<SetupArrowWidget*>(dlg.findChild<QWidget*>("arrowPage")), nullptr);
    EXPECT_NE(qobject_cast<SetupMoveWidget*>(dlg.findChild<QWidget*>("movePage")), nullptr);
    EXPECT_NE(qobject_cast<SetupSoundWidget*>(dlg.findChild<QWidget*>("soundPage")), nullptr);
    // Words of the move-mark editors and the voice panel lead to their pages.
    qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->setText("gradient");
    // count() includes hidden rows, so a count of one means the other pages are gone from the
    // list. The assertion also protects item(0), which is null for an empty list.
    ASSERT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->item(0)->text(), "Move & Move Panel");
    qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->setText("Pitch:");
    // The second word belongs to a page that the first filter had removed, so the list must be
    // rebuilt from the full set of pages and not narrowed further.
    ASSERT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(), 1);
    EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->item(0)->text(), "Sound & Accessibility");
}

}  // namespace
