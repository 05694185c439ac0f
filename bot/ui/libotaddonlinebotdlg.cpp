/*
 * Builds a small form that asks for a game speed and an Elo range, and hands the choice back
 * through one getter. Construction creates the widgets first and sets their texts second, because
 * the text pass writes through the pointers that the build fills in. The same text pass can run
 * again to relabel an open form.
 */
#include "bot/ui/libotaddonlinebotdlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

LibotAddOnlineBotDlg::LibotAddOnlineBotDlg(QWidget* parent) : MyDialog(parent, QString())
{
    setObjectName("LibotAddOnlineBotDlg");
    buildForm();
    languageChange();
}

void LibotAddOnlineBotDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    ui.label = named<QLabel>(this, "label");
    QFont italic = ui.label->font();
    italic.setItalic(true);
    ui.label->setFont(italic);
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.label);
    auto* row = new QHBoxLayout;
    ui.label_6 = named<QLabel>(this, "label_6");
    ui.comboBox = named<QComboBox>(this, "comboBox");
    // The service's own keys, never translated.
    ui.comboBox->addItems({"blitz", "bullet", "correspondence", "classical", "rapid"});
    ui.comboBox->setCurrentIndex(0);
    ui.label_5 = named<QLabel>(this, "label_5");
    ui.fromEloSpinBox = named<QSpinBox>(this, "fromEloSpinBox");
    ui.fromEloSpinBox->setRange(0, 10000);
    ui.fromEloSpinBox->setValue(0);
    ui.label_4 = named<QLabel>(this, "label_4");
    ui.toEloSpinBox = named<QSpinBox>(this, "toEloSpinBox");
    ui.toEloSpinBox->setRange(0, 10000);
    // Starts at 0 to 4000, the same limits the challenge dialog holds before its first search.
    ui.toEloSpinBox->setValue(4000);
    formrows::add(row, {ui.label_6, ui.comboBox, ui.label_5, ui.fromEloSpinBox, ui.label_4, ui.toEloSpinBox});
    layout->addLayout(row);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui.buttonBox->setCenterButtons(true);
    layout->addWidget(ui.buttonBox);
}

void LibotAddOnlineBotDlg::languageChange()
{
    setWindowTitle(tr("Add Online Bots"));
    ui.label->setText(tr("Add online bots to challenge list\nThe number maybe throttled by Lichess"));
    ui.label_6->setText(tr("Select by Elo range:"));
    ui.label_5->setText(tr("from:"));
    ui.label_4->setText(tr("to"));
}

void LibotAddOnlineBotDlg::getEloRange(QString& speed, int& from, int& to) const
{
    // The shown text is itself the key that the caller looks up in the reply, so translated items
    // would match no rating. The values are read from the widgets, so the dialog object must still
    // exist.
    speed = ui.comboBox->currentText();
    from = ui.fromEloSpinBox->value();
    to = ui.toEloSpinBox->value();
}
