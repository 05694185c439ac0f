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

#include "uikit/models/multitimermodel.h"

using quorvel::MultiType;
using quorvel::TimeControlMode;

namespace {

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

TimeControlWidget::TimeControlWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    model = new MultiTimerModel(this);
    tableView->setModel(model);

    connect(m_tcComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        auto control = getCurrentTimeController();
        if (!control || index < 0) return;
        control->mode = static_cast<TimeControlMode>(m_tcComboBox->itemData(index).toInt());
        synchTimeControlToView();
    });
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this]() { synchTimeControlToView(); });
    connect(armageddonResultComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (record && index >= 0) record->armageddonResultType = static_cast<quorvel::ArmageddonResultType>(index);
    });
    connect(normalRadioButton, &QRadioButton::clicked, this, [this]() { kindClicked(MultiType::single); });
    connect(multiTimersRadioButton, &QRadioButton::clicked, this, [this]() { kindClicked(MultiType::multi); });
    connect(armageddonRadioButton, &QRadioButton::clicked, this, [this]() { kindClicked(MultiType::armageddon); });

    auto write = [this]() { synchViewToTimeControl(); };
    connect(timeSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, write);
    connect(m_timeUnitComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, write);
    connect(m_totalMoveSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, write);
    connect(m_limitSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, write);
    connect(m_marginDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, write);
    connect(m_incrementDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, write);
}

TimeControlWidget::~TimeControlWidget() = default;

void TimeControlWidget::buildForm()
{
    timeControlLabel = new QLabel(this);
    timeControlLabel->setObjectName("timeControlLabel");
    normalRadioButton = new QRadioButton(this);
    normalRadioButton->setObjectName("normalRadioButton");
    multiTimersRadioButton = new QRadioButton(this);
    multiTimersRadioButton->setObjectName("multiTimersRadioButton");
    armageddonRadioButton = new QRadioButton(this);
    armageddonRadioButton->setObjectName("armageddonRadioButton");
    auto kinds = new QButtonGroup(this);
    kinds->addButton(normalRadioButton);
    kinds->addButton(multiTimersRadioButton);
    kinds->addButton(armageddonRadioButton);

    tableView = new QTableView(this);
    tableView->setObjectName("tableView");
    tableView->setFixedWidth(130);
    tableView->horizontalHeader()->setVisible(false);
    tableView->verticalHeader()->setVisible(false);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setAlternatingRowColors(true);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->horizontalHeader()->setStretchLastSection(true);

    armageddonResultLabel = new QLabel(this);
    armageddonResultLabel->setObjectName("armageddonResultLabel");
    armageddonResultComboBox = new QComboBox(this);
    armageddonResultComboBox->setObjectName("armageddonResultComboBox");
    armageddonResultComboBox->addItems({QString(), QString(), QString()});

    m_tcComboBox = new QComboBox(this);
    m_tcComboBox->setObjectName("m_tcComboBox");
    depthLabel = new QLabel(this);
    depthLabel->setObjectName("depthLabel");
    nodesLabel = new QLabel(this);
    nodesLabel->setObjectName("nodesLabel");
    m_limitSpinBox = new QSpinBox(this);
    m_limitSpinBox->setObjectName("m_limitSpinBox");
    m_limitSpinBox->setFixedWidth(100);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName("m_timeLabel");
    timeSpinBox = new QSpinBox(this);
    timeSpinBox->setObjectName("timeSpinBox");
    timeSpinBox->setRange(1, 10000000);
    m_timeUnitComboBox = new QComboBox(this);
    m_timeUnitComboBox->setObjectName("m_timeUnitComboBox");
    m_timeUnitComboBox->addItems({QString(), QString(), QString(), QString()});
    m_moveLabel = new QLabel(this);
    m_moveLabel->setObjectName("m_moveLabel");
    m_totalMoveSpinBox = new QSpinBox(this);
    m_totalMoveSpinBox->setObjectName("m_totalMoveSpinBox");
    m_totalMoveSpinBox->setRange(0, 99);
    m_incrementLabel = new QLabel(this);
    m_incrementLabel->setObjectName("m_incrementLabel");
    m_incrementDoubleSpinBox = new QDoubleSpinBox(this);
    m_incrementDoubleSpinBox->setObjectName("m_incrementDoubleSpinBox");
    m_incrementDoubleSpinBox->setRange(0, 99.99);
    m_incrementDoubleSpinBox->setDecimals(2);
    m_marginLabel = new QLabel(this);
    m_marginLabel->setObjectName("m_marginLabel");
    m_marginDoubleSpinBox = new QDoubleSpinBox(this);
    m_marginDoubleSpinBox->setObjectName("m_marginDoubleSpinBox");
    m_marginDoubleSpinBox->setRange(0, 99.99);
    m_marginDoubleSpinBox->setDecimals(2);
    warningLabel = new QLabel(this);
    warningLabel->setObjectName("warningLabel");
    warningLabel->setStyleSheet("color: red");
    warningLabel->setAlignment(Qt::AlignCenter);
    QFont italic = warningLabel->font();
    italic.setItalic(true);
    warningLabel->setFont(italic);

    auto top = new QHBoxLayout;
    top->addWidget(timeControlLabel);
    top->addWidget(normalRadioButton);
    top->addWidget(multiTimersRadioButton);
    top->addWidget(armageddonRadioButton);
    top->addStretch();

    auto left = new QVBoxLayout;
    left->addWidget(tableView);
    auto result = new QHBoxLayout;
    result->addWidget(armageddonResultLabel);
    result->addWidget(armageddonResultComboBox);
    left->addLayout(result);

    auto values = new QGridLayout;
    values->addWidget(m_tcComboBox, 0, 0, 1, 3);
    values->addWidget(depthLabel, 1, 0);
    values->addWidget(nodesLabel, 2, 0);
    values->addWidget(m_limitSpinBox, 1, 1, 2, 1);
    values->addWidget(m_timeLabel, 3, 0);
    values->addWidget(timeSpinBox, 3, 1);
    values->addWidget(m_timeUnitComboBox, 3, 2);
    values->addWidget(m_moveLabel, 4, 0);
    values->addWidget(m_totalMoveSpinBox, 4, 1);
    values->addWidget(m_incrementLabel, 5, 0);
    values->addWidget(m_incrementDoubleSpinBox, 5, 1);
    values->addWidget(m_marginLabel, 6, 0);
    values->addWidget(m_marginDoubleSpinBox, 6, 1);
    values->setRowStretch(7, 1);

    auto middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(values, 1);

    auto whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(top);
    whole->addLayout(middle, 1);
    whole->addWidget(warningLabel);

    languageChange();
}

