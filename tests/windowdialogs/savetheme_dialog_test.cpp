// The save-theme-and-layout dialog: its remove buttons, the enabling of
// Save, the order of the saves and removals at once.
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/windowdialogs/savaethemelayoutdlg.h"
#include "common/guiapp.h"

namespace {

// Stored slots and a record of every call, in order.
class FakeSlots : public ThemeLayoutSlots {
public:
    // A test fills these two lists before it builds the dialog, which makes its remove buttons
    // from them. The remove calls below do not change the lists; they only leave a record.
    QList<int> layouts;
    QList<int> themes;
    // Layout and theme calls share one list, so a test can check the order between the two kinds
    // and not just within each.
    QStringList calls;

    QList<int> availableLayoutList() const override { return layouts; }
    QList<int> availableThemeList() const override { return themes; }
    void saveLayout(int slot) override { calls << QString("saveLayout %1").arg(slot); }
    void saveCustomTheme(int slot) override { calls << QString("saveTheme %1").arg(slot); }
    void removeLayout(int slot) override { calls << QString("removeLayout %1").arg(slot); }
    void removeTheme(int slot) override { calls << QString("removeTheme %1").arg(slot); }
};

class SaveThemeDialogTest : public ::testing::Test {
protected:
    void SetUp() override { qvgtest::ensureGuiApp(); }

    // The form's widgets, by their object names.
    struct Form {
        explicit Form(QDialog& d)
            : layoutCheckBox(d.findChild<QCheckBox*>("layoutCheckBox")),
              themeCheckBox(d.findChild<QCheckBox*>("themeCheckBox")),
              layoutSpinBox(d.findChild<QSpinBox*>("layoutSpinBox")),
              themeSpinBox(d.findChild<QSpinBox*>("themeSpinBox")),
              saveBtn(d.findChild<QPushButton*>("saveBtn")),
              gridLayout(d.findChild<QGridLayout*>("gridLayout"))
        {
            // A wrong object name or type makes findChild return null, which is reported here. It
            // has to be EXPECT, since the ASSERT macros return from the function and cannot be
            // used in a constructor.
            EXPECT_TRUE(layoutCheckBox && themeCheckBox && layoutSpinBox && themeSpinBox && saveBtn && gridLayout);
        }
        QCheckBox* layoutCheckBox;
        QCheckBox* themeCheckBox;
        QSpinBox* layoutSpinBox;
        QSpinBox* themeSpinBox;
        QPushButton* saveBtn;
        QGridLayout* gridLayout;
    };

    // The button in a cell of the grid, null when the cell is empty.
    QToolButton* cell(SavaeThemeLayoutDlg& dialog, int row, int column)
    {
        // The temporary Form only looks up the grid; the grid itself belongs to the dialog and
        // stays valid afterwards.
        QLayoutItem* item = Form(dialog).gridLayout->itemAtPosition(row, column);
        // The cast also gives null when the cell holds some other kind of widget.
        return item ? qobject_cast<QToolButton*>(item->widget()) : nullptr;
    }

    // A member of the fixture, so it outlives the dialogs, which are locals of the tests and hold
    // a pointer to it.
    FakeSlots store;
};

TEST_F(SaveThemeDialogTest, FormStartsEmptyWithSaveDisabled)
{
    SavaeThemeLayoutDlg dialog(&store);
    EXPECT_EQ(dialog.objectName(), "SavaeThemeLayoutDlg");
    EXPECT_EQ(dialog.windowTitle(), "Save/Delete Theme and Layout");
    EXPECT_TRUE(dialog.name.isEmpty());
    const Form f(dialog);
    EXPECT_FALSE(f.layoutCheckBox->isChecked());
    EXPECT_FALSE(f.themeCheckBox->isChecked());
    // Slots run from 1 to 5, and both boxes start on the first.
    for (const QSpinBox* box : {f.layoutSpinBox, f.themeSpinBox}) {
        EXPECT_EQ(box->value(), 1);
        EXPECT_EQ(box->minimum(), 1);
        EXPECT_EQ(box->maximum(), 5);
        EXPECT_EQ(box->minimumWidth(), 50);
    }
    // The store has no slots here, so no remove button is made.
    EXPECT_EQ(f.gridLayout->count(), 0);
    EXPECT_TRUE(dialog.removeButtons().isEmpty());
    EXPECT_FALSE(f.saveBtn->isEnabled());
}

TEST_F(SaveThemeDialogTest, EitherBoxEnablesSave)
{
    SavaeThemeLayoutDlg dialog(&store);
    const Form f(dialog);
    struct Case {
        bool layout, theme, enabled;
    };
    // The cases run in turn on one dialog, so they test the changes as well as the states: Save
    // goes off again after a single tick is removed and after both are.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true},
                          Case{true, true, true}, Case{false, false, false}}) {
        f.layoutCheckBox->setChecked(c.layout);
        f.themeCheckBox->setChecked(c.theme);
        EXPECT_EQ(f.saveBtn->isEnabled(), c.enabled) << c.layout << c.theme;
    }
}

