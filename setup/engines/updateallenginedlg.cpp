#include "setup/engines/updateallenginedlg.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/config/config.h"

int UpdateAllEngineDlg::lastConcurrency = 2;

namespace {

// A re-probe keeps the user's spin values under the range the engine reports
// now. One outside that range makes the option invalid, and the next start
// drops it from the engines file: the nearest value in range is kept instead.
void fitKeptValues(std::vector<quorvel::Config>& results)
{
    for (quorvel::Config& config : results) {
        for (quorvel::Option& option : config.optionList) {
            if (option.type == quorvel::OptionType::spin && option.minValue < option.maxValue) {
                option.spinValue = std::clamp(option.spinValue, option.minValue, option.maxValue);
            }
        }
    }
}

}  // namespace

UpdateAllEngineDlg::UpdateAllEngineDlg(QWidget* parent)
    : MyDialog(parent, QString())
{
    buildForm();
    languageChange();

    // The progress and the results arrive queued from the job's timer
    // thread, the values travelling with them.
    connect(this, &UpdateAllEngineDlg::requestUpdateProgress, this, &UpdateAllEngineDlg::onProgress);
    connect(ui.updateBtn, &QPushButton::clicked, this, &UpdateAllEngineDlg::on_updateBtn_clicked);
    ui.spinBox->setValue(lastConcurrency);

    job.progressFunc = [this](int done, int total) { emit requestUpdateProgress(done, total); };
    // The configurations the engine table shows change on this thread only.
    job.handOverFunc = [this](const std::vector<quorvel::Config>& results) {
        job.shutdown();
        postToGui(this, [this, results] { onResults(results); });
    };
    updateUI();
}

void UpdateAllEngineDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    ui.label = named<QLabel>(this, "label");
    ui.label->setAlignment(Qt::AlignCenter);
    layout->addWidget(ui.label);
    auto* row = new QHBoxLayout();
    ui.label_2 = named<QLabel>(this, "label_2");
    ui.spinBox = named<QSpinBox>(this, "spinBox");
    ui.spinBox->setRange(1, 99999);
    row->addStretch();
    row->addWidget(ui.label_2);
    row->addWidget(ui.spinBox);
    row->addStretch();
    layout->addLayout(row);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(ui.infoLabel);
    ui.progressBar = named<QProgressBar>(this, "progressBar");
    layout->addWidget(ui.progressBar);
    ui.updateBtn = named<QPushButton>(this, "updateBtn");
    layout->addWidget(ui.updateBtn, 0, Qt::AlignCenter);
}

UpdateAllEngineDlg::~UpdateAllEngineDlg()
{
    // Returns only after a tick in progress (and its callbacks) ended.
    job.shutdown();
    job.progressFunc = nullptr;
    job.handOverFunc = nullptr;
}

void UpdateAllEngineDlg::languageChange()
{
    setWindowTitle(tr("Update All Engines Options"));
    ui.label->setText(tr("All engines will be run to update their option lists"));
    ui.label_2->setText(tr("Concurrency:"));
    updateUI();
}

void UpdateAllEngineDlg::updateUI()
{
    if (!ui.updateBtn) return;
    ui.updateBtn->setText(running ? tr("Stop") : tr("Update"));
    ui.progressBar->setVisible(running);
}

void UpdateAllEngineDlg::on_updateBtn_clicked(bool)
{
    running = !running;
    updateUI();
    if (!running) {
        job.shutdown();
        return;
    }
    ui.infoLabel->setText(tr("Working..."));
    lastConcurrency = ui.spinBox->value();
    job.updateConfigs(lastConcurrency);
}

void UpdateAllEngineDlg::onProgress(int done, int total)
{
    doneCount = done;
    totalCount = total;
    ui.progressBar->setRange(0, total);
    ui.progressBar->setValue(done);
}

void UpdateAllEngineDlg::onResults(std::vector<quorvel::Config> results)
{
    fitKeptValues(results);
    quorvel::JsonMaker::merge(results);
    quorvel::JsonMaker::saveConfigs();
    onCompleted();
}

void UpdateAllEngineDlg::onCompleted()
{
    running = false;
    ui.infoLabel->setText(tr("Completed!"));
    updateUI();
}
