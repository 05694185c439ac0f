/*
 * Edits the time control held in a bound record, with the editors and the record kept in step in
 * both directions. setupTimeController binds a record and fills the mode box, then synchType shows
 * the parts that fit the record's kind and loads the current control. Loading runs through
 * synchTimeControlToView and updateDisplay_timer with the editors' signals blocked, while user
 * edits run through synchViewToTimeControl and are stored at once. Both directions ask
 * getCurrentTimeController which control is meant, so the record's kind and the selected table row
 * decide what an edit changes.
 */
#include "setup/game/timecontrolwidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

#include "uikit/lib/uilib.h"
#include "uikit/models/multitimermodel.h"

using quorvel::MultiType;
using quorvel::TimeControlMode;

namespace {

// Fills the mode box and also retranslates it in languageChange, so both give the same text. A
// free function has no tr of its own, hence the widget's translation context. A mode without a
// case gives an empty string.
QString modeName(TimeControlMode mode)
{
    switch (mode) {
    case TimeControlMode::depth: return TimeControlWidget::tr("Depth");
    case TimeControlMode::nodes: return TimeControlWidget::tr("Nodes");
    case TimeControlMode::movetime: return TimeControlWidget::tr("Move time");
    case TimeControlMode::standard: return TimeControlWidget::tr("Standard");
    case TimeControlMode::allmoves: return TimeControlWidget::tr("All moves");
    case TimeControlMode::infinite: return TimeControlWidget::tr("Infinite");
    default: return QString();
    }
}

// Milliseconds per unit of the unit box (Millisecond, Second, Minute, Hour).
const int64_t unitFactors[4] = {1, 1000, 60000, 3600000};

}  // namespace

// Builds the form first, because the connections need the widgets to exist. Handlers are attached
// only afterwards, so filling the boxes in buildForm calls none of them. No record is bound yet,
// and the handlers must cope with that until setupTimeController is called.
TimeControlWidget::TimeControlWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    model = new MultiTimerModel(this);
    ui.tableView->setModel(model);

    // A mode change stores only the mode and then reloads the editors from the control. The values
    // of the previous mode stay in their own fields and come back when the user returns to it.
    // This path ends in signalTypeChanged, not signalDataChanged, so a listener that must notice
    // every edit needs both.
    connect(ui.m_tcComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        auto control = getCurrentTimeController();
        if (!control || index < 0) return;
        control->mode = static_cast<TimeControlMode>(ui.m_tcComboBox->itemData(index).toInt());
        synchTimeControlToView();
    });
    // Has to follow setModel, since setting a model gives the view a new selection model and a
    // connection to an earlier one would be lost. Selecting another row changes which control is
    // edited, so the editors are reloaded.
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this]() { synchTimeControlToView(); });
    // The box index is cast straight to the enum, so the order of the three items must match the
    // values of ArmageddonResultType.
    connect(ui.armageddonResultComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (record && index >= 0) record->armageddonResultType = static_cast<quorvel::ArmageddonResultType>(index);
    });
    // Uses clicked, which Qt sends for user clicks but not for setChecked. That lets
    // setupTimeController check a button to show the record's kind without kindClicked writing it
    // back.
    connect(ui.normalRadioButton, &QRadioButton::clicked, this, [this]() { kindClicked(MultiType::single); });
    connect(ui.multiTimersRadioButton, &QRadioButton::clicked, this, [this]() { kindClicked(MultiType::multi); });
    connect(ui.armageddonRadioButton, &QRadioButton::clicked, this, [this]() { kindClicked(MultiType::armageddon); });

    // One handler serves all value editors: it stores the whole set of values for the current
    // mode, not just the one that changed. Code that sets several editors in turn must therefore
    // block their signals.
    auto write = [this]() { synchViewToTimeControl(); };
    connect(ui.timeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, write);
    connect(ui.m_timeUnitComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, write);
    connect(ui.m_totalMoveSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, write);
    connect(ui.m_limitSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, write);
    connect(ui.m_marginDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, write);
    connect(ui.m_incrementDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, write);
}

