/*
 * Lists the tree manager's records in a checkable table and folds the ticked ones into the active
 * tree. Ticks are kept in each record's own selected flag, so the model, the OK button and the job
 * setup all read the same shared state. A tick goes through setData, whose signal makes the dialog
 * recompute whether OK is enabled. Accepting copies the chosen records and hands them to the job
 * runner. The job posts progress and finally its totals back to the GUI, where finished reports
 * them and closes the dialog.
 */
#include "analysistree/dialogs/dpamergedlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

namespace {
// Looked up afresh on each call, so the answer follows the manager's current active tree; null
// when there is none.
const dpa::TreeRecord* activeRecord()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    return tree ? tree->record : nullptr;
}
}  // namespace

DPAMergeTableModel::DPAMergeTableModel(QObject* parent) : QAbstractItemModel(parent)
{
    // The flags belong to the shared records and outlive any model, so ticks left from an earlier
    // use would otherwise show up here and count as chosen.
    for (dpa::TreeRecord* r : dpa::treeMng.records) r->selected = false;
}

bool DPAMergeTableModel::isOffered(const dpa::TreeRecord* record)
{
    const dpa::TreeRecord* active = activeRecord();
    // Null is accepted and gives false, which lets flags pass on a failed row lookup directly.
    // Without an active tree nothing is offered.
    return record && active && record != active && record->variant == active->variant;
}

QModelIndex DPAMergeTableModel::index(int row, int column, const QModelIndex&) const
{
    // The list is flat, so the parent argument is ignored. The column bound must stay in step with
    // columnCount, the header names and the cases in data.
    if (row < 0 || row >= rowCount() || column < 0 || column >= 5) return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DPAMergeTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int DPAMergeTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children; returning the full count there would
    // make the list look like a nested tree.
    return parent.isValid() ? 0 : static_cast<int>(dpa::treeMng.records.size());
}

int DPAMergeTableModel::columnCount(const QModelIndex&) const
{
    return 5;
}

QVariant DPAMergeTableModel::data(const QModelIndex& index, int role) const
{
    const dpa::TreeRecord* r = index.isValid() ? dpa::treeMng.getRecordByRow(index.row()) : nullptr;
    if (!r) return QVariant();
    // The tick is drawn for every record, offered or not; flags decides which ones react to the
    // user.
    if (role == Qt::CheckStateRole && index.column() == 1) return r->selected ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        return index.column() == 2 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole) return QVariant();
    switch (index.column()) {
    case 0:
        return r->idx;
    case 2:
        return QString::fromStdString(r->name);
    case 3:
        return static_cast<int>(r->nodeCnt);
    case 4:
        return QString::fromStdString(quorvel::chessVariant2String(r->variant));
    // Column 1 ends here for the display role, so its cell holds the check box without any text.
    default:
        return QVariant();
    }
}

bool DPAMergeTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    dpa::TreeRecord* r = index.isValid() ? dpa::treeMng.getRecordByRow(index.row()) : nullptr;
    // Repeats the isOffered test that flags makes, since setData can be called without going
    // through the view. A refused edit changes nothing and emits nothing.
    if (!r || index.column() != 1 || role != Qt::CheckStateRole || !isOffered(r)) return false;
    r->selected = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    // dataChanged repaints the cell, while this second signal is the one the dialog listens to for
    // its OK button.
    emit signalDataChanged();
    return true;
}

QVariant DPAMergeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    static const char* const headers[] = {"idx", "selected", "name", "nodes", "variant"};
    return section >= 0 && section < 5 ? tr(headers[section]) : QVariant();
}

Qt::ItemFlags DPAMergeTableModel::flags(const QModelIndex& index) const
{
    const dpa::TreeRecord* r = index.isValid() ? dpa::treeMng.getRecordByRow(index.row()) : nullptr;
    // Without flags the row is shown disabled, so the active project and those of other variants
    // stay visible but cannot be ticked.
    if (!isOffered(r)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 1) f |= Qt::ItemIsUserCheckable;
    return f;
}

DPAMergeDlg::DPAMergeDlg(TreeToolJobs& jobs_, Purpose purpose_, QWidget* parent)
    : MyDialog(parent, QString()), jobs(jobs_), purpose(purpose_)
{
    setObjectName("DPAMergeDlg");
    buildForm();
    // Creating the model clears all ticks, so the updateUI call at the end of the constructor
    // starts with OK disabled.
    model = new DPAMergeTableModel(this);
    ui.tableView->setModel(model);
    const int widths[] = {50, 80, 250, 80};
    // Only four of the five columns get a width; the last one stretches, as set in buildForm.
    for (int i = 0; i < 4; ++i) ui.tableView->setColumnWidth(i, widths[i]);
    languageChange();
    connect(model, &DPAMergeTableModel::signalDataChanged, this, &DPAMergeDlg::updateUI);
    updateUI();
}

