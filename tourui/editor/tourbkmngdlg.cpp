/*
 * Lists the playing file and its backup copies in a table and lets the user analyse, load or
 * delete the copies. The list itself lives in the dialog's TourBackupMng; the table model holds no
 * rows and reads that list on each request, so a change to the list or its order is followed by
 * model->refresh(). Rows are positions in the current sort order, while fileIdx identifies a file,
 * and the file whose fileIdx equals currentIdx is the playing one. The analysis runs on a job
 * thread with copies of the records; results pass through a vector guarded by a mutex and are
 * written to the list on the GUI thread.
 */
#include "tourui/editor/tourbkmngdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <json/value.h>

#include "core/base/helpers.h"
#include "game/tour/tourtypes.h"
#include "game/tourmng/tourmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/jobs/guithread.h"

using namespace quorvel;

namespace {

// The order matches the column numbers in data(), and the length matches columnCount(). The texts
// are translated when asked for, so a change of language needs no new table.
const char* const backupHeaders[] = {"Name", "Created", "Type", "Timer", "#engines", "#games", "#played", "#corrupted",
                               "Variant", "Path"};

// A value below least gives an empty cell. With least 0, a count of 0 shows "0" and -1 shows
// nothing; the corrupted column passes 1, so there a 0 stays blank as well.
QString count(int value, int least)
{
    return value >= least ? QString::number(value) : QString();
}

}  // namespace

// ---- TourBkMngTableModel ----

TourBkMngTableModel::TourBkMngTableModel(TourBackupMng* backups_, QObject* parent)
    : MyAbstractTableModel(parent), backups(backups_)
{
}

int TourBkMngTableModel::rowCount(const QModelIndex&) const
{
    return backups->getRowCount();
}

int TourBkMngTableModel::columnCount(const QModelIndex&) const
{
    return 10;
}

QVariant TourBkMngTableModel::data(const QModelIndex& index, int role) const
{
    // The list can shrink before the view hears of it, as between removeFile() and refresh(), so a
    // row past the end gives an empty value.
    if (!index.isValid() || index.row() >= backups->getRowCount()) return QVariant();
    const TourFileRecord record = backups->getRow(index.row());
    // Compared by fileIdx, since sorting moves the playing file to different rows.
    const bool playingFile = record.fileIdx == backups->currentIdx;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return QString::fromStdString(record.name);
        case 1: return QString::fromStdString(tmTime2String(static_cast<time_t>(record.date)));
        case 2: return QString::fromStdString(tourType2String(record.type));
        case 3: return QString::fromStdString(record.timeControl);
        case 4: return count(record.players, 0);
        case 5: return count(record.records, 0);
        case 6: return count(record.played, 0);
        case 7: return count(record.corrupted, 1);
        case 8: return QString::fromStdString(chessVariant2String(record.variant));
        case 9: return QString::fromStdString(record.path);
        default: return QVariant();
        }
    case Qt::TextAlignmentRole:
        return index.column() == 0 || index.column() == 9 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                          : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return playingFile ? QVariant(QColor(Qt::darkGreen)) : QVariant();
    case Qt::ForegroundRole:
        // Tested before the playing file, so a corrupted count stays red on the green row too.
        if (index.column() == 7) return QColor(Qt::red);
        return playingFile ? QVariant(QColor(Qt::white)) : QVariant();
    default: return QVariant();
    }
}

QVariant TourBkMngTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return QStringLiteral("%1").arg(section + 1);
    if (section < 0 || section >= 10) return QVariant();
    return tr(backupHeaders[section]);
}

// ---- TourBkMngDlg ----

TourBkMngDlg::TourBkMngDlg(QWidget* parent) : MyDialog(parent, QString())
{
    // The folder must be set before the scan further down, which looks for the files there.
    backups.folder = tourFileMng.folder;
    buildForm();
    languageChange();

    model = new TourBkMngTableModel(&backups, this);
    ui.tableView->setModel(model);

    backups.scanFolderForAllTourJsonFiles();
    sortByHeader();

    // The selection model comes into being with setModel(), so this connection cannot be made
    // earlier.
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { setupUI(); });
    // Needs no check for the playing file here, because loadTourAtRow() ignores that row itself.
    connect(ui.tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != 8) loadTourAtRow(index.row());
    });

    QHeaderView* header = ui.tableView->horizontalHeader();
    header->setSortIndicator(1, Qt::DescendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int, Qt::SortOrder) {
        // The selection is tied to a row number; after sorting, that row may hold another file,
        // and load or remove would hit the wrong one.
        ui.tableView->clearSelection();
        sortByHeader();
    });

    // Nine widths for ten columns: the last one, the path, stretches over the rest.
    UiLib::setColumnWidths(ui.tableView, {270, 160, 80, 80, 50, 50, 50, 50, 80});
    connect(ui.analyseBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_analyseBtn_clicked);
    connect(ui.loadBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_loadBtn_clicked);
    connect(ui.removeBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_removeBtn_clicked);
    connect(ui.removeAllBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_removeAllBtn_clicked);
    setupUI();
}