TimeControlWidget::~TimeControlWidget() = default;

void TimeControlWidget::buildForm()
{
    ui.timeControlLabel = named<QLabel>(this, "timeControlLabel");
    ui.normalRadioButton = named<QRadioButton>(this, "normalRadioButton");
    ui.multiTimersRadioButton = named<QRadioButton>(this, "multiTimersRadioButton");
    ui.armageddonRadioButton = named<QRadioButton>(this, "armageddonRadioButton");
    auto kinds = new QButtonGroup(this);
    kinds->addButton(ui.normalRadioButton);
    kinds->addButton(ui.multiTimersRadioButton);
    kinds->addButton(ui.armageddonRadioButton);

    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setFixedWidth(130);
    ui.tableView->horizontalHeader()->setVisible(false);
    ui.tableView->verticalHeader()->setVisible(false);
    ui.tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);

    ui.armageddonResultLabel = named<QLabel>(this, "armageddonResultLabel");
    ui.armageddonResultComboBox = named<QComboBox>(this, "armageddonResultComboBox");
    // Empty items only reserve the places; languageChange fills in the texts with setItemText,
    // which needs existing items.
    ui.armageddonResultComboBox->addItems({QString(), QString(), QString()});

    ui.m_tcComboBox = named<QComboBox>(this, "m_tcComboBox");
    ui.depthLabel = named<QLabel>(this, "depthLabel");
    ui.nodesLabel = named<QLabel>(this, "nodesLabel");
    ui.m_limitSpinBox = named<QSpinBox>(this, "m_limitSpinBox");
    ui.m_limitSpinBox->setFixedWidth(100);
    ui.m_timeLabel = named<QLabel>(this, "m_timeLabel");
    ui.timeSpinBox = named<QSpinBox>(this, "timeSpinBox");
    ui.timeSpinBox->setRange(1, 10000000);
    ui.m_timeUnitComboBox = named<QComboBox>(this, "m_timeUnitComboBox");
    // Four places for the units, in the same order as unitFactors, because the index of this box
    // selects the factor.
    ui.m_timeUnitComboBox->addItems({QString(), QString(), QString(), QString()});
    ui.m_moveLabel = named<QLabel>(this, "m_moveLabel");
    ui.m_totalMoveSpinBox = named<QSpinBox>(this, "m_totalMoveSpinBox");
    // Zero is allowed here, while the time box starts at 1.
    ui.m_totalMoveSpinBox->setRange(0, 99);
    ui.m_incrementLabel = named<QLabel>(this, "m_incrementLabel");
    ui.m_incrementDoubleSpinBox = named<QDoubleSpinBox>(this, "m_incrementDoubleSpinBox");
    ui.m_incrementDoubleSpinBox->setRange(0, 99.99);
    ui.m_incrementDoubleSpinBox->setDecimals(2);
    ui.m_marginLabel = named<QLabel>(this, "m_marginLabel");
    ui.m_marginDoubleSpinBox = named<QDoubleSpinBox>(this, "m_marginDoubleSpinBox");
    ui.m_marginDoubleSpinBox->setRange(0, 99.99);
    ui.m_marginDoubleSpinBox->setDecimals(2);
    ui.warningLabel = named<QLabel>(this, "warningLabel");
    ui.warningLabel->setStyleSheet("color: red");
    ui.warningLabel->setAlignment(Qt::AlignCenter);
    QFont italic = ui.warningLabel->font();
    italic.setItalic(true);
    ui.warningLabel->setFont(italic);

    auto top = new QHBoxLayout;
    top->addWidget(ui.timeControlLabel);
    top->addWidget(ui.normalRadioButton);
    top->addWidget(ui.multiTimersRadioButton);
    top->addWidget(ui.armageddonRadioButton);
    top->addStretch();

    auto left = new QVBoxLayout;
    left->addWidget(ui.tableView);
    auto result = new QHBoxLayout;
    result->addWidget(ui.armageddonResultLabel);
    result->addWidget(ui.armageddonResultComboBox);
    left->addLayout(result);

    auto values = new QGridLayout;
    values->addWidget(ui.m_tcComboBox, 0, 0, 1, 3);
    values->addWidget(ui.depthLabel, 1, 0);
    values->addWidget(ui.nodesLabel, 2, 0);
    // Depth and nodes share this spin box, so it spans both of their rows. updateDisplay_timer
    // shows just one of the two labels and sets the range that fits.
    values->addWidget(ui.m_limitSpinBox, 1, 1, 2, 1);
    values->addWidget(ui.m_timeLabel, 3, 0);
    values->addWidget(ui.timeSpinBox, 3, 1);
    values->addWidget(ui.m_timeUnitComboBox, 3, 2);
    values->addWidget(ui.m_moveLabel, 4, 0);
    values->addWidget(ui.m_totalMoveSpinBox, 4, 1);
    values->addWidget(ui.m_incrementLabel, 5, 0);
    values->addWidget(ui.m_incrementDoubleSpinBox, 5, 1);
    values->addWidget(ui.m_marginLabel, 6, 0);
    values->addWidget(ui.m_marginDoubleSpinBox, 6, 1);
    values->setRowStretch(7, 1);

    auto middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(values, 1);

    auto whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(top);
    whole->addLayout(middle, 1);
    whole->addWidget(ui.warningLabel);

    // Must come last, as it sets texts on nearly every widget created above.
    languageChange();
}

