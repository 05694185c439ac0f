// The preferences frame: every page at its index, the list in title order,
// the page it opens on, the filter, closing the dialog from a page, and what
// closing saves.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <map>

#include "common/formchild.h"
#include "pages_fixture.h"
#include "prefs/database/setupdbwidget.h"
#include "prefs/frame/setupdlg.h"
#include "prefs/pages/setupappearancewidget.h"
#include "prefs/pages/setupengineinfowidget.h"
#include "prefs/pages/setupgeneralwidget.h"
#include "prefs/pages/setuplogwidget.h"
#include "prefs/pages/setupopeningwidget.h"
#include "setup/engines/enginemanagementwidget.h"

namespace {

// Builds the real SetupDlg and checks that its parts stay in step: the stacked pages at fixed
// indexes, the list in title order and the filter that narrows the list. List rows and page
// indexes differ, so each list item carries its page index as data under role 100. The static
// SetupDlg::lastItemIndex outlasts a dialog and decides which page the next one opens on. The
// tests about saving destroy the dialog first and read the ini file afterwards, because some pages
// store values only when they go.
class SetupDlgTest : public pagestest::PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        // Minus one means that no page was shown yet. A value left by an earlier test would
        // otherwise choose the page a new dialog opens on.
        SetupDlg::lastItemIndex = -1;
    }

    static QStringList listed(const SetupDlg& dlg)
    {
        QStringList titles;
        for (int row = 0; row < qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(); ++row) titles << qvgtest::formChild<QListWidget>(dlg, "listWidget")->item(row)->text();
        return titles;
    }
};

// The thirteen titles in the order the list shows them.
const QStringList allPageTitles = {"Appearance", "Arrow & Mark", "Books & EGTBs", "Charts", "Clock", "Database",
                                   "Engine Info Panel", "Engines", "General", "Graphics", "Log & Configuration",
                                   "Move & Move Panel", "Sound & Accessibility"};

