#include "app/dialogs/passdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>


QString PassDlg::recentEncryptKey;

PassDlg::PassDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("PassDlg");
    setWindowTitle(tr("Encryption password"));
    auto* layout = new QVBoxLayout(this);
    auto label = [this, layout](const char* name, const QString& text, bool bold, bool italic) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = l->font();
        f.setBold(bold);
        f.setItalic(italic);
        l->setFont(f);
        layout->addWidget(l);
        return l;
    };
    ui.label = label("label", tr("Look like the database (.db3) is encrypted (or broken)"), true, false);
    ui.label_2 = label("label_2", tr("Please enter the encrypt key (password):"), false, false);
    ui.textEdit = new QPlainTextEdit(this);
    ui.textEdit->setObjectName("textEdit");
    layout->addWidget(ui.textEdit);
    ui.storeCheckBox = new QCheckBox(tr("Store this key"), this);
    ui.storeCheckBox->setObjectName("storeCheckBox");
    ui.storeCheckBox->setChecked(true);
    layout->addWidget(ui.storeCheckBox);
    ui.label_3 = label("label_3", tr("- the key may not be stored if the app cannot open the database"), false, true);
    ui.label_4 =
        label("label_4", tr("- edit, delete key by using dialog Encrypt Key Managament in menu Tools"), false, true);
    ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ui.buttonBox->setObjectName("buttonBox");
    layout->addWidget(ui.buttonBox);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (!recentEncryptKey.isEmpty()) ui.textEdit->setPlainText(recentEncryptKey);
}

QString PassDlg::getPass() const
{
    const QString key = ui.textEdit->toPlainText().trimmed();
    recentEncryptKey = key;
    return key;
}

bool PassDlg::shouldSavePass() const
{
    return ui.storeCheckBox->isChecked();
}
