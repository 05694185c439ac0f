/*
 * Builds the chart settings page and connects it to the global Settings object, with
 * chartSettingsChanged as the event for its edits. Widgets are created first with empty combo
 * entries, languageChange then fills in the texts, and setupGraphPanel loads the stored values and
 * connects the handlers. Simple fields go through pagestore, while the kind and visibility of each
 * chart are array slots that setupChartBoxes writes itself. That method is static and works on
 * widgets passed to it, so it needs no page. Two controls also steer others: the shared panel
 * switch enables the shared space switch, and the colour mode shows or hides the line swatches.
 */
#include "prefs/pages/setupchartwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "panels/charts/chartdatapack.h"
#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

// For handlers that have written into the settings themselves: the new value must be in place
// before this call, since it saves and then tells the listeners.
void chartChanged()
{
    pagestore::saveAndEmit(CustomEventType::chartSettingsChanged);
}

// The colour dialog has saved already.
void colourChosen()
{
    CustomEventMng::doEmitCustomEvent(CustomEventType::chartSettingsChanged, 0);
}

}  // namespace

// languageChange needs the widgets and the placeholder entries from buildForm. setupGraphPanel
// comes last and should run once per page: a second run would append the six kinds to each chart
// combo again, giving twelve entries, and would connect the handlers twice.
SetupChartWidget::SetupChartWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    paintBackground = false;
    languageChange();
    setupGraphPanel();
}

