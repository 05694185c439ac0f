/*
 * Collects the export choices from a form and writes the active tree to a book file on the jobs'
 * thread. accept() copies the widget values into a dpaexport::Options, locks the dialog and starts
 * the job; the job posts its result back to finished(), which closes the dialog and reports. The
 * working flag spans that whole time and keeps a second export from starting. The path is kept in
 * a static member, so the next dialog opens with it.
 */
#include "analysistree/dialogs/dpaexportdlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analysistree/dialogs/treeexport.h"
#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/tree/tree.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"

// Written when editing of the path ends and again in accept(), and read by the constructor.
QString DPAExportDlg::lastPath;

DPAExportDlg::DPAExportDlg(TreeToolJobs& jobs_, QWidget* parent) : MyDialog(parent, QString()), jobs(jobs_)
{
    setObjectName("DPAExportDlg");
    buildForm();
    // Has to follow buildForm(), since it writes into the widgets and into the combo box items
    // created there.
    languageChange();
    ui.pathEditWidget->showDeleteBtn(true);
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->browseMode = 0;
    ui.pathEditWidget->setPath(lastPath);
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, [this] {
        lastPath = ui.pathEditWidget->getPath();
        updateUI();
    });
    // QOverload picks the int version of the signal, which is ambiguous where Qt also offers a
    // QString version. updateUI() takes no argument, so Qt drops the index.
    connect(ui.bookTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DPAExportDlg::updateUI);
    updateUI();
}

DPAExportDlg::~DPAExportDlg() = default;

void DPAExportDlg::buildForm()
{
    resize(312, 320);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ui.label_2 = named<QLabel>(this, "label_2");
    grid->addWidget(ui.label_2, 0, 0);
    ui.bookTypeComboBox = named<QComboBox>(this, "bookTypeComboBox");
    ui.bookTypeComboBox->setMinimumWidth(120);
    // Three blank items, named later by languageChange(). Their positions matter: accept() casts
    // the current index to dpaexport::BookType, so a new or moved item has to agree with that
    // enum, and with updateUI(), which treats index 0 specially.
    ui.bookTypeComboBox->addItems({QString(), QString(), QString()});
    grid->addWidget(ui.bookTypeComboBox, 0, 1, Qt::AlignLeft);
    ui.label_4 = named<QLabel>(this, "label_4");
    grid->addWidget(ui.label_4, 1, 0);
    ui.pathEditWidget = named<PathEditWidget>(this, "pathEditWidget");
    grid->addWidget(ui.pathEditWidget, 1, 1);
    layout->addLayout(grid);

    // The ply and leaves options sit in a widget of their own, so updateUI() can show or hide them
    // together.
    ui.pgnEdpWidget = named<QWidget>(this, "pgnEdpWidget");
    auto* plyRow = new QHBoxLayout(ui.pgnEdpWidget);
    plyRow->setContentsMargins(0, 0, 0, 0);
    ui.label_5 = named<QLabel>(ui.pgnEdpWidget, "label_5");
    plyRow->addWidget(ui.label_5);
    ui.minPlySpinBox = named<QSpinBox>(ui.pgnEdpWidget, "minPlySpinBox");
    ui.minPlySpinBox->setRange(0, 10000);
    plyRow->addWidget(ui.minPlySpinBox);
    ui.leafOnlyCheckBox = named<QCheckBox>(ui.pgnEdpWidget, "leafOnlyCheckBox");
    plyRow->addWidget(ui.leafOnlyCheckBox);
    plyRow->addStretch();
    layout->addWidget(ui.pgnEdpWidget);

    ui.label_3 = named<QLabel>(this, "label_3");
    layout->addWidget(ui.label_3);
    auto* methods = new QGridLayout;
    auto* group = new QButtonGroup(this);
    // Builds one row of the method grid: a radio button and its spin box. rb and box are
    // references to the pointers in ui, so the call itself fills the form. The shared button group
    // keeps the choices exclusive.
    auto method = [&](int row, QRadioButton*& rb, const char* rbName, QSpinBox*& box, const char* boxName, int lo,
                      int hi, int value) {
        rb = named<QRadioButton>(this, rbName);
        group->addButton(rb);
        methods->addWidget(rb, row, 0);
        box = named<QSpinBox>(this, boxName);
        box->setRange(lo, hi);
        box->setValue(value);
        methods->addWidget(box, row, 1);
    };
    method(0, ui.topRB, "topRB", ui.topSpinBox, "topSpinBox", 1, 500, 1);
    method(1, ui.topPecentRB, "topPecentRB", ui.percentSpinBox, "percentSpinBox", 1, 100, 20);
    // The suffix is only displayed; value() still returns the plain number, such as 20 for "20%".
    ui.percentSpinBox->setSuffix("%");
    method(2, ui.scoreRB, "scoreRB", ui.scoreSpinBox, "scoreSpinBox", -100000, 100000, 0);
    ui.topRB->setChecked(true);
    ui.label = named<QLabel>(this, "label");
    // Row 2, column 2 puts the unit right after the score spin box.
    methods->addWidget(ui.label, 2, 2);
    layout->addLayout(methods);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->hide();
    layout->addWidget(ui.infoLabel);
    layout->addStretch();
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void DPAExportDlg::languageChange()
{
    setWindowTitle(tr("Export to an Opening Book"));
    ui.label_2->setText(tr("Book type:"));
    ui.bookTypeComboBox->setItemText(0, tr("Polyglot"));
    ui.bookTypeComboBox->setItemText(1, tr("PGN"));
    ui.bookTypeComboBox->setItemText(2, tr("EDP"));
    ui.label_4->setText(tr("Path:"));
    ui.pathEditWidget->caption = tr("Select an opening book file or enter a new name");
    ui.pathEditWidget->filter = tr("Polyglot (*.bin);;PGN (*.pgn);;EDP (*.edp);;All Files (*.*)");
    ui.label_3->setText(tr("Select method:"));
    ui.label_5->setText(tr("From ply:"));
    ui.leafOnlyCheckBox->setText(tr("Leaves only"));
    ui.topRB->setText(tr("Top:"));
    ui.topPecentRB->setText(tr("Top pecent:"));
    ui.scoreRB->setText(tr("Score >="));
    ui.label->setText(tr("centipawn"));
}

// Run after a change of path or book type. OK needs both a path and no export in progress.
void DPAExportDlg::updateUI()
{
    ui.pgnEdpWidget->setVisible(ui.bookTypeComboBox->currentIndex() != 0);
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!working && !ui.pathEditWidget->getPath().isEmpty());
}

