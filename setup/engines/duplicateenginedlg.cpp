#include "setup/engines/duplicateenginedlg.h"

#include <QColorDialog>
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
#include "uikit/widgets/clickablelabel.h"

DuplicateEngineDlg::DuplicateEngineDlg(quorvel::Config* source_, QWidget* parent)
    : MyDialog(parent, QString())
    , source(source_)
{
    const unsigned red = static_cast<unsigned>(std::rand() % 255);
    const unsigned green = static_cast<unsigned>(std::rand() % 255);
    const unsigned blue = static_cast<unsigned>(std::rand() % 255);
    color = 0xff000000u | (red << 16) | (green << 8) | blue;

    auto* layout = new QVBoxLayout(this);
    ui.titleLabel = new QLabel(this);
    ui.cmdLabel = new QLabel(this);
    layout->addWidget(ui.titleLabel);
    layout->addWidget(ui.cmdLabel);
    auto* form = new QFormLayout();
    ui.nameLabel = new QLabel(this);
    ui.nameLineEdit = new QLineEdit(this);
    ui.nameLineEdit->setClearButtonEnabled(true);
    ui.nameLineEdit->setMinimumWidth(255);
    form->addRow(ui.nameLabel, ui.nameLineEdit);
    ui.colorTextLabel = new QLabel(this);
    auto* colorRow = new QHBoxLayout();
    ui.colorLabel = new ClickableLabel(this);
    ui.colorLabel->setFixedSize(24, 18);
    ui.colorLabel->setFrameShape(QFrame::Box);
    ui.colorBtn = new QToolButton(this);
    colorRow->addWidget(ui.colorLabel);
    colorRow->addWidget(ui.colorBtn);
    colorRow->addStretch();
    form->addRow(ui.colorTextLabel, colorRow);
    layout->addLayout(form);
    ui.msgLabel = new QLabel(this);
    layout->addWidget(ui.msgLabel);
    ui.duplicateBtn = new QPushButton(this);
    layout->addWidget(ui.duplicateBtn, 0, Qt::AlignRight);
    setMaximumWidth(600);
    languageChange();

    if (source) {
        ui.titleLabel->setText(QString::fromStdString(source->name));
        ui.cmdLabel->setText(QString::fromStdString(source->command));
        ui.nameLineEdit->setText(QString::fromStdString(source->name) + " dup");
    }
    connect(ui.nameLineEdit, &QLineEdit::textChanged, this, &DuplicateEngineDlg::setupUi);
    connect(ui.duplicateBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.colorLabel, &ClickableLabel::clicked, this, &DuplicateEngineDlg::colorPickup);
    connect(ui.colorBtn, &QToolButton::clicked, this, &DuplicateEngineDlg::colorPickup);
    ui.colorLabel->setColor(color, true);
    setupUi();
}

void DuplicateEngineDlg::languageChange()
{
    setWindowTitle(tr("Duplicate Engine"));
    ui.nameLabel->setText(tr("New name:"));
    ui.colorTextLabel->setText(tr("Color:"));
    ui.colorBtn->setText(tr("Pickup color"));
    ui.duplicateBtn->setText(tr("Duplicate"));
}

void DuplicateEngineDlg::setupUi()
{
    const QString text = ui.nameLineEdit->text();
    ui.duplicateBtn->setEnabled(!text.isEmpty() && !quorvel::configMng.isNameExistent(text.toStdString()));
}

void DuplicateEngineDlg::colorPickup()
{
    const QColor picked = QColorDialog::getColor(QColor::fromRgba(color), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    if (!picked.isValid()) return;
    color = picked.rgb() | 0xff000000u;
    ui.colorLabel->setColor(color, true);
}

QString DuplicateEngineDlg::getNewName() const
{
    return ui.nameLineEdit->text();
}
