/*
 * Edits JSON text that comes from a string, a file or the file behind a JsonSavable object. The
 * path member decides what happens: when it is set, reload() reads the file and accept() writes it
 * back; when it is empty, the text lives only in the dialog and the caller fetches it with
 * getEditedJSonString(). checkError() parses the text after each change and enables OK only while
 * it is valid.
 */
#include "app/dialogs/editjsondlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

#include <json/json.h>

#include "core/base/jsonsavable.h"
#include "uikit/lib/formrows.h"

// A path is loaded by reload() inside init(), while any other type is taken as the JSON text
// itself. The path row can be hidden only after init(), which creates it.
EditJsonDlg::EditJsonDlg(const QString& text, StringType type, QWidget* parent)
    : MyDialog(parent, "jsoneditor"), stringType(type)
{
    if (type == jsonPath) {
        path = text;
    } else {
        jsonText = text;
    }
    init();
    showPathRow(false);
    restoreWinGeo();
}

// A null object, or one with an empty path, leaves the editor empty, so OK starts out disabled.
EditJsonDlg::EditJsonDlg(quorvel::JsonSavable* object_, QWidget* parent)
    : MyDialog(parent, QString()), stringType(jsonString), object(object_), savesObject(true)
{
    if (object) path = QString::fromStdString(object->getJsonPath());
    init();
    ui.pathLineEdit->setText(path);
}

void EditJsonDlg::buildForm()
{
    resize(450, 450);
    auto layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(8, 8, 8, 8);

    auto pathRow = new QHBoxLayout;
    ui.pathLabel = new QLabel(this);
    ui.pathLabel->setObjectName("pathLabel");
    ui.pathLineEdit = new QLineEdit(this);
    ui.pathLineEdit->setObjectName("pathLineEdit");
    ui.pathLineEdit->setReadOnly(true);
    ui.copyPathBtn = new QToolButton(this);
    ui.copyPathBtn->setObjectName("copyPathBtn");
    pathRow->addWidget(ui.pathLabel);
    pathRow->addWidget(ui.pathLineEdit);
    pathRow->addWidget(ui.copyPathBtn);
    layout->addLayout(pathRow);

    auto jsonRow = new QHBoxLayout;
    ui.jsonLabel = new QLabel(this);
    ui.jsonLabel->setObjectName("jsonLabel");
    ui.jsonLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.copyBtn = new QToolButton(this);
    ui.copyBtn->setObjectName("copyBtn");
    ui.clearBtn = new QToolButton(this);
    ui.clearBtn->setObjectName("clearBtn");
    ui.resetBtn = new QToolButton(this);
    ui.resetBtn->setObjectName("resetBtn");
    jsonRow->addWidget(ui.jsonLabel);
    jsonRow->addWidget(ui.copyBtn);
    jsonRow->addWidget(ui.clearBtn);
    jsonRow->addWidget(ui.resetBtn);
    layout->addLayout(jsonRow);

    ui.plainTextEdit = new QPlainTextEdit(this);
    ui.plainTextEdit->setObjectName("plainTextEdit");
    ui.plainTextEdit->setFont(QFont("Courier"));
    ui.plainTextEdit->setTabStopDistance(0);
    layout->addWidget(ui.plainTextEdit);

    ui.errorLabel = new QLabel(this);
    ui.errorLabel->setObjectName("errorLabel");
    ui.errorLabel->setStyleSheet("QLabel {color: red}");
    ui.errorLabel->setWordWrap(true);
    layout->addWidget(ui.errorLabel);

    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void EditJsonDlg::languageChange()
{
    setWindowTitle(tr("JSON editor"));
    ui.pathLabel->setText(tr("Path:"));
    ui.copyPathBtn->setText(tr("Copy"));
    ui.jsonLabel->setText(tr("JSON:"));
    ui.copyBtn->setText(tr("Copy"));
    ui.clearBtn->setText(tr("Clear"));
    ui.resetBtn->setText(tr("Reload"));
    ui.buttonBox->setToolTip(tr("Click OK to update"));
    ui.buttonBox->button(QDialogButtonBox::Ok)->setText(savesObject ? tr("Save") : tr("Update"));
    checkError();
}

// Builds the widgets first, since the other steps use them. The textChanged connection comes last;
// until then reload() and languageChange() call checkError() themselves.
void EditJsonDlg::init()
{
    buildForm();
    reload();
    languageChange();
    connect(ui.clearBtn, &QToolButton::clicked, this, [this] {
        ui.plainTextEdit->clear();
        checkError();
    });
    connect(ui.resetBtn, &QToolButton::clicked, this, &EditJsonDlg::reload);
    connect(ui.copyBtn, &QToolButton::clicked, this, [this] {
        ui.plainTextEdit->selectAll();
        ui.plainTextEdit->copy();
    });
    connect(ui.copyPathBtn, &QToolButton::clicked, this, [this] {
        ui.pathLineEdit->selectAll();
        ui.pathLineEdit->copy();
    });
    connect(ui.plainTextEdit, &QPlainTextEdit::textChanged, this, &EditJsonDlg::checkError);
}

void EditJsonDlg::showPathRow(bool show)
{
    ui.pathLabel->setVisible(show);
    ui.pathLineEdit->setVisible(show);
    ui.copyPathBtn->setVisible(show);
}

// Drops the edits and shows the file again, or the original string when there is no path. If the
// file can't be opened, the text loaded last is shown. UTF-8 is set explicitly to match
// writeFile().
void EditJsonDlg::reload()
{
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream stream(&file);
            stream.setCodec("UTF-8");
            jsonText = stream.readAll();
        }
    }
    ui.plainTextEdit->setPlainText(jsonText);
    checkError();
}