DPAMergeDlg::~DPAMergeDlg() = default;

void DPAMergeDlg::buildForm()
{
    resize(675, 389);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ui.label_2 = named<QLabel>(this, "label_2");
    top->addWidget(ui.label_2);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    top->addWidget(ui.infoLabel, 1);
    layout->addLayout(top);
    ui.targetLabel = named<QLabel>(this, "targetLabel");
    layout->addWidget(ui.targetLabel);
    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView);
    ui.progressLabel = named<QLabel>(this, "progressLabel");
    ui.progressLabel->hide();
    layout->addWidget(ui.progressLabel);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

// Needs the widgets from buildForm, and purpose picks the wording. Without an active tree the name
// label is left blank.
void DPAMergeDlg::languageChange()
{
    setWindowTitle(purpose == merge ? tr("Merge current tree") : tr("Import evaluation data to current tree"));
    ui.label_2->setText(tr("Current tree:"));
    const dpa::TreeRecord* active = activeRecord();
    ui.infoLabel->setText(active ? QString::fromStdString(active->name) : QString());
    ui.targetLabel->setText(purpose == merge ? tr("Merge with projectes:") : tr("Import from projects:"));
}

void DPAMergeDlg::updateUI()
{
    bool ticked = false;
    for (const dpa::TreeRecord* r : dpa::treeMng.records) ticked = ticked || r->selected;
    // Both conditions matter: a tick is needed to start, and a running job keeps OK disabled
    // whatever is ticked.
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(ticked && !working);
}

void DPAMergeDlg::accept()
{
    // A second accept during a job would start another fold of the same records.
    if (working) return;
    // Copies: the job reads them while the GUI thread owns the records.
    auto chosen = std::make_shared<std::vector<dpa::TreeRecord>>();
    for (const dpa::TreeRecord* r : dpa::treeMng.records) {
        // Checked again at this moment, because the active tree decides what is offered and is
        // looked up anew.
        if (r->selected && DPAMergeTableModel::isOffered(r)) chosen->push_back(*r);
    }
    if (chosen->empty()) return;
    working = true;
    ui.tableView->setEnabled(false);
    // Must follow the change of working, which is what makes updateUI disable OK.
    updateUI();
    UiLib::showMsg(ui.progressLabel, tr("Working, progress: %1%").arg(0), MsgType::success);
    // The dialog may be destroyed before the job ends. The job only carries this pointer along; it
    // is tested inside the posted functions, right before use.
    QPointer<DPAMergeDlg> guard(this);
    const bool mergeNodes = purpose == merge;
    // Both purposes run as the same kind of job; mergeNodes alone tells foldInto which of the two
    // to do. The shared pointer keeps the copied records alive until the job is done with them.
    jobs.run(TreeToolJobs::merge, this, [guard, chosen, mergeNodes](dpa::Tree* tree) {
        long long sum = 0;
        int count = 0;
        for (dpa::TreeRecord& r : *chosen) {
            sum += dpa::TreeMng::foldInto(tree, &r, mergeNodes);
            ++count;
            // Integer division rounds down: with three records the steps are 33, 66 and 100. The
            // size cannot be zero inside this loop, and accept has already turned away an empty
            // choice.
            const int percent = static_cast<int>(count * 100 / static_cast<int>(chosen->size()));
            postToGui(qApp, [guard, percent] {
                if (guard) UiLib::showMsg(guard->ui.progressLabel, tr("Working, progress: %1%").arg(percent),
                                          MsgType::success);
            });
        }
        postToGui(qApp, [guard, count, sum] {
            if (guard) guard->finished(count, sum);
        });
    });
}

// Runs from the function the job posts last, with the number of records folded and the sum of what
// foldInto returned for them.
void DPAMergeDlg::finished(int count, long long sum)
{
    working = false;
    QStringList others;
    for (const dpa::TreeRecord* r : dpa::treeMng.records) {
        // Collects the projects that could not be ticked because of their variant, so the user
        // learns why they were left out. The active project itself is not listed.
        if (r != activeRecord() && activeRecord() && r->variant != activeRecord()->variant)
            others << QString::fromStdString(r->name);
    }
    QString text = purpose == merge ? tr("Projects merged: %1, nodes added: %2").arg(count).arg(sum)
                                    : tr("Projects read: %1, evaluations imported: %2").arg(count).arg(sum);
    if (!others.isEmpty()) text += "\n" + tr("Not offered, another variant: %1").arg(others.join(", "));
    prompts::information(this, purpose == merge ? tr("Merge trees") : tr("Import evaluations"), text);
    // The base version is called on purpose: the ticks are still set and working is false again,
    // so this class's accept would start the job a second time.
    QDialog::accept();
}