void TimeControlWidget::languageChange()
{
    timeControlLabel->setText(tr("Time control:"));
    normalRadioButton->setText(tr("normal"));
    multiTimersRadioButton->setText(tr("multi"));
    multiTimersRadioButton->setToolTip(tr("Multi/odd timers. Set time ID for players for selecting the right timer"));
    armageddonRadioButton->setText(tr("armageddon"));
    armageddonRadioButton->setToolTip(tr("Count a draw as a win for a given side"));
    armageddonResultLabel->setText(tr("Result:"));
    armageddonResultComboBox->setItemText(0, tr("No-special"));
    armageddonResultComboBox->setItemText(1, tr("White must win"));
    armageddonResultComboBox->setItemText(2, tr("Black must win"));
    for (int i = 0; i < m_tcComboBox->count(); i++) {
        m_tcComboBox->setItemText(i, modeName(static_cast<TimeControlMode>(m_tcComboBox->itemData(i).toInt())));
    }
    depthLabel->setText(tr("Depth:"));
    nodesLabel->setText(tr("Nodes:"));
    m_timeLabel->setText(tr("Time:"));
    const QStringList units = {tr("Millisecond"), tr("Second"), tr("Minute"), tr("Hour")};
    for (int i = 0; i < units.size(); i++) m_timeUnitComboBox->setItemText(i, units.at(i));
    m_moveLabel->setText(tr("For moves:"));
    const QString movesTip = tr("Players must complete this number of moves within given time amount");
    m_totalMoveSpinBox->setToolTip(movesTip);
    m_moveLabel->setToolTip(movesTip);
    m_incrementLabel->setText(tr("Increment:"));
    const QString incTip = tr("Time amount to add after making a move");
    m_incrementDoubleSpinBox->setToolTip(incTip);
    m_incrementLabel->setToolTip(incTip);
    m_incrementDoubleSpinBox->setSuffix(tr(" sec"));
    m_marginLabel->setText(tr("Margin per move:"));
    const QString marginTip =
        tr("If a player is timeout, the chess GUI will wait for this amount of time before forfeiting that player\n"
           "If the player makes his more within that extra period, the game will continue normally\n"
           "For standard timer, the extra spent periods are still counted for time left");
    m_marginDoubleSpinBox->setToolTip(marginTip);
    m_marginLabel->setToolTip(marginTip);
    m_marginDoubleSpinBox->setSuffix(tr(" sec"));
    warningLabel->setText(tr("Warning: Winboard engines don't support Nodes mode"));
}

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
    if (purpose <= purposeTour) {
        modes = {TimeControlMode::depth, TimeControlMode::nodes, TimeControlMode::movetime,
                 TimeControlMode::standard, TimeControlMode::allmoves};
        normalRadioButton->setVisible(true);
        multiTimersRadioButton->setVisible(true);
        armageddonRadioButton->setVisible(true);
        const MultiType kind = record ? record->multimode : MultiType::single;
        if (kind == MultiType::single) {
            normalRadioButton->setChecked(true);
        } else if (kind == MultiType::multi) {
            multiTimersRadioButton->setChecked(true);
        } else {
            armageddonRadioButton->setChecked(true);
        }
    } else {
        if (record) record->multimode = MultiType::single;
        normalRadioButton->setChecked(true);
        normalRadioButton->setVisible(false);
        multiTimersRadioButton->setVisible(false);
        armageddonRadioButton->setVisible(false);
        m_marginLabel->setVisible(false);
        m_marginDoubleSpinBox->setVisible(false);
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
    setupTimeCombobox(modes);
    synchType();
}

