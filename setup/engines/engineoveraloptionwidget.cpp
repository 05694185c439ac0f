/*
 * Shows the override settings of one GameMng and writes each change by the user straight back to
 * it. A click or a new spin value runs updateGameMng, which stores the values under overrideMutex
 * and then calls the manager's updateOverrideOptions and save; read goes the other way and mutes
 * the boxes so that filling them does not count as a change. Everything but the master check box
 * is hidden while that box is off. Until setup supplies a manager, nothing is read or written.
 */
#include "setup/engines/engineoveraloptionwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>

#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"
#include "game/mng/gamemng.h"
#include "uikit/layout/flowlayout.h"
#include "uikit/lib/uilib.h"

EngineOveralOptionWidget::EngineOveralOptionWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    languageChange();

    size_t tables = 0;
    {
        // The registry is read under a shared lock held only for the size; the label is set after
        // its release. With TB_LARGEST at 5 and 10 entries the text reads "(5 men, 10 eg)".
        std::shared_lock<std::shared_mutex> guard(Tablebase::syzygyRegistryMutex());
        tables = Tablebase::syzygyInfoVec.size();
    }
    ui.syzygyInfoLabel->setText(
        QString("(%1 men, %2 eg)").arg(Tablebase::SyzygyTablebase::TB_LARGEST.load()).arg(tables));

    // clicked is not emitted by setChecked, so read can set the check boxes without coming back
    // here. The visibility is brought up to date first, then the manager.
    connect(ui.overallOptionCheckBox, &QCheckBox::clicked, this, [this] {
        updateUi();
        updateGameMng();
        emit signalDataChanged();
    });
    // Captures only this, so the copies kept by the connections stay good after the constructor
    // returns.
    auto changed = [this] {
        updateGameMng();
        emit signalDataChanged();
    };
    connect(ui.ponderCheckBox, &QCheckBox::clicked, this, changed);
    connect(ui.syzygyCheckBox, &QCheckBox::clicked, this, changed);
    for (QSpinBox* box : { ui.coreSpinBox, ui.coreGPUSpinBox, ui.hashSizeSpinBox }) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    }
    updateUi();
}

void EngineOveralOptionWidget::buildForm()
{
    // The row wraps where it is narrow (a side column), each label with its box.
    auto* layout = new FlowLayout(this, 0);
    ui.overallOptionCheckBox = named<QCheckBox>(this, "overallOptionCheckBox");
    ui.ponderCheckBox = named<QCheckBox>(this, "ponderCheckBox");
    // Label and box move into one holder, so the flow layout wraps them as a unit. updateUi relies
    // on this parent to hide the pair.
    auto pair = [this, layout](QWidget* first, QWidget* second) {
        auto holder = new QWidget(this);
        auto row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        first->setParent(holder);
        second->setParent(holder);
        row->addWidget(first);
        row->addWidget(second);
        layout->addWidget(holder);
    };
    ui.coreGPULabel = named<QLabel>(this, "coreGPULabel");
    ui.coreGPUSpinBox = named<QSpinBox>(this, "coreGPUSpinBox");
    ui.coreGPUSpinBox->setRange(1, 10000);
    ui.coreLabel = named<QLabel>(this, "coreLabel");
    ui.coreSpinBox = named<QSpinBox>(this, "coreSpinBox");
    ui.coreSpinBox->setRange(1, 10000);
    ui.hashSizeLabel = named<QLabel>(this, "hashSizeLabel");
    ui.hashSizeSpinBox = named<QSpinBox>(this, "hashSizeSpinBox");
    ui.hashSizeSpinBox->setRange(1, 256000);
    ui.hashSizeSpinBox->setSingleStep(16);
    ui.hashSizeSpinBox->setValue(32);
    ui.syzygyCheckBox = named<QCheckBox>(this, "syzygyCheckBox");
    ui.syzygyInfoLabel = named<QLabel>(this, "syzygyInfoLabel");
    ui.syzygyInfoLabel->setStyleSheet("QLabel{color: darkgray}");
    ui.spacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout->addWidget(ui.overallOptionCheckBox);
    layout->addWidget(ui.ponderCheckBox);
    pair(ui.coreLabel, ui.coreSpinBox);
    pair(ui.coreGPULabel, ui.coreGPUSpinBox);
    pair(ui.hashSizeLabel, ui.hashSizeSpinBox);
    pair(ui.syzygyCheckBox, ui.syzygyInfoLabel);
    layout->addItem(ui.spacer);
}