QString EditJsonDlg::getEditedJSonString() const
{
    return ui.plainTextEdit->toPlainText();
}

void EditJsonDlg::checkError()
{
    const QString text = getEditedJSonString();
    QString message;
    bool valid = false;
    if (text.isEmpty()) {
        message = tr("Error: empty string");
    } else {
        Json::Value value;
        std::string error;
        valid = quorvel::JsonSavable::loadFromJsonString(text.toStdString(), value, error);
        message = valid ? tr("Good JSON string") : tr("Error: %1").arg(QString::fromStdString(error).trimmed());
    }
    ui.errorLabel->setText(message);
    ui.errorLabel->setStyleSheet(valid ? "QLabel{color:green;}" : "QLabel{color:red;}");
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(valid);
}

// Leaves OK enabled so that the user can try again; the next edit replaces the message through
// checkError().
void EditJsonDlg::showError(const QString& message)
{
    ui.errorLabel->setText(message);
    ui.errorLabel->setStyleSheet("QLabel{color:red;}");
}

bool EditJsonDlg::writeFile(QString& error) const
{
    // A link is written through, so it stays a link; anything but a regular
    // file (a device, a pipe, a folder) is left alone.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (info.exists() && (target.isEmpty() || !QFileInfo(target).isFile())) {
        error = tr("%1 is not a regular file").arg(path);
        return false;
    }
    // The new text goes to a temporary file renamed over the target, so a
    // failed write leaves the old file whole.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        error = file.errorString();
        return false;
    }
    {
        // The inner block ends the stream before commit(). Flushing first makes a failed write
        // show up in status(), while the target is still untouched.
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << getEditedJSonString();
        stream.flush();
        if (stream.status() != QTextStream::Ok) {
            file.cancelWriting();
            error = tr("cannot write the text");
            return false;
        }
    }
    // For conf.json the backup is conf.json.bk, beside the real file even when path is a link. It
    // is made after the new text was written, so a failed write doesn't cost the previous backup,
    // and before commit(), while the target still holds the old text. The earlier backup is
    // removed first because QFile::copy doesn't overwrite.
    const QString backup = target + ".bk";
    if (info.exists()) {
        QFile::remove(backup);
        if (!QFile::copy(target, backup)) {
            file.cancelWriting();
            error = tr("cannot keep the old file as %1").arg(backup);
            return false;
        }
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Without a path nothing is written and the dialog just closes. With one, the file is saved first
// because the object loads from it. Valid JSON can still be rejected by the object; the dialog
// then stays open, with the new text already in the file.
void EditJsonDlg::accept()
{
    if (!path.isEmpty()) {
        QString error;
        if (!writeFile(error)) {
            showError(tr("Error: %1").arg(error));
            return;
        }
        if (object && !object->loadFromJsonFile(path.toStdString(), true)) {
            showError(tr("Error: the file was saved but its content was not accepted"));
            return;
        }
    }
    MyDialog::accept();
}