void TimeControlWidget::setupTimeCombobox(const QList<TimeControlMode>& modes)
{
    const QSignalBlocker blocker(m_tcComboBox);
    m_tcComboBox->clear();
    for (TimeControlMode mode : modes) m_tcComboBox->addItem(modeName(mode), static_cast<int>(mode));
    m_tcComboBox->setCurrentIndex(0);
}

quorvel::TimeController* TimeControlWidget::getCurrentTimeController()
{
    if (!record) return nullptr;
    if (record->multimode == MultiType::single) return &record->timeController;
    int row = 0;
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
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
    tableView->selectRow(row);
}

void TimeControlWidget::synchType()
{
    if (!record) return;
    const MultiType kind = record->multimode;
    const bool armageddon = kind != MultiType::single && kind != MultiType::multi;
    armageddonResultLabel->setVisible(armageddon);
    armageddonResultComboBox->setVisible(armageddon);

    if (kind == MultiType::single) {
        tableView->setVisible(false);
        multiTimersRadioButton->setStyleSheet(QString());
        synchTimeControlToView();
        return;
    }

    if (tableView->isHidden()) tableView->setVisible(true);
    model->doBeginResetModel();
    model->doEndResetModel();
    tableView->resizeColumnToContents(0);
    multiTimersRadioButton->setStyleSheet(kind == MultiType::multi ? "QRadioButton{background-color:#ffc8ff;}"
                                                                   : QString());
    if (armageddon) {
        const QSignalBlocker blocker(armageddonResultComboBox);
        armageddonResultComboBox->setCurrentIndex(static_cast<int>(record->armageddonResultType));
    }
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    if (rows.isEmpty() || (armageddon && rows.first().row() >= 2)) {
        selectRow(0);   // the selection handler refreshes the editors
    } else {
        synchTimeControlToView();
    }
}

void TimeControlWidget::synchTimeControlToView()
{
    if (!getCurrentTimeController()) return;
    {
        const QSignalBlocker b0(m_tcComboBox), b1(m_totalMoveSpinBox), b2(m_incrementDoubleSpinBox),
            b3(m_limitSpinBox), b4(timeSpinBox), b5(m_timeUnitComboBox), b6(m_marginDoubleSpinBox);
        updateDisplay_timer();
    }
    emit signalTypeChanged();
}

void TimeControlWidget::updateTcComboBoxCurrentIndex(TimeControlMode mode)
{
    for (int i = 0; i < m_tcComboBox->count(); i++) {
        if (m_tcComboBox->itemData(i).toInt() == static_cast<int>(mode)) {
            m_tcComboBox->setCurrentIndex(i);
            return;
        }
    }
}