void EngineOveralOptionWidget::languageChange()
{
    setToolTip(tr("If selected, values in this area will be used for all engines instead of their own values"));
    ui.overallOptionCheckBox->setText(tr("Overall options"));
    ui.ponderCheckBox->setText(tr("Ponder"));
    ui.coreGPULabel->setText(tr("CPU cores for GPU:"));
    ui.coreGPULabel->setToolTip(tr("CPU cores for GPU engines"));
    ui.coreGPUSpinBox->setToolTip(tr("CPU cores for GPU engines"));
    ui.coreLabel->setText(tr("CPU cores:"));
    ui.coreLabel->setToolTip(tr("CPU cores"));
    ui.hashSizeLabel->setText(tr("Hash size:"));
    ui.hashSizeSpinBox->setSuffix(tr(" MB"));
    ui.syzygyCheckBox->setText(tr("Syzygy:"));
    ui.syzygyCheckBox->setToolTip(tr("Warning: not send to remote engines"));
}

void EngineOveralOptionWidget::setup(quorvel::GameMng* gameMng_)
{
    gameMng = gameMng_;
    read();
    updateUi();
}

void EngineOveralOptionWidget::read()
{
    if (!gameMng) return;
    bool mode, ponder, egtb;
    int threads, gpuThreads, memory;
    {
        // Copied out first so that the mutex is free again before any widget is touched: one
        // thread cannot take a std::mutex twice, and updateGameMng takes it too.
        std::lock_guard<std::mutex> guard(gameMng->overrideMutex);
        mode = gameMng->overrideMode;
        ponder = gameMng->overridePonder;
        egtb = gameMng->overrideEgtbMode;
        threads = gameMng->overrideThreads;
        gpuThreads = gameMng->overrideGpuThreads;
        memory = gameMng->overrideMemory;
    }
    {
        // setValue emits valueChanged, which would run updateGameMng with the boxes half filled.
        // If the manager had the mode on while its check box was still off, the first spin box
        // would store false, and the later setChecked emits no clicked to correct it.
        const QSignalBlocker b1(ui.coreSpinBox), b2(ui.coreGPUSpinBox), b3(ui.hashSizeSpinBox),
            b4(ui.overallOptionCheckBox), b5(ui.ponderCheckBox);
        ui.coreSpinBox->setValue(threads);
        ui.coreGPUSpinBox->setValue(gpuThreads);
        ui.hashSizeSpinBox->setValue(memory);   // 0 shows the minimum, 1
        ui.overallOptionCheckBox->setChecked(mode);
        ui.ponderCheckBox->setChecked(ponder);
    }
    const QSignalBlocker blocker(ui.syzygyCheckBox);
    ui.syzygyCheckBox->setChecked(egtb);
}

void EngineOveralOptionWidget::updateUi()
{
    const bool on = ui.overallOptionCheckBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ ui.ponderCheckBox, ui.hashSizeLabel, ui.hashSizeSpinBox,
                                                        ui.coreLabel, ui.coreSpinBox, ui.coreGPULabel,
                                                        ui.coreGPUSpinBox, ui.syzygyInfoLabel, ui.syzygyCheckBox }) {
        w->setVisible(on);
        // The holder of a pair is hidden with it, or it would keep an empty place in the row. The
        // test spares the ponder box, whose parent is this widget: hiding that would take the
        // master check box away too.
        if (w->parentWidget() != this) w->parentWidget()->setVisible(on);
    }
    UiLib::showHorizontalSpacerItem(ui.spacer, on);
    if (layout()) layout()->invalidate();
    adjustSize();
}

void EngineOveralOptionWidget::updateGameMng()
{
    if (!gameMng) return;
    {
        std::lock_guard<std::mutex> guard(gameMng->overrideMutex);
        gameMng->overrideMode = ui.overallOptionCheckBox->isChecked();
        gameMng->overridePonder = ui.ponderCheckBox->isChecked();
        gameMng->overrideEgtbMode = ui.syzygyCheckBox->isChecked();
        if (ui.hashSizeSpinBox->value() > 0) gameMng->overrideMemory = ui.hashSizeSpinBox->value();
        if (ui.coreSpinBox->value() > 0) gameMng->overrideThreads = ui.coreSpinBox->value();
        if (ui.coreGPUSpinBox->value() > 0) gameMng->overrideGpuThreads = ui.coreGPUSpinBox->value();
    }
    // Called after the lock has ended, so neither call can block on overrideMutex held by this
    // same thread.
    gameMng->updateOverrideOptions();
    gameMng->save();
}