TourBkMngDlg::~TourBkMngDlg()
{
    // The flag is cleared before the wait, so the job stops after the file it is reading instead
    // of going through all of them. The wait must end before the members go, since the job uses
    // analysedMutex and analysed. The pointer is null when no analysis was ever started.
    if (keepAnalysing) keepAnalysing->store(false);
    analysis.wait();
}

void TourBkMngDlg::buildForm()
{
    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.analyseBtn = named<QPushButton>(this, "analyseBtn");
    ui.loadBtn = named<QPushButton>(this, "loadBtn");
    ui.removeBtn = named<QPushButton>(this, "removeBtn");
    ui.removeBtn->setIcon(IconLookup::icon(QStringLiteral(":/minus.png")));
    ui.removeAllBtn = named<QPushButton>(this, "removeAllBtn");
    row->addWidget(ui.infoLabel, 1);
    for (QPushButton* b : {ui.analyseBtn, ui.loadBtn, ui.removeBtn, ui.removeAllBtn}) {
        // Push buttons in a dialog react to Enter by default; this keeps Enter from loading or
        // deleting a file by accident.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    main->addLayout(row);

    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view must not sort by itself, since the order is kept in backups. Clickable sections and
    // the indicator are therefore switched on by hand, and sortByHeader() does the work.
    ui.tableView->setSortingEnabled(false);
    ui.tableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.tableView->horizontalHeader()->setSectionsClickable(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    main->addWidget(ui.tableView, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    main->addWidget(box);
}

void TourBkMngDlg::languageChange()
{
    setWindowTitle(tr("Tournament Backup files"));
    ui.analyseBtn->setText(tr("more info"));
    ui.analyseBtn->setToolTip(tr("Read & analyse all files for getting details"));
    ui.loadBtn->setText(tr("load"));
    ui.removeAllBtn->setText(tr("remove all"));
    // The constructor calls this once before the model exists.
    if (model) emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
}

// The header's indicator is the one place where the chosen column and direction are kept, so
// calling this after a new scan brings back the user's order.
void TourBkMngDlg::sortByHeader()
{
    // A descending indicator lists ascending, as the header draws it.
    const QHeaderView* header = ui.tableView->horizontalHeader();
    backups.sortIdx(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::DescendingOrder);
    model->refresh();
}

// Has no range check of its own; callers first make sure that the row is valid.
bool TourBkMngDlg::isPlayingFileRow(int row) const
{
    return backups.getRow(row).fileIdx == backups.currentIdx;
}

void TourBkMngDlg::setupUI()
{
    // One row is the playing file, so there is a copy to work on only from two rows up.
    const int n = backups.getRowCount();
    ui.analyseBtn->setEnabled(n >= 2 && !busy);
    ui.removeAllBtn->setEnabled(n >= 2);
    const int row = getASelectionRow();
    const bool copy = row >= 0 && row < n && !isPlayingFileRow(row);
    ui.loadBtn->setEnabled(copy);
    ui.removeBtn->setEnabled(copy);
}

int TourBkMngDlg::getASelectionRow() const
{
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TourBkMngDlg::on_analyseBtn_clicked()
{
    if (busy) return;
    busy = true;
    // The job reads copies only: the rows may be removed or rescanned meanwhile.
    std::vector<TourFileRecord> copies;
    // The playing file is left out, as its row already shows live figures.
    for (const auto& entry : backups.recordMap) {
        if (entry.first != backups.currentIdx) copies.push_back(entry.second);
    }
    keepAnalysing = std::make_shared<std::atomic<bool>>(true);
    auto keep = keepAnalysing;
    // The variant is captured by value on the GUI thread, so the job does not read the global
    // while it may change. The flag is shared, so it lives as long as the job needs it.
    analysis.start([this, copies, keep, variant = quorvel::chessVariant]() mutable {
        TourBackupMng reader;
        reader.currentIdx = -1;
        for (TourFileRecord& record : copies) {
            if (!keep->load()) return;
            reader.analyse(&record, variant);
            // Asked again after the slow step, so a stop during the reading does not hand over
            // another record.
            if (!keep->load()) return;
            {
                std::lock_guard<std::mutex> lock(analysedMutex);
                analysed.push_back(record);
            }
            // Queued to this dialog: dropped should it be gone.
            postToGui(this, [this] { takeAnalysed(); });
        }
        postToGui(this, [this] { analysisEnded(); });
    });
    setupUI();
}

// Swapping keeps the lock short. One call may take several records at once; the calls queued for
// those then find the vector empty and return.
void TourBkMngDlg::takeAnalysed()
{
    std::vector<TourFileRecord> done;
    {
        std::lock_guard<std::mutex> lock(analysedMutex);
        done.swap(analysed);
    }
    if (done.empty()) return;
    for (const TourFileRecord& record : done) {
        const auto it = backups.recordMap.find(record.fileIdx);
        // The file may have been removed while the job was reading, or a new scan may have given
        // its index to another file. The path tells these cases apart, and a result without its
        // row is dropped.
        if (it == backups.recordMap.end() || it->second.path != record.path) continue;
        it->second = record;
    }
    model->refresh();
}

void TourBkMngDlg::analysisEnded()
{
    // This call is posted as the job's last step, so the thread is about to end. It has to be
    // finished before busy allows another start.
    analysis.wait();
    busy = false;
    setupUI();
    emit signalAnalysisFinished();
}

void TourBkMngDlg::on_loadBtn_clicked()
{
    loadTourAtRow(getASelectionRow());
}

void TourBkMngDlg::loadTourAtRow(int row)
{
    if (row < 0 || row >= backups.getRowCount() || isPlayingFileRow(row)) return;
    // A copy, because events go on while the question is open and an arriving analysis result may
    // change the list.
    const TourFileRecord record = backups.getRow(row);
    if (tourMng.isPlaying()) {
        prompts::critical(this, tr("Load a backup file"),
                          tr("The tournament is playing. Stop it before loading a backup file."));
        return;
    }
    if (!prompts::question(this, tr("Load a backup file"),
                           tr("Do you want to load a backup file %1?").arg(QString::fromStdString(record.name)))) {
        return;
    }
    const bool loaded = tourMng.loadMatchRecords(record.path, false);
    // The playing file follows at once: a restart resumes the loaded copy.
    if (loaded) tourMng.saveMatchRecords();
    setupUI();
    if (loaded) {
        prompts::information(this, tr("Loaded a backup file"), tr("The backup file is loaded"));
        return;
    }
    // Tell why when the file itself is at fault.
    Json::Value json;
    std::vector<MatchRecord*> records;
    // Reads the file a second time just to learn the reason for the message. The records it hands
    // out belong to this method and are deleted at once.
    const std::string why = TourMng::readPlayingFile(record.path, json, records);
    for (MatchRecord* r : records) delete r;
    QString text = tr("Error: cannot load the backup file %1").arg(QString::fromStdString(record.name));
    if (!why.empty()) text += QStringLiteral("\n") + QString::fromStdString(why);
    prompts::critical(this, tr("Load a backup file"), text);
}

void TourBkMngDlg::on_removeBtn_clicked()
{
    const int row = getASelectionRow();
    if (row < 0 || isPlayingFileRow(row)) return;
    const TourFileRecord record = backups.getRow(row);
    if (!prompts::question(this, tr("Delete a backup file"),
                           tr("Do you want to delete a backup?\n%1").arg(QString::fromStdString(record.name)))) {
        return;
    }
    // Removes by fileIdx, not by row, so the file named in the question is the one deleted.
    backups.removeFile(record.fileIdx);
    model->refresh();
    setupUI();
}

void TourBkMngDlg::on_removeAllBtn_clicked()
{
    const int n = backups.getRowCount();
    if (n < 2) return;
    if (!prompts::question(this, tr("Delete all backups"),
                           tr("Do you want to delete all backups %1?\n(except %2)")
                               .arg(n)
                               .arg(QString::fromStdString(backups.mainFileName)))) {
        return;
    }
    // The loop only reads recordMap and deletes on disk; the scan below then brings the list in
    // line with the folder. An analysis may still be running: its results for deleted files find
    // no matching row in takeAnalysed().
    for (const auto& entry : backups.recordMap) {
        if (entry.first != backups.currentIdx) quorvel::removeFile(entry.second.path);
    }
    ui.tableView->clearSelection();
    backups.scanFolderForAllTourJsonFiles();
    sortByHeader();
    setupUI();
}
