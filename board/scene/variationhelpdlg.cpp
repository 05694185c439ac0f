/*
 * Shows a read-only help text on variations, with a check box that decides whether the help
 * appears again. The form is built without texts, which are filled in separately so that a
 * language change can repeat that step alone. The check box writes straight to the shared
 * settings, which the variation code reads before it opens this dialog.
 */
#include "board/scene/variationhelpdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "uikit/lib/formrows.h"
#include "uikit/settings/settings.h"

// The widgets must exist before languageChange() writes to them.
VariationHelpDlg::VariationHelpDlg(QWidget* parent) : QDialog(parent)
{
    buildForm();
    languageChange();
    // Checked before the signal is connected, so that merely opening the dialog does not save the
    // settings.
    ui.showNextTimeCheckBox->setChecked(true);
    connect(ui.showNextTimeCheckBox, &QCheckBox::toggled, this, [](bool on) {
        if (!Settings::instance) return;
        // Stored at every toggle and not on OK, so the choice holds however the dialog is closed.
        Settings::instance->showVariationHelp = on;
        Settings::instance->save();
    });
}

void VariationHelpDlg::buildForm()
{
    setObjectName("VariationHelpDlg");
    resize(695, 497);
    auto* layout = new QVBoxLayout(this);

    ui.plainTextEdit = new QPlainTextEdit(this);
    ui.plainTextEdit->setObjectName("plainTextEdit");
    ui.plainTextEdit->setReadOnly(true);
    ui.plainTextEdit->setFrameShape(QFrame::NoFrame);
    ui.plainTextEdit->setLineWidth(0);
    layout->addWidget(ui.plainTextEdit);

    ui.showNextTimeCheckBox = new QCheckBox(this);
    ui.showNextTimeCheckBox->setObjectName("showNextTimeCheckBox");
    layout->addWidget(ui.showNextTimeCheckBox);

    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void VariationHelpDlg::languageChange()
{
    setWindowTitle(tr("Adding Variation Help"));
    // The joined literals form one source string, which is also the key for its translation:
    // changing any part of it makes existing translations miss.
    ui.plainTextEdit->setPlainText(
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
    ui.showNextTimeCheckBox->setText(tr("Show this dialog box next time"));
}

// Qt sends this event when a translator is installed or removed, so an open dialog switches
// language too. The base class still gets every event.
void VariationHelpDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}
