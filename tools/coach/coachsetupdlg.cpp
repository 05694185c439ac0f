/*
 * Builds the coach's settings form and ties each control to the shared settings. There is no apply
 * step: every change is written to the settings and saved at once, so the OK button has nothing
 * left to store. The constructor creates the widgets, loads the stored values, sets the texts and
 * fills the engine list, in an order that keeps loading from being taken for a user's change.
 * Controls are either filled before their signal is connected or filled with their signals
 * blocked. Without a settings object the form still opens, with default values, and changes are
 * not stored.
 */
#include "tools/coach/coachsetupdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/base/timecontroller.h"
#include "panels/charts/chartdatapack.h"
#include "prefs/pages/setupchartwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

void saveSettings()
{
    if (Settings::instance) Settings::instance->save();
}

}  // namespace

CoachSetupDlg::CoachSetupDlg(quorvel::TimeControllerRecord* timeControl_, QWidget* parent)
    : MyDialog(parent, QString()), timeControl(timeControl_)
{
    buildForm();
    Settings* s = Settings::instance;

    // Connected before the list is filled, which works because setupEngineList() blocks the box's
    // signals. The stored value is the item's data, the engine's name, not the full name shown.
    connect(ui.engineComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        if (!Settings::instance) return;
        Settings::instance->coach_engine = ui.engineComboBox->currentData().toString();
        saveSettings();
    });

    // Set before connecting, so that loading the value does not trigger a save.
    ui.thresholdSpinBox->setValue(s ? s->coach_blunder : 70);
    connect(ui.thresholdSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [](int value) {
        if (!Settings::instance) return;
        // Keeps the stored threshold at 1 or more, whatever the spin box's range.
        Settings::instance->coach_blunder = value <= 0 ? 1 : value;
        saveSettings();
    });

    // The pointer is kept and read again on each change, so the caller's record has to outlive the
    // dialog.
    if (timeControl) ui.timeControlWidget->setupTimeController(TimeControlWidget::purposeTool, timeControl);
    connect(ui.timeControlWidget, &TimeControlWidget::signalDataChanged, this, [this] {
        if (!Settings::instance || !timeControl) return;
        // Saves the caller's record as JSON text, not values read back from the widget.
        Settings::instance->coach_timer = QString::fromStdString(timeControl->saveToJsonString());
        saveSettings();
    });

    ui.detailCheckBox->setChecked(s && s->coach_detail);
    ui.bookCheckBox->setChecked(s && s->coach_book_info);
    connect(ui.detailCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (!Settings::instance) return;
        Settings::instance->coach_detail = on;
        saveSettings();
    });
    connect(ui.bookCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (!Settings::instance) return;
        Settings::instance->coach_book_info = on;
        saveSettings();
    });

    // Has to run before the next line: it adds the three player items, and an index set on an
    // empty box would be lost.
    languageChange();
    // Clamped to the three items, so a stored 5 selects index 2 and a stored -1 selects index 0.
    ui.playerComboBox->setCurrentIndex(s ? qBound(0, s->coach_player, 2) : 0);
    connect(ui.playerComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [](int index) {
        // A combo box reports -1 when it has no current item, which is not a player type to store.
        if (!Settings::instance || index < 0) return;
        Settings::instance->coach_player = index;
        saveSettings();
    });

    if (s) {
        ui.whiteGraphColorLabel->setColor(s->chart_color_blunder_white, true);
        ui.blackGraphColorLabel->setColor(s->chart_color_blunder_black, true);
    }
    connect(ui.whiteGraphColorLabel, &ClickableLabel::clicked, this,
            [this] { pickColour(ui.whiteGraphColorLabel, true); });
    connect(ui.blackGraphColorLabel, &ClickableLabel::clicked, this,
            [this] { pickColour(ui.blackGraphColorLabel, false); });

    SetupChartWidget::setupChartBoxes(ui.blunderChartCheckBox, ui.blunderChartComboBox, chartContentCoach);
    // Comes after buildForm(), which creates the box; languageChange() skipped the first item's
    // text because the list was still empty then.
    setupEngineList();
}

