/*
 * Lists the data files found by a background scan and lets the user load, copy or delete the
 * selected one. The dialog asks TreeToolJobs for a scan, the result comes back to the GUI thread
 * as a map from project index to records, and the model flattens that map into table rows. Copying
 * and deleting don't touch the model: they change the folder and then scan again, so the table
 * follows the disk. The active tree in dpa::treeMng decides which rows are shown and which are
 * highlighted.
 */
#include "analysistree/dialogs/dpabackupdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "core/base/helpers.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

namespace {
// Gives -1 when no tree is active, so callers can look it up or compare it without a null check of
// their own.
int activeIdx()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    return tree ? tree->record->idx : -1;
}
}  // namespace

DPABackupModel::DPABackupModel(QObject* parent) : QAbstractItemModel(parent) {}

// Replaces all rows inside a model reset, so views drop their old indexes and selection. With all
// set, the groups are joined in ascending key order: two files under key 1 and one under key 3
// become rows 0, 1 and 2. Otherwise only the active project's group is taken, and the table stays
// empty if the scan found none for it.
void DPABackupModel::setFiles(const Files& files, bool all)
{
    beginResetModel();
    list.clear();
    allFiles = all;
    if (all) {
        for (const auto& entry : files) list.insert(list.end(), entry.second.begin(), entry.second.end());
    } else {
        auto it = files.find(activeIdx());
        if (it != files.end()) list = it->second;
    }
    endResetModel();
}

// Returns a copy, so the caller can keep the record while a reload replaces the list. A row out of
// range, such as the -1 of selectedRow(), gives a default record instead of reading past the
// vector.
dpa::TreeJsonDataFileRecord DPABackupModel::recordAt(int row) const
{
    if (row < 0 || row >= rowCount()) return dpa::TreeJsonDataFileRecord();
    return list[static_cast<size_t>(row)];
}

// The index carries only row and column, no pointer to the record, so it means a position in the
// current list and is good only until the next reset.
QModelIndex DPABackupModel::index(int row, int column, const QModelIndex&) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= 3) return QModelIndex();
    return createIndex(row, column);
}

// The rows form a flat table, so no index has a parent.
QModelIndex DPABackupModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

// Zero without an active tree, even if the list holds records. The bounds checks in index(),
// recordAt() and data() go through here, so they all treat the table as empty in that case.
int DPABackupModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !dpa::treeMng.getActiveTree()) return 0;
    return static_cast<int>(list.size());
}

int DPABackupModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant DPABackupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const dpa::TreeJsonDataFileRecord& r = list[static_cast<size_t>(index.row())];
    // Rows of the active project stand out only when all projects are listed; in the other mode
    // every row would qualify. With project 4 active, a row with idx 4 gets white text on dark
    // green and a row with idx 3 keeps the default colours.
    const bool marked = allFiles && r.idx == activeIdx();
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0) return r.idx;
        if (index.column() == 1) return QString::fromStdString(r.fileName);
        return QString::fromStdString(quorvel::tmTime2String(static_cast<time_t>(r.lastWriteTime)));
    case Qt::BackgroundRole:
        return marked ? QVariant(QColor(Qt::darkGreen)) : QVariant();
    case Qt::ForegroundRole:
        return marked ? QVariant(QColor(Qt::white)) : QVariant();
    default:
        return QVariant();
    }
}

bool DPABackupModel::setData(const QModelIndex&, const QVariant&, int)
{
    return true;
}

QVariant DPABackupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Row headers count from 1, while the rows of the model count from 0.
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case 0:
        return tr("Idx");
    case 1:
        return tr("File name");
    default:
        return tr("Time");
    }
}

Qt::ItemFlags DPABackupModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

DPABackupDlg::DPABackupDlg(TreeToolJobs& jobs_, QWidget* parent) : MyDialog(parent, QString()), jobs(jobs_)
{
    setObjectName("DPABackupDlg");
    buildForm();
    // The model must be set on the view before selectionModel() is used below, since setModel()
    // gives the view a new selection model and a connection to an earlier one would be lost.
    model = new DPABackupModel(this);
    ui.tableView->setModel(model);
    ui.tableView->setColumnWidth(0, 50);
    ui.tableView->setColumnWidth(1, 220);
    ui.tableView->setColumnWidth(2, 80);
    languageChange();
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DPABackupDlg::setupUI);
    // A reset clears the selection without emitting selectionChanged, so the buttons need this
    // second trigger; otherwise they would stay enabled with no row selected.
    connect(model, &QAbstractItemModel::modelReset, this, &DPABackupDlg::setupUI);
    // Toggling the box scans the folder again rather than filtering the rows already held.
    connect(ui.allDataFileCheckBox, &QCheckBox::toggled, this, &DPABackupDlg::loadData);
    connect(ui.loadBtn, &QToolButton::clicked, this, &DPABackupDlg::on_loadBtn_clicked);
    connect(ui.cloneBtn, &QToolButton::clicked, this, &DPABackupDlg::on_cloneBtn_clicked);
    connect(ui.delBtn, &QToolButton::clicked, this, &DPABackupDlg::on_delBtn_clicked);
    connect(ui.cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setupUI();
    loadData();
}

