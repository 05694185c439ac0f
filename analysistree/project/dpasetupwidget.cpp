/*
 * Edits the expansion and evaluation settings of one project record in place. A user's change runs
 * through settingsChanged, which copies the controls into the record, has the manager save,
 * adjusts ranges and visibility and then emits signalDataChanged. setupRecord goes the other way,
 * from record to controls, with their signals blocked so that loading is not taken for an edit.
 * The record is borrowed: the owner must pass another one or null before it goes away.
 */
#include "analysistree/project/dpasetupwidget.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "uikit/lib/uilib.h"

namespace {
// Seconds per unit, in the order of the entries of timeUnitComboBox: second, minute, hour.
const int unitSeconds[] = {1, 60, 3600};
}

// Plain pointers to controls that their Qt parents own; depthSpacer is a layout item and belongs
// to its layout.
struct DPASetupWidget::Form {
    QLabel* expandingLabel = nullptr;
    QRadioButton* manuallyRB = nullptr;
    QRadioButton* autoRB = nullptr;
    QLabel* label_5 = nullptr;
    QComboBox* topComboBox = nullptr;
    QSpinBox* topSpinBox = nullptr;
    QLabel* label_4 = nullptr;
    QSpinBox* maxDepthSpinBox = nullptr;
    QLabel* label_2 = nullptr;
    QCheckBox* evalInternodeCheckBox = nullptr;
    QLabel* label = nullptr;
    QComboBox* mixComboBox = nullptr;
    QLabel* depthLabel = nullptr;
    QSpinBox* depthSpinBox = nullptr;
    QSpacerItem* depthSpacer = nullptr;
    QLabel* moveTimeLabel = nullptr;
    QSpinBox* moveTimeSpinBox = nullptr;
    QComboBox* timeUnitComboBox = nullptr;
};

DPASetupWidget::DPASetupWidget(QWidget* parent) : QWidget(parent), form(new Form)
{
    setObjectName(QStringLiteral("DPASetupWidget"));
    buildForm();
    languageChange();
    // Percent is the starting mode. The connections are made further down, so setting it does not
    // count as an edit.
    form->topComboBox->setCurrentIndex(1);
    applyTopMode(1);

    auto changed = [this] { settingsChanged(); };
    // clicked, unlike toggled, comes from the user alone, so checking a radio button in code does
    // not save.
    connect(form->manuallyRB, &QRadioButton::clicked, this, changed);
    connect(form->autoRB, &QRadioButton::clicked, this, changed);
    for (QSpinBox* box : {form->topSpinBox, form->maxDepthSpinBox, form->depthSpinBox, form->moveTimeSpinBox})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    for (QComboBox* box : {form->topComboBox, form->mixComboBox, form->timeUnitComboBox})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    connect(form->evalInternodeCheckBox, &QCheckBox::toggled, this, changed);
    updateUi();
}

DPASetupWidget::~DPASetupWidget()
{
    // Frees the struct only; the record belongs to someone else and is left alone.
    delete form;
}

