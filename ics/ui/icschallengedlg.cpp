/*
 * Shows the form for a challenge or a seek and turns its fields into one server command. The
 * constructor builds the widgets, sets their texts, loads the saved values and then shows the
 * fields that fit the chosen mode. When the command is asked for, the same values go back to the
 * settings and the result carries the command text, the mode and the period. Sending it is left to
 * the caller.
 */
#include "ics/ui/icschallengedlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ics/core/icsmng.h"
#include "ics/ui/icsplayercombo.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

// Remembers the period between dialogs while the program runs; it is not kept in the settings. The
// start value equals the spin box's minimum.
int IcsChallengeDlg::lastAutoSeekPeriod = 30;

namespace {

// The range is set at creation, so any value loaded later is clamped to it: a saved timer of 0
// shows as 1.
QSpinBox* spin(QWidget* parent, const char* name, int min, int max)
{
    auto box = named<QSpinBox>(parent, name);
    box->setRange(min, max);
    return box;
}

}  // namespace

IcsChallengeDlg::IcsChallengeDlg(const QString& name, QWidget* parent) : MyDialog(parent, QString())
{
    // Has to come first: languageChange and everything after it use the widgets created here.
    buildForm();
    languageChange();

    fillServerPlayers(ui.playerComboBox, name);
    // The mode is not among the saved values, so each dialog opens as a challenge.
    ui.challengeRadioButton->setChecked(true);

    // Without settings the values from buildForm stay: rated, 20 minutes, no increment, any side.
    // A saved side of 0 is white, 1 is black and everything else means any.
    if (const Settings* s = Settings::instance) {
        ui.ratedCheckBox->setChecked(s->ics_dlg_rated);
        ui.timeSpinBox->setValue(s->ics_dlg_timer);
        ui.incrementSpinBox->setValue(s->ics_dlg_increment);
        (s->ics_dlg_side == 1 ? ui.blackRadioButton : s->ics_dlg_side == 0 ? ui.whiteRadioButton : ui.anyRadioButton)
            ->setChecked(true);
        ui.rangeCheckBox->setChecked(s->ics_dlg_range_mode);
        ui.minRangeSpinBox->setValue(s->ics_dlg_range_min);
        ui.maxRangeSpinBox->setValue(s->ics_dlg_range_max);
        ui.formulaLineEdit->setText(s->ics_dlg_formula);
    }
    // The clicked signal comes from the user and not from setChecked, so the constructor has to
    // call updateUi itself at the end.
    for (QRadioButton* b : {ui.challengeRadioButton, ui.seekRadioButton, ui.autoSeekRadioButton})
        connect(b, &QRadioButton::clicked, this, &IcsChallengeDlg::updateUi);
    ui.autoSeekPeriodSpinBox->setValue(lastAutoSeekPeriod);
    // Stores each change at once, so a new period is remembered even if the dialog is cancelled.
    connect(ui.autoSeekPeriodSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [](int value) { lastAutoSeekPeriod = value; });
    updateUi();
}