TEST_F(SaveThemeDialogTest, GridHoldsLayoutsThenThemes)
{
    // The place in the list decides the row, the slot number the text: layout 3 is second in its
    // list and so lands in row 1 of column 0.
    store.layouts = {1, 3};
    store.themes = {2, 4, 5};
    SavaeThemeLayoutDlg dialog(&store);
    struct Cell {
        int row, column;
        const char* text;
        int idx;
    };
    for (const Cell& c : {Cell{0, 0, "Remove Layout 1", 1}, Cell{1, 0, "Remove Layout 3", 3},
                          Cell{0, 1, "Remove Theme 2", 2}, Cell{1, 1, "Remove Theme 4", 4},
                          Cell{2, 1, "Remove Theme 5", 5}}) {
        QToolButton* button = cell(dialog, c.row, c.column);
        // Must stop the test on a missing button, as the next lines use the pointer.
        ASSERT_NE(button, nullptr) << c.text;
        EXPECT_EQ(button->text(), c.text);
        // The button carries its slot number in this property. A missing property would read as 0,
        // which is no slot in the list above.
        EXPECT_EQ(button->property("idx").toInt(), c.idx);
    }
    // The columns fill independently: two layouts end at row 1, although the themes go on to row
    // 2.
    EXPECT_EQ(cell(dialog, 2, 0), nullptr);
    EXPECT_EQ(dialog.removeButtons().size(), 5);
}

TEST_F(SaveThemeDialogTest, SaveStoresLayoutThenThemeAndCloses)
{
    SavaeThemeLayoutDlg dialog(&store);
    const Form f(dialog);
    f.layoutCheckBox->setChecked(true);
    // The two slot numbers differ, so a mix-up of the spin boxes would show in the recorded calls.
    f.layoutSpinBox->setValue(2);
    f.themeCheckBox->setChecked(true);
    f.themeSpinBox->setValue(5);
    // Shown first, because a dialog that was never shown would pass the visibility check at the
    // end anyway.
    dialog.show();
    f.saveBtn->click();
    EXPECT_EQ(store.calls, QStringList({"saveLayout 2", "saveTheme 5"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SaveThemeDialogTest, SaveWithOneBoxStoresOnlyThat)
{
    SavaeThemeLayoutDlg dialog(&store);
    Form(dialog).themeCheckBox->setChecked(true);
    Form(dialog).themeSpinBox->setValue(3);
    Form(dialog).saveBtn->click();
    // The layout spin box still stands at 1, yet no layout is saved, because its check box
    // decides.
    EXPECT_EQ(store.calls, QStringList({"saveTheme 3"}));
}

TEST_F(SaveThemeDialogTest, RemoveButtonActsAtOnceAndHides)
{
    // Slot 4 exists in both lists, so a button has to know its kind as well as its number. Theme 4
    // is second in its list, hence cell (1, 1), and layout 4 is in cell (0, 0).
    store.layouts = {4};
    store.themes = {1, 4};
    SavaeThemeLayoutDlg dialog(&store);
    dialog.show();
    QToolButton* theme4 = cell(dialog, 1, 1);
    QToolButton* layout4 = cell(dialog, 0, 0);
    ASSERT_TRUE(theme4 && layout4);
    theme4->click();
    EXPECT_EQ(store.calls, QStringList({"removeTheme 4"}));
    // The clicked button is hidden and not deleted, so the pointer taken before the click can
    // still be used.
    EXPECT_TRUE(theme4->isHidden());
    layout4->click();
    EXPECT_EQ(store.calls, QStringList({"removeTheme 4", "removeLayout 4"}));
    EXPECT_TRUE(layout4->isHidden());
    // Closing without Save keeps the removals and adds nothing.
    dialog.reject();
    EXPECT_EQ(store.calls.size(), 2);
    // Theme 1 was not clicked, so its button stays.
    EXPECT_FALSE(cell(dialog, 0, 1)->isHidden());
}

}  // namespace