CoachSetupDlg::~CoachSetupDlg() = default;

// Creates and lays out the widgets, mostly without texts; languageChange() supplies those, so they
// can be set again for another language. It must run first in the constructor, as everything after
// it uses the ui pointers.
void CoachSetupDlg::buildForm()
{
    auto form = new QFormLayout(this);

    ui.chartLabel = new QLabel(this);
    auto chartRow = new QHBoxLayout;
    ui.blunderChartCheckBox = named<QCheckBox>(this, "blunderChartCheckBox");
    ui.blunderChartComboBox = named<QComboBox>(this, "blunderChartComboBox");
    chartRow->addWidget(ui.blunderChartCheckBox);
    chartRow->addWidget(ui.blunderChartComboBox);
    ui.whiteLabel = new QLabel(this);
    ui.whiteGraphColorLabel = named<ClickableLabel>(this, "whiteGraphColorLabel");
    ui.blackLabel = new QLabel(this);
    ui.blackGraphColorLabel = named<ClickableLabel>(this, "blackGraphColorLabel");
    for (ClickableLabel* swatch : {ui.whiteGraphColorLabel, ui.blackGraphColorLabel}) {
        swatch->setFixedSize(48, 20);
        swatch->setFrameShape(QFrame::Box);
    }
    chartRow->addWidget(ui.whiteLabel);
    chartRow->addWidget(ui.whiteGraphColorLabel);
    chartRow->addWidget(ui.blackLabel);
    chartRow->addWidget(ui.blackGraphColorLabel);
    chartRow->addStretch();
    form->addRow(ui.chartLabel, chartRow);

    ui.playerLabel = new QLabel(this);
    ui.playerComboBox = named<QComboBox>(this, "playerComboBox");
    form->addRow(ui.playerLabel, ui.playerComboBox);
    ui.engineLabel = new QLabel(this);
    ui.engineComboBox = named<QComboBox>(this, "engineComboBox");
    ui.engineComboBox->setMinimumWidth(150);
    form->addRow(ui.engineLabel, ui.engineComboBox);
    ui.thresholdLabel = new QLabel(this);
    ui.thresholdSpinBox = named<QSpinBox>(this, "thresholdSpinBox");
    // Set before the constructor loads the stored threshold: a spin box stops at 99 by default, so
    // a stored 200 would otherwise be cut to 99.
    ui.thresholdSpinBox->setRange(1, 100000);
    form->addRow(ui.thresholdLabel, ui.thresholdSpinBox);
    ui.detailLabel = new QLabel(this);
    ui.detailCheckBox = named<QCheckBox>(this, "detailCheckBox");
    form->addRow(ui.detailLabel, ui.detailCheckBox);
    ui.bookLabel = new QLabel(this);
    ui.bookCheckBox = named<QCheckBox>(this, "bookCheckBox");
    form->addRow(ui.bookLabel, ui.bookCheckBox);

    ui.timeControlWidget = named<TimeControlWidget>(this, "timeControlWidget");
    ui.timeControlWidget->setMinimumSize(100, 100);
    form->addRow(ui.timeControlWidget);
    ui.helpLabel = named<QLabel>(this, "helpLabel");
    QFont italic = ui.helpLabel->font();
    italic.setItalic(true);
    ui.helpLabel->setFont(italic);
    ui.helpLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.helpLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(ui.helpLabel);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok);
    ui.buttonBox->setCenterButtons(true);
    form->addRow(ui.buttonBox);
}

