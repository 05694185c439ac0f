#include "board/scene/variationhelpdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "uikit/settings/settings.h"

VariationHelpDlg::VariationHelpDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("VariationHelpDlg");
    setWindowTitle(tr("Adding Variation Help"));
    resize(695, 497);
    auto* layout = new QVBoxLayout(this);

    plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName("plainTextEdit");
    plainTextEdit->setReadOnly(true);
    plainTextEdit->setFrameShape(QFrame::NoFrame);
    plainTextEdit->setLineWidth(0);
    plainTextEdit->setPlainText(
        tr("Requirements to add or edit variations:\n"
           "- Work for none-tournament none-engine games only\n"
           "- Game is not empty (already have some moves thus a new variation could be added into an existing "
           "move)\n\n"
           "Add a new variation:\n"
           "- When starting, the previous position (before the move to be added or edited variations) will be "
           "displayed as the starting one\n\n"
           "Edit an existent variation:\n"
           "- Select any move in that variation to start\n"
           "- When starting, the last position of that variations will be displayed as the starting one\n\n"
           "To add/edit moves:\n"
           "- Use mouse and/or keyboard to make moves\n"
           "- Moves could be taken back\n"
           "- For each time, only one variation could be added or edited\n\n"
           "Delete an existent variation\n"
           "- Select any move in that variation to start removing"));
    layout->addWidget(plainTextEdit);

    showNextTimeCheckBox = new QCheckBox(tr("Show this dialog box next time"), this);
    showNextTimeCheckBox->setObjectName("showNextTimeCheckBox");
    showNextTimeCheckBox->setChecked(true);
    layout->addWidget(showNextTimeCheckBox);
    connect(showNextTimeCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (!Settings::instance) return;
        Settings::instance->showVariationHelp = on;
        Settings::instance->save();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName("buttonBox");
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
