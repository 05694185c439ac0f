/*
 * Moves evaluations between the active tree and an EPD file, in the direction set by two radio
 * buttons. accept() copies the choices and runs the file and tree work on the jobs' thread; two
 * counters and a result code travel back to the GUI thread, where they become the message that
 * finished() shows. The working flag is set in accept() and cleared in finished(), and OK is
 * disabled in between. Unlike a failure, a success also starts the timer that closes the dialog.
 */
#include "analysistree/dialogs/dpaimportexportdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "analysistree/dialogs/epdfile.h"
#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/tree/tree.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

DPAImportExportDlg::DPAImportExportDlg(TreeToolJobs& jobs_, QWidget* parent) : MyDialog(parent, QString()), jobs(jobs_)
{
    setObjectName("DPAImportExportDlg");
    buildForm();
    languageChange();
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->filter = tr("Extended Position Description (*.epd);; All files (*.*)");
    // Without a Settings instance the path simply starts unset, and accept() skips saving it.
    if (Settings::instance) ui.pathEditWidget->setPath(Settings::instance->vka_imExportPath);
    // clicked comes only from the user and once per choice, while toggled would fire for both
    // buttons at each switch. It doesn't report the initial setChecked(), hence the updateType()
    // call at the end.
    connect(ui.importRB, &QRadioButton::clicked, this, &DPAImportExportDlg::updateType);
    connect(ui.exportRB, &QRadioButton::clicked, this, &DPAImportExportDlg::updateType);
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, &DPAImportExportDlg::updateUi);
    showMsg(QString(), false);
    updateType();
}

DPAImportExportDlg::~DPAImportExportDlg() = default;

void DPAImportExportDlg::buildForm()
{
    resize(494, 314);
    auto* layout = new QVBoxLayout(this);
    ui.groupBox = named<QGroupBox>(this, "groupBox");
    ui.groupBox->setFlat(true);
    auto* choice = new QHBoxLayout(ui.groupBox);
    ui.importRB = named<QRadioButton>(ui.groupBox, "importRB");
    ui.importRB->setChecked(true);
    choice->addWidget(ui.importRB);
    ui.exportRB = named<QRadioButton>(ui.groupBox, "exportRB");
    choice->addWidget(ui.exportRB);
    choice->addStretch();
    layout->addWidget(ui.groupBox);
    auto* pathRow = new QHBoxLayout;
    ui.pathNameLabel = named<QLabel>(this, "pathNameLabel");
    pathRow->addWidget(ui.pathNameLabel);
    ui.pathEditWidget = named<PathEditWidget>(this, "pathEditWidget");
    ui.pathEditWidget->setMinimumWidth(300);
    pathRow->addWidget(ui.pathEditWidget);
    layout->addLayout(pathRow);
    // The export and import panels are both in the layout all the time; updateType() shows one and
    // hides the other.
    ui.exportWidget = named<QWidget>(this, "exportWidget");
    auto* exportLayout = new QVBoxLayout(ui.exportWidget);
    ui.label_2 = named<QLabel>(ui.exportWidget, "label_2");
    // font() returns the font by value, so the change has to be written back with setFont().
    QFont italic = ui.label_2->font();
    italic.setItalic(true);
    ui.label_2->setFont(italic);
    exportLayout->addWidget(ui.label_2);
    layout->addWidget(ui.exportWidget);
    ui.importWidget = named<QWidget>(this, "importWidget");
    auto* importLayout = new QVBoxLayout(ui.importWidget);
    ui.groupBox_2 = named<QGroupBox>(ui.importWidget, "groupBox_2");
    ui.groupBox_2->setFlat(true);
    auto* boxLayout = new QVBoxLayout(ui.groupBox_2);
    ui.overwriteCheckBox = named<QCheckBox>(ui.groupBox_2, "overwriteCheckBox");
    boxLayout->addWidget(ui.overwriteCheckBox);
    importLayout->addWidget(ui.groupBox_2);
    layout->addWidget(ui.importWidget);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setWordWrap(true);
    layout->addWidget(ui.infoLabel);
    layout->addStretch();
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void DPAImportExportDlg::languageChange()
{
    setWindowTitle(tr("Import/Export EPD"));
    ui.importRB->setText(tr("Import"));
    ui.exportRB->setText(tr("Export"));
    // Depends on the direction, with the same choice as in updateType(); a fixed text would
    // mislabel the path after a language change during export.
    ui.pathNameLabel->setText(ui.exportRB->isChecked() ? tr("Export to:") : tr("Import from:"));
    ui.label_2->setText(tr("Append to existent file, old evaluated nodes are replaced"));
    ui.overwriteCheckBox->setText(tr("Overwrite all existent values"));
}

// Adapts the form to the chosen direction: the visible panel, the path editor's browse mode and
// delete button, and the label. It has to run once at start and after each switch.
void DPAImportExportDlg::updateType()
{
    const bool exporting = ui.exportRB->isChecked();
    ui.exportWidget->setVisible(exporting);
    ui.importWidget->setVisible(!exporting);
    ui.pathEditWidget->browseMode = exporting ? 0 : 1;
    ui.pathEditWidget->showDeleteBtn(exporting);
    ui.pathNameLabel->setText(exporting ? tr("Export to:") : tr("Import from:"));
    updateUi();
    // The delay lets the event loop bring the layout up to date with the shown and hidden panels
    // before the size is computed. With this as context the call is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(100, this, [this] { adjustSize(); });
}

void DPAImportExportDlg::updateUi()
{
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!working && !ui.pathEditWidget->getPath().isEmpty());
}

