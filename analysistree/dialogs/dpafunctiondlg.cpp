/*
 * Offers one button for each tool of the active tree and closes itself before the chosen work
 * begins. Most buttons create another dialog and hand it to runTool(), which owns it and runs it
 * modally. The tree image is requested through a custom event, and the two score resets are done
 * here directly on the tree. The jobs reference is only passed on to the tool dialogs.
 */
#include "analysistree/dialogs/dpafunctiondlg.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "analysistree/dialogs/dpaexportdlg.h"
#include "analysistree/dialogs/dpaimportexportdlg.h"
#include "analysistree/dialogs/dpamergedlg.h"
#include "analysistree/dialogs/dpaverifydlg.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

DPAFunctionDlg::DPAFunctionDlg(TreeToolJobs& jobs_, QWidget* parent) : QDialog(parent), jobs(jobs_)
{
    setObjectName("DPAFunctionDlg");
    buildForm();
    languageChange();
    // Tool dialogs are created on the click, not in advance, and runTool() deletes them, so every
    // click starts with a fresh form.
    connect(ui.verifyBtn, &QPushButton::clicked, this, [this] { runTool(new DPAVerifyDlg(jobs, nullptr)); });
    connect(ui.mergeBtn, &QPushButton::clicked, this,
            [this] { runTool(new DPAMergeDlg(jobs, DPAMergeDlg::merge)); });
    connect(ui.treeImageBtn, &QPushButton::clicked, this, [this] {
        accept();
        CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowTreeImage, 0);
    });
    // Same dialog class as the merge button; the mode argument selects what it does.
    connect(ui.importEvaluationBtn, &QPushButton::clicked, this,
            [this] { runTool(new DPAMergeDlg(jobs, DPAMergeDlg::importEvaluations)); });
    connect(ui.resetBtn, &QPushButton::clicked, this, [this] { resetScores(true); });
    connect(ui.resetLeavesBtn, &QPushButton::clicked, this, [this] { resetScores(false); });
    connect(ui.exportPolyglotBtn, &QPushButton::clicked, this, [this] { runTool(new DPAExportDlg(jobs)); });
    connect(ui.imEx2EPDBtn, &QPushButton::clicked, this, [this] { runTool(new DPAImportExportDlg(jobs)); });
    // The Close button has the reject role, so it arrives as rejected.
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DPAFunctionDlg::~DPAFunctionDlg() = default;

void DPAFunctionDlg::buildForm()
{
    resize(307, 366);
    auto* layout = new QVBoxLayout(this);
    // The list holds the addresses of the form's pointers, so the loop can fill them, and its
    // order is the order on screen. A new button also needs an object name below and a text in
    // languageChange().
    for (QPushButton** button : {&ui.verifyBtn, &ui.mergeBtn, &ui.treeImageBtn, &ui.importEvaluationBtn,
                                 &ui.resetBtn, &ui.resetLeavesBtn, &ui.exportPolyglotBtn, &ui.imEx2EPDBtn}) {
        *button = new QPushButton(this);
        (*button)->setAutoDefault(false);
        layout->addWidget(*button);
    }
    ui.verifyBtn->setObjectName("verifyBtn");
    ui.mergeBtn->setObjectName("mergeBtn");
    ui.treeImageBtn->setObjectName("treeImageBtn");
    ui.importEvaluationBtn->setObjectName("importEvaluationBtn");
    ui.resetBtn->setObjectName("resetBtn");
    ui.resetLeavesBtn->setObjectName("resetLeavesBtn");
    ui.exportPolyglotBtn->setObjectName("exportPolyglotBtn");
    ui.imEx2EPDBtn->setObjectName("imEx2EPDBtn");
    ui.buttonBox = named<QDialogButtonBox>(this, "buttonBox");
    ui.buttonBox->setStandardButtons(QDialogButtonBox::Close);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void DPAFunctionDlg::languageChange()
{
    setWindowTitle(tr("Functions for active tree"));
    ui.verifyBtn->setText(tr("Verify"));
    ui.mergeBtn->setText(tr("Merge"));
    ui.treeImageBtn->setText(tr("View tree's image"));
    ui.importEvaluationBtn->setText(tr("Import evaluated info"));
    ui.resetBtn->setText(tr("Clear scores of all nodes"));
    ui.resetLeavesBtn->setText(tr("Clear scores of all leaves"));
    ui.exportPolyglotBtn->setText(tr("Export to Opening books"));
    ui.imEx2EPDBtn->setText(tr("Import/Export an EPD file"));
}

// Refreshes the texts when Qt announces a new language. The event still goes on to QDialog, which
// has its own handling.
void DPAFunctionDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}

void DPAFunctionDlg::runTool(QDialog* dialog)
{
    // Takes ownership before anything else, so the dialog is deleted on every way out. It must
    // therefore have no other owner that deletes it by hand.
    std::unique_ptr<QDialog> owned(dialog);
    accept();
    prompts::runDialog(owned.get());
}

void DPAFunctionDlg::resetScores(bool all)
{
    accept();
    const QString text = all ? tr("Scores of all nodes will be reset. Are you sure?")
                             : tr("Scores of all leave nodes will be reset. Are you sure?");
    // Anything but a yes leaves the tree untouched, and No is the default answer.
    if (!prompts::question(this, tr("Scores will be reset"), text, prompts::Default::no)) return;
    // Fetched after the question, as the active tree may change or go away while the prompt is
    // open.
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!tree) return;
    tree->resetAllScores(all);
    // Sent after the reset, so that listeners read the cleared scores. Nothing is sent if the user
    // declined or no tree is active.
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaTreeDataChanged, 0);
}