// Can run again at any time: it changes texts only and leaves selections and values alone.
void TimeControlWidget::languageChange()
{
    ui.timeControlLabel->setText(tr("Time control:"));
    ui.normalRadioButton->setText(tr("normal"));
    ui.multiTimersRadioButton->setText(tr("multi"));
    ui.multiTimersRadioButton->setToolTip(tr("Multi/odd timers. Set time ID for players for selecting the right timer"));
    ui.armageddonRadioButton->setText(tr("armageddon"));
    ui.armageddonRadioButton->setToolTip(tr("Count a draw as a win for a given side"));
    ui.armageddonResultLabel->setText(tr("Result:"));
    ui.armageddonResultComboBox->setItemText(0, tr("No-special"));
    ui.armageddonResultComboBox->setItemText(1, tr("White must win"));
    ui.armageddonResultComboBox->setItemText(2, tr("Black must win"));
    // The names are rebuilt from the mode stored as item data, not from the position, because the
    // list of modes differs with the purpose and is empty before the first setupTimeController.
    for (int i = 0; i < ui.m_tcComboBox->count(); i++) {
        ui.m_tcComboBox->setItemText(i, modeName(static_cast<TimeControlMode>(ui.m_tcComboBox->itemData(i).toInt())));
    }
    ui.depthLabel->setText(tr("Depth:"));
    ui.nodesLabel->setText(tr("Nodes:"));
    ui.m_timeLabel->setText(tr("Time:"));
    const QStringList units = {tr("Millisecond"), tr("Second"), tr("Minute"), tr("Hour")};
    for (int i = 0; i < units.size(); i++) ui.m_timeUnitComboBox->setItemText(i, units.at(i));
    ui.m_moveLabel->setText(tr("For moves:"));
    const QString movesTip = tr("Players must complete this number of moves within given time amount");
    ui.m_totalMoveSpinBox->setToolTip(movesTip);
    ui.m_moveLabel->setToolTip(movesTip);
    ui.m_incrementLabel->setText(tr("Increment:"));
    const QString incTip = tr("Time amount to add after making a move");
    ui.m_incrementDoubleSpinBox->setToolTip(incTip);
    ui.m_incrementLabel->setToolTip(incTip);
    ui.m_incrementDoubleSpinBox->setSuffix(tr(" sec"));
    ui.m_marginLabel->setText(tr("Margin per move:"));
    const QString marginTip =
        tr("If a player is timeout, the chess GUI will wait for this amount of time before forfeiting that player\n"
           "If the player makes his more within that extra period, the game will continue normally\n"
           "For standard timer, the extra spent periods are still counted for time left");
    ui.m_marginDoubleSpinBox->setToolTip(marginTip);
    ui.m_marginLabel->setToolTip(marginTip);
    ui.m_marginDoubleSpinBox->setSuffix(tr(" sec"));
    ui.warningLabel->setText(tr("Warning: Winboard engines don't support Nodes mode"));
}

