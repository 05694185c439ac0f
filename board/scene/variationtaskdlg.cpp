/*
 * Offers three radio buttons and turns the checked one into a task number. The constructor first
 * takes the move and range texts from the scene, then builds the widgets, fills in their texts and
 * preselects the button for the static lastTask. getTask writes that static, so one dialog's
 * answer becomes the next one's starting choice.
 */
#include "board/scene/variationtaskdlg.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "uikit/lib/formrows.h"

int VariationTaskDlg::lastTask = VariationTaskDlg::taskAdd;

VariationTaskDlg::VariationTaskDlg(SceneBasic* scene, QWidget* parent) : QDialog(parent)
{
    currentMove = scene ? scene->currentMoveString(true) : QString();
    int lastIndex = -1;
    // The index of the last ply: 12 plies give 11, while a count of zero gives the same -1 as a
    // missing scene or board.
    if (scene && scene->getShowBoard()) lastIndex = quorvel::plyCount(scene->getShowBoard()) - 1;
    variationRange = scene ? scene->variation_rangeString(lastIndex) : QString();

    buildForm();
    // Must follow buildForm and both strings above, because it writes into the labels and inserts
    // those strings.
    languageChange();

    switch (lastTask) {
    case taskContinue: ui.editRB->setChecked(true); break;
    case taskDelete: ui.delRB->setChecked(true); break;
    default: ui.addRB->setChecked(true); break;
    }
}

void VariationTaskDlg::buildForm()
{
    setObjectName("VariationTaskDlg");
    resize(467, 184);
    auto* layout = new QVBoxLayout(this);

    ui.addRB = new QRadioButton(this);
    ui.addRB->setObjectName("addRB");
    layout->addWidget(ui.addRB);

    ui.otherVariationLabel = new QLabel(this);
    ui.otherVariationLabel->setObjectName("otherVariationLabel");
    QFont bold = ui.otherVariationLabel->font();
    bold.setWeight(75);
    ui.otherVariationLabel->setFont(bold);
    layout->addWidget(ui.otherVariationLabel);

    ui.editRB = new QRadioButton(this);
    ui.editRB->setObjectName("editRB");
    layout->addWidget(ui.editRB);

    ui.delRB = new QRadioButton(this);
    ui.delRB->setObjectName("delRB");
    layout->addWidget(ui.delRB);

    layout->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void VariationTaskDlg::languageChange()
{
    setWindowTitle(tr("Add/Edit Variations"));
    ui.addRB->setText(tr("Add a new variation to current move %1").arg(currentMove));
    ui.otherVariationLabel->setText(tr("Current variation range: %1").arg(variationRange));
    ui.editRB->setText(tr("Continue editing (go the the end to add/take back)"));
    ui.delRB->setText(tr("Delete"));
}

void VariationTaskDlg::changeEvent(QEvent* event)
{
    // Retranslating reuses the stored strings, so the scene is not asked again and need not have
    // stayed the same.
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}

int VariationTaskDlg::getTask() const
{
    // Continuing is the fallback, so editRB itself is never tested. The const method can store the
    // choice because lastTask is static.
    int task = taskContinue;
    if (ui.addRB->isChecked())
        task = taskAdd;
    else if (ui.delRB->isChecked())
        task = taskDelete;
    lastTask = task;
    return task;
}
