/*
 * Shows the journal rows in a table and lets the user load or delete the selected one. The table
 * model does the database work; the dialog turns the selection into a row number, passes it to the
 * model, and hands loaded content to its owner through signalLoadedData. Both buttons are enabled
 * only while a row is selected.
 */
#include "tools/journal/journaldlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "tools/journal/journaltablemodel.h"

JournalDlg::JournalDlg(QWidget* parent, const QString& path) : QDialog(parent)
{
    buildForm();
    model = new JournalTableModel(this, path);
    // Must come before the connection to selectionModel(), since setModel gives the view a new
    // selection model and a connection to an earlier one would be lost.
    ui.tableView->setModel(model);
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &JournalDlg::activeBtns);
    // A reset clears the selection without emitting selectionChanged, so the buttons would
    // otherwise stay enabled with nothing selected.
    connect(model, &QAbstractItemModel::modelReset, this, &JournalDlg::activeBtns);
    connect(ui.tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) loadRow(index.row());
    });
    connect(ui.loadBtn, &QToolButton::clicked, this, &JournalDlg::on_loadBtn_clicked);
    connect(ui.delBtn, &QToolButton::clicked, this, &JournalDlg::on_delBtn_clicked);
    const int widths[] = {50, 80, 170, 300};
    for (int i = 0; i < 4; ++i) ui.tableView->setColumnWidth(i, widths[i]);
    languageChange();
    activeBtns();
}

JournalDlg::~JournalDlg() = default;

void JournalDlg::buildForm()
{
    setObjectName("JournalDlg");
    resize(960, 340);
    auto layout = new QVBoxLayout(this);
    auto row = new QHBoxLayout;
    row->addStretch(1);
    ui.loadBtn = new QToolButton(this);
    ui.loadBtn->setObjectName("loadBtn");
    ui.delBtn = new QToolButton(this);
    ui.delBtn->setObjectName("delBtn");
    row->addWidget(ui.loadBtn);
    row->addWidget(ui.delBtn);
    layout->addLayout(row);
    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView);
}

void JournalDlg::languageChange()
{
    setWindowTitle(tr("Journal"));
    ui.loadBtn->setText(tr("load"));
    ui.delBtn->setText(tr("delete"));
}

int JournalDlg::firstSelectedRow() const
{
    const auto rows = ui.tableView->selectionModel()->selectedRows();
    // Single selection allows one row at most; -1 stands for none, and the callers test for it.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void JournalDlg::activeBtns()
{
    // The view has no selection model until a model is set, hence the null test.
    const bool selected = ui.tableView->selectionModel() && ui.tableView->selectionModel()->hasSelection();
    ui.loadBtn->setEnabled(selected);
    ui.delBtn->setEnabled(selected);
}

// Shared by the button and the double click. A row without content emits nothing, so receivers
// never get an empty text. The dialog does not close itself here.
void JournalDlg::loadRow(int row)
{
    const JournalRecord record = model->loadDataAtRow(row);
    if (!record.content.isEmpty()) emit signalLoadedData(record.content);
}

void JournalDlg::on_loadBtn_clicked(bool)
{
    const int row = firstSelectedRow();
    if (row >= 0) loadRow(row);
}

void JournalDlg::on_delBtn_clicked(bool)
{
    const int row = firstSelectedRow();
    if (row >= 0) model->delRow(row);
}
