/*
 * Shows the tablebase registry with its totals and runs checksum passes over it. The thread member
 * tells the state: empty means no pass, set and running means a pass at work, set but not running
 * means a stopped pass that has yet to report its end. The signals of the pass refresh the table,
 * buttons and info text, and signalFinished empties the member so that a new pass can start. The
 * registry is shared, so it is read and changed here under its lock.
 */
#include "prefs/syzygy/syzygyinfodlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"
#include "prefs/syzygy/egtbfiletablemodel.h"
#include "prefs/syzygy/syzygyinfothread.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"

SyzygyInfoDlg::SyzygyInfoDlg(QWidget* parent) : MyDialog(parent, QStringLiteral("SyzygyInfoDlg"))
{
    buildForm();
    // Must come before updateInfo, as it empties the info label that updateInfo fills.
    languageChange();

    model = std::make_unique<EgtbFileTableModel>();
    ui.tableView->setModel(model.get());
    // Set before the connection, so that setting it sorts nothing.
    ui.tableView->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int, Qt::SortOrder) { sortAndResizeTable(); });
    connect(ui.checksumStartBtn, &QPushButton::clicked, this, &SyzygyInfoDlg::on_checksumStartBtn_clicked);
    connect(ui.checksumResetBtn, &QPushButton::clicked, this, &SyzygyInfoDlg::on_checksumResetBtn_clicked);
    // Without the event manager the dialog still works, but it does not follow a reload of the
    // tablebases.
    if (CustomEventMng::instance) {
        connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, this,
                [this](CustomEvent event) { onCustomEvent(event); });
    }

    // The indicator was set without sorting, so the registry is brought into that order here.
    sortAndResizeTable();
    updateUI();
    updateInfo();
    restoreWinGeo();
}

SyzygyInfoDlg::~SyzygyInfoDlg()
{
    // The view goes with the form after the model: let it forget the model.
    ui.tableView->setModel(nullptr);
    model.reset();
    // The pass ends after the file in hand; its object outlives its run.
    thread.reset();
}

void SyzygyInfoDlg::buildForm()
{
    resize(372, 404);
    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    ui.verticalLayout->setContentsMargins(6, 6, 6, 6);

    ui.infoLabel = new QLabel(this);
    ui.infoLabel->setObjectName(QStringLiteral("infoLabel"));
    ui.infoLabel->setTextFormat(Qt::RichText);
    ui.verticalLayout->addWidget(ui.infoLabel);

    ui.horizontalLayout = new QHBoxLayout;
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.checksumCoreLabel = new QLabel(this);
    ui.checksumCoreLabel->setObjectName(QStringLiteral("checksumCoreLabel"));
    ui.checksumCoreLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                                  Qt::LinksAccessibleByKeyboard);
    ui.checksumCoreSpinBox = new QSpinBox(this);
    ui.checksumCoreSpinBox->setObjectName(QStringLiteral("checksumCoreSpinBox"));
    ui.checksumCoreSpinBox->setRange(1, 9999);
    ui.checksumCoreSpinBox->setValue(2);
    ui.checksumStartBtn = new QPushButton(this);
    ui.checksumStartBtn->setObjectName(QStringLiteral("checksumStartBtn"));
    ui.checksumResetBtn = new QPushButton(this);
    ui.checksumResetBtn->setObjectName(QStringLiteral("checksumResetBtn"));
    ui.horizontalLayout->addWidget(ui.checksumCoreLabel);
    ui.horizontalLayout->addWidget(ui.checksumCoreSpinBox);
    ui.horizontalLayout->addWidget(ui.checksumStartBtn);
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.horizontalLayout->addWidget(ui.checksumResetBtn);
    ui.verticalLayout->addLayout(ui.horizontalLayout);

    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName(QStringLiteral("tableView"));
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    // Gives the header its clickable sections and arrow. The sorting is done by
    // sortAndResizeTable, which the constructor connects to the header.
    ui.tableView->setSortingEnabled(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.verticalLayout->addWidget(ui.tableView);
}

void SyzygyInfoDlg::languageChange()
{
    setWindowTitle(tr("Syzygy Info"));
    ui.infoLabel->setText(QString());
    ui.checksumCoreLabel->setText(tr("Checksum threads:"));
    ui.checksumStartBtn->setText(tr("Checksum"));
    ui.checksumResetBtn->setText(tr("Reset"));
}

void SyzygyInfoDlg::refreshModel()
{
    // The model is created after the form and is destroyed before the thread, so it can be absent.
    if (model) model->refresh();
}

void SyzygyInfoDlg::sortAndResizeTable()
{
    const QHeaderView* header = ui.tableView->horizontalHeader();
    // The model only reorders the registry. The refresh comes next, so that the sizes are measured
    // on the new order.
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
    refreshModel();
    for (int column = 0; column <= 4; ++column) ui.tableView->resizeColumnToContents(column);
    ui.tableView->resizeRowsToContents();
}

