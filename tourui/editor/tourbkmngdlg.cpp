#include "tourui/editor/tourbkmngdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <json/value.h>

#include "core/base/helpers.h"
#include "game/tour/tourtypes.h"
#include "game/tourmng/tourmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/jobs/guithread.h"

using namespace quorvel;

namespace {

const char* const backupHeaders[] = {"Name", "Created", "Type", "Timer", "#engines", "#games", "#played", "#corrupted",
                               "Variant", "Path"};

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
    if (!index.isValid() || index.row() >= backups->getRowCount()) return QVariant();
    const TourFileRecord record = backups->getRow(index.row());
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
    backups.folder = tourFileMng.folder;
    buildForm();

    model = new TourBkMngTableModel(&backups, this);
    tableView->setModel(model);

    backups.scanFolderForAllTourJsonFiles();
    sortByHeader();

    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { setupUI(); });
    connect(tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != 8) loadTourAtRow(index.row());
    });

    QHeaderView* header = tableView->horizontalHeader();
    header->setSortIndicator(1, Qt::DescendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int, Qt::SortOrder) {
        tableView->clearSelection();
        sortByHeader();
    });

    UiLib::setColumnWidths(tableView, {270, 160, 80, 80, 50, 50, 50, 50, 80});
    connect(analyseBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_analyseBtn_clicked);
    connect(loadBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_loadBtn_clicked);
    connect(removeBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_removeBtn_clicked);
    connect(removeAllBtn, &QPushButton::clicked, this, &TourBkMngDlg::on_removeAllBtn_clicked);
    setupUI();
}

TourBkMngDlg::~TourBkMngDlg()
{
    if (keepAnalysing) keepAnalysing->store(false);
    analysis.wait();
}

void TourBkMngDlg::buildForm()
{
    setWindowTitle(tr("Tournament Backup files"));
    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    infoLabel = new QLabel(this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    analyseBtn = new QPushButton(tr("more info"), this);
    analyseBtn->setObjectName(QStringLiteral("analyseBtn"));
    analyseBtn->setToolTip(tr("Read & analyse all files for getting details"));
    loadBtn = new QPushButton(tr("load"), this);
    loadBtn->setObjectName(QStringLiteral("loadBtn"));
    removeBtn = new QPushButton(this);
    removeBtn->setObjectName(QStringLiteral("removeBtn"));
    removeBtn->setIcon(IconLookup::icon(QStringLiteral(":/minus.png")));
    removeAllBtn = new QPushButton(tr("remove all"), this);
    removeAllBtn->setObjectName(QStringLiteral("removeAllBtn"));
    row->addWidget(infoLabel, 1);
    for (QPushButton* b : {analyseBtn, loadBtn, removeBtn, removeAllBtn}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    main->addLayout(row);

    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAlternatingRowColors(true);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSortingEnabled(false);
    tableView->horizontalHeader()->setSortIndicatorShown(true);
    tableView->horizontalHeader()->setSectionsClickable(true);
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    main->addWidget(tableView, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    main->addWidget(box);
}

void TourBkMngDlg::sortByHeader()
{
    // A descending indicator lists ascending, as the header draws it.
    const QHeaderView* header = tableView->horizontalHeader();
    backups.sortIdx(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::DescendingOrder);
    model->refresh();
}

bool TourBkMngDlg::isPlayingFileRow(int row) const
{
    return backups.getRow(row).fileIdx == backups.currentIdx;
}

void TourBkMngDlg::setupUI()
{
    const int n = backups.getRowCount();
    analyseBtn->setEnabled(n >= 2 && !busy);
    removeAllBtn->setEnabled(n >= 2);
    const int row = getASelectionRow();
    const bool copy = row >= 0 && row < n && !isPlayingFileRow(row);
    loadBtn->setEnabled(copy);
    removeBtn->setEnabled(copy);
}

int TourBkMngDlg::getASelectionRow() const
{
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TourBkMngDlg::on_analyseBtn_clicked()
{
    if (busy) return;
    busy = true;
    // The job reads copies only: the rows may be removed or rescanned meanwhile.
    std::vector<TourFileRecord> copies;
    for (const auto& entry : backups.recordMap) {
        if (entry.first != backups.currentIdx) copies.push_back(entry.second);
    }
    keepAnalysing = std::make_shared<std::atomic<bool>>(true);
    auto keep = keepAnalysing;
    analysis.start([this, copies, keep, variant = quorvel::chessVariant]() mutable {
        TourBackupMng reader;
        reader.currentIdx = -1;
        for (TourFileRecord& record : copies) {
            if (!keep->load()) return;
            reader.analyse(&record, variant);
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
        if (it == backups.recordMap.end() || it->second.path != record.path) continue;
        it->second = record;
    }
    model->refresh();
}

void TourBkMngDlg::analysisEnded()
{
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
    const TourFileRecord record = backups.getRow(row);
    if (tourMng.isPlaying()) {
        QMessageBox::critical(this, tr("Load a backup file"),
                              tr("The tournament is playing. Stop it before loading a backup file."));
        return;
    }
    if (QMessageBox::question(this, tr("Load a backup file"),
                              tr("Do you want to load a backup file %1?").arg(QString::fromStdString(record.name)),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    const bool loaded = tourMng.loadMatchRecords(record.path, false);
    // The playing file follows at once: a restart resumes the loaded copy.
    if (loaded) tourMng.saveMatchRecords();
    setupUI();
    if (loaded) {
        QMessageBox::information(this, tr("Loaded a backup file"), tr("The backup file is loaded"));
        return;
    }
    // Tell why when the file itself is at fault.
    Json::Value json;
    std::vector<MatchRecord*> records;
    const std::string why = TourMng::readPlayingFile(record.path, json, records);
    for (MatchRecord* r : records) delete r;
    QString text = tr("Error: cannot load the backup file %1").arg(QString::fromStdString(record.name));
    if (!why.empty()) text += QStringLiteral("\n") + QString::fromStdString(why);
    QMessageBox::critical(this, tr("Load a backup file"), text);
}

void TourBkMngDlg::on_removeBtn_clicked()
{
    const int row = getASelectionRow();
    if (row < 0 || isPlayingFileRow(row)) return;
    const TourFileRecord record = backups.getRow(row);
    if (QMessageBox::question(this, tr("Delete a backup file"),
                              tr("Do you want to delete a backup?\n%1").arg(QString::fromStdString(record.name)),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    backups.removeFile(record.fileIdx);
    model->refresh();
    setupUI();
}

void TourBkMngDlg::on_removeAllBtn_clicked()
{
    const int n = backups.getRowCount();
    if (n < 2) return;
    if (QMessageBox::question(this, tr("Delete all backups"),
                              tr("Do you want to delete all backups %1?\n(except %2)")
                                  .arg(n)
                                  .arg(QString::fromStdString(backups.mainFileName)),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    for (const auto& entry : backups.recordMap) {
        if (entry.first != backups.currentIdx) quorvel::removeFile(entry.second.path);
    }
    tableView->clearSelection();
    backups.scanFolderForAllTourJsonFiles();
    sortByHeader();
    setupUI();
}