// Creates widgets and layout only; no setting is read here. Pointers kept in ui are what the later
// methods work on, so a new control has to be stored there to receive a text and a binding.
void SetupChartWidget::buildForm()
{
    setObjectName("SetupChartWidget");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout();
    top->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    ui.allLabel = named<QLabel>(this, "allLabel");
    ui.graphAllInOnePanelCheckBox = named<QCheckBox>(this, "graphAllInOnePanelCheckBox");
    ui.graphAllInOneBoxCheckBox = named<QCheckBox>(this, "graphAllInOneBoxCheckBox");
    top->addRow(ui.allLabel, formrows::row({ui.graphAllInOnePanelCheckBox, ui.graphAllInOneBoxCheckBox}, 8));

    ui.generalLabel = named<QLabel>(this, "generalLabel");
    ui.graphTooltipCheckBox = named<QCheckBox>(this, "graphTooltipCheckBox");
    ui.areaCheckBox = named<QCheckBox>(this, "areaCheckBox");
    top->addRow(ui.generalLabel, formrows::row({ui.graphTooltipCheckBox, ui.areaCheckBox}));

    ui.lineColorsLabel = named<QLabel>(this, "lineColorsLabel");
    ui.graphColorModeComboBox = named<QComboBox>(this, "graphColorModeComboBox");
    // Three empty entries are needed here because setItemText in languageChange changes existing
    // entries and does nothing for a missing index. The entry index is also the value stored in
    // chart_color_mode.
    ui.graphColorModeComboBox->addItems({QString(), QString(), QString()});
    ui.wColorLabel = named<QLabel>(this, "wColorLabel");
    ui.whiteGraphColorLabel = pagestore::swatch(this, "whiteGraphColorLabel");
    ui.bColorLabel = named<QLabel>(this, "bColorLabel");
    ui.blackGraphColorLabel = pagestore::swatch(this, "blackGraphColorLabel");
    top->addRow(ui.lineColorsLabel, formrows::row({ui.graphColorModeComboBox, ui.wColorLabel, ui.whiteGraphColorLabel,
                                                   ui.bColorLabel, ui.blackGraphColorLabel},
                                                  6));

    ui.textColorLabel = named<QLabel>(this, "textColorLabel");
    ui.textGraphColorLabel = pagestore::swatch(this, "textGraphColorLabel");
    ui.bgLabel = named<QLabel>(this, "bgLabel");
    ui.bgGraphColorLabel = pagestore::swatch(this, "bgGraphColorLabel");
    top->addRow(ui.textColorLabel, formrows::row({ui.textGraphColorLabel, ui.bgLabel, ui.bgGraphColorLabel}));
    layout->addLayout(top);

    ui.graphsLabel = named<QLabel>(this, "graphsLabel");
    // font() gives read access only, so a copy is made bold and set back. The label keeps its
    // family and size.
    QFont bold = ui.graphsLabel->font();
    bold.setBold(true);
    ui.graphsLabel->setFont(bold);
    layout->addWidget(ui.graphsLabel);

    auto* grid = new QGridLayout();
    // Creates one check box and combo pair in a grid cell. The pointer parameters are references,
    // so the new widgets end up directly in the ui fields named by the caller. The combo stays
    // empty here; setupChartBoxes adds its entries later.
    auto cell = [&](int r, int c, QCheckBox*& box, QComboBox*& combo, const char* boxName, const char* comboName) {
        box = named<QCheckBox>(this, boxName);
        combo = named<QComboBox>(this, comboName);
        auto* h = new QHBoxLayout();
        h->addWidget(box);
        h->addWidget(combo);
        h->addStretch();
        grid->addLayout(h, r, c);
    };
    // Cells are filled line by line: score and nodes in row 0, depth and elapse in row 1, speed
    // and tbhits in row 2.
    cell(0, 0, ui.scoreGraphCheckBox, ui.scoreGraphComboBox, "scoreGraphCheckBox", "scoreGraphComboBox");
    cell(0, 1, ui.nodesGraphCheckBox, ui.nodesGraphComboBox, "nodesGraphCheckBox", "nodesGraphComboBox");
    cell(1, 0, ui.depthGraphCheckBox, ui.depthGraphComboBox, "depthGraphCheckBox", "depthGraphComboBox");
    cell(1, 1, ui.elapseGraphCheckBox, ui.elapseGraphComboBox, "elapseGraphCheckBox", "elapseGraphComboBox");
    cell(2, 0, ui.speedGraphCheckBox, ui.speedGraphComboBox, "speedGraphCheckBox", "speedGraphComboBox");
    cell(2, 1, ui.tbhitsGraphCheckBox, ui.tbhitsGraphComboBox, "tbhitsGraphCheckBox", "tbhitsGraphComboBox");
    // The score chart is always shown.
    ui.scoreGraphCheckBox->setEnabled(false);
    layout->addLayout(grid);

    auto* wdl = new QFormLayout();
    wdl->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ui.wdlLabel = named<QLabel>(this, "wdlLabel");
    ui.chartWDLComboBox = named<QComboBox>(this, "chartWDLComboBox");
    // Placeholders again, one for each text set in languageChange; the index chosen is stored as
    // chart_wdl_type.
    ui.chartWDLComboBox->addItems({QString(), QString(), QString()});
    ui.logarithmicScalingCheckBox = named<QCheckBox>(this, "logarithmicScalingCheckBox");
    wdl->addRow(ui.wdlLabel, formrows::row({ui.chartWDLComboBox, ui.logarithmicScalingCheckBox}));
    ui.wdlColorsLabel = named<QLabel>(this, "wdlColorsLabel");
    ui.winLabel = named<QLabel>(this, "winLabel");
    ui.chartWDLWinColorLabel = pagestore::swatch(this, "chartWDLWinColorLabel");
    ui.drawLabel = named<QLabel>(this, "drawLabel");
    ui.chartWDLDrawColorLabel = pagestore::swatch(this, "chartWDLDrawColorLabel");
    ui.lossLabel = named<QLabel>(this, "lossLabel");
    ui.chartWDLLossColorLabel = pagestore::swatch(this, "chartWDLLossColorLabel");
    wdl->addRow(ui.wdlColorsLabel, formrows::row({ui.winLabel, ui.chartWDLWinColorLabel, ui.drawLabel,
                                                  ui.chartWDLDrawColorLabel, ui.lossLabel, ui.chartWDLLossColorLabel},
                                                 -1));
    auto* wdlRow = new QHBoxLayout();
    wdlRow->addLayout(wdl);
    wdlRow->addStretch();
    layout->addLayout(wdlRow);
    layout->addStretch();
    setWindowIcon(IconLookup::icon(":/chart.png"));
}

