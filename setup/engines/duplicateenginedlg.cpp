/*
 * Builds a small form, fills it from an existing engine and lets the user settle a name and a
 * colour. It makes no copy itself: the button merely accepts the dialog, and the results are then
 * read through getNewName and color. Every edit of the name runs setupUi again, which enables the
 * button only for a name that is filled in and not yet taken. Both the colour label and the tool
 * button lead to colorPickup.
 */
#include "setup/engines/duplicateenginedlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/widgets/clickablelabel.h"
#include "uikit/lib/prompts.h"

DuplicateEngineDlg::DuplicateEngineDlg(quorvel::Config* source_, QWidget* parent)
    : MyDialog(parent, QString())
    , source(source_)
{
    // Each channel falls in 0..254. They are packed below a full alpha byte: 0x10, 0x20 and 0x30
    // give 0xff102030.
    const unsigned red = static_cast<unsigned>(std::rand() % 255);
    const unsigned green = static_cast<unsigned>(std::rand() % 255);
    const unsigned blue = static_cast<unsigned>(std::rand() % 255);
    color = 0xff000000u | (red << 16) | (green << 8) | blue;

    // The widgets must exist before languageChange, which writes to them without a null check.
    buildForm();
    languageChange();

    // Without a source the labels and the name stay empty, and the setupUi call below then
    // disables the button.
    if (source) {
        ui.titleLabel->setText(QString::fromStdString(source->name));
        ui.cmdLabel->setText(QString::fromStdString(source->command));
        ui.nameLineEdit->setText(QString::fromStdString(source->name) + " dup");
    }
    // Connected after the name is filled in, so that first text does not trigger setupUi; hence
    // the explicit call at the end.
    connect(ui.nameLineEdit, &QLineEdit::textChanged, this, &DuplicateEngineDlg::setupUi);
    connect(ui.duplicateBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.colorLabel, &ClickableLabel::clicked, this, &DuplicateEngineDlg::colorPickup);
    connect(ui.colorBtn, &QToolButton::clicked, this, &DuplicateEngineDlg::colorPickup);
    ui.colorLabel->setColor(color, true);
    setupUi();
}

// Sets no texts: the fixed ones belong to languageChange, so that they can be replaced while the
// dialog is open.
void DuplicateEngineDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    ui.titleLabel = named<QLabel>(this, "titleLabel");
    ui.cmdLabel = named<QLabel>(this, "cmdLabel");
    layout->addWidget(ui.titleLabel);
    layout->addWidget(ui.cmdLabel);
    auto* form = new QFormLayout();
    ui.nameLabel = named<QLabel>(this, "nameLabel");
    ui.nameLineEdit = named<QLineEdit>(this, "nameLineEdit");
    ui.nameLineEdit->setClearButtonEnabled(true);
    ui.nameLineEdit->setMinimumWidth(255);
    form->addRow(ui.nameLabel, ui.nameLineEdit);
    ui.colorTextLabel = named<QLabel>(this, "colorTextLabel");
    auto* colorRow = new QHBoxLayout();
    ui.colorLabel = named<ClickableLabel>(this, "colorLabel");
    ui.colorLabel->setFixedSize(24, 18);
    ui.colorLabel->setFrameShape(QFrame::Box);
    ui.colorBtn = named<QToolButton>(this, "colorBtn");
    colorRow->addWidget(ui.colorLabel);
    colorRow->addWidget(ui.colorBtn);
    colorRow->addStretch();
    form->addRow(ui.colorTextLabel, colorRow);
    layout->addLayout(form);
    ui.msgLabel = named<QLabel>(this, "msgLabel");
    layout->addWidget(ui.msgLabel);
    ui.duplicateBtn = named<QPushButton>(this, "duplicateBtn");
    layout->addWidget(ui.duplicateBtn, 0, Qt::AlignRight);
    setMaximumWidth(600);
}

// Leaves the title, command and name fields alone, since they hold engine data or the user's
// typing, not translated text.
void DuplicateEngineDlg::languageChange()
{
    setWindowTitle(tr("Duplicate Engine"));
    ui.nameLabel->setText(tr("New name:"));
    ui.colorTextLabel->setText(tr("Color:"));
    ui.colorBtn->setText(tr("Pickup color"));
    ui.duplicateBtn->setText(tr("Duplicate"));
}

// The suggested name can itself be taken. If "X dup" already exists, the button stays disabled
// until the user edits the text.
void DuplicateEngineDlg::setupUi()
{
    const QString text = ui.nameLineEdit->text();
    ui.duplicateBtn->setEnabled(!text.isEmpty() && !quorvel::configMng.isNameExistent(text.toStdString()));
}

void DuplicateEngineDlg::colorPickup()
{
    // An invalid colour means that none was chosen, and the old one is kept. Otherwise the alpha
    // byte is forced to full, as in the constructor, and the label is told, since it does not
    // watch the field.
    const QColor picked = prompts::colour(this, QColor::fromRgba(color));
    if (!picked.isValid()) return;
    color = picked.rgb() | 0xff000000u;
    ui.colorLabel->setColor(color, true);
}

// Returns the text exactly as typed, without trimming.
QString DuplicateEngineDlg::getNewName() const
{
    return ui.nameLineEdit->text();
}
