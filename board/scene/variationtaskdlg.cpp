#include "board/scene/variationtaskdlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"

int VariationTaskDlg::lastTask = VariationTaskDlg::taskAdd;

VariationTaskDlg::VariationTaskDlg(SceneBasic* scene, QWidget* parent) : QDialog(parent)
{
    setObjectName("VariationTaskDlg");
    setWindowTitle(tr("Add/Edit Variations"));
    resize(467, 184);
    auto* layout = new QVBoxLayout(this);

    const QString current = scene ? scene->currentMoveString(true) : QString();
    int lastIndex = -1;
    if (scene && scene->getShowBoard()) lastIndex = quorvel::plyCount(scene->getShowBoard()) - 1;
    const QString range = scene ? scene->variation_rangeString(lastIndex) : QString();

    addRB = new QRadioButton(tr("Add a new variation to current move %1").arg(current), this);
    addRB->setObjectName("addRB");
    layout->addWidget(addRB);

    otherVariationLabel = new QLabel(tr("Current variation range: %1").arg(range), this);
    otherVariationLabel->setObjectName("otherVariationLabel");
    QFont bold = otherVariationLabel->font();
    bold.setWeight(75);
    otherVariationLabel->setFont(bold);
    layout->addWidget(otherVariationLabel);

    editRB = new QRadioButton(tr("Continue editing (go the the end to add/take back)"), this);
    editRB->setObjectName("editRB");
    layout->addWidget(editRB);

    delRB = new QRadioButton(tr("Delete"), this);
    delRB->setObjectName("delRB");
    layout->addWidget(delRB);

    layout->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttonBox");
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    switch (lastTask) {
    case taskContinue: editRB->setChecked(true); break;
    case taskDelete: delRB->setChecked(true); break;
    default: addRB->setChecked(true); break;
    }
}

int VariationTaskDlg::getTask() const
{
    int task = taskContinue;
    if (addRB->isChecked())
        task = taskAdd;
    else if (delRB->isChecked())
        task = taskDelete;
    lastTask = task;
    return task;
}
