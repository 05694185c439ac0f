/*
 * Lets the user save the current layout and theme into numbered slots and delete stored ones, with
 * the storage itself behind ThemeLayoutSlots. The constructor builds the form, then asks the store
 * which slots exist and makes one remove button for each. Every button carries its slot number and
 * kind as properties, which the click handlers and the translation read back. Saving closes the
 * dialog, while removing leaves it open. The store is not owned and has to outlive the dialog.
 */
#include "app/windowdialogs/savaethemelayoutdlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

namespace {
// Buttons of column 0 remove layouts, those of column 1 themes.
const int layoutColumn = 0;
const int themeColumn = 1;
}  // namespace

SavaeThemeLayoutDlg::SavaeThemeLayoutDlg(ThemeLayoutSlots* slotStore, QWidget* parent)
    : MyDialog(parent), slotStore(slotStore)
{
    setObjectName("SavaeThemeLayoutDlg");
    buildForm();
    connect(ui.layoutCheckBox, &QCheckBox::toggled, this, &SavaeThemeLayoutDlg::updateUi);
    connect(ui.themeCheckBox, &QCheckBox::toggled, this, &SavaeThemeLayoutDlg::updateUi);
    connect(ui.saveBtn, &QPushButton::clicked, this, &SavaeThemeLayoutDlg::save);
    // The buttons have to exist before languageChange, which gives them their texts; updateUi then
    // disables Save, as both boxes start unchecked.
    addRemoveButtons();
    languageChange();
    updateUi();
}

void SavaeThemeLayoutDlg::buildForm()
{
    resize(491, 295);
    auto top = new QVBoxLayout(this);
    auto frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);

    auto rows = new QVBoxLayout();
    // The widget pointers are taken by reference, so one lambda fills the form's fields for both
    // rows.
    auto slotRow = [this, frame, rows](QCheckBox*& check, const char* checkName, QLabel*& label,
                                       const char* labelName, QSpinBox*& spin, const char* spinName) {
        auto row = new QHBoxLayout();
        check = named<QCheckBox>(frame, checkName);
        label = named<QLabel>(frame, labelName);
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse);
        spin = named<QSpinBox>(frame, spinName);
        spin->setMinimumWidth(50);
        // Saving is limited to slots 1 to 5; the remove buttons follow whatever numbers the store
        // reports.
        spin->setRange(1, 5);
        row->addWidget(check);
        row->addWidget(label);
        row->addWidget(spin);
        rows->addLayout(row);
    };
    slotRow(ui.layoutCheckBox, "layoutCheckBox", ui.label, "label", ui.layoutSpinBox, "layoutSpinBox");
    slotRow(ui.themeCheckBox, "themeCheckBox", ui.label_2, "label_2", ui.themeSpinBox, "themeSpinBox");
    frameLayout->addLayout(rows);

    auto side = new QVBoxLayout();
    ui.saveBtn = named<QPushButton>(frame, "saveBtn");
    side->addWidget(ui.saveBtn);
    side->addStretch();
    frameLayout->addLayout(side);
    top->addWidget(frame);

    ui.gridLayout = new QGridLayout();
    ui.gridLayout->setObjectName("gridLayout");
    top->addLayout(ui.gridLayout);
}

SavaeThemeLayoutDlg::~SavaeThemeLayoutDlg()
{
    // A deleted child leaves its parent's list of children, so the base class does not delete the
    // buttons a second time.
    qDeleteAll(buttons);
}

void SavaeThemeLayoutDlg::updateUi()
{
    ui.saveBtn->setEnabled(ui.layoutCheckBox->isChecked() || ui.themeCheckBox->isChecked());
}

void SavaeThemeLayoutDlg::languageChange()
{
    setWindowTitle(tr("Save/Delete Theme and Layout"));
    ui.layoutCheckBox->setText(tr("Layout"));
    ui.themeCheckBox->setText(tr("Theme"));
    ui.label->setText(tr("Index:"));
    ui.label_2->setText(tr("Index:"));
    ui.saveBtn->setText(tr("Save"));
    for (QToolButton* button : buttons) {
        // Both properties come from the creation of the button: idx 3 with layout true gives
        // "Remove Layout 3".
        const int slot = button->property("idx").toInt();
        const bool layout = button->property("layout").toBool();
        button->setText(layout ? tr("Remove Layout %1").arg(slot) : tr("Remove Theme %1").arg(slot));
    }
}

void SavaeThemeLayoutDlg::save()
{
    // The two parts are independent, each with its own index: with both boxes checked, layout 2
    // and theme 4 can be saved in one go.
    if (ui.layoutCheckBox->isChecked()) slotStore->saveLayout(ui.layoutSpinBox->value());
    if (ui.themeCheckBox->isChecked()) slotStore->saveCustomTheme(ui.themeSpinBox->value());
    accept();
}

void SavaeThemeLayoutDlg::addRemoveButtons()
{
    const QList<int> layouts = slotStore->availableLayoutList();
    for (int i = 0; i < layouts.size(); i++) {
        // The grid row is the position in the list, not the slot number: slots 2 and 5 land in
        // rows 0 and 1.
        QToolButton* button = addRemoveButton(layouts[i], i, layoutColumn);
        button->setProperty("layout", true);
        connect(button, &QToolButton::clicked, this, [this, button]() {
            slotStore->removeLayout(button->property("idx").toInt());
            // Hidden, not deleted: the button is still inside its own clicked signal, and the
            // buttons list keeps the pointer for languageChange and the destructor.
            button->hide();
        });
    }
    const QList<int> themes = slotStore->availableThemeList();
    for (int i = 0; i < themes.size(); i++) {
        QToolButton* button = addRemoveButton(themes[i], i, themeColumn);
        button->setProperty("layout", false);
        connect(button, &QToolButton::clicked, this, [this, button]() {
            slotStore->removeTheme(button->property("idx").toInt());
            button->hide();
        });
    }
}

// The button comes back without a text and without its "layout" property; the caller sets the
// property, and languageChange needs it to choose the text.
QToolButton* SavaeThemeLayoutDlg::addRemoveButton(int slot, int row, int column)
{
    auto button = new QToolButton(this);
    button->setProperty("idx", slot);
    button->setIcon(IconLookup::icon(QStringLiteral(":/bin@2x.png")));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui.gridLayout->addWidget(button, row, column);
    buttons << button;
    return button;
}