void TimeControlWidget::showTime(double seconds)
{
    if (seconds < 0) return;
    const auto whole = static_cast<int64_t>(seconds);
    const auto millis = static_cast<int64_t>(seconds * 1000.0);
    const int64_t fraction = millis % 1000;
    int64_t value;
    int unit;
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
    timeSpinBox->setValue(int(std::min<int64_t>(value, timeSpinBox->maximum())));
    m_timeUnitComboBox->setCurrentIndex(unit);
}

void TimeControlWidget::updateDisplay_timer()
{
    auto control = getCurrentTimeController();
    if (!record || !control) return;
    updateTcComboBoxCurrentIndex(control->mode);

    switch (control->mode) {
    case TimeControlMode::depth:
        m_limitSpinBox->setRange(1, 512);
        m_limitSpinBox->setSingleStep(1);
        m_limitSpinBox->setValue(control->depth);
        break;
    case TimeControlMode::nodes:
        m_limitSpinBox->setRange(1, 2097152000);
        m_limitSpinBox->setSingleStep(1024);
        m_limitSpinBox->setValue(control->nodes);
        break;
    case TimeControlMode::movetime:
        showTime(control->time);
        break;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        m_totalMoveSpinBox->setValue(control->moves);
        m_incrementDoubleSpinBox->setValue(control->increment);
        showTime(control->time);
        break;
    default:
        break;
    }
    m_marginDoubleSpinBox->setValue(control->margin);

    for (QWidget* w : std::initializer_list<QWidget*>{depthLabel, nodesLabel, m_limitSpinBox, m_timeLabel, timeSpinBox,
                                                      m_timeUnitComboBox, m_moveLabel, m_totalMoveSpinBox,
                                                      m_incrementLabel, m_incrementDoubleSpinBox, m_marginLabel,
                                                      m_marginDoubleSpinBox, warningLabel}) {
        w->setVisible(false);
    }
    auto showTimeRow = [this]() {
        m_timeLabel->setVisible(true);
        timeSpinBox->setVisible(true);
        m_timeUnitComboBox->setVisible(true);
    };
    auto showMargin = [this](bool show) {
        m_marginLabel->setVisible(show);
        m_marginDoubleSpinBox->setVisible(show);
    };
    switch (control->mode) {
    case TimeControlMode::depth:
        depthLabel->setVisible(true);
        m_limitSpinBox->setVisible(true);
        break;
    case TimeControlMode::nodes:
        nodesLabel->setVisible(true);
        m_limitSpinBox->setVisible(true);
        warningLabel->setVisible(true);
        break;
    case TimeControlMode::movetime:
        showTimeRow();
        showMargin(purpose <= purposeTour);
        break;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        showTimeRow();
        if (control->mode == TimeControlMode::standard) {
            m_moveLabel->setVisible(true);
            m_totalMoveSpinBox->setVisible(true);
        }
        m_incrementLabel->setVisible(true);
        m_incrementDoubleSpinBox->setVisible(true);
        showMargin(purpose != purposeTool && purpose != purposeAnalysis);
        break;
    default:
        break;
    }
}

void TimeControlWidget::synchViewToTimeControl()
{
    auto control = getCurrentTimeController();
    if (!control) return;
    const int unit = std::max(0, std::min(3, m_timeUnitComboBox->currentIndex()));
    const int64_t millis = int64_t(timeSpinBox->value()) * unitFactors[unit];
    const auto mode = static_cast<TimeControlMode>(m_tcComboBox->currentData().toInt());
    switch (mode) {
    case TimeControlMode::depth:
        control->depth = m_limitSpinBox->value();
        break;
    case TimeControlMode::nodes:
        control->nodes = m_limitSpinBox->value();
        break;
    case TimeControlMode::movetime:
        control->time = double(millis) / 1000.0;
        control->margin = m_marginDoubleSpinBox->value();
        break;
    case TimeControlMode::standard:
    case TimeControlMode::allmoves:
        control->time = double(millis) / 1000.0;
        control->moves = m_totalMoveSpinBox->value();
        control->increment = m_incrementDoubleSpinBox->value();
        control->margin = m_marginDoubleSpinBox->value();
        break;
    default:
        break;
    }
    control->mode = mode;
    emit signalDataChanged();
}
