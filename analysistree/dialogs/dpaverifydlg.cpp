/*
 * Shows how many errors of each kind a verification found, or a message that there were none.
 * Findings given to the constructor are shown at once; otherwise a job verifies the tree and posts
 * progress and its result to the GUI. Both ways end in signalJobDone, whose handler fills the
 * model and reveals the table and copy button hidden until then. Every status text travels through
 * signalMessage to the one info label.
 */
#include "analysistree/dialogs/dpaverifydlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "analysistree/dialogs/treetooljobs.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

DPAVerifyTableModel::DPAVerifyTableModel(QObject* parent) : QAbstractItemModel(parent)
{
    // The position in this list is the numeric value of the error kind, so the order must match
    // the enum values 0 to 2.
    names << tr("Unreachable") << tr("Broken hashkeys") << tr("Illegal moves");
}

// Replaces the whole content within a model reset, since the number of rows can change and views
// must drop their old indexes.
void DPAVerifyTableModel::updateData(const Errors& map)
{
    beginResetModel();
    errors = map;
    rows.clear();
    for (int kind = 0; kind < 3; ++kind) {
        // Tests whether the kind is present, not how large its count is; a kind stored with zero
        // still gets a row. If only kinds 0 and 2 are present, row 1 is kind 2.
        if (errors.count(static_cast<dpa::TreeError>(kind))) rows.push_back(kind);
    }
    endResetModel();
}

QString DPAVerifyTableModel::getStatsText() const
{
    int width = 0;
    // Takes the longest of all three names, so the padding is the same whichever kinds were found.
    for (const QString& n : names) width = std::max(width, n.length());
    QString text;
    for (int kind : rows) {
        text += QString("%1: %2\n")
                    .arg(names.at(kind), -width)
                    .arg(errors.at(static_cast<dpa::TreeError>(kind)));
    }
    return text;
}

QModelIndex DPAVerifyTableModel::index(int row, int column, const QModelIndex&) const
{
    // A flat list of two columns; before the first updateData there are no rows, so no index is
    // valid.
    if (row < 0 || row >= rowCount() || column < 0 || column >= 2) return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DPAVerifyTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int DPAVerifyTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int DPAVerifyTableModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant DPAVerifyTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    // The row is translated to a kind first. The lookup in errors then succeeds, as updateData
    // sets rows and errors together.
    const int kind = rows[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (index.column() == 0) return names.at(kind);
        return QVariant::fromValue<qulonglong>(errors.at(static_cast<dpa::TreeError>(kind)));
    }
    if (role == Qt::TextAlignmentRole) return index.column() == 0 ? 0x81 : 0x84;
    return QVariant();
}

QVariant DPAVerifyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) return section == 0 ? tr("Error") : tr("Number");
    return section + 1;
}

Qt::ItemFlags DPAVerifyTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

DPAVerifyDlg::DPAVerifyDlg(TreeToolJobs& jobs, const Errors* given, QWidget* parent) : MyDialog(parent, QString())
{
    setObjectName("DPAVerifyDlg");
    buildForm();
    // Copied, so the caller's map need not outlive this constructor. The copy is also what
    // findings returns.
    if (given) errors = *given;
    model = new DPAVerifyTableModel(this);
    ui.tableView->setModel(model);
    ui.tableView->setColumnWidth(0, 200);
    ui.tableView->hide();
    ui.copyBtn->hide();
    languageChange();
    // The connections have to come before the start below: with given findings the signal is
    // emitted inside this constructor, and an unconnected signal would be lost.
    connect(this, &DPAVerifyDlg::signalMessage, this, &DPAVerifyDlg::showMessage);
    connect(this, &DPAVerifyDlg::signalJobDone, this, &DPAVerifyDlg::jobDone);
    connect(ui.copyBtn, &QPushButton::clicked, this, &DPAVerifyDlg::on_copyBtn_clicked);
    connect(ui.okBtn, &QPushButton::clicked, this, &QDialog::accept);
    // With findings at hand no job is started, and the result is on display before the constructor
    // returns.
    if (given) emit signalJobDone();
    else startJob(jobs);
}

DPAVerifyDlg::~DPAVerifyDlg() = default;

void DPAVerifyDlg::buildForm()
{
    resize(341, 313);
    auto* layout = new QVBoxLayout(this);
    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setTextInteractionFlags(static_cast<Qt::TextInteractionFlags>(13));
    layout->addWidget(ui.infoLabel);
    auto* row = new QHBoxLayout;
    ui.copyBtn = named<QPushButton>(this, "copyBtn");
    row->addWidget(ui.copyBtn);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.okBtn = named<QPushButton>(this, "okBtn");
    row->addWidget(ui.okBtn);
    layout->addLayout(row);
}

// Sets only the title and buttons; the info label is left alone, so a progress text or result on
// display survives.
void DPAVerifyDlg::languageChange()
{
    QString name;
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) name = QString::fromStdString(tree->record->name);
    setWindowTitle(tr("Verify project %1").arg(name));
    ui.copyBtn->setText(tr("Copy"));
    ui.okBtn->setText(tr("OK"));
}

void DPAVerifyDlg::startJob(TreeToolJobs& jobs)
{
    // Lets the job outlast the dialog: the posted functions test the pointer and do nothing once
    // the dialog is gone.
    QPointer<DPAVerifyDlg> guard(this);
    jobs.run(TreeToolJobs::verify, this, [guard](dpa::Tree* tree) {
        Errors found;
        if (tree) {
            // The start value lies far above 100, so the first percentage is posted even when it
            // is 0.
            uint64_t progressCount = 0, lastPercent = 100000000;
            found = tree->verify([&](dpa::Node*) {
                ++progressCount;
                // verify holds treeMutex: the list does not change meanwhile.
                const uint64_t percent = progressCount * 100 / std::max<uint64_t>(tree->nodeList.size(), 1);
                // Posts only when the whole percentage changes, to spare the GUI one event per
                // node. With 1000 nodes, calls 1 to 9 all give 0 and post once; call 10 gives 1
                // and posts again.
                if (percent == lastPercent) return;
                lastPercent = percent;
                postToGui(qApp, [guard, percent] {
                    if (guard) emit guard->signalMessage(tr("Working, progress: %1%").arg(percent));
                });
            });
        }
        postToGui(qApp, [guard, found] {
            if (!guard) return;
            // The dialog's own map is written here, in the posted function, and not by the job. It
            // must be set before the signal, because jobDone reads it.
            guard->errors = found;
            emit guard->signalJobDone();
        });
    });
}

void DPAVerifyDlg::showMessage(const QString& text)
{
    UiLib::showMsg(ui.infoLabel, text, MsgType::success);
}

// Common end for given and computed findings. An empty map leaves the table and copy button hidden
// and shows only the message.
void DPAVerifyDlg::jobDone()
{
    if (errors.empty()) {
        emit signalMessage(tr("The project has no issue!"));
        return;
    }
    // Replaces the last progress text with an empty one before the table appears.
    emit signalMessage(QString());
    ui.tableView->show();
    model->updateData(errors);
    ui.copyBtn->show();
}

void DPAVerifyDlg::on_copyBtn_clicked()
{
    QApplication::clipboard()->setText(model->getStatsText());
    emit signalMessage(tr("The summary text is coppied into clipboard"));
    // Clears the notice after two seconds. Passing the dialog as context cancels the call if the
    // dialog is destroyed sooner.
    QTimer::singleShot(2000, this, [this] { emit signalMessage(QString()); });
}