// Sets texts only and may run again at any time: setItemText leaves the current entry selected, so
// a language change triggers no save. The kinds in the six chart combos aren't touched here, as
// setupChartBoxes supplies them.
void SetupChartWidget::languageChange()
{
    setWindowTitle(tr("Charts"));
    ui.allLabel->setText(tr("All charts:"));
    ui.graphAllInOnePanelCheckBox->setText(tr("All in one panel"));
    ui.graphAllInOneBoxCheckBox->setText(tr("All in one space"));
    ui.generalLabel->setText(tr("General:"));
    ui.graphTooltipCheckBox->setText(tr("Show board tooltips"));
    ui.areaCheckBox->setText(tr("Line area"));
    ui.areaCheckBox->setToolTip(tr("Area for lines"));
    ui.lineColorsLabel->setText(tr("Line colors:"));
    // The order carries meaning: setupUI treats index 0 as custom colours, so this entry has to
    // stay first unless that test moves with it.
    ui.graphColorModeComboBox->setItemText(0, tr("Custom"));
    ui.graphColorModeComboBox->setItemText(1, tr("White/Black"));
    ui.graphColorModeComboBox->setItemText(2, tr("Engine colors"));
    ui.wColorLabel->setText(tr("White line:"));
    ui.bColorLabel->setText(tr("Black line:"));
    ui.textColorLabel->setText(tr("Text color:"));
    ui.bgLabel->setText(tr("background:"));
    ui.graphsLabel->setText(tr("Graphs:"));
    ui.scoreGraphCheckBox->setText(tr("Score graph"));
    ui.depthGraphCheckBox->setText(tr("Depth graph"));
    ui.elapseGraphCheckBox->setText(tr("Elapse graph"));
    ui.nodesGraphCheckBox->setText(tr("Nodes graph"));
    ui.speedGraphCheckBox->setText(tr("Speed graph"));
    ui.tbhitsGraphCheckBox->setText(tr("TbHits graph"));
    ui.wdlLabel->setText(tr("WDL graph:"));
    ui.chartWDLComboBox->setItemText(0, tr("None"));
    ui.chartWDLComboBox->setItemText(1, tr("Stacked area"));
    ui.chartWDLComboBox->setItemText(2, tr("Stacked bar"));
    ui.logarithmicScalingCheckBox->setText(tr("Win percentage"));
    ui.wdlColorsLabel->setText(tr("Colors:"));
    ui.winLabel->setText(tr("win:"));
    ui.drawLabel->setText(tr("draw:"));
    ui.lossLabel->setText(tr("loss:"));
    ui.whiteGraphColorLabel->setToolTip(tr("Graph line color for White side"));
    ui.blackGraphColorLabel->setToolTip(tr("Graph line color for Black side"));
    ui.textGraphColorLabel->setToolTip(tr("Text color"));
    ui.bgGraphColorLabel->setToolTip(tr("Background color"));
    ui.chartWDLWinColorLabel->setToolTip(tr("Win color"));
    ui.chartWDLDrawColorLabel->setToolTip(tr("Draw color"));
    ui.chartWDLLossColorLabel->setToolTip(tr("Loss color"));
}

// Loads each control before connecting it, so that showing the stored state isn't taken for an
// edit. Without settings it returns at once: the chart combos stay empty, nothing is bound and
// setupUI isn't called.
void SetupChartWidget::setupGraphPanel()
{
    Settings* s = Settings::instance;
    if (!s) return;
    ui.graphAllInOnePanelCheckBox->setChecked(s->chart_onePanel);
    // This switch has its own handler instead of bindCheck because it also governs the shared
    // space switch. That one is only greyed out, not cleared: with chart_oneBox on, turning the
    // shared panel off leaves its tick and stored value as they are.
    connect(ui.graphAllInOnePanelCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        pagestore::store(&Settings::chart_onePanel, on, CustomEventType::chartSettingsChanged);
        ui.graphAllInOneBoxCheckBox->setEnabled(on);
    });
    const int e28 = CustomEventType::chartSettingsChanged;
    pagestore::bindCheck(this, ui.graphAllInOneBoxCheckBox, s->chart_oneBox, e28);
    pagestore::bindCheck(this, ui.areaCheckBox, s->chart_area, e28);
    pagestore::bindCheck(this, ui.graphTooltipCheckBox, s->chart_boardToolTipMode, e28);

    ui.graphColorModeComboBox->setCurrentIndex(s->chart_color_mode);
    connect(ui.graphColorModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        pagestore::store(&Settings::chart_color_mode, i, CustomEventType::chartSettingsChanged);
        // setupUI reads the mode back from the settings, so the store has to come first. On a
        // change from 2 to 0 it then finds 0 and shows the line swatches; called earlier, it would
        // still see 2 and keep them hidden.
        setupUI();
    });

    // Each swatch gets colourChosen rather than chartChanged as its callback, so the page sends
    // the event without saving a second time.
    pagestore::bindSwatch(this, ui.whiteGraphColorLabel, s->chart_color_white, false, colourChosen);
    pagestore::bindSwatch(this, ui.blackGraphColorLabel, s->chart_color_black, false, colourChosen);
    pagestore::bindSwatch(this, ui.textGraphColorLabel, s->chart_color_text, false, colourChosen);
    pagestore::bindSwatch(this, ui.bgGraphColorLabel, s->chart_color_bg, false, colourChosen);

    // The content value picks the slot in chart_type and chart_active. The score check box is
    // disabled, yet it still shows its stored state, and its combo can be used to change the kind.
    setupChartBoxes(ui.scoreGraphCheckBox, ui.scoreGraphComboBox, chartContentScore);
    setupChartBoxes(ui.depthGraphCheckBox, ui.depthGraphComboBox, chartContentDepth);
    setupChartBoxes(ui.nodesGraphCheckBox, ui.nodesGraphComboBox, chartContentNodes);
    setupChartBoxes(ui.elapseGraphCheckBox, ui.elapseGraphComboBox, chartContentElapse);
    setupChartBoxes(ui.speedGraphCheckBox, ui.speedGraphComboBox, chartContentSpeed);
    setupChartBoxes(ui.tbhitsGraphCheckBox, ui.tbhitsGraphComboBox, chartContentTbhits);

    pagestore::bindSwatch(this, ui.chartWDLWinColorLabel, s->chart_wdl_color_win, false, colourChosen);
    pagestore::bindSwatch(this, ui.chartWDLDrawColorLabel, s->chart_wdl_color_draw, false, colourChosen);
    pagestore::bindSwatch(this, ui.chartWDLLossColorLabel, s->chart_wdl_color_loss, false, colourChosen);
    ui.chartWDLComboBox->setCurrentIndex(s->chart_wdl_type);
    connect(ui.chartWDLComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [](int i) { pagestore::store(&Settings::chart_wdl_type, i, CustomEventType::chartSettingsChanged); });
    // The field is a number but the control has two states. Any value other than 0 shows as
    // ticked, and a toggle writes 1 or 0; a stored 2 would therefore stay 2 until the user touches
    // the box.
    ui.logarithmicScalingCheckBox->setChecked(s->score_graph_type != 0);
    connect(ui.logarithmicScalingCheckBox, &QCheckBox::toggled, this, [](bool on) {
        pagestore::store(&Settings::score_graph_type, on ? 1 : 0, CustomEventType::chartSettingsChanged);
    });

    // The toggled handler above was connected after the stored state was set, so it hasn't run
    // yet. This line gives the shared space switch its first enabled state.
    ui.graphAllInOneBoxCheckBox->setEnabled(s->chart_onePanel);
    setupUI();
}