// Binds the widget to a record it does not own. The pointer is kept here and in the model, so the
// record must outlive the binding or be replaced by another call. Null is accepted: the mode box
// is still filled, but nothing is loaded and edits are dropped. Binding can itself change the
// record, by padding its list or by resetting its kind.
void TimeControlWidget::setupTimeController(TcPurpose newPurpose, quorvel::TimeControllerRecord* newRecord)
{
    purpose = newPurpose;
    record = newRecord;
    // The table and the multi kind read entries up to ten; a record built in
    // code may hold fewer, so pad it as the loader does.
    if (record) {
        while (record->timeControllers.size() < quorvel::TimeControllerRecord::MinControls) {
            quorvel::TimeController padding;
            padding.setup(TimeControlMode::standard, 40, 300, 0, 0);
            padding.depth = 10;
            padding.nodes = 100000;
            record->timeControllers.push_back(padding);
        }
    }
    model->timeControllerRecord = record;

    QList<TimeControlMode> modes;
    // Relies on the numeric order of TcPurpose: only purposeGame and purposeTour offer a choice of
    // kind. A new purpose with a value above 1 falls into the other branch.
    if (purpose <= purposeTour) {
        modes = {TimeControlMode::depth, TimeControlMode::nodes, TimeControlMode::movetime,
                 TimeControlMode::standard, TimeControlMode::allmoves};
        ui.normalRadioButton->setVisible(true);
        ui.multiTimersRadioButton->setVisible(true);
        ui.armageddonRadioButton->setVisible(true);
        // Without a record the normal kind is shown as checked.
        const MultiType kind = record ? record->multimode : MultiType::single;
        if (kind == MultiType::single) {
            ui.normalRadioButton->setChecked(true);
        } else if (kind == MultiType::multi) {
            ui.multiTimersRadioButton->setChecked(true);
        } else {
            ui.armageddonRadioButton->setChecked(true);
        }
    } else {
        // With the kind buttons hidden the user could not leave another kind, so the record is set
        // to single. getCurrentTimeController then returns the record's own timeController and not
        // an entry of the list.
        if (record) record->multimode = MultiType::single;
        ui.normalRadioButton->setChecked(true);
        ui.normalRadioButton->setVisible(false);
        ui.multiTimersRadioButton->setVisible(false);
        ui.armageddonRadioButton->setVisible(false);
        // Not the last word on the margin: with a record bound, updateDisplay_timer decides again
        // for each mode, and purposeAnalysisGame does show it for standard and allmoves.
        ui.m_marginLabel->setVisible(false);
        ui.m_marginDoubleSpinBox->setVisible(false);
        if (purpose == purposeTool) {
            modes = {TimeControlMode::depth, TimeControlMode::nodes, TimeControlMode::movetime};
        } else if (purpose == purposeAnalysisGame) {
            modes = {TimeControlMode::depth, TimeControlMode::nodes, TimeControlMode::movetime,
                     TimeControlMode::standard, TimeControlMode::allmoves};
        } else {
            modes = {TimeControlMode::depth, TimeControlMode::nodes, TimeControlMode::movetime,
                     TimeControlMode::infinite};
        }
    }
    // The mode box must hold its items before synchType runs, because loading a control looks its
    // mode up among them.
    setupTimeCombobox(modes);
    synchType();
}

