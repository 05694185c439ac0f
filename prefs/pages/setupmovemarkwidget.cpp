/*
 * Lets the user choose how moves are marked, and shows the detailed controls for the custom theme
 * alone. The constructor builds the controls, sets the texts, loads the settings and connects the
 * signals, and ends with updateUI, which works out visibility from Settings and not from the
 * controls. A later change is therefore written to Settings first, and updateUI runs after it. The
 * two style editors get their marks from Settings through setupPointers.
 */
#include "prefs/pages/setupmovemarkwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "prefs/pages/pagestore.h"
#include "prefs/pages/movemarkselectorwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

SetupMoveMarkWidget::SetupMoveMarkWidget(QWidget* parent) : QWidget(parent)
{
    buildForm();
    setTexts();
    Settings* s = Settings::instance;
    if (!s) return;
    const int theme = s->move_movemark_theme;
    // Only 0 to 4 have an entry. A stored 7 gives -1, which leaves the box without a selection
    // instead of showing a wrong theme.
    ui.themeComboBox->setCurrentIndex(theme >= 0 && theme <= 4 ? theme : -1);
    connect(ui.themeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SetupMoveMarkWidget::themeChosen);
    ui.checkBox->setChecked(s->move_movemark_same);
    ui.abovePieceCheckBox->setChecked(s->move_movemark_above);
    connect(ui.checkBox, &QCheckBox::toggled, this, [this](bool on) {
        // The layout is refreshed only if store returns true; updateUI reads the member that store
        // has just been given.
        if (pagestore::store(&Settings::move_movemark_same, on, CustomEventType::moveMarkChanged)) updateUI();
    });
    connect(ui.abovePieceCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (pagestore::store(&Settings::move_movemark_above, on, CustomEventType::moveMarkChanged)) updateUI();
    });
    // Each editor is given its own mark, From or Dest, so the two can differ while "same" is off.
    ui.fromWidget->setupPointers(s->move_markFrom);
    ui.destWidget->setupPointers(s->move_markDest);
    updateUI();
}

void SetupMoveMarkWidget::buildForm()
{
    setObjectName("SetupMoveMarkWidget");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* themeRow = new QHBoxLayout();
    ui.themeComboBox = named<QComboBox>(this, "themeComboBox");
    ui.themeComboBox->addItems({QString(), QString(), QString(), QString(), QString()});
    themeRow->addWidget(ui.themeComboBox);
    themeRow->addStretch();
    layout->addLayout(themeRow);

    // Parent of the check boxes and both editors, so updateUI can hide the whole custom area with
    // one call.
    ui.customWidget = named<QWidget>(this, "customWidget");
    auto* custom = new QVBoxLayout(ui.customWidget);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(0);
    auto* checks = new QHBoxLayout();
    checks->setSpacing(12);
    ui.checkBox = named<QCheckBox>(ui.customWidget, "checkBox");
    ui.abovePieceCheckBox = named<QCheckBox>(ui.customWidget, "abovePieceCheckBox");
    checks->addWidget(ui.checkBox);
    checks->addWidget(ui.abovePieceCheckBox);
    checks->addStretch();
    custom->addLayout(checks);

    auto* form = new QFormLayout();
    ui.fromLabel = named<QLabel>(ui.customWidget, "fromLabel");
    ui.fromWidget = named<MoveMarkSelectorWidget>(ui.customWidget, "fromWidget");
    ui.fromWidget->setMinimumWidth(100);
    auto* fromRow = new QHBoxLayout();
    fromRow->addWidget(ui.fromWidget);
    fromRow->addStretch();
    form->addRow(ui.fromLabel, fromRow);
    ui.destLabel = named<QLabel>(ui.customWidget, "destLabel");
    ui.destWidget = named<MoveMarkSelectorWidget>(ui.customWidget, "destWidget");
    ui.destWidget->setMinimumWidth(100);
    auto* destRow = new QHBoxLayout();
    destRow->addWidget(ui.destWidget);
    // Created by hand and not with addStretch, because updateUI needs the pointer to switch the
    // spacer together with the "To:" row. The layout owns it once it is added.
    ui.destSpacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    destRow->addItem(ui.destSpacer);
    form->addRow(ui.destLabel, destRow);
    custom->addLayout(form);
    layout->addWidget(ui.customWidget);
}

// Set once: the settings pages keep their first language.
void SetupMoveMarkWidget::setTexts()
{
    // The order must follow MarkStyleTheme, since themeChosen casts the index straight to that
    // enum. The from label is left out because its text depends on the state and comes from
    // updateUI.
    const QStringList themes{tr("Circle"), tr("Square"), tr("Corners"), tr("Dot-Circle"), tr("Custom")};
    for (int i = 0; i < themes.size(); ++i) ui.themeComboBox->setItemText(i, themes[i]);
    ui.checkBox->setText(tr("same for from and to squares"));
    ui.abovePieceCheckBox->setText(tr("above pieces"));
    ui.abovePieceCheckBox->setToolTip(tr("Above or underneath pieces"));
    ui.destLabel->setText(tr("To:"));
}

void SetupMoveMarkWidget::themeChosen(int index)
{
    Settings* s = Settings::instance;
    // Index -1 means no selection and must not be cast to a theme.
    if (!s || index < 0) return;
    // Goes through the setter, which may change move_movemark_above as well; the check box is
    // therefore read back from the settings below.
    s->setMoveMarkTheme(static_cast<MarkStyleTheme>(index));
    {
        // The theme decides the layer; the box follows without an edit of its own.
        const QSignalBlocker blocker(ui.abovePieceCheckBox);
        ui.abovePieceCheckBox->setChecked(s->move_movemark_above);
    }
    // The setter was called directly and not through pagestore::store, so saving and announcing
    // are done here, once for the theme and the layer together.
    pagestore::saveAndEmit(CustomEventType::moveMarkChanged);
    updateUI();
}

void SetupMoveMarkWidget::updateUI()
{
    const Settings* s = Settings::instance;
    const bool custom = s && s->move_movemark_theme == markStyleThemeCustom;
    // Without settings the marks count as the same, which gives the single "From/to:" label.
    const bool same = !s || s->move_movemark_same;
    ui.customWidget->setVisible(custom);
    // Under a built-in theme the parent is hidden, so the "To:" row can wait; this method runs
    // again when the theme becomes custom and sets it then.
    if (custom) {
        ui.destLabel->setVisible(!same);
        ui.destWidget->setVisible(!same);
        UiLib::showHorizontalSpacerItem(ui.destSpacer, !same);
    }
    ui.fromLabel->setText(same ? tr("From/to:") : tr("From:"));
}