// Creates and arranges the widgets without their texts, which languageChange supplies.
void IcsChallengeDlg::buildForm()
{
    setObjectName(QStringLiteral("IcsChallengeDlg"));
    auto outer = new QVBoxLayout(this);
    auto form = new QFormLayout();
    outer->addLayout(form);

    ui.groupBox = named<QGroupBox>(this, "groupBox");
    // Radio buttons exclude each other within one parent. The modes sit in this box and the sides
    // in groupBox_2, so choosing a side leaves the mode alone.
    auto modes = new QHBoxLayout(ui.groupBox);
    ui.challengeRadioButton = named<QRadioButton>(ui.groupBox, "challengeRadioButton");
    ui.seekRadioButton = named<QRadioButton>(ui.groupBox, "seekRadioButton");
    ui.autoSeekRadioButton = named<QRadioButton>(ui.groupBox, "autoSeekRadioButton");
    modes->addWidget(ui.challengeRadioButton);
    modes->addWidget(ui.seekRadioButton);
    modes->addWidget(ui.autoSeekRadioButton);
    form->addRow(ui.groupBox);

    ui.challengeLabel = named<QLabel>(this, "challengeLabel");
    ui.playerComboBox = named<QComboBox>(this, "playerComboBox");
    // Editable, so a player missing from the list can be typed in; challengedHandle sorts out
    // which of the two it is.
    ui.playerComboBox->setEditable(true);
    ui.playerComboBox->setMaxVisibleItems(20);
    ui.playerComboBox->setMinimumContentsLength(20);
    ui.playerComboBox->setMinimumWidth(150);
    form->addRow(ui.challengeLabel, ui.playerComboBox);

    ui.autoSeekPeriodLabel = named<QLabel>(this, "autoSeekPeriodLabel");
    ui.autoSeekPeriodSpinBox = spin(this, "autoSeekPeriodSpinBox", 30, 999999);
    ui.autoSeekPeriodSpinBox->setSingleStep(30);
    form->addRow(ui.autoSeekPeriodLabel, ui.autoSeekPeriodSpinBox);

    ui.ratedCheckBox = named<QCheckBox>(this, "ratedCheckBox");
    ui.ratedCheckBox->setChecked(true);
    form->addRow(ui.ratedCheckBox);

    ui.rangeLabel = named<QLabel>(this, "rangeLabel");
    auto range = new QHBoxLayout();
    ui.rangeCheckBox = named<QCheckBox>(this, "rangeCheckBox");
    ui.minRangeSpinBox = spin(this, "minRangeSpinBox", 500, 6000);
    ui.rangeToLabel = named<QLabel>(this, "rangeToLabel");
    ui.maxRangeSpinBox = spin(this, "maxRangeSpinBox", 500, 6000);
    // Kept in ui because updateUi has to collapse it along with the range fields; the layout takes
    // ownership of it.
    ui.rangeSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    range->addWidget(ui.rangeCheckBox);
    range->addWidget(ui.minRangeSpinBox);
    range->addWidget(ui.rangeToLabel);
    range->addWidget(ui.maxRangeSpinBox);
    range->addItem(ui.rangeSpacer);
    form->addRow(ui.rangeLabel, range);

    ui.label_4 = named<QLabel>(this, "label_4");
    ui.groupBox_2 = named<QGroupBox>(this, "groupBox_2");
    auto sides = new QHBoxLayout(ui.groupBox_2);
    ui.whiteRadioButton = named<QRadioButton>(ui.groupBox_2, "whiteRadioButton");
    ui.blackRadioButton = named<QRadioButton>(ui.groupBox_2, "blackRadioButton");
    ui.anyRadioButton = named<QRadioButton>(ui.groupBox_2, "anyRadioButton");
    ui.anyRadioButton->setChecked(true);
    sides->addWidget(ui.whiteRadioButton);
    sides->addWidget(ui.blackRadioButton);
    sides->addWidget(ui.anyRadioButton);
    form->addRow(ui.label_4, ui.groupBox_2);

    ui.label_3 = named<QLabel>(this, "label_3");
    auto time = new QHBoxLayout();
    ui.timeSpinBox = spin(this, "timeSpinBox", 1, 9999);
    ui.timeSpinBox->setValue(20);
    ui.label_2 = named<QLabel>(this, "label_2");
    ui.incrementSpinBox = spin(this, "incrementSpinBox", 0, 9999);
    time->addWidget(ui.timeSpinBox);
    time->addWidget(ui.label_2);
    time->addWidget(ui.incrementSpinBox);
    form->addRow(ui.label_3, time);

    ui.formulaLabel = named<QLabel>(this, "formulaLabel");
    ui.formulaLineEdit = named<QLineEdit>(this, "formulaLineEdit");
    ui.formulaLineEdit->setMaxLength(200);
    ui.formulaLineEdit->setClearButtonEnabled(true);
    form->addRow(ui.formulaLabel, ui.formulaLineEdit);

    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    outer->addWidget(ui.buttonBox);
}

// Touches texts and suffixes only, so it can run again at a change of language without losing what
// the user entered.
void IcsChallengeDlg::languageChange()
{
    setWindowTitle(tr("Challenge/Seek"));
    ui.challengeRadioButton->setText(tr("Challenge"));
    ui.seekRadioButton->setText(tr("Seek"));
    ui.autoSeekRadioButton->setText(tr("Auto seek"));
    ui.challengeLabel->setText(tr("Challenge to:"));
    ui.autoSeekPeriodLabel->setText(tr("Auto seek period:"));
    ui.autoSeekPeriodSpinBox->setSuffix(tr(" s"));
    ui.ratedCheckBox->setText(tr("rated"));
    ui.rangeLabel->setText(tr("Score range:"));
    ui.rangeCheckBox->setText(tr("from:"));
    ui.rangeToLabel->setText(tr("to:"));
    ui.label_4->setText(tr("Your side:"));
    ui.whiteRadioButton->setText(tr("white"));
    ui.blackRadioButton->setText(tr("black"));
    ui.anyRadioButton->setText(tr("any"));
    ui.label_3->setText(tr("Timer:"));
    ui.timeSpinBox->setSuffix(tr(" m"));
    ui.label_2->setText(tr("increment:"));
    ui.incrementSpinBox->setSuffix(tr(" s"));
    ui.formulaLabel->setText(tr("Formula:"));
}

