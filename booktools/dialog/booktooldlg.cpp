/*
 * Builds a tabbed window around the book builder and verifier panels and hands out one shared
 * instance of it. The constructor creates both panels as tabs, sets the texts, then takes the
 * verifier's tab out; the button puts it back through showVerifier. Panel code can thus run while
 * its tab is absent, so a tab index is looked up when needed and not stored. On destruction the
 * builder's job is stopped before the panels are deleted.
 */
#include "booktools/dialog/booktooldlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "booktools/builder/bookbuilderwidget.h"
#include "booktools/verifypanel/bookverifywidget.h"

namespace {

// A QPointer turns null by itself when the dialog is deleted, so the next showBookTools makes a
// new one.
QPointer<BookToolDlg> theBookTools;

}  // namespace

BookToolDlg::BookToolDlg(QWidget* parent) : TheWidgetDialog(true, parent, "booktool"), ui(new Form)
{
    setObjectName("BookToolDlg");
    buildForm();
    languageChange();
    // removeTab does not delete the page, so the pointer in ui stays usable for showVerifier and
    // languageChange.
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->bookVerifyWidget));
    restoreWinGeo();
    // One always-on-top choice for this window and the database window.
    setupAlwaysOnTop(ui->alwaysOnTopCheckBox, "dbViewer/aot");
    setupUI();
    connect(ui->verifyBtn, &QPushButton::clicked, this, &BookToolDlg::showVerifier);
}

void BookToolDlg::showVerifier()
{
    // indexOf gives -1 while the panel has no tab; later clicks find the tab and just select it.
    if (ui->tabWidget->indexOf(ui->bookVerifyWidget) < 0) {
        ui->tabWidget->addTab(ui->bookVerifyWidget, tr("Verify"));
    }
    ui->tabWidget->setCurrentWidget(ui->bookVerifyWidget);
}

BookToolDlg::~BookToolDlg()
{
    // A running job calls back into the builder: it ends before the panel
    // starts to go, then the panels go.
    ui->bookBuilderWidget->stopLoadingFuture();
    // Deleted here, while ui still exists; left to the base destructor, the panels would go after
    // ui is gone.
    delete ui->tabWidget;
}

BookToolDlg* BookToolDlg::showBookTools(QWidget* parent)
{
    if (!theBookTools) theBookTools = new BookToolDlg(parent);
    theBookTools->showDialog();
    return theBookTools;
}

void BookToolDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(6, 4, 6, 6);
    auto* top = new QHBoxLayout;
    // The verifier's tab is not among the first tabs: this button brings it.
    ui->verifyBtn = new QPushButton(this);
    ui->verifyBtn->setObjectName("verifyBtn");
    top->addWidget(ui->verifyBtn);
    top->addStretch();
    ui->alwaysOnTopCheckBox = new QCheckBox(this);
    ui->alwaysOnTopCheckBox->setObjectName("alwaysOnTopCheckBox");
    top->addWidget(ui->alwaysOnTopCheckBox);
    layout->addLayout(top);

    ui->tabWidget = new QTabWidget(this);
    ui->tabWidget->setObjectName("tabWidget");
    ui->bookBuilderWidget = new BookBuilderWidget(ui->tabWidget);
    ui->bookBuilderWidget->setObjectName("bookBuilderWidget");
    ui->tabWidget->addTab(ui->bookBuilderWidget, QString());
    ui->bookVerifyWidget = new BookVerifyWidget(ui->tabWidget);
    ui->bookVerifyWidget->setObjectName("bookVerifyWidget");
    ui->tabWidget->addTab(ui->bookVerifyWidget, QString());
    ui->tabWidget->setCurrentIndex(0);
    layout->addWidget(ui->tabWidget);
}

void BookToolDlg::languageChange()
{
    setWindowTitle(tr("Book tools"));
    ui->alwaysOnTopCheckBox->setText(tr("Always On Top"));
    ui->verifyBtn->setText(tr("Verify a book..."));
    ui->verifyBtn->setToolTip(tr("Check a book's moves with engines"));
    ui->tabWidget->setTabText(ui->tabWidget->indexOf(ui->bookBuilderWidget), tr("New"));
    // The verification panel's tab is taken out once built; the panel stays a child.
    if (ui->tabWidget->indexOf(ui->bookVerifyWidget) >= 0)
        ui->tabWidget->setTabText(ui->tabWidget->indexOf(ui->bookVerifyWidget), tr("Verify"));
    ui->bookVerifyWidget->languageChange();
    ui->bookBuilderWidget->languageChange();
    setupUI();
}

void BookToolDlg::setupUI() {}