// Sets every text of the form and can be called repeatedly. Plain labels are simply overwritten,
// while the two combo boxes need care to keep the current choice.
void CoachSetupDlg::languageChange()
{
    setWindowTitle(tr("Coach Settings"));
    ui.chartLabel->setText(tr("Blunder graph:"));
    ui.blunderChartCheckBox->setText(tr("on"));
    ui.blunderChartCheckBox->setToolTip(tr("Graph of score gaps between human and the engine"));
    ui.whiteLabel->setText(tr("white:"));
    ui.whiteGraphColorLabel->setToolTip(tr("Graph color for White side"));
    ui.blackLabel->setText(tr("black:"));
    ui.blackGraphColorLabel->setToolTip(tr("Graph color for Black side"));
    ui.playerLabel->setText(tr("Players:"));
    {
        // Clearing and refilling the box moves its index, and without the blocker the connected
        // slot would save those passing values as the player type.
        const QSignalBlocker blocker(ui.playerComboBox);
        const int index = ui.playerComboBox->currentIndex();
        ui.playerComboBox->clear();
        ui.playerComboBox->addItems({tr("Human"), tr("Computer"), tr("All")});
        // On the first call the box was empty and index is -1, so the selection that addItems()
        // made is left alone.
        if (index >= 0) ui.playerComboBox->setCurrentIndex(index);
    }
    ui.playerComboBox->setToolTip(tr("Run coach for this player type"));
    ui.engineLabel->setText(tr("Engine:"));
    // Only the placeholder is translated; the other items are engine names. The count is 0 when
    // the constructor calls this, before the list is filled.
    if (ui.engineComboBox->count() > 0) ui.engineComboBox->setItemText(0, tr("--select an engine--"));
    ui.thresholdLabel->setText(tr("Blunder threshold:"));
    ui.thresholdSpinBox->setSuffix(tr(" centipawn"));
    ui.detailLabel->setText(tr("Show details:"));
    ui.detailCheckBox->setText(tr("on"));
    ui.bookLabel->setText(tr("Check books:"));
    ui.bookCheckBox->setText(tr("on"));
    ui.bookCheckBox->setToolTip(tr("Check if moves are from opening books"));
    ui.helpLabel->setText(
        tr("- Auto on: Whenever a player makes a move, coach will auto run the selected\nengine to check and "
           "inform if that move is a blunder\n- Timer: a short period is suggested, since the engine frequently\n"
           "computes twice (to verify) and if a player makes a new move when the coach "
           "is\nstill busy computing, the new move will be ignored for coaching"));
}

void CoachSetupDlg::setupEngineList()
{
    // Adding the first item to an empty box selects it, and the connected slot would then
    // overwrite the stored engine before it is read below.
    const QSignalBlocker blocker(ui.engineComboBox);
    ui.engineComboBox->clear();
    ui.engineComboBox->addItem(tr("--select an engine--"), QString());
    const std::set<quorvel::ConfigSelection> kinds{quorvel::ConfigSelection::uci, quorvel::ConfigSelection::netEngine};
    for (const quorvel::Config* config : quorvel::configMng.configList(quorvel::chessVariant, kinds)) {
        if (!config) continue;
        // Shows the full name but carries the short name as data, which is what the settings store
        // and findData() searches for.
        ui.engineComboBox->addItem(QString::fromStdString(config->fullName), QString::fromStdString(config->name));
    }
    const QString chosen = Settings::instance ? Settings::instance->coach_engine : QString();
    if (chosen.isEmpty()) return;
    const int index = ui.engineComboBox->findData(chosen);
    // Index 0 is the placeholder and -1 means not found. An engine that is no longer listed
    // therefore shows the placeholder, while the stored name stays until the user picks another.
    if (index > 0) ui.engineComboBox->setCurrentIndex(index);
}

void CoachSetupDlg::pickColour(ClickableLabel* swatch, bool white)
{
    Settings* s = Settings::instance;
    if (!s) return;
    // A reference to the settings field itself, not a copy, so a colour written through it is
    // already in place when saveSettings() runs.
    unsigned& argb = white ? s->chart_color_blunder_white : s->chart_color_blunder_black;
    // A false result ends here, with nothing saved and no event sent.
    if (!UiLib::colorPickup(this, swatch, argb)) return;
    saveSettings();
    // Sent after saving, so that charts that redraw on this event read the new colour.
    CustomEventMng::doEmitCustomEvent(CustomEventType::chartSettingsChanged, 0);
}
