/*
 * Edits a combination through a type box, a member table and two notes below it. Edits, drops,
 * moves and type changes end in saveDataChanged(), which copies the model's members into the bound
 * Config, stores it if valid, refreshes the display and signals the owner. addEngineList() and
 * clear() change only the model and the display. With no Config bound, the owner fetches the
 * result with getCombinedConfigList(). Box indexes are cast to MixType and back, so the items must
 * stay in enum order.
 */
#include "setup/mix/mixenginewidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/configs/configmng.h"
#include "setup/mix/mixenginetablemodel.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

using quorvel::MixType;

MixEngineWidget::MixEngineWidget(QWidget* parent)
    : QWidget(parent)
{
    buildForm();
    // Runs before the model exists, which is why languageChange() tests model before it refreshes.
    languageChange();

    model = new MixEngineTableModel();
    ui.tableView->setModel(model);
    // The widths for columns 1 and 2 can be set because a new model starts with four columns.
    ui.tableView->setColumnWidth(0, 160);
    ui.tableView->setColumnWidth(1, 50);
    ui.tableView->setColumnWidth(2, 50);

    connect(model, &MixEngineTableModel::signalDataChanged, this, &MixEngineWidget::saveDataChanged);
    // Must follow setModel(), which creates the selection model.
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MixEngineWidget::setupUI);
    connect(ui.typeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        model->setType(static_cast<MixType>(index));
        if (config && config->protocol == quorvel::Protocol::mix) config->mixType = static_cast<MixType>(index);
        saveDataChanged();
    });
    connect(ui.upBtn, &QToolButton::clicked, this, [this] { moveSelection(true); });
    connect(ui.downBtn, &QToolButton::clicked, this, [this] { moveSelection(false); });

    // The box took index 0 while it was being filled, before the connection above existed, so the
    // model is given the type by hand.
    model->setType(static_cast<MixType>(ui.typeComboBox->currentIndex()));
    setupUI();
}

void MixEngineWidget::buildForm()
{
    resize(308, 291);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    ui.typeComboBox = named<QComboBox>(this, "typeComboBox");
    ui.typeComboBox->setMinimumWidth(120);
    // Only placeholders: languageChange() sets the texts by index and needs the items to be there.
    for (int i = 0; i < quorvel::mixTypeCount; ++i) ui.typeComboBox->addItem(QString());
    ui.upBtn = named<QToolButton>(this, "upBtn");
    ui.upBtn->setIcon(IconLookup::icon(":/up@2x.png"));
    ui.downBtn = named<QToolButton>(this, "downBtn");
    ui.downBtn->setIcon(IconLookup::icon(":/down@2x.png"));
    row->addWidget(ui.typeComboBox);
    row->addStretch();
    row->addWidget(ui.upBtn);
    row->addWidget(ui.downBtn);
    layout->addLayout(row);
    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setDragEnabled(true);
    ui.tableView->setDragDropMode(QAbstractItemView::DragDrop);
    ui.tableView->setDefaultDropAction(Qt::CopyAction);
    ui.tableView->setAcceptDrops(true);
    ui.tableView->setAlternatingRowColors(true);
    // Each click toggles a row, so several can be picked without a modifier key.
    ui.tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.errorLabel = named<QLabel>(this, "errorLabel");
    ui.errorLabel->setStyleSheet("color:red");
    layout->addWidget(ui.infoLabel);
    layout->addWidget(ui.errorLabel);
}

void MixEngineWidget::languageChange()
{
    for (int i = 0; i < quorvel::mixTypeCount; ++i) ui.typeComboBox->setItemText(i, tr(quorvel::mixTypeLabels[i]));
    // The type's note below the table.
    if (model) setupUI();
}

MixEngineWidget::~MixEngineWidget()
{
    // The model has no parent and is deleted here, while the view, a child widget, is destroyed
    // later by QWidget. Detaching first keeps the view from holding a deleted model.
    ui.tableView->setModel(nullptr);
    delete model;
}

// Binds a Config without owning it. Null or another protocol is remembered too, but leaves the
// shown members and type as they were, and later edits are then not written to it.
void MixEngineWidget::setup(quorvel::Config* config_)
{
    config = config_;
    if (!config || config->protocol != quorvel::Protocol::mix) return;
    {
        QSignalBlocker tableBlocker(ui.tableView);
        // Without this, setting the index would run the type handler, which saves the Config that
        // is just being loaded. The type is therefore passed to the model by hand below.
        QSignalBlocker typeBlocker(ui.typeComboBox);
        model->members = config->engines;
        ui.typeComboBox->setCurrentIndex(static_cast<int>(config->mixType));
        model->setType(config->mixType);
        setupUI();
    }
    model->reset();
}

