#include "app/windowdialogs/savaethemelayoutdlg.h"

#include <QToolButton>

#include "ui_savaethemelayoutdlg.h"
#include "uikit/icons/iconlookup.h"

namespace {
// Buttons of column 0 remove layouts, those of column 1 themes.
const int layoutColumn = 0;
const int themeColumn = 1;
}  // namespace

SavaeThemeLayoutDlg::SavaeThemeLayoutDlg(ThemeLayoutSlots* slotStore, QWidget* parent)
    : MyDialog(parent), ui(new Ui::SavaeThemeLayoutDlg), slotStore(slotStore)
{
    ui->setupUi(this);
    connect(ui->layoutCheckBox, &QCheckBox::toggled, this, &SavaeThemeLayoutDlg::updateUi);
    connect(ui->themeCheckBox, &QCheckBox::toggled, this, &SavaeThemeLayoutDlg::updateUi);
    connect(ui->saveBtn, &QPushButton::clicked, this, &SavaeThemeLayoutDlg::save);
    addRemoveButtons();
    updateUi();
}

SavaeThemeLayoutDlg::~SavaeThemeLayoutDlg()
{
    qDeleteAll(buttons);
    delete ui;
}

void SavaeThemeLayoutDlg::updateUi()
{
    ui->saveBtn->setEnabled(ui->layoutCheckBox->isChecked() || ui->themeCheckBox->isChecked());
}

void SavaeThemeLayoutDlg::languageChange()
{
    ui->retranslateUi(this);
    for (QToolButton* button : buttons) {
        const int slot = button->property("idx").toInt();
        const bool layout = button->property("layout").toBool();
        button->setText(layout ? tr("Remove Layout %1").arg(slot) : tr("Remove Theme %1").arg(slot));
    }
}

void SavaeThemeLayoutDlg::save()
{
    if (ui->layoutCheckBox->isChecked()) slotStore->saveLayout(ui->layoutSpinBox->value());
    if (ui->themeCheckBox->isChecked()) slotStore->saveCustomTheme(ui->themeSpinBox->value());
    accept();
}

void SavaeThemeLayoutDlg::addRemoveButtons()
{
    const QList<int> layouts = slotStore->availableLayoutList();
    for (int i = 0; i < layouts.size(); i++) {
        QToolButton* button = addRemoveButton(layouts[i], i, layoutColumn);
        button->setText(tr("Remove Layout %1").arg(layouts[i]));
        button->setProperty("layout", true);
        connect(button, &QToolButton::clicked, this, [this, button]() {
            slotStore->removeLayout(button->property("idx").toInt());
            button->hide();
        });
    }
    const QList<int> themes = slotStore->availableThemeList();
    for (int i = 0; i < themes.size(); i++) {
        QToolButton* button = addRemoveButton(themes[i], i, themeColumn);
        button->setText(tr("Remove Theme %1").arg(themes[i]));
        button->setProperty("layout", false);
        connect(button, &QToolButton::clicked, this, [this, button]() {
            slotStore->removeTheme(button->property("idx").toInt());
            button->hide();
        });
    }
}

QToolButton* SavaeThemeLayoutDlg::addRemoveButton(int slot, int row, int column)
{
    auto button = new QToolButton(this);
    button->setProperty("idx", slot);
    button->setIcon(IconLookup::icon(QStringLiteral(":/bin@2x.png")));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->gridLayout->addWidget(button, row, column);
    buttons << button;
    return button;
}
