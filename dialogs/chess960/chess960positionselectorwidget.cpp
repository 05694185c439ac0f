/*
 * Lets the user choose a start position from a table, by number or at random, and previews it on a
 * board. The ways of choosing all end in setCurrentIndex on the table; the selection signal then
 * runs selectionChanged, which updates the preview, chosenFen and the number box and tells
 * listeners. Signal blockers keep the number box and the random box from starting that path again
 * when code sets them. The random choice and the last number live in Settings, which may be null;
 * random is then taken as on.
 */
#include "dialogs/chess960/chess960positionselectorwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdlib>

#include "dialogs/chess960/chess960positiontablemodel.h"
#include "panels/boardview/boardviews.h"
#include "uikit/settings/settings.h"

Chess960PositionSelectorWidget::Chess960PositionSelectorWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white)
{
    buildForm();
    tableModel = new Chess960PositionTableModel(nullptr);
    ui.tableView->setModel(tableModel);
    // Set before anything is connected, so the rows keep their built order.
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);

    // The choice is held as a FEN and a number, not as a row, so a new row order does not alter
    // it. The reset pair makes the view read the rows again.
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                tableModel->sortVec(section, order == Qt::AscendingOrder);
                tableModel->doBeginResetModel();
                tableModel->doEndResetModel();
            });
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { selectionChanged(selected); });
    connect(ui.idxSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        // The box names a start position, wherever a sort has put its row.
        if (v < 0 || v >= 960) return;
        // A linear search, since after a sort the row no longer tells the number: with the FEN
        // column sorted, number 518 may sit in any row.
        for (size_t r = 0; r < tableModel->rows.size(); r++) {
            if (tableModel->rows[r].number != v) continue;
            ui.tableView->setCurrentIndex(tableModel->index(int(r), 1));
            return;
        }
    });
    // Turning random on picks a position at once and locks the table and the number box; turning
    // it off unlocks them and keeps the present position.
    connect(ui.randomCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (Settings::instance) Settings::instance->chess960_randomSelect = on;
        if (on) pickRandom();
        ui.tableView->setEnabled(!on);
        ui.idxSpinBox->setEnabled(!on);
    });

    const bool random = Settings::instance ? Settings::instance->chess960_randomSelect : true;
    {
        // Without the blocker, ticking the box here would write the setting back and pick a random
        // row before the first selection below.
        const QSignalBlocker blocker(ui.randomCheckBox);
        ui.randomCheckBox->setChecked(random);
    }
    tableModel->doBeginResetModel();
    tableModel->doEndResetModel();
    for (int c = 0; c < 5; c++) ui.tableView->resizeColumnToContents(c);
    ui.tableView->resizeRowsToContents();
    // The sizes act as a ratio, so the table side gets about three times the width of the preview,
    // as far as minimum sizes allow.
    ui.splitter->setSizes({300, 100});

    const int first = random ? std::rand() % 960 : (Settings::instance ? Settings::instance->chess960_lastSid : 0);
    // Comes after the connections, so the first selection fills the preview, chosenFen and the
    // number box. A stored number outside 0 to 959 selects nothing and leaves chosenFen empty.
    if (first >= 0 && first < 960) ui.tableView->setCurrentIndex(tableModel->index(first, 1));
    ui.tableView->setEnabled(!random);
    ui.idxSpinBox->setEnabled(!random);
    ui.boardViewWidget->hideAllBtns();
}

Chess960PositionSelectorWidget::~Chess960PositionSelectorWidget()
{
    // The model has no parent and is deleted here, while the table is a child widget that is
    // destroyed later. Detaching it first keeps the view from holding a model that is gone.
    ui.tableView->setModel(nullptr);
    delete tableModel;
}

