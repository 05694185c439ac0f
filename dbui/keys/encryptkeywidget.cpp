/*
 * Lets the user switch encryption on or off and type, generate, copy or clear its key. The owner
 * fills the form with setData and reads it back with getData; in between, the check box drives
 * setupUI, which shows or hides the key controls. The state lives in the controls themselves, with
 * no second copy to keep in step.
 */
#include "dbui/keys/encryptkeywidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <utility>

#include "dbui/keys/keygenerator.h"
#include "uikit/lib/uilib.h"

EncryptKeyWidget::EncryptKeyWidget(QWidget* parent) : QWidget(parent)
{
    // Must come first: the connections and languageChange use the controls it creates.
    buildForm();
    connect(ui.modeCheckBox, &QCheckBox::toggled, this, &EncryptKeyWidget::setupUI);
    connect(ui.encryptGenBtn, &QToolButton::clicked, this, &EncryptKeyWidget::on_encryptGenBtn_clicked);
    connect(ui.encryptClearBtn, &QToolButton::clicked, this, &EncryptKeyWidget::on_encryptClearBtn_clicked);
    connect(ui.encryptCopyBtn, &QToolButton::clicked, this, &EncryptKeyWidget::on_encryptCopyBtn_clicked);
    languageChange();
}

void EncryptKeyWidget::buildForm()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.modeCheckBox = named<QCheckBox>(this, "modeCheckBox");
    ui.modeCheckBox->setChecked(false);
    layout->addWidget(ui.modeCheckBox);
    ui.label = named<QLabel>(this, "label");
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.label);
    ui.encryptTextEdit = named<QPlainTextEdit>(this, "encryptTextEdit");
    ui.encryptTextEdit->setMinimumWidth(200);
    ui.encryptTextEdit->setMaximumHeight(50);
    layout->addWidget(ui.encryptTextEdit, 1);
    // Each pair holds the address of a member pointer, so the loop stores the new button in ui as
    // well as in the layout.
    for (auto [button, name] : {std::pair{&ui.encryptGenBtn, "encryptGenBtn"},
                                std::pair{&ui.encryptCopyBtn, "encryptCopyBtn"},
                                std::pair{&ui.encryptClearBtn, "encryptClearBtn"}}) {
        *button = named<QToolButton>(this, name);
        (*button)->setMinimumWidth(60);
        layout->addWidget(*button);
    }
}

void EncryptKeyWidget::languageChange()
{
    setWindowTitle(QString());
    ui.modeCheckBox->setText(tr("mode"));
    ui.encryptTextEdit->setPlaceholderText(tr("Encrypt key (password)"));
    ui.encryptGenBtn->setText(tr("Generate"));
    ui.encryptCopyBtn->setText(tr("copy"));
    ui.encryptClearBtn->setText(tr("clear"));
}

void EncryptKeyWidget::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed; the texts are then set again
    // in place.
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

void EncryptKeyWidget::setData(bool encrypt, const QString& key)
{
    // Keeps setChecked from running setupUI through toggled. The call at the end does it once,
    // also when the state did not change, and the former blocking state is put back.
    const bool blocked = ui.modeCheckBox->blockSignals(true);
    ui.modeCheckBox->setChecked(encrypt);
    ui.modeCheckBox->blockSignals(blocked);
    ui.encryptTextEdit->setPlainText(key.trimmed());
    setupUI();
}

// Gives the key even when the box is off, so the caller must look at encrypt first.
void EncryptKeyWidget::getData(bool& encrypt, QString& key) const
{
    encrypt = ui.modeCheckBox->isChecked();
    key = ui.encryptTextEdit->toPlainText().trimmed();
}

void EncryptKeyWidget::setupUI()
{
    // Only hides the controls: a key survives switching off and on again.
    const bool on = ui.modeCheckBox->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui.encryptTextEdit), static_cast<QWidget*>(ui.encryptGenBtn),
                       static_cast<QWidget*>(ui.encryptCopyBtn), static_cast<QWidget*>(ui.encryptClearBtn)}) {
        w->setVisible(on);
    }
}

void EncryptKeyWidget::on_encryptGenBtn_clicked(bool)
{
    // Replaces any key already in the field.
    ui.encryptTextEdit->setPlainText(generatePassword());
}

void EncryptKeyWidget::on_encryptClearBtn_clicked(bool)
{
    ui.encryptTextEdit->clear();
}

void EncryptKeyWidget::on_encryptCopyBtn_clicked(bool)
{
    // The selection only shows what was copied; the clipboard gets the whole text in any case.
    ui.encryptTextEdit->selectAll();
    QApplication::clipboard()->setText(ui.encryptTextEdit->toPlainText());
}