void DPASetupWidget::buildForm()
{
    resize(292, 215);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(0, 0, 0, 0);
    QFont bold = font();
    bold.setBold(true);
    bold.setWeight(75);

    auto* expandRow = new QHBoxLayout;
    form->expandingLabel = named<QLabel>(this, "expandingLabel");
    form->expandingLabel->setFont(bold);
    form->manuallyRB = named<QRadioButton>(this, "manuallyRB");
    form->autoRB = named<QRadioButton>(this, "autoRB");
    form->autoRB->setChecked(true);
    expandRow->addWidget(form->expandingLabel);
    expandRow->addWidget(form->manuallyRB);
    expandRow->addWidget(form->autoRB);
    expandRow->addStretch();
    outer->addLayout(expandRow);

    auto smallForm = [] {
        auto* f = new QFormLayout;
        f->setContentsMargins(10, 0, 0, 0);
        f->setVerticalSpacing(2);
        return f;
    };
    auto* limit = smallForm();
    form->label_5 = named<QLabel>(this, "label_5");
    form->label_5->setMinimumWidth(80);
    form->topComboBox = named<QComboBox>(this, "topComboBox");
    // Empty entries fix the number and order of the choices; languageChange fills in the texts.
    // The index is what goes into the record, so the order must stay as it is. The other two combo
    // boxes work the same way.
    form->topComboBox->addItems({QString(), QString()});
    form->topSpinBox = named<QSpinBox>(this, "topSpinBox");
    // The upper limit here suits a count of moves; applyTopMode lowers it for percent.
    form->topSpinBox->setRange(1, 1000);
    form->topSpinBox->setValue(20);
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(form->topComboBox);
    topRow->addWidget(form->topSpinBox);
    limit->addRow(form->label_5, topRow);
    form->label_4 = named<QLabel>(this, "label_4");
    form->label_4->setMinimumWidth(80);
    form->maxDepthSpinBox = named<QSpinBox>(this, "maxDepthSpinBox");
    form->maxDepthSpinBox->setRange(1, 1000);
    form->maxDepthSpinBox->setValue(20);
    limit->addRow(form->label_4, form->maxDepthSpinBox);
    outer->addLayout(limit);

    auto* evalRow = new QHBoxLayout;
    form->label_2 = named<QLabel>(this, "label_2");
    form->label_2->setFont(bold);
    form->evalInternodeCheckBox = named<QCheckBox>(this, "evalInternodeCheckBox");
    evalRow->addWidget(form->label_2);
    evalRow->addWidget(form->evalInternodeCheckBox);
    evalRow->addStretch();
    outer->addLayout(evalRow);

    auto* timer = smallForm();
    form->label = named<QLabel>(this, "label");
    form->label->setMinimumWidth(80);
    form->mixComboBox = named<QComboBox>(this, "mixComboBox");
    form->mixComboBox->addItems({QString(), QString(), QString(), QString()});
    form->mixComboBox->setMinimumWidth(100);
    timer->addRow(form->label, form->mixComboBox);
    form->depthLabel = named<QLabel>(this, "depthLabel");
    form->depthSpinBox = named<QSpinBox>(this, "depthSpinBox");
    form->depthSpinBox->setRange(1, 200);
    form->depthSpinBox->setValue(5);
    form->depthSpinBox->setMinimumWidth(60);
    auto* depthRow = new QHBoxLayout;
    depthRow->addWidget(form->depthSpinBox);
    form->depthSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    depthRow->addSpacerItem(form->depthSpacer);
    timer->addRow(form->depthLabel, depthRow);
    form->moveTimeLabel = named<QLabel>(this, "moveTimeLabel");
    form->moveTimeSpinBox = named<QSpinBox>(this, "moveTimeSpinBox");
    form->moveTimeSpinBox->setRange(1, 10000);
    form->moveTimeSpinBox->setValue(30);
    form->moveTimeSpinBox->setMinimumWidth(60);
    form->timeUnitComboBox = named<QComboBox>(this, "timeUnitComboBox");
    form->timeUnitComboBox->addItems({QString(), QString(), QString()});
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(form->moveTimeSpinBox);
    timeRow->addWidget(form->timeUnitComboBox);
    timer->addRow(form->moveTimeLabel, timeRow);
    outer->addLayout(timer);
    outer->addSpacerItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Runs last, when the labels exist, since it reaches only children already created.
    for (QLabel* l : findChildren<QLabel*>()) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// Replaces the texts of the combo entries in place, so the chosen index survives a change of
// language.
void DPASetupWidget::languageChange()
{
    form->expandingLabel->setText(tr("Expanding:"));
    form->manuallyRB->setText(tr("Manual"));
    form->manuallyRB->setToolTip(tr("Not auto expand, users should do manually"));
    form->autoRB->setText(tr("Auto"));
    form->autoRB->setToolTip(tr("Auto select the best leaf nodes and expand"));
    form->label_5->setText(tr("Limit:"));
    form->topComboBox->setItemText(0, tr("Top moves"));
    form->topComboBox->setItemText(1, tr("Top percent"));
    form->label_4->setText(tr("Max ply:"));
    form->label_2->setText(tr("Evaluation:"));
    form->evalInternodeCheckBox->setText(tr("Internodes"));
    form->evalInternodeCheckBox->setToolTip(tr("Calculate for internodes, otherwide, leaf nodes only"));
    form->label->setText(tr("Timer mode:"));
    form->mixComboBox->setItemText(0, tr("Depth only"));
    form->mixComboBox->setItemText(1, tr("Move time only"));
    form->mixComboBox->setItemText(2, tr("Depth AND Move time"));
    form->mixComboBox->setItemText(3, tr("Depth OR Move time"));
    form->depthLabel->setText(tr("Depth:"));
    form->moveTimeLabel->setText(tr("Move time:"));
    form->timeUnitComboBox->setItemText(0, tr("Second"));
    form->timeUnitComboBox->setItemText(1, tr("Minute"));
    form->timeUnitComboBox->setItemText(2, tr("Hour"));
}

void DPASetupWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

// Sets the suffix and upper limit that fit the mode: 0 is a number of moves up to 1000, any other
// value a percentage up to 100. Going from 250 moves to percent leaves the box at 100%.
void DPASetupWidget::applyTopMode(int mode)
{
    // Cutting a larger value to the new maximum is a change of its own.
    if (mode == 0) {
        form->topSpinBox->setSuffix(QString());
        form->topSpinBox->setMaximum(1000);
    } else {
        form->topSpinBox->setSuffix(QStringLiteral("%"));
        form->topSpinBox->setMaximum(100);
    }
}

// Brings suffix, limits, visibility and enabling in line with the current choices. It reads the
// controls and not the record, so it also works when no record is set.
void DPASetupWidget::updateUi()
{
    applyTopMode(form->topComboBox->currentIndex());
    const int timerMode = form->mixComboBox->currentIndex();
    // Mode 0 shows the depth alone and mode 1 the move time alone; modes 2 and 3 use both.
    const bool depthShown = timerMode != 1, timeShown = timerMode != 0;
    form->depthLabel->setVisible(depthShown);
    form->depthSpinBox->setVisible(depthShown);
    // A spacer cannot be hidden like a widget, so its width is taken to 0 instead.
    form->depthSpacer->changeSize(depthShown ? 40 : 0, 20, depthShown ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                                  QSizePolicy::Minimum);
    form->moveTimeLabel->setVisible(timeShown);
    form->moveTimeSpinBox->setVisible(timeShown);
    form->timeUnitComboBox->setVisible(timeShown);
    // Top and maximum ply steer automatic expansion, so they are greyed out in manual mode but
    // keep their values.
    const bool automatic = form->autoRB->isChecked();
    form->topComboBox->setEnabled(automatic);
    form->topSpinBox->setEnabled(automatic);
    form->maxDepthSpinBox->setEnabled(automatic);
}

// Copies the controls into the given record without saving. Hidden and disabled controls are
// copied too, so the move time survives while the mode is depth only. A null target is ignored.
void DPASetupWidget::setupParam(dpa::TreeRecord* target) const
{
    if (!target) return;
    target->expandingMode = form->manuallyRB->isChecked() ? 0 : 1;
    target->topMode = form->topComboBox->currentIndex();
    target->top = form->topSpinBox->value();
    target->maxPly = form->maxDepthSpinBox->value();
    target->depth = form->depthSpinBox->value();
    // A combo box without a selection reports -1; the two bounds keep the index within the table
    // of three units.
    const int unit = std::max(0, form->timeUnitComboBox->currentIndex());
    // Stored in seconds: 3 with the unit minute gives 3 * 60 = 180. The largest value, 10000
    // hours, is 36000000 and fits an int.
    target->moveTime = form->moveTimeSpinBox->value() * unitSeconds[std::min(unit, 2)];
    target->timerMode = form->mixComboBox->currentIndex();
    target->internodes = form->evalInternodeCheckBox->isChecked();
}

void DPASetupWidget::updateRecord()
{
    // With no record the controls can still change, but nothing is stored or saved.
    if (!record) return;
    setupParam(record);
    dpa::treeMng.save();
}

// The record is written first, so listeners to signalDataChanged find the new values in it.
// updateUi may cut the top value, which enters this method again: switching 250 moves to percent
// first stores 250, then the nested call stores 100 and emits, and the outer call emits as well.
void DPASetupWidget::settingsChanged()
{
    updateRecord();
    updateUi();
    emit signalDataChanged();
}

void DPASetupWidget::setupRecord(dpa::TreeRecord* shown)
{
    record = shown;
    // Null only detaches the page: the controls keep their last values, and later edits reach no
    // record.
    if (!record) return;
    const std::initializer_list<QWidget*> controls{form->manuallyRB, form->autoRB, form->topComboBox,
                                                       form->topSpinBox, form->maxDepthSpinBox, form->depthSpinBox,
                                                       form->moveTimeSpinBox, form->timeUnitComboBox,
                                                       form->mixComboBox, form->evalInternodeCheckBox};
    // Without the block, the first control set would run settingsChanged and write the remaining
    // controls, still holding the previous project's values, into the new record.
    for (QWidget* w : controls) w->blockSignals(true);
    form->topComboBox->setCurrentIndex(record->topMode == 0 ? 0 : 1);
    // The limit has to fit the mode before the value is set: with the percent maximum still in
    // place, a stored top of 250 moves would be cut to 100.
    applyTopMode(form->topComboBox->currentIndex());
    form->topSpinBox->setValue(record->top);
    form->maxDepthSpinBox->setValue(record->maxPly);
    (record->expandingMode == 0 ? form->manuallyRB : form->autoRB)->setChecked(true);
    form->depthSpinBox->setValue(record->depth);
    // A stored mode outside the four entries is shown as the nearest one, 7 as 3.
    form->mixComboBox->setCurrentIndex(std::clamp<int>(record->timerMode, 0, 3));
    // Picks the largest unit that divides the time without a remainder: 7200 shows as 2 hours,
    // 5400 as 90 minutes and 90 as 90 seconds. So 120 minutes come back as 2 hours, the same time
    // in another unit.
    const int s = record->moveTime;
    if (s >= 3600 && s % 3600 == 0) {
        form->moveTimeSpinBox->setValue(s / 3600);
        form->timeUnitComboBox->setCurrentIndex(2);
    } else if (s >= 60 && s % 60 == 0) {
        form->moveTimeSpinBox->setValue(s / 60);
        form->timeUnitComboBox->setCurrentIndex(1);
    } else {
        form->moveTimeSpinBox->setValue(s);
        form->timeUnitComboBox->setCurrentIndex(0);
    }
    form->evalInternodeCheckBox->setChecked(record->internodes);
    // Still blocked: a stored top above the percent maximum is shown cut
    // without being written back.
    updateUi();
    // From here on an edit of one control writes all of them, values shown cut included.
    for (QWidget* w : controls) w->blockSignals(false);
}