void Chess960PositionSelectorWidget::buildForm()
{
    resize(554, 326);
    ui.splitter = new QSplitter(Qt::Horizontal, this);
    ui.splitter->setObjectName("splitter");

    auto left = new QWidget(ui.splitter);
    left->setObjectName("layoutWidget");
    ui.tableView = new QTableView(left);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting is driven by the header's signal, connected in the constructor, which calls sortVec.
    // With this on, the view would call the model's own sort instead.
    ui.tableView->setSortingEnabled(false);
    ui.tableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.tableView->horizontalHeader()->setSectionsClickable(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.label = new QLabel(left);
    ui.label->setObjectName("label");
    ui.idxSpinBox = new QSpinBox(left);
    ui.idxSpinBox->setObjectName("idxSpinBox");
    ui.idxSpinBox->setRange(0, 959);
    ui.idxSpinBox->setMinimumWidth(60);
    ui.randomCheckBox = new QCheckBox(left);
    ui.randomCheckBox->setObjectName("randomCheckBox");
    auto row = new QHBoxLayout;
    row->addWidget(ui.label);
    row->addWidget(ui.idxSpinBox);
    row->addWidget(ui.randomCheckBox);
    row->addStretch();
    auto leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(ui.tableView);
    leftLayout->addLayout(row);

    auto right = new QWidget(ui.splitter);
    right->setObjectName("layoutWidget_2");
    ui.boardViewWidget = new EmbededBoardViewWidget(right);
    ui.boardViewWidget->setObjectName("boardViewWidget");
    ui.boardViewWidget->setMinimumSize(200, 200);
    auto rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(ui.boardViewWidget);

    auto whole = new QVBoxLayout(this);
    whole->setSpacing(0);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(ui.splitter);
    languageChange();
    setWindowTitle(QString());
}

void Chess960PositionSelectorWidget::languageChange()
{
    ui.label->setText(tr("SID:"));
    ui.randomCheckBox->setText(tr("Random"));
}

// Every row is a different position, so a random row serves in whatever order the table is sorted.
void Chess960PositionSelectorWidget::pickRandom()
{
    ui.tableView->setCurrentIndex(tableModel->index(std::rand() % 960, 1));
}

// Receives just the newly selected cells. A change that only deselects gives an empty list and
// leaves the previous choice in place. Rows are selected whole, so the first cell is enough to
// find the row.
void Chess960PositionSelectorWidget::selectionChanged(const QItemSelection& selected)
{
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty()) return;
    const int r = indexes.first().row();
    if (r < 0 || r > 959 || r >= tableModel->rowCount()) return;
    const auto& record = tableModel->rows[size_t(r)];
    previewBoard.newGame(record.fen);
    // The view is given the board's address, so the board is a member and not a local of this
    // method.
    ui.boardViewWidget->showBoard(&previewBoard, 0);
    chosenFen = QString::fromStdString(record.fen);
    {
        // The number box would otherwise report the new value and search the table for the row
        // that was just selected.
        const QSignalBlocker blocker(ui.idxSpinBox);
        ui.idxSpinBox->setValue(record.number);
    }
    emit signalDataChanged();
}

QString Chess960PositionSelectorWidget::selectedFenString()
{
    if (Settings::instance) {
        // The box follows the selection, so its value is the number of the chosen position, not
        // its row.
        Settings::instance->chess960_lastSid = ui.idxSpinBox->value();
        Settings::instance->save();
    }
    return chosenFen;
}

void Chess960PositionSelectorWidget::selectPosIdx(int i)
{
    if (i >= 0 && i <= 959) ui.tableView->setCurrentIndex(tableModel->index(i, 1));
}

void Chess960PositionSelectorWidget::updateUI()
{
    const bool random = Settings::instance ? Settings::instance->chess960_randomSelect : true;
    ui.tableView->setEnabled(!random);
    ui.idxSpinBox->setEnabled(!random);
}

// Applies the header's present column and direction again, then resets the model so the view shows
// the result.
void Chess960PositionSelectorWidget::sortAndResizeResultTable()
{
    const QHeaderView* header = ui.tableView->horizontalHeader();
    tableModel->sortVec(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
    tableModel->doBeginResetModel();
    tableModel->doEndResetModel();
}