// A challenge shows the player box, while both seek modes show range and formula instead; auto
// seek adds the period. Rating, side and time apply to all three and stay visible.
void IcsChallengeDlg::updateUi()
{
    const bool challenge = ui.challengeRadioButton->isChecked();
    ui.challengeLabel->setVisible(challenge);
    ui.playerComboBox->setVisible(challenge);
    for (QWidget* w : {static_cast<QWidget*>(ui.rangeLabel), static_cast<QWidget*>(ui.rangeCheckBox),
                       static_cast<QWidget*>(ui.minRangeSpinBox), static_cast<QWidget*>(ui.rangeToLabel),
                       static_cast<QWidget*>(ui.maxRangeSpinBox), static_cast<QWidget*>(ui.formulaLabel),
                       static_cast<QWidget*>(ui.formulaLineEdit)}) {
        w->setVisible(!challenge);
    }
    // A spacer is no widget and has no setVisible, so it needs its own call; otherwise its width
    // would still be reserved.
    UiLib::showHorizontalSpacerItem(ui.rangeSpacer, !challenge);
    const bool autoSeek = ui.autoSeekRadioButton->isChecked();
    ui.autoSeekPeriodLabel->setVisible(autoSeek);
    ui.autoSeekPeriodSpinBox->setVisible(autoSeek);
    // Hidden rows leave a gap unless the window is fitted to its contents again.
    adjustSize();
}

QString IcsChallengeDlg::challengedHandle() const
{
    // A handle typed over the box's choice is the one meant: the current
    // item stays the last one chosen while the user types.
    const QString text = ui.playerComboBox->currentText().trimmed();
    // Text equal to a list entry yields the handle stored with that entry. Other text is cut at
    // its first comma, so "Somebody, 1500" gives "Somebody"; an empty box gives an empty handle.
    const int item = ui.playerComboBox->findText(text);
    if (item >= 0) return ui.playerComboBox->itemData(item, Qt::UserRole).toString();
    const int comma = text.indexOf(',');
    return (comma > 0 ? text.left(comma) : text).trimmed();
}

// Despite being const it also writes the form's values to the settings, before the handle is
// checked, so they are kept even when no command results.
IcsChallengeCmd IcsChallengeDlg::getCmdString() const
{
    const bool rated = ui.ratedCheckBox->isChecked();
    const int time = ui.timeSpinBox->value();
    const int increment = ui.incrementSpinBox->value();
    const int side = ui.whiteRadioButton->isChecked() ? 0 : ui.blackRadioButton->isChecked() ? 1 : 2;
    const QString formula = ui.formulaLineEdit->text();
    if (Settings* s = Settings::instance) {
        s->ics_dlg_rated = rated;
        s->ics_dlg_timer = time;
        s->ics_dlg_increment = increment;
        s->ics_dlg_side = side;
        s->ics_dlg_range_mode = ui.rangeCheckBox->isChecked();
        s->ics_dlg_range_min = ui.minRangeSpinBox->value();
        s->ics_dlg_range_max = ui.maxRangeSpinBox->value();
        s->ics_dlg_formula = formula;
        s->save();
    }
    const QString ratedWord = rated ? QStringLiteral("rated") : QStringLiteral("unrated");
    IcsChallengeCmd result;
    if (ui.challengeRadioButton->isChecked()) {
        const QString handle = challengedHandle();
        // With no handle the command stays empty, while mode and period are still filled in;
        // callers have to check for that.
        if (!handle.isEmpty() && time > 0) {
            // The leading blank belongs to the side, so "any" adds nothing: "match Somebody rated
            // 20 5 White" against "match Somebody rated 20 5".
            const QString sideText = side == 0 ? QStringLiteral(" White") : side == 1 ? QStringLiteral(" Black")
                                                                                       : QString();
            result.cmd = QStringLiteral("match %1 %2 %3 %4%5").arg(handle, ratedWord).arg(time).arg(increment).arg(sideText);
        }
    } else {
        const int min = ui.minRangeSpinBox->value(), max = ui.maxRangeSpinBox->value();
        // The range is sent only if ticked and the lower bound is really below the upper: 1500 and
        // 2000 give " 1500-2000", while 1500 and 1500 give no range.
        const QString rangeText =
            ui.rangeCheckBox->isChecked() && min < max ? QStringLiteral(" %1-%2").arg(min).arg(max) : QString();
        const QString formulaText = formula.isEmpty() ? QString() : QStringLiteral(" ") + formula;
        const QString sideText = side == 0 ? QStringLiteral(" white") : side == 1 ? QStringLiteral(" black") : QString();
        // The typed formula goes in with the last arg call, which fills its places in one pass, so
        // a "%1" inside the formula is left as typed. Without formula, a result is "seek 20 5
        // rated white 1500-2000".
        result.cmd = QStringLiteral("seek %1 %2 %3%4%5%6")
                         .arg(time)
                         .arg(increment)
                         .arg(ratedWord, sideText, formulaText, rangeText);
    }
    // 0 is a challenge, 1 a single seek and 2 an auto seek. The period is returned in every mode,
    // though its field shows only for auto seek.
    result.mode = ui.seekRadioButton->isChecked() ? 1 : ui.autoSeekRadioButton->isChecked() ? 2 : 0;
    result.period = ui.autoSeekPeriodSpinBox->value();
    return result;
}
