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
    tableView->setModel(tableModel);
    // Set before anything is connected, so the rows keep their built order.
    tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);

    connect(tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                tableModel->sortVec(section, order == Qt::AscendingOrder);
                tableModel->doBeginResetModel();
                tableModel->doEndResetModel();
            });
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { selectionChanged(selected); });
    connect(idxSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        if (v >= 0 && v < 960) tableView->setCurrentIndex(tableModel->index(v, 1));
    });
    connect(randomCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (Settings::instance) Settings::instance->chess960_randomSelect = on;
        if (on) pickRandom();
        tableView->setEnabled(!on);
        idxSpinBox->setEnabled(!on);
    });

    const bool random = Settings::instance ? Settings::instance->chess960_randomSelect : true;
    {
        const QSignalBlocker blocker(randomCheckBox);
        randomCheckBox->setChecked(random);
    }
    tableModel->doBeginResetModel();
    tableModel->doEndResetModel();
    for (int c = 0; c < 5; c++) tableView->resizeColumnToContents(c);
    tableView->resizeRowsToContents();
    splitter->setSizes({300, 100});

    const int first = random ? std::rand() % 960 : (Settings::instance ? Settings::instance->chess960_lastSid : 0);
    if (first >= 0 && first < 960) tableView->setCurrentIndex(tableModel->index(first, 1));
    tableView->setEnabled(!random);
    idxSpinBox->setEnabled(!random);
    boardViewWidget->hideAllBtns();
}

Chess960PositionSelectorWidget::~Chess960PositionSelectorWidget()
{
    tableView->setModel(nullptr);
    delete tableModel;
}

void Chess960PositionSelectorWidget::buildForm()
{
    resize(554, 326);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");

    auto left = new QWidget(splitter);
    left->setObjectName("layoutWidget");
    tableView = new QTableView(left);
    tableView->setObjectName("tableView");
    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView->setAlternatingRowColors(true);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSortingEnabled(false);
    tableView->horizontalHeader()->setSortIndicatorShown(true);
    tableView->horizontalHeader()->setSectionsClickable(true);
    tableView->horizontalHeader()->setStretchLastSection(true);
    label = new QLabel(left);
    label->setObjectName("label");
    idxSpinBox = new QSpinBox(left);
    idxSpinBox->setObjectName("idxSpinBox");
    idxSpinBox->setRange(0, 959);
    idxSpinBox->setMinimumWidth(60);
    randomCheckBox = new QCheckBox(left);
    randomCheckBox->setObjectName("randomCheckBox");
    auto row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(idxSpinBox);
    row->addWidget(randomCheckBox);
    row->addStretch();
    auto leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tableView);
    leftLayout->addLayout(row);

    auto right = new QWidget(splitter);
    right->setObjectName("layoutWidget_2");
    boardViewWidget = new EmbededBoardViewWidget(right);
    boardViewWidget->setObjectName("boardViewWidget");
    boardViewWidget->setMinimumSize(200, 200);
    auto rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(boardViewWidget);

    auto whole = new QVBoxLayout(this);
    whole->setSpacing(0);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(splitter);
    languageChange();
    setWindowTitle(QString());
}

void Chess960PositionSelectorWidget::languageChange()
{
    label->setText(tr("SID:"));
    randomCheckBox->setText(tr("Random"));
}

void Chess960PositionSelectorWidget::pickRandom()
{
    tableView->setCurrentIndex(tableModel->index(std::rand() % 960, 1));
}

void Chess960PositionSelectorWidget::selectionChanged(const QItemSelection& selected)
{
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty()) return;
    const int r = indexes.first().row();
    if (r < 0 || r > 959 || r >= tableModel->rowCount()) return;
    const auto& record = tableModel->rows[size_t(r)];
    previewBoard.newGame(record.fen);
    boardViewWidget->showBoard(&previewBoard, 0);
    chosenFen = QString::fromStdString(record.fen);
    {
        const QSignalBlocker blocker(idxSpinBox);
        idxSpinBox->setValue(record.number);
    }
    emit signalDataChanged();
}

QString Chess960PositionSelectorWidget::selectedFenString()
{
    if (Settings::instance) {
        Settings::instance->chess960_lastSid = idxSpinBox->value();
        Settings::instance->save();
    }
    return chosenFen;
}

void Chess960PositionSelectorWidget::selectPosIdx(int i)
{
    if (i >= 0 && i <= 959) tableView->setCurrentIndex(tableModel->index(i, 1));
}

void Chess960PositionSelectorWidget::updateUI()
{
    const bool random = Settings::instance ? Settings::instance->chess960_randomSelect : true;
    tableView->setEnabled(!random);
    idxSpinBox->setEnabled(!random);
}

void Chess960PositionSelectorWidget::sortAndResizeResultTable()
{
    const QHeaderView* header = tableView->horizontalHeader();
    tableModel->sortVec(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
    tableModel->doBeginResetModel();
    tableModel->doEndResetModel();
}