void MixEngineWidget::addEngineList(const std::vector<quorvel::Config*>& configs)
{
    model->addEngineList(configs);
    setupUI();
}

// With no selection the whole list goes, otherwise only the selected engines.
void MixEngineWidget::clear()
{
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        model->members.clear();
    } else {
        std::vector<std::string> names;
        // The names are collected first because an index reads by row number. With rows 0 and 1 of
        // A B C selected, removing A would make row 1 read C.
        for (const QModelIndex& index : rows) names.push_back(index.data().toString().toStdString());
        for (const std::string& name : names) model->remove(name);
        ui.tableView->clearSelection();
    }
    model->reset();
    setupUI();
}

bool MixEngineWidget::isValid() const
{
    const int type = ui.typeComboBox->currentIndex();
    // Types 5 and 6 need three engines, the others two. setupUI() repeats these limits for its
    // messages, so both must change together.
    const size_t needed = (type == 5 || type == 6) ? 3 : 2;
    if (model->members.size() < needed) return false;
    if (type <= 2) {
        return std::all_of(model->members.begin(), model->members.end(), [type](const quorvel::MixConfig& m) {
            return m.isValid(static_cast<MixType>(type));
        });
    }
    return true;
}

int MixEngineWidget::getCombineType() const
{
    return ui.typeComboBox->currentIndex();
}

std::vector<quorvel::MixConfig> MixEngineWidget::getCombinedConfigList() const
{
    return model->members;
}

void MixEngineWidget::moveSelection(bool up)
{
    QModelIndexList rows = ui.tableView->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) return;
    // The selection may come in the order of clicking, but moveSelectedMatchRecords() needs
    // ascending rows.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    ui.tableView->blockSignals(true);
    if (model->moveSelectedMatchRecords(rows, up)) {
        // The move does not notify the view. This reset also drops the selection, so the loop
        // below selects the rows at their new places and a repeated click moves the same engines
        // on.
        model->reset();
        ui.tableView->clearSelection();
        const int count = model->rowCount();
        for (const QModelIndex& index : rows) {
            const int target = index.row() + (up ? -1 : 1);
            // A row moved beyond either end has no new place and is left unselected.
            if (target < 0 || target >= count) continue;
            ui.tableView->selectionModel()->select(model->index(target, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    ui.tableView->blockSignals(false);
    saveDataChanged();
}

void MixEngineWidget::saveDataChanged()
{
    if (config && config->protocol == quorvel::Protocol::mix) {
        // The bound Config receives the members even when they are not valid yet; only storing and
        // saving wait for isValid().
        config->engines = model->members;
        if (config->isValid()) {
            quorvel::configMng.update(config, false);
            quorvel::configMng.save();
        }
    }
    setupUI();
    emit signalDataChanged();
}

void MixEngineWidget::setupUI()
{
    const bool selected = ui.tableView->selectionModel() && ui.tableView->selectionModel()->hasSelection();
    ui.upBtn->setEnabled(selected);
    ui.downBtn->setEnabled(selected);
    const int type = ui.typeComboBox->currentIndex();
    ui.tableView->setColumnHidden(1, type >= 7);
    ui.tableView->setColumnHidden(2, type >= 7);

    QString info;
    if (type == 0) info = tr("Score in centipawn");
    if (type == 1) info = tr("One move = two plies");

    QString error;
    const size_t count = model->members.size();
    // An empty list shows no error, although isValid() refuses it.
    if (count > 0) {
        if (type == 5 || type == 6) {
            if (count <= 2) error = tr("Engine total must be from 3");
        } else if (count == 1) {
            error = tr("Engine total must be from 2");
        }
        // The range check runs only when the count is right, so one message shows at a time.
        if (error.isEmpty() && type <= 2) {
            for (const quorvel::MixConfig& member : model->members) {
                if (!member.isValid(static_cast<MixType>(type))) {
                    error = tr("Range (from, to) must be set");
                    break;
                }
            }
        }
    }
    ui.infoLabel->setText(info);
    ui.infoLabel->setVisible(!info.isEmpty());
    ui.errorLabel->setText(error);
    ui.errorLabel->setVisible(!error.isEmpty());
}
