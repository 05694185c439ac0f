/*
 * Offers the net-engine configurations as a two-column table of name and instance count, and keeps
 * the stored choice in step with it. The rows are fixed when the model is built; setSelections()
 * lays the saved counts over them, and edits come in through setData() or selectAll(). Both edits
 * end in the model's own dataChanged() without arguments, on which the dialog writes the nonzero
 * rows to dpa::dpaRemotePlayerList, renews the total and emits its own signal. Sorting and loading
 * counts do not emit it, so neither writes to the stored list.
 */
#include "analysistree/remote/dparemoteselectordlg.h"

#include <algorithm>

#include <QColor>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysistree/tree/treemng.h"
#include "engine/configs/configmng.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

// The configurations are read once, here: one that appears later gets no row in this model. A
// count of 0 means not selected.
DPARemoteSelectorModel::DPARemoteSelectorModel(QObject* parent) : QAbstractTableModel(parent)
{
    for (const quorvel::Config* c : quorvel::configMng.configList(
             quorvel::chessVariant, {quorvel::ConfigSelection::uci, quorvel::ConfigSelection::netEngine})) {
        if (c && c->netEngine) rows.emplace_back(c->name, 0);
    }
}

void DPARemoteSelectorModel::setSelections(const std::vector<Entry>& list)
{
    for (Entry& row : rows) {
        // Names must match exactly. A row missing from the list falls back to 0 and a list entry
        // without a row is ignored: rows a and b with the list (b, 3) become a 0, b 3.
        auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.first == row.first; });
        row.second = it != list.end() ? std::max(0, it->second) : 0;
    }
    sortTable();
    refresh();
}

std::vector<DPARemoteSelectorModel::Entry> DPARemoteSelectorModel::getSelectedList() const
{
    std::vector<Entry> list;
    for (const Entry& row : rows) {
        if (row.second > 0) list.push_back(row);
    }
    return list;
}

// Counts engines, not instances: with counts 2, 0 and 3 this gives 2, while getInfoString() shows
// 5.
int DPARemoteSelectorModel::getSelectedCount() const
{
    return static_cast<int>(getSelectedList().size());
}

void DPARemoteSelectorModel::selectAll(bool on)
{
    // Switching on only lifts zeros, so counts 0 and 3 become 1 and 3; switching off clears them
    // all.
    for (Entry& row : rows) row.second = on ? std::max(row.second, 1) : 0;
    refresh();
    emit dataChanged();
}

QString DPARemoteSelectorModel::getInfoString() const
{
    int sum = 0;
    for (const Entry& row : rows) sum += row.second;
    return tr("#selected instances: %1").arg(sum);
}

// Either column sorts by name; what is kept for later sorts is the direction.
void DPARemoteSelectorModel::sortTable(int column, Qt::SortOrder o)
{
    if (column != 0 && column != 1) return;
    order = o;
    sortTable();
}

// Moves the rows without telling the views, so the caller has to follow with refresh(); until then
// an index may stand for another engine.
void DPARemoteSelectorModel::sortTable()
{
    auto lower = [](const std::string& s) { return QString::fromStdString(s).toLower(); };
    // Descending swaps the operands instead of negating the result, because std::sort needs equal
    // names to compare false both ways.
    std::sort(rows.begin(), rows.end(), [&](const Entry& a, const Entry& b) {
        return order == Qt::AscendingOrder ? lower(a.first) < lower(b.first) : lower(b.first) < lower(a.first);
    });
}

int DPARemoteSelectorModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int DPARemoteSelectorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant DPARemoteSelectorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows.size())) return QVariant();
    const Entry& row = rows[index.row()];
    // The edit role hands out the count as an int, for which Qt's default delegate opens a spin
    // box.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == 0 ? QVariant(QString::fromStdString(row.first)) : QVariant(row.second);
    if (role == Qt::ForegroundRole && row.second > 0) return QColor(0, 33, 0);
    return QVariant();
}

bool DPARemoteSelectorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 1 ||
        index.row() >= static_cast<int>(rows.size()))
        return false;
    // toInt() gives 0 for text that is no number, and negative values are raised to 0.
    rows[index.row()].second = std::max(0, value.toInt());
    // The class's own signal hides the inherited one, hence the qualified name. This one makes the
    // views repaint, from the name on because its colour depends on the count; the next one makes
    // the dialog store the choice.
    emit QAbstractTableModel::dataChanged(index.siblingAtColumn(0), index);
    emit dataChanged();
    return true;
}

QVariant DPARemoteSelectorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    return section == 0 ? tr("Name") : section == 1 ? tr("Concurrency") : QVariant();
}

Qt::ItemFlags DPARemoteSelectorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 1) return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// ---- dialog ----

DPARemoteSelectorDlg::DPARemoteSelectorDlg(QWidget* parent) : MyDialog(parent, QString())
{
    setObjectName(QStringLiteral("DPARemoteSelectorDlg"));
    buildForm();
    // Touches only the widgets made by buildForm(), so it can run before the model exists;
    // updateInfo() reads the model and cannot.
    languageChange();
    model = new DPARemoteSelectorModel(this);
    model->setSelections(dpa::dpaRemotePlayerList.get());
    ui.tableView->setModel(model);
    connect(model, &DPARemoteSelectorModel::dataChanged, this, [this] {
        dpa::dpaRemotePlayerList.set(model->getSelectedList());
        updateInfo();
        emit dataChanged();
    });
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                model->sortTable(column, order);
                model->refresh();
            });
    connect(ui.clearBtn, &QToolButton::clicked, this, &DPARemoteSelectorDlg::on_clearBtn_clicked);
    // Set after the connection, so that a change of the indicator sorts through the same handler
    // as a click on the header.
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // The header has sections to size only once the view has its model.
    ui.tableView->setColumnWidth(0, 200);
    updateInfo();
}

DPARemoteSelectorDlg::~DPARemoteSelectorDlg() = default;

void DPARemoteSelectorDlg::buildForm()
{
    resize(439, 506);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(9, 9, 9, 6);
    auto* top = new QHBoxLayout;
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.clearBtn = named<QToolButton>(this, "clearBtn");
    top->addWidget(ui.infoLabel);
    top->addWidget(ui.clearBtn);
    layout->addLayout(top);
    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.tableView->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(ui.tableView, 1);
    ui.label = named<QLabel>(this, "label");
    QFont italic = ui.label->font();
    italic.setItalic(true);
    ui.label->setFont(italic);
    ui.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.label);
    auto* buttons = formrows::buttons(this, QDialogButtonBox::Ok);
    layout->addWidget(buttons);
}

void DPARemoteSelectorDlg::languageChange()
{
    setWindowTitle(tr("Remote engines"));
    ui.clearBtn->setText(tr("clear"));
    ui.label->setText(tr("Select by setting concurrency\nMulti-engines could be selected"));
}

void DPARemoteSelectorDlg::updateInfo()
{
    ui.infoLabel->setText(model->getInfoString());
}

// Repeats the sort the header shows. With the indicator on neither column the order stays, but the
// views are still refreshed.
void DPARemoteSelectorDlg::sortAndResizeTable()
{
    const QHeaderView* header = ui.tableView->horizontalHeader();
    model->sortTable(header->sortIndicatorSection(), header->sortIndicatorOrder());
    model->refresh();
}

// The signal from selectAll() also empties the stored list and renews the total.
void DPARemoteSelectorDlg::on_clearBtn_clicked(bool)
{
    model->selectAll(false);
}

void DPARemoteSelectorDlg::on_allBtn_clicked(bool)
{
    model->selectAll(true);
}
