/*
 * Shows a text in an editor and copies the whole of it to the clipboard on a button click.
 */
#include "app/dialogs/textdlg.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

TextDlg::TextDlg(const QString& text, QWidget* parent)
    : MyDialog(parent, QString())
{
    setObjectName("TextDlg");
    buildForm();
    ui.plainTextEdit->setPlainText(text);
    // The base calls languageChange() only on a language event, so the first texts are set here,
    // after buildForm() has made the widgets.
    languageChange();
    connect(ui.copyBtn, &QToolButton::clicked, this, &TextDlg::copyAll);
}

void TextDlg::buildForm()
{
    resize(691, 384);
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto row = new QHBoxLayout;
    // The expanding spacer takes the free width and pushes the button to the end of the row.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.copyBtn = new QToolButton(this);
    ui.copyBtn->setObjectName("copyBtn");
    ui.copyBtn->setFont(QFont(".SF NS Mono"));
    row->addWidget(ui.copyBtn);
    layout->addLayout(row);
    ui.plainTextEdit = new QPlainTextEdit(this);
    ui.plainTextEdit->setObjectName("plainTextEdit");
    ui.plainTextEdit->setFont(QFont("Courier New"));
    layout->addWidget(ui.plainTextEdit);
}

void TextDlg::languageChange()
{
    setWindowTitle(tr("Dialog"));
    ui.copyBtn->setText(tr("copy"));
}

void TextDlg::copyAll()
{
    // copy() takes only the selection, so everything is selected first.
    ui.plainTextEdit->selectAll();
    ui.plainTextEdit->copy();
    // Leave the text without the highlight of the selection.
    QTextCursor cursor = ui.plainTextEdit->textCursor();
    // textCursor() returns a copy, so the change shows only once the cursor is set back.
    cursor.clearSelection();
    ui.plainTextEdit->setTextCursor(cursor);
}