// Replaces the offered modes and keeps each mode as item data, which the rest of the class reads
// instead of the index.
void TimeControlWidget::setupTimeCombobox(const QList<TimeControlMode>& modes)
{
    // Clearing the box and adding the first item both change the current index. Unblocked, the
    // index handler would store the first listed mode, depth, in the newly bound control.
    const QSignalBlocker blocker(ui.m_tcComboBox);
    ui.m_tcComboBox->clear();
    for (TimeControlMode mode : modes) ui.m_tcComboBox->addItem(modeName(mode), static_cast<int>(mode));
    ui.m_tcComboBox->setCurrentIndex(0);
}

// Finds the control that the editors stand for: the single one, or the list entry of the selected
// row, with row 0 used when nothing is selected. Returns null without a record or when the row
// lies beyond the list, so callers must check. The pointer may refer into the vector, so fetch it
// anew and do not keep it across a change to the list's size.
quorvel::TimeController* TimeControlWidget::getCurrentTimeController()
{
    if (!record) return nullptr;
    if (record->multimode == MultiType::single) return &record->timeController;
    int row = 0;
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    if (!rows.isEmpty()) row = rows.first().row();
    if (row < 0 || row >= int(record->timeControllers.size())) return nullptr;
    return &record->timeControllers[size_t(row)];
}

void TimeControlWidget::kindClicked(MultiType kind)
{
    if (!record) return;
    record->multimode = kind;
    synchType();
}

void TimeControlWidget::selectRow(int row)
{
    ui.tableView->selectRow(row);
}

// Adapts the widgets to the record's kind and then makes sure the editors are loaded, either
// directly or through the selection handler. Call it after the kind or the record has changed.
void TimeControlWidget::synchType()
{
    if (!record) return;
    const MultiType kind = record->multimode;
    // Everything that is neither single nor multi is treated as armageddon, here and in
    // setupTimeController.
    const bool armageddon = kind != MultiType::single && kind != MultiType::multi;
    ui.armageddonResultLabel->setVisible(armageddon);
    ui.armageddonResultComboBox->setVisible(armageddon);

    if (kind == MultiType::single) {
        ui.tableView->setVisible(false);
        ui.multiTimersRadioButton->setStyleSheet(QString());
        synchTimeControlToView();
        return;
    }

    // isHidden tells whether the table itself was hidden. isVisible would also be false while the
    // parent is not yet shown.
    if (ui.tableView->isHidden()) ui.tableView->setVisible(true);
    // The model's record pointer is assigned directly and the kind is changed behind its back, so
    // a reset is what makes the table read them again.
    model->doBeginResetModel();
    model->doEndResetModel();
    ui.tableView->resizeColumnToContents(0);
    ui.multiTimersRadioButton->setStyleSheet(kind == MultiType::multi ? "QRadioButton{background-color:#ffc8ff;}"
                                                                   : QString());
    if (armageddon) {
        // Only displays the stored result; the blocker keeps the box handler from writing during
        // the load.
        const QSignalBlocker blocker(ui.armageddonResultComboBox);
        ui.armageddonResultComboBox->setCurrentIndex(static_cast<int>(record->armageddonResultType));
    }
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    // Armageddon uses only rows 0 and 1. If row 4 was selected for multi and still is, the
    // selection moves to row 0; row 1 would be kept and just reloaded.
    if (rows.isEmpty() || (armageddon && rows.first().row() >= 2)) {
        selectRow(0);   // the selection handler refreshes the editors
    } else {
        synchTimeControlToView();
    }
}

