// Custom themes of the "Custom" menu: saving, loading, removing, the entries
// made at start-up, and the save-theme-and-layout dialog on the real window.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "app/windowdialogs/savaethemelayoutdlg.h"
#include "theme_events.h"
#include "windowfixture.h"

namespace {

using windowtest::LookEventLog;
using windowtest::WindowFixture;

// Each test starts with an open window, because SetUp calls open(); the window and the settings
// can be used at once.
class ThemeCustomTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        open();
    }

    // The "Custom" menu's theme entries, as "Theme N".
    QStringList themeEntries()
    {
        QStringList list;
        for (QAction* action : part<QMenu>("menuCustom")->actions()) {
            // The menu also holds the save action, a separator and the layout entries, so only
            // actions the window lists in themeActions count.
            if (window->themeActions.contains(action)) list << action->text();
        }
        return list;
    }

    bool groupExists(int slot) const { return ini()->childGroups().contains(QString("theme-%1").arg(slot)); }
};

// The second save overwrites the stored group with 11 and must reuse the existing menu entry
// instead of adding another.
TEST_F(ThemeCustomTest, SavingTwiceKeepsOneEntry)
{
    settings->piece_style = 9;
    window->saveCustomTheme(2);
    settings->piece_style = 11;
    window->saveCustomTheme(2);
    EXPECT_EQ(themeEntries(), QStringList{"Theme 2"});
    EXPECT_EQ(window->availableThemeList(), QList<int>{2});
    EXPECT_EQ(ini()->value("theme-2/piece_style").toInt(), 11);
    EXPECT_TRUE(ini()->value("theme-2/active").toBool());
    EXPECT_EQ(window->themeActions.first()->property("idx").toInt(), 2);
}

// Slot -1 would map to the group "theme--1", which holds the current look, so saving, loading or
// removing a negative slot must leave that group alone.
TEST_F(ThemeCustomTest, NegativeSlotsAreIgnored)
{
    window->saveCustomTheme(-1);
    EXPECT_TRUE(themeEntries().isEmpty());
    // A stored slot carries an "active" key, so its absence under "theme--1" shows that nothing
    // was saved there as a slot.
    EXPECT_FALSE(ini()->childGroups().contains("theme--1") && ini()->contains("theme--1/active"));
    // The count goes up with a save, so an unchanged count shows that neither call wrote the
    // settings.
    const int count = settings->count;
    window->loadCustomTheme(-2);
    window->removeTheme(-1);
    EXPECT_EQ(settings->count, count);
    EXPECT_TRUE(ini()->childGroups().contains("theme--1"));
}

TEST_F(ThemeCustomTest, RemovingTheMiddleOne)
{
    for (int slot : {1, 2, 4}) window->saveCustomTheme(slot);
    ASSERT_EQ(themeEntries(), QStringList({"Theme 1", "Theme 2", "Theme 4"}));
    window->removeTheme(2);
    EXPECT_EQ(themeEntries(), QStringList({"Theme 1", "Theme 4"}));
    EXPECT_EQ(window->availableThemeList(), QList<int>({1, 4}));
    EXPECT_FALSE(groupExists(2));
    EXPECT_TRUE(groupExists(1));
    EXPECT_TRUE(groupExists(4));
    // Saved at once: a fresh reader of the file sees the same.
    ini()->sync();
    QSettings file(iniPath, QSettings::IniFormat);
    EXPECT_FALSE(file.childGroups().contains("theme-2"));
}

TEST_F(ThemeCustomTest, RemovingASlotWithoutEntryKeepsTheGroup)
{
    // settings->saveTheme writes the group but adds no menu entry, and removeTheme acts only on
    // slots that have one.
    settings->saveTheme(3);   // stored behind the window's back
    window->removeTheme(3);
    EXPECT_TRUE(groupExists(3));
}

// Event 62 comes last, and only if the loaded piece set differs from the current one: slot 1 holds
// 4 and 20 is in use, so it is sent.
TEST_F(ThemeCustomTest, LoadingAnotherPieceSetTellsTheBoards)
{
    settings->piece_style = 4;
    window->saveCustomTheme(1);
    settings->piece_style = 20;
    LookEventLog log;
    window->loadCustomTheme(1);
    EXPECT_EQ(settings->piece_style, 4);
    EXPECT_EQ(log.types, QList<int>({63, 65, 67, 62}));

    // The same set again: no 62.
    log.types.clear();
    window->loadCustomTheme(1);
    EXPECT_EQ(log.types, QList<int>({63, 65, 67}));

    // Custom pieces from another SVG file are another set too.
    settings->piece_style = 22;
    settings->piece_custom_svg_mode = true;
    settings->piece_custom_svg_path = "/a/pieces.svg";
    window->saveCustomTheme(5);
    // Both looks have piece_style 22 here; the changed path alone makes the set count as another
    // one.
    settings->piece_custom_svg_path = "/b/pieces.svg";
    log.types.clear();
    window->loadCustomTheme(5);
    EXPECT_EQ(settings->piece_custom_svg_path, "/a/pieces.svg");
    EXPECT_EQ(log.types, QList<int>({63, 65, 67, 62}));
}