TEST_F(SetupDlgTest, PagesStandAtTheirIndexesAndListInTitleOrder)
{
    SetupDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Settings");
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->placeholderText(), "Filter");
    ASSERT_EQ(qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget")->count(), 13);
    struct Page {
        int index;
        const char* name;
        const char* title;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each row brings the cast for its own page class.
        bool (*isClass)(QWidget*);
    };
    const Page pages[] = {
        {0, "enginePage", "Engines", [](QWidget* w) { return qobject_cast<EngineManagementWidget*>(w) != nullptr; }},
        {1, "bookPage", "Books & EGTBs", [](QWidget* w) { return qobject_cast<SetupOpeningWidget*>(w) != nullptr; }},
        {2, "dbPage", "Database", [](QWidget* w) { return qobject_cast<SetupDbWidget*>(w) != nullptr; }},
        {3, "generalPage", "General", [](QWidget* w) { return qobject_cast<SetupGeneralWidget*>(w) != nullptr; }},
        {4, "appearancePage", "Appearance",
         [](QWidget* w) { return qobject_cast<SetupAppearanceWidget*>(w) != nullptr; }},
        {10, "engineInfoPage", "Engine Info Panel",
         [](QWidget* w) { return qobject_cast<SetupEngineInfoWidget*>(w) != nullptr; }},
        {12, "logPage", "Log & Configuration", [](QWidget* w) { return qobject_cast<SetupLogWidget*>(w) != nullptr; }},
    };
    for (const Page& p : pages) {
        QWidget* page = qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget")->widget(p.index);
        EXPECT_EQ(page->objectName(), p.name);
        EXPECT_EQ(page->windowTitle(), p.title);
        EXPECT_TRUE(p.isClass(page)) << p.name;
        EXPECT_FALSE(page->windowIcon().isNull()) << p.name;
    }
    // The list holds the built pages in the title order, each with its index.
    QStringList expected;
    // Builds the expected list from the stack itself: a stacked widget whose title is not among
    // the thirteen adds nothing. The list may therefore be shorter than the stack, but not shorter
    // than the seven pages in the table above.
    for (const QString& title : allPageTitles) {
        for (int i = 0; i < qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget")->count(); ++i) {
            if (qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget")->widget(i)->windowTitle() == title) expected << title;
        }
    }
    EXPECT_GE(expected.size(), 7);
    EXPECT_EQ(listed(dlg), expected);
    for (int row = 0; row < qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(); ++row) {
        QListWidgetItem* item = qvgtest::formChild<QListWidget>(dlg, "listWidget")->item(row);
        // The row cannot serve as the stack index: Appearance is in row 0 but is page 4.
        const int index = item->data(100).toInt();
        EXPECT_EQ(qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget")->widget(index)->windowTitle(), item->text());
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
    }
    // The page's label and button texts are searchable, its own title first.
    for (const SetupItem& item : dlg.itemList) {
        // The search text is kept in lower case, so typed text has to be lowered too before it is
        // compared.
        EXPECT_TRUE(item.searchString.startsWith(item.title.toLower() + "\n")) << item.title.toStdString();
    }
}

TEST_F(SetupDlgTest, FirstOpeningShowsAppearanceLaterThePageShownLast)
{
    {
        SetupDlg dlg;
        EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "titleLabel")->text(), "Appearance");
        EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->currentRow(), 0);
        EXPECT_EQ(qvgtest::formChild<QStackedWidget>(dlg, "stackedWidget")->currentWidget()->objectName(), "appearancePage");
        EXPECT_EQ(SetupDlg::lastItemIndex, 4);
        // Selects General and leaves 3 in lastItemIndex when this dialog goes, which is all the
        // second dialog has to go by.
        dlg.showItemByUpdatingList(3);
    }
    SetupDlg dlg;
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "titleLabel")->text(), "General");
    ASSERT_NE(qvgtest::formChild<QListWidget>(dlg, "listWidget")->currentItem(), nullptr);
    EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->currentItem()->text(), "General");
    // Valid indexes run from 0 to 12, so this is one past the end and the next call one before the
    // start. Both must leave the page and lastItemIndex alone.
    dlg.showItem(13);   // no such page
    dlg.showItem(-1);
    EXPECT_EQ(SetupDlg::lastItemIndex, 3);
}

TEST_F(SetupDlgTest, FilterCases)
{
    SetupDlg dlg;
    // Gives the cases a known start: Engines must stay on show until a filter finds another page.
    dlg.showItemByUpdatingList(0);
    ASSERT_EQ(qvgtest::formChild<QLabel>(dlg, "titleLabel")->text(), "Engines");
    const int all = qvgtest::formChild<QListWidget>(dlg, "listWidget")->count();
    struct Case {
        const char* typed;
        QStringList listed;   // empty: no page matches
        const char* shown;    // the title shown afterwards
    };
    // The cases run in order on one dialog and build on each other. When nothing matches, the page
    // from the case before stays: "lightgray" empties the list, yet Books & EGTBs is still shown
    // because "auto play opening" led there.
    const Case cases[] = {
        {"g", {}, "Engines"},   // one first letter does not filter yet (checked below)
        {"   ", {}, "Engines"},   // spaces only: nothing
        {"  Game STARTS showing ", {"General"}, "General"},   // trimmed, any case
        {"ENGINE INFO PANEL", {"Engine Info Panel"}, "Engine Info Panel"},
        {"auto play opening", {"Books & EGTBs"}, "Books & EGTBs"},   // a check box's text
        {"lightgray", {}, "Books & EGTBs"},   // a combo box item: no page
        {"useful when turning on piece figures", {}, "Books & EGTBs"},   // a tool tip: no page
        {"zzqq", {}, "Books & EGTBs"},
        {"Max lines", {"Engine Info Panel"}, "Engine Info Panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->setText(c.typed);
        // Read after the text is set. For "g" the filter string must still be empty, so the whole
        // list is expected; had "g" become a filter, the other branch would compare the list with
        // an empty one and fail.
        if (QString(c.typed).trimmed().size() < 2 && dlg.filterString.isEmpty()) {
            EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(), all);
        } else {
            EXPECT_EQ(listed(dlg), c.listed);
        }
        EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "titleLabel")->text(), c.shown);
    }
    // Deleting back to one letter filters by it; the page shown stays when it matches.
    qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->setText("e");
    // A filter already in force lets a single letter through: after "Max lines" the string is not
    // empty, so "e" replaces it, while "g" at the start had no effect.
    EXPECT_EQ(dlg.filterString, "e");
    EXPECT_TRUE(listed(dlg).contains("Engine Info Panel"));
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "titleLabel")->text(), "Engine Info Panel");
    qvgtest::formChild<QLineEdit>(dlg, "filterLineEdit")->clear();
    // Clearing brings back every row without moving away from the page that the filter had led to.
    EXPECT_EQ(qvgtest::formChild<QListWidget>(dlg, "listWidget")->count(), all);
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "titleLabel")->text(), "Engine Info Panel");
}