// Loads the current control into the editors, then reports it. Does nothing, and sends no signal,
// when there is no current control.
void TimeControlWidget::synchTimeControlToView()
{
    if (!getCurrentTimeController()) return;
    {
        // Each editor would otherwise call synchViewToTimeControl in the middle of the load. For a
        // stored 300 seconds the time box becomes 5 before the unit box becomes Minute; with the
        // unit still at Second, 5 seconds would be written back into the control.
        const QSignalBlocker b0(ui.m_tcComboBox), b1(ui.m_totalMoveSpinBox), b2(ui.m_incrementDoubleSpinBox),
            b3(ui.m_limitSpinBox), b4(ui.timeSpinBox), b5(ui.m_timeUnitComboBox), b6(ui.m_marginDoubleSpinBox);
        updateDisplay_timer();
    }
    // Also sent when merely another row is selected or a record is bound, so it does not prove
    // that the data changed.
    emit signalTypeChanged();
}

// Selects the item that carries this mode. A mode that is not offered leaves the selection as it
// was.
void TimeControlWidget::updateTcComboBoxCurrentIndex(TimeControlMode mode)
{
    for (int i = 0; i < ui.m_tcComboBox->count(); i++) {
        if (ui.m_tcComboBox->itemData(i).toInt() == static_cast<int>(mode)) {
            ui.m_tcComboBox->setCurrentIndex(i);
            return;
        }
    }
}

// Picks the largest unit that shows the whole seconds without a remainder: 90 gives 90 seconds,
// 300 gives 5 minutes, 5400 gives 90 minutes and 3600 gives 1 hour. Negative input leaves both
// boxes unchanged. Expects the signals of both boxes to be blocked, since they are set one after
// the other.
void TimeControlWidget::showTime(double seconds)
{
    if (seconds < 0) return;
    const auto whole = static_cast<int64_t>(seconds);
    const auto millis = static_cast<int64_t>(seconds * 1000.0);
    const int64_t fraction = millis % 1000;
    int64_t value;
    int unit;
    // Milliseconds are used only where the fraction matters beside the whole part. 0.05 gives 50
    // ms as there are no whole seconds, and 1.25 gives 1250 ms. 1.05 is shown as 1 second because
    // its fraction is under 100 ms, and 12.25 as 12 seconds, as above 10 seconds it takes at least
    // 500 ms.
    if (fraction > 0 && (fraction >= 100 || whole <= 0) && (fraction >= 500 || whole <= 10)) {
        value = millis;
        unit = 0;
    } else if (whole < 60 || whole % 60 != 0) {
        value = whole;
        unit = 1;
    } else if (whole < 3600 || (whole / 60) % 60 != 0) {
        value = whole / 60;
        unit = 2;
    } else {
        value = whole / 3600;
        unit = 3;
    }
    ui.timeSpinBox->setValue(int(std::min<int64_t>(value, ui.timeSpinBox->maximum())));
    ui.m_timeUnitComboBox->setCurrentIndex(unit);
}