DPABackupDlg::~DPABackupDlg() = default;

// Creates the widgets and layouts without most of their texts, which languageChange() fills in.
// The dialog owns the widgets as their parent, so the pointers in ui are never deleted by hand.
void DPABackupDlg::buildForm()
{
    resize(493, 355);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    top->addWidget(ui.infoLabel);
    top->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.loadBtn = named<QToolButton>(this, "loadBtn");
    top->addWidget(ui.loadBtn);
    ui.cloneBtn = named<QToolButton>(this, "cloneBtn");
    ui.cloneBtn->setIcon(IconLookup::icon(QStringLiteral(":/dup.png")));
    top->addWidget(ui.cloneBtn);
    ui.delBtn = named<QToolButton>(this, "delBtn");
    ui.delBtn->setIcon(IconLookup::icon(QStringLiteral(":/bin@2x.png")));
    top->addWidget(ui.delBtn);
    layout->addLayout(top);
    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    // Single selection of whole rows is what lets selectedRow() return one number.
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView);
    auto* bottom = new QHBoxLayout;
    ui.allDataFileCheckBox = named<QCheckBox>(this, "allDataFileCheckBox");
    bottom->addWidget(ui.allDataFileCheckBox);
    bottom->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.cancelBtn = named<QPushButton>(this, "cancelBtn");
    bottom->addWidget(ui.cancelBtn);
    layout->addLayout(bottom);
}

void DPABackupDlg::languageChange()
{
    setWindowTitle(tr("Data files"));
    QString name;
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) name = QString::fromStdString(tree->record->name);
    ui.infoLabel->setText(tr("Tree: %1").arg(name));
    ui.loadBtn->setText(tr("Load"));
    ui.allDataFileCheckBox->setText(tr("All data files"));
    ui.cancelBtn->setText(tr("Cancel"));
}

void DPABackupDlg::setupUI()
{
    const bool selected = selectedRow() >= 0;
    ui.loadBtn->setEnabled(selected);
    ui.cloneBtn->setEnabled(selected);
    ui.delBtn->setEnabled(selected);
}

int DPABackupDlg::selectedRow() const
{
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void DPABackupDlg::loadData()
{
    // Requests made during a scan are merged: three of them lead to one further scan. That scan is
    // needed because the running one may have read the folder before a copy or delete took effect.
    if (loading) {
        reloadAgain = true;
        return;
    }
    loading = true;
    reloadAgain = false;
    // The scan can outlive the dialog. The guard turns null when the dialog is destroyed and is
    // tested only in the part posted to the GUI thread.
    QPointer<DPABackupDlg> guard(this);
    jobs.run(TreeToolJobs::scan, this, [guard](dpa::Tree*) {
        DPABackupModel::Files files = dpa::TreeMng::scanDataFiles(-1);
        // Posted to qApp rather than to the dialog, so the shared dataFilesByIdx is updated even
        // if the dialog has gone.
        postToGui(qApp, [guard, files] {
            dpa::treeMng.dataFilesByIdx = files;
            if (!guard) return;
            // The check box is read when the result arrives, not when the scan starts, so the rows
            // match its current state.
            guard->model->setFiles(files, guard->ui.allDataFileCheckBox->isChecked());
            // Must be cleared before loadData() is called again, which would otherwise only set
            // reloadAgain and return.
            guard->loading = false;
            if (guard->reloadAgain) guard->loadData();
        });
    });
}

void DPABackupDlg::on_loadBtn_clicked()
{
    const int row = selectedRow();
    if (row < 0) return;
    // The dialog closes only if the file was loaded; after a failure it stays open with the row
    // still selected.
    if (dpa::treeMng.file_load_path(model->recordAt(row).path)) accept();
}

void DPABackupDlg::on_cloneBtn_clicked()
{
    const int row = selectedRow();
    if (row < 0) return;
    const std::string path = model->recordAt(row).path;
    // Finds the first free numbered name, so no existing copy is overwritten: for "a.json" with
    // "a.json.1" present, n stops at 2 and the copy is "a.json.2".
    int n = 1;
    while (QFileInfo::exists(QString::fromStdString(path + "." + std::to_string(n)))) ++n;
    quorvel::copyFile(path, path + "." + std::to_string(n));
    loadData();
}

void DPABackupDlg::on_delBtn_clicked()
{
    const int row = selectedRow();
    if (row < 0) return;
    // The record is copied before the question, because a scan finishing while the prompt is open
    // can replace the list and shift the rows.
    const dpa::TreeJsonDataFileRecord r = model->recordAt(row);
    if (!prompts::question(this, tr("Delete a file"),
                           tr("Are you sure to delete file %1?").arg(QString::fromStdString(r.fileName)),
                           prompts::Default::no)) {
        return;
    }
    if (r.path.empty()) return;
    quorvel::removeFile(r.path);
    loadData();
}