void DPAImportExportDlg::showMsg(const QString& text, bool isError)
{
    UiLib::showMsg(ui.infoLabel, text, isError ? MsgType::error : MsgType::success);
}

void DPAImportExportDlg::accept()
{
    const QString path = ui.pathEditWidget->getPath();
    if (working || path.isEmpty()) return;
    // Set before updateUi(), which reads it to disable OK.
    working = true;
    ui.pathEditWidget->setEnabled(false);
    updateUi();
    // Saved before the job starts, so the path is remembered even if the import or export fails.
    if (Settings* s = Settings::instance) {
        s->vka_imExportPath = path;
        s->save();
    }
    // Read now and captured by value: the radio buttons and check box stay usable during the run,
    // and changing them must not affect it.
    const bool exporting = ui.exportRB->isChecked();
    const bool overwrite = ui.overwriteCheckBox->isChecked();
    showMsg(exporting ? tr("Exporting...") : tr("Importing..."), false);
    QPointer<DPAImportExportDlg> guard(this);
    const std::string file = path.toStdString();
    jobs.run(TreeToolJobs::epd, this, [guard, file, exporting, overwrite](dpa::Tree* tree) {
        bool ok = false;
        int failure = 0;   // 1 nothing evaluated, 2 cannot write
        // The meaning depends on the direction. On import, a is the number of keyed entries read
        // and b the number importEPD() returns: 120 entries and 45 updated nodes show as 120 and
        // 45. On export, a is the number of lines made from the tree and b the total set by
        // writeEpdFile().
        size_t a = 0, b = 0;
        if (!exporting) {
            const dpaepd::EpdFile epd = dpaepd::readEpdFile(file);
            a = epd.keyed.size();
            // An empty result or a missing tree leaves ok false and ends in the same import
            // message. Entries that match no node are not a failure: b may be 0 with ok true.
            if (a && tree) {
                b = tree->importEPD(epd.keyed, overwrite);
                ok = true;
            }
        } else if (tree) {
            const dpa::EpdLines fresh = tree->createEPDMap();
            a = fresh.lines.size();
            if (!a) {
                failure = 1;
            } else {
                // The existing file is read as an argument, so its content is in memory before
                // writeEpdFile() starts and can be combined with the fresh lines.
                ok = dpaepd::writeEpdFile(file, fresh.lines, dpaepd::readEpdFile(file), &b);
                if (!ok) failure = 2;
            }
        } else {
            // Having no tree is reported like a tree without evaluated nodes.
            failure = 1;
        }
        postToGui(qApp, [guard, ok, failure, exporting, a, b] {
            // The dialog may be gone by the time the job ends; the file or tree has been changed
            // by then, and only the message is dropped.
            if (!guard) return;
            QString text;
            if (!exporting) {
                text = ok ? tr("Done, #data items: %1, imported values for #nodes: %2").arg(a).arg(b)
                          : tr("Can't import. The file is empty or broken");
            } else if (ok) {
                text = tr("Export successfully. New #nodes: %1, total saved: %2").arg(a).arg(b);
            } else {
                text = failure == 1 ? tr("Can't export. There is not any evaluated node yet.")
                                    : tr("Can't export. Please check the file");
            }
            guard->finished(ok, text);
        });
    });
}

void DPAImportExportDlg::finished(bool ok, const QString& text)
{
    working = false;
    ui.pathEditWidget->setEnabled(true);
    updateUi();
    showMsg(text, !ok);
    // Calls the base accept(), because this class's version would start a new run. After a failure
    // no timer is set, and the user can correct the path and press OK again.
    if (ok) QTimer::singleShot(12000, Qt::CoarseTimer, this, [this] { QDialog::accept(); });
    // Emitted last, so a receiver sees isWorking() false and the message already set.
    emit signalDone(ok);
}