void SyzygyInfoDlg::updateUI()
{
    const bool runningPass = thread && thread->running;
    // The caption follows the pass: Stop while it runs, Start otherwise, including the time a
    // stopped pass needs to end.
    ui.checksumStartBtn->setText(runningPass ? tr("Stop") : tr("Start"));
    // A stopped pass finishing its file: no new pass until it has ended.
    ui.checksumStartBtn->setEnabled(!thread || runningPass);
    ui.checksumResetBtn->setEnabled(!runningPass);
}

void SyzygyInfoDlg::updateInfo()
{
    int records, found, missing;
    {
        // All three numbers are copied under one lock, so they describe the same state of the
        // registry.
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        records = int(Tablebase::syzygyInfoVec.size());
        found = Tablebase::fileCnt;
        missing = Tablebase::missingCnt;
    }
    const int men = Tablebase::SyzygyTablebase::TB_LARGEST.load();
    auto plural = [](int n) { return n >= 2 ? QStringLiteral("s") : QString(); };
    QString text = tr("Total endgames: %1 (%2 file%3), men: %4<br/>Missing: %5 file%6")
                       .arg(records)
                       .arg(found)
                       .arg(plural(found))
                       .arg(men)
                       .arg(missing)
                       .arg(plural(missing));
    // The counters belong to the thread class and not to one pass, so the result stays visible
    // after the thread object is gone. The line is left out while nothing has been checked.
    const int checked = SyzygyInfoThread::filesChecked.load();
    if (checked != 0) {
        text += tr("<br/>Checksum: failed %1/%2").arg(SyzygyInfoThread::filesFailed.load()).arg(checked);
    }
    if (thread && thread->running) {
        const QString path = thread->currentPath();
        if (!path.isEmpty()) {
            // The label shows rich text, so the path is escaped: a "&" or "<" in a folder name
            // would otherwise be read as markup.
            text += tr("<br/>Checking: %1, %2").arg(path.toHtmlEscaped()).arg(thread->currentFileSize());
        }
    }
    ui.infoLabel->setText(text);
}

void SyzygyInfoDlg::on_checksumStartBtn_clicked(bool)
{
    if (thread && thread->running) {
        // Clearing the flag only asks the pass to stop. The object stays in place until
        // signalFinished arrives, and updateUI disables the button until then.
        thread->running = false;
        updateUI();
        return;
    }
    // The stopped pass has not reported its end yet: it must not be
    // replaced while its file is still being hashed.
    if (thread) return;

    thread = std::make_unique<SyzygyInfoThread>(ui.checksumCoreSpinBox->value());
    SyzygyInfoThread* pass = thread.get();
    // The dialog is the context object, so a signal raised in another thread is queued to the
    // dialog's own thread, where widgets may be touched. The assertions check this.
    connect(pass, &SyzygyInfoThread::signalPathChanged, this, [this] {
        assertGuiThread("SyzygyInfoDlg pathChanged");
        updateInfo();
    });
    connect(pass, &SyzygyInfoThread::signalCompleteOneFile, this, [this] {
        assertGuiThread("SyzygyInfoDlg completeOneFile");
        refreshModel();
        updateUI();
        updateInfo();
    });
    connect(pass, &SyzygyInfoThread::signalFinished, this, [this] {
        assertGuiThread("SyzygyInfoDlg finished");
        passFinished();
    });
    // Raised before start(), so that the updateUI below already finds a running pass and shows
    // Stop, however late the thread gets going. The connections are made earlier still, so no
    // signal of the pass is missed.
    pass->running = true;
    pass->start();
    updateUI();
}

void SyzygyInfoDlg::passFinished()
{
    // The end is the last thing the run does: the wait is for its return.
    thread.reset();
    // With the thread gone, updateUI enables the start button again and updateInfo leaves out the
    // file being checked.
    refreshModel();
    updateUI();
    updateInfo();
}

void SyzygyInfoDlg::on_checksumResetBtn_clicked(bool)
{
    {
        // Exclusive because the flags are written, while the model copies whole records under the
        // shared lock.
        std::unique_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        // Takes away the checked bits of WDL and DTZ. A status of 0x30003 becomes 0x10001, for
        // which checksumText gives an empty text.
        for (Tablebase::SyzygyInfo& info : Tablebase::syzygyInfoVec) info.flags &= ~0x20002;
    }
    // Tied to the dialog, so the call is dropped if the dialog is destroyed within the 100
    // milliseconds.
    QTimer::singleShot(100, this, [this] {
        refreshModel();
        updateUI();
        updateInfo();
    });
}

void SyzygyInfoDlg::onCustomEvent(const CustomEvent& event)
{
    if (event.type != CustomEventType::tablebasesLoaded) return;
    // The registry was rebuilt: its new list, sorted as the header says.
    sortAndResizeTable();
    // The totals come from the registry too and are read again after the reload.
    updateInfo();
}