// Replaces the closing behaviour of QDialog::accept(): the dialog stays open while the job runs,
// and finished() closes it. The check on top repeats the condition of the OK button, because
// accept() can also be called directly.
void DPAExportDlg::accept()
{
    const QString path = ui.pathEditWidget->getPath();
    if (working || path.isEmpty()) return;
    lastPath = path;
    dpaexport::Options options;
    options.type = static_cast<dpaexport::BookType>(ui.bookTypeComboBox->currentIndex());
    // The mode tells the exporter how to read the single value: 0 takes it from the "Top" count, 1
    // from the percentage, 2 from the score limit. With the percentage chosen and 20 in its box,
    // the options hold mode 1 and value 20.
    if (ui.topRB->isChecked()) {
        options.mode = 0;
        options.value = ui.topSpinBox->value();
    } else if (ui.topPecentRB->isChecked()) {
        options.mode = 1;
        options.value = ui.percentSpinBox->value();
    } else {
        options.mode = 2;
        options.value = ui.scoreSpinBox->value();
    }
    // For a Polyglot book the hidden row is ignored and the defaults of Options stand. A ply of 15
    // entered for PGN thus has no effect after switching to Polyglot.
    if (options.type != dpaexport::BookType::polyglot) {
        options.minPly = ui.minPlySpinBox->value();
        options.leavesOnly = ui.leafOnlyCheckBox->isChecked();
    }
    options.path = path.toStdString();
    working = true;
    // Locks all the widgets, the Cancel button included, until finished() enables them again.
    setEnabled(false);
    UiLib::showMsg(ui.infoLabel, tr("Working..."), MsgType::success);
    QPointer<DPAExportDlg> guard(this);
    // The job gets copies of the options and path and touches no widget, as it runs off the GUI
    // thread. Without a tree nothing is exported and r stays as constructed.
    jobs.run(TreeToolJobs::bookExport, this, [guard, options, path](dpa::Tree* tree) {
        dpaexport::Result r;
        if (tree) r = dpaexport::exportTree(*tree, options);
        postToGui(qApp, [guard, r, path] {
            if (guard) guard->finished(r.items, r.written, path);
        });
    });
}

void DPAExportDlg::finished(long long items, bool written, const QString& path)
{
    working = false;
    setEnabled(true);
    // Calls the base version, since this class's own accept() would start another export. The
    // dialog closes before the message and does so on a failed write too; lastPath lets the user
    // try again from a new dialog.
    QDialog::accept();
    if (!written) {
        prompts::critical(this, tr("Opening book created"), tr("Cannot write %1").arg(path));
        return;
    }
    prompts::information(this, tr("Opening book created"), tr("Opening book created, total items: %1").arg(items));
}