// Shows the white and black line controls in mode 0 and hides them in the others; missing settings
// count as not custom. It has to be called after each change of chart_color_mode, as it doesn't
// watch the setting. The text and background swatches aren't affected.
void SetupChartWidget::setupUI()
{
    const bool custom = Settings::instance && Settings::instance->chart_color_mode == 0;
    // The casts give the list a single element type, which the loop needs because labels and
    // swatches are different classes.
    for (QWidget* w : {static_cast<QWidget*>(ui.wColorLabel), static_cast<QWidget*>(ui.whiteGraphColorLabel),
                       static_cast<QWidget*>(ui.bColorLabel), static_cast<QWidget*>(ui.blackGraphColorLabel)})
        w->setVisible(custom);
}

void SetupChartWidget::setupChartBoxes(QCheckBox* checkBox, QComboBox* comboBox, ChartContent content)
{
    // Built once, on the first call, and shared by later ones. The position in the list is the
    // number kept in chart_type, so 3 is "Bar"; inserting or moving an entry would give stored
    // numbers another kind. The translation context is spelled out to match that of the class's
    // own tr() texts.
    static const QStringList kinds = [] {
        auto t = [](const char* text) { return QCoreApplication::translate("SetupChartWidget", text); };
        return QStringList{t("Line-dot"), t("Line"), t("Dot"), t("Bar"), t("Curve-dot"), t("Curve")};
    }();
    Settings* s = Settings::instance;
    const int i = static_cast<int>(content);
    // The content value is used as an array index below, so anything outside 0 to 7 is turned
    // away. In that case, or with a null widget or no settings, both widgets are left as they
    // were.
    if (!s || !checkBox || !comboBox || i < 0 || i > 7) return;
    // Fill, select, then connect, in that order. Adding entries to an empty combo moves its index
    // from -1 to 0 and emits currentIndexChanged; a handler connected by then would replace a
    // stored 3 with 0 before the next line could read it.
    comboBox->addItems(kinds);
    comboBox->setCurrentIndex(s->chart_type[i]);
    // Callers outside the dialog keep the boxes longer than a page: the
    // handlers look the settings up when they run.
    QObject::connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), comboBox, [i](int row) {
        if (!Settings::instance) return;
        // The element is written directly because a pointer to member, as pagestore::store takes
        // for the other fields, can't name a single array element. Saving is therefore left to
        // chartChanged.
        Settings::instance->chart_type[i] = row;
        chartChanged();
    });
    // Set before the connection for the same reason as the combo: a stored true would otherwise
    // emit toggled and save while the page is still loading.
    checkBox->setChecked(s->chart_active[i]);
    QObject::connect(checkBox, &QCheckBox::toggled, checkBox, [i](bool on) {
        if (!Settings::instance) return;
        Settings::instance->chart_active[i] = on;
        chartChanged();
    });
}
