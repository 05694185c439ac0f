/*
 * Shows the query language's help page: the constructor registers the resource, builds a read-only
 * text view, appends the page to it and then scrolls back to the top.
 */
#include "dbui/query/pqlhelpdlg.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initQueryResources()
{
    // The flag lets each later dialog skip the registration, which has to come before the page is
    // opened.
    static bool done = false;
    if (done) return;
    done = true;
    Q_INIT_RESOURCE(dbquery);
}

PQLHelpDlg::PQLHelpDlg(QWidget* parent) : MyDialog(parent, QString())
{
    initQueryResources();
    buildForm();
    languageChange();
    QFile file(":/pqlhelp.html");
    // If the page cannot be opened, the dialog still appears, with an empty view.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ui.helpTextEdit->appendHtml(QString::fromUtf8(file.readAll()));
    }
    // Appending leaves the view at the end of the page.
    QTimer::singleShot(10, this, [this] { ui.helpTextEdit->verticalScrollBar()->setValue(0); });
}

void PQLHelpDlg::buildForm()
{
    resize(1031, 559);
    auto layout = new QVBoxLayout(this);
    ui.helpTextEdit = new QPlainTextEdit(this);
    ui.helpTextEdit->setObjectName("helpTextEdit");
    ui.helpTextEdit->setReadOnly(true);
    layout->addWidget(ui.helpTextEdit);
}

void PQLHelpDlg::languageChange()
{
    setWindowTitle(tr("PQL Help"));
}