// Works in two passes: the first switch fills the values, the second shows the widgets that the
// mode uses. It blocks no signals itself, so go through synchTimeControlToView, which does.
void TimeControlWidget::updateDisplay_timer()
{
    auto control = getCurrentTimeController();
    if (!record || !control) return;
    updateTcComboBoxCurrentIndex(control->mode);

    switch (control->mode) {
    case TimeControlMode::depth:
        // The range has to be set before the value, because a spin box clamps to its present
        // range. A node count set while the range still ended at 512 would be cut to 512.
        ui.m_limitSpinBox->setRange(1, 512);
        ui.m_limitSpinBox->setSingleStep(1);
        ui.m_limitSpinBox->setValue(control->depth);
        break;
    case TimeControlMode::nodes:
        ui.m_limitSpinBox->setRange(1, 2097152000);
        ui.m_limitSpinBox->setSingleStep(1024);
        ui.m_limitSpinBox->setValue(control->nodes);
        break;
    case TimeControlMode::movetime:
        showTime(control->time);
        break;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        ui.m_totalMoveSpinBox->setValue(control->moves);
        ui.m_incrementDoubleSpinBox->setValue(control->increment);
        showTime(control->time);
        break;
    default:
        break;
    }
    ui.m_marginDoubleSpinBox->setValue(control->margin);

    // Hides everything first, so that each case below only names what it needs. Modes without a
    // case, such as infinite, end up with no value editors at all.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.depthLabel, ui.nodesLabel, ui.m_limitSpinBox, ui.m_timeLabel, ui.timeSpinBox,
                                                      ui.m_timeUnitComboBox, ui.m_moveLabel, ui.m_totalMoveSpinBox,
                                                      ui.m_incrementLabel, ui.m_incrementDoubleSpinBox, ui.m_marginLabel,
                                                      ui.m_marginDoubleSpinBox, ui.warningLabel}) {
        w->setVisible(false);
    }
    auto showTimeRow = [this]() {
        ui.m_timeLabel->setVisible(true);
        ui.timeSpinBox->setVisible(true);
        ui.m_timeUnitComboBox->setVisible(true);
    };
    auto showMargin = [this](bool show) {
        ui.m_marginLabel->setVisible(show);
        ui.m_marginDoubleSpinBox->setVisible(show);
    };
    switch (control->mode) {
    case TimeControlMode::depth:
        ui.depthLabel->setVisible(true);
        ui.m_limitSpinBox->setVisible(true);
        break;
    case TimeControlMode::nodes:
        ui.nodesLabel->setVisible(true);
        ui.m_limitSpinBox->setVisible(true);
        ui.warningLabel->setVisible(true);
        break;
    case TimeControlMode::movetime:
        showTimeRow();
        // For a fixed move time the margin is offered only for purposeGame and purposeTour; the
        // timed modes below offer it for purposeAnalysisGame too.
        showMargin(purpose <= purposeTour);
        break;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        showTimeRow();
        // With allmoves the move count is loaded but stays hidden, so an edit in that mode writes
        // the same count back.
        if (control->mode == TimeControlMode::standard) {
            ui.m_moveLabel->setVisible(true);
            ui.m_totalMoveSpinBox->setVisible(true);
        }
        ui.m_incrementLabel->setVisible(true);
        ui.m_incrementDoubleSpinBox->setVisible(true);
        showMargin(purpose != purposeTool && purpose != purposeAnalysis);
        break;
    default:
        break;
    }
}

// Stores the editors in the current control, taking the mode from the box. Only the fields of that
// mode are written: the shared limit box, for instance, goes to depth or to nodes, and the other
// keeps its value.
void TimeControlWidget::synchViewToTimeControl()
{
    auto control = getCurrentTimeController();
    if (!control) return;
    // An empty selection has index -1; clamping keeps the lookup inside the four factors.
    const int unit = std::max(0, std::min(3, ui.m_timeUnitComboBox->currentIndex()));
    // Widened before multiplying: 10000000 hours is 36000000000000 ms, far beyond a 32-bit int.
    const int64_t millis = int64_t(ui.timeSpinBox->value()) * unitFactors[unit];
    const auto mode = static_cast<TimeControlMode>(ui.m_tcComboBox->currentData().toInt());
    switch (mode) {
    case TimeControlMode::depth:
        control->depth = ui.m_limitSpinBox->value();
        break;
    case TimeControlMode::nodes:
        control->nodes = ui.m_limitSpinBox->value();
        break;
    case TimeControlMode::movetime:
        // The control keeps seconds: 5 with Minute selected is 300000 ms and is stored as 300.0.
        control->time = double(millis) / 1000.0;
        control->margin = ui.m_marginDoubleSpinBox->value();
        break;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        control->time = double(millis) / 1000.0;
        control->moves = ui.m_totalMoveSpinBox->value();
        control->increment = ui.m_incrementDoubleSpinBox->value();
        control->margin = ui.m_marginDoubleSpinBox->value();
        break;
    default:
        break;
    }
    control->mode = mode;
    emit signalDataChanged();
}