TEST_F(SetupDlgTest, TheDatabasesAndLogPagesCloseTheDialog)
{
    for (const char* name : {"dbPage", "logPage"}) {
        SetupDlg dlg;
        dlg.show();
        QWidget* page = dlg.findChild<QWidget*>(name);
        ASSERT_NE(page, nullptr);
        // The signal is emitted directly, without the buttons, so this tests the frame's
        // connection to each page. For each name just one of the two casts succeeds.
        if (auto* db = qobject_cast<SetupDbWidget*>(page)) emit db->signalRequestClose();
        if (auto* log = qobject_cast<SetupLogWidget*>(page)) emit log->signalRequestClose();
        EXPECT_FALSE(dlg.isVisible()) << name;
    }
}

// A value stored only when its page goes reaches the file when the dialog closes.
TEST_F(SetupDlgTest, ClosingSavesWhatThePagesStoreWhenTheyGo)
{
    {
        SetupDlg dlg;
        dlg.findChild<QComboBox*>("showGameAtComboBox")->setCurrentIndex(2);
        dlg.findChild<QSpinBox*>("showGameAtFixedMoveSpinBox")->setValue(25);
        // Has to come after the edits and before the dialog goes: it saves what the settings hold
        // now and deletes the file, so the values read below were written by the closing.
        startClean();
    }
    // Writes pending values to disk first, since the QSettings object below reads the file for
    // itself.
    ini()->sync();
    QSettings file(iniPath, QSettings::IniFormat);
    EXPECT_EQ(file.value("showGameAtMoveMode").toInt(), 2);
    EXPECT_EQ(file.value("showGameAtMoveCustom").toInt(), 25);
    EXPECT_TRUE(takeEvents().empty());
}

// Opening and closing without a change keeps every key (but the dialog's
// geometry and the save counter) and tells nobody anything.
TEST_F(SetupDlgTest, AnUntouchedOpeningChangesNothing)
{
    // Takes a snapshot of the file through a fresh reader. As a map it can be compared as a whole,
    // so a key added, lost or changed makes the snapshots differ.
    auto keys = [this] {
        ini()->sync();
        QSettings file(iniPath, QSettings::IniFormat);
        std::map<QString, QString> values;
        for (const QString& key : file.allKeys()) {
            if (key.startsWith("settingsdlg/") || key == "count") continue;
            values[key] = file.value(key).toString();
        }
        return values;
    };
    {
        // The first opening may write values that were not in the file yet, so the snapshot after
        // it is the baseline for the second one.
        SetupDlg dlg;
        dlg.show();
    }
    const auto first = keys();
    takeEvents();
    {
        SetupDlg dlg;
        dlg.show();
        takeEvents();
    }
    EXPECT_EQ(keys(), first);
    EXPECT_TRUE(takeEvents().empty());
    // The main JSON is not removed during this test, so a write by either of the two openings
    // would show here.
    EXPECT_FALSE(mainJsonWritten());
}

}  // namespace