// A loaded theme brings back bgMat 6, but the dark flag, menu colour and toolbar keep the values
// set after the save. The count grows by one, so loading saves once.
TEST_F(ThemeCustomTest, LoadingKeepsDarkLookMenuColourAndToolbar)
{
    settings->bgMat = 6;
    window->saveCustomTheme(3);
    settings->theme_gen_dark = true;
    settings->theme_gen_menu = 2;
    settings->toolbar_type = 3;
    settings->bgMat = 9;
    const int count = settings->count;
    window->loadCustomTheme(3);
    EXPECT_EQ(settings->bgMat, 6);
    EXPECT_TRUE(settings->theme_gen_dark);
    EXPECT_EQ(settings->theme_gen_menu, 2);
    EXPECT_EQ(settings->toolbar_type, 3);
    EXPECT_EQ(settings->count, count + 1);
    settings->theme_gen_dark = false;
}

TEST_F(ThemeCustomTest, EntryLoadsItsSlot)
{
    settings->cell_white_mat = 21;
    window->saveCustomTheme(4);
    settings->cell_white_mat = 2;
    LookEventLog log;
    // Triggering the menu action must load slot 4, the one it was made for.
    window->themeActions.last()->trigger();
    EXPECT_EQ(settings->cell_white_mat, 21);
    EXPECT_EQ(log.types, QList<int>({63, 65, 67}));
}

TEST_F(ThemeCustomTest, StoredSlotsGetEntriesAtStartAfterTheLayouts)
{
    window->saveLayout(2);
    for (int slot : {5, 1, 3}) settings->saveTheme(slot);
    settings->save();
    // The window is destroyed and built again on the same settings, so the menu entries come from
    // what was stored. Slots saved as 5, 1, 3 are listed in rising order.
    window.reset();
    open();
    QStringList entries;
    for (QAction* action : part<QMenu>("menuCustom")->actions()) entries << describe(action);
    EXPECT_EQ(entries, QStringList({"actionThemeLayoutSave", "---", "Layout 2", "Theme 1", "Theme 3", "Theme 5"}));
    EXPECT_EQ(window->availableThemeList(), QList<int>({1, 3, 5}));
}

// The dialog opened from the menu, answered by a timer as a user would.
TEST_F(ThemeCustomTest, DialogSavesLayoutAndThemeOnTheWindow)
{
    window->saveCustomTheme(4);
    bool seen = false;
    // The trigger below blocks in the modal dialog, so the answer is queued first and runs inside
    // the dialog's event loop. An ASSERT in the lambda leaves only the lambda; seen tells the test
    // that the dialog was found.
    QTimer::singleShot(0, [&]() {
        auto dialog = qobject_cast<SavaeThemeLayoutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        const QList<QToolButton*> buttons = dialog->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.first()->text(), "Remove Theme 4");
        dialog->findChild<QCheckBox*>("layoutCheckBox")->setChecked(true);
        dialog->findChild<QSpinBox*>("layoutSpinBox")->setValue(2);
        dialog->findChild<QCheckBox*>("themeCheckBox")->setChecked(true);
        dialog->findChild<QSpinBox*>("themeSpinBox")->setValue(5);
        dialog->findChild<QPushButton*>("saveBtn")->click();
    });
    ASSERT_TRUE(part("actionThemeLayoutSave")->isEnabled());
    part("actionThemeLayoutSave")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(QFile::exists(window->layoutPath(2)));
    EXPECT_EQ(themeEntries(), QStringList({"Theme 4", "Theme 5"}));
    EXPECT_TRUE(groupExists(5));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ThemeCustomTest, DialogRemoveButtonTakesTheEntryAway)
{
    for (int slot : {2, 4}) window->saveCustomTheme(slot);
    QTimer::singleShot(0, [&]() {
        auto dialog = qobject_cast<SavaeThemeLayoutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
            if (button->property("idx").toInt() == 4) {
                button->click();
                EXPECT_TRUE(button->isHidden());
            }
        }
        // Removal takes effect on the click, so rejecting the dialog afterwards does not bring the
        // entry back; the rejection is needed to let trigger() return.
        dialog->reject();
    });
    part("actionThemeLayoutSave")->trigger();
    EXPECT_EQ(themeEntries(), QStringList{"Theme 2"});
    EXPECT_FALSE(groupExists(4));
}

}  // namespace
