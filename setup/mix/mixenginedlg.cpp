/*
 * Lets the user name a combination of engines, pick its members from a list of available ones, and
 * store the result in configMng. A null config means a new combination, otherwise an existing one
 * is edited. Every change of the name, the members or the selection leads to setupUI, which
 * decides whether the create button is enabled and clears the last error. Storing happens only in
 * on_createBtn_clicked, which checks the input, builds a separate Config and swaps it in.
 */
#include "setup/mix/mixenginedlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "setup/mix/mixenginewidget.h"
#include "tourui/model/tourenginemodel.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

using quorvel::Config;
using quorvel::configMng;

// The existing name and members are loaded before the signals are connected, so setupUI is called
// once by hand at the end to set the first button state.
MixEngineDlg::MixEngineDlg(Config* config_, QWidget* parent)
    : MyDialog(parent, "combinedlg")
    , config(config_)
{
    setObjectName("MixEngineDlg");
    buildForm();
    languageChange();

    if (config) {
        ui.nameLineEdit->setText(QString::fromStdString(config->name));
        ui.mixEngineWidget->setup(config);
    }

    availableModel = new TourEngineModel(this, false);
    availableModel->updateConfigList(true);
    ui.availableEngineTableView->setModel(availableModel);
    const int widths[] = { 50, 50, 30, 200, 50 };
    for (int column = 0; column < 5; ++column) ui.availableEngineTableView->setColumnWidth(column, widths[column]);
    // Columns 0 to 2 are hidden, so column 3 is the first one the user sees.
    for (int column = 0; column < 3; ++column) ui.availableEngineTableView->setColumnHidden(column, true);

    connect(ui.mixEngineWidget, &MixEngineWidget::signalDataChanged, this, &MixEngineDlg::setupUI);
    connect(ui.nameLineEdit, &QLineEdit::textChanged, this, &MixEngineDlg::setupUI);
    // Connected after setModel, because the view's selection model is replaced when a model is
    // set.
    connect(ui.availableEngineTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MixEngineDlg::setupUI);
    connect(ui.availableEngineTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, availableModel,
            &TourEngineModel::sortTable);
    connect(this, &MixEngineDlg::signalShowErrorMsg, this, &MixEngineDlg::showErrorMsg);
    // Double-clicking adds that one engine at once, whatever else is selected. The row is used as
    // an index into configList, so the table rows and that list must stay in the same order.
    connect(ui.availableEngineTableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(availableModel->configList.size())) return;
        ui.mixEngineWidget->addEngineList({ availableModel->configList[static_cast<size_t>(row)] });
        setupUI();
    });
    connect(ui.copyEnginesBtn, &QToolButton::clicked, this, [this] { copySelectedEngines(); });
    connect(ui.clearEnginesBtn, &QToolButton::clicked, this, [this] {
        ui.mixEngineWidget->clear();
        setupUI();
    });
    connect(ui.createBtn, &QPushButton::clicked, this, &MixEngineDlg::on_createBtn_clicked);
    connect(ui.cancelBtn, &QPushButton::clicked, this, &MixEngineDlg::on_cancelBtn_clicked);

    // With a single engine available there is nothing to choose, so it is selected from the start.
    if (availableModel->rowCount() == 1) ui.availableEngineTableView->selectRow(0);
    ui.splitter->setSizes({ 200, 160 });
    setupUI();
}

void MixEngineDlg::buildForm()
{
    resize(690, 529);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout();
    ui.nameLabel = named<QLabel>(this, "nameLabel");
    ui.nameLineEdit = named<QLineEdit>(this, "nameLineEdit");
    ui.nameLineEdit->setMinimumWidth(200);
    ui.nameLineEdit->setClearButtonEnabled(true);
    // Keeps colon, dot, slash and backslash from being typed. The pattern also accepts an empty
    // name, which is why setupUI and the create handler test for that themselves.
    ui.nameLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("([^:./\\\\])*"), ui.nameLineEdit));
    nameRow->addWidget(ui.nameLabel);
    nameRow->addWidget(ui.nameLineEdit, 1);
    layout->addLayout(nameRow);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Horizontal);
    // The order of creation sets the panes: the first child of the splitter, the combination, goes
    // to the left, and the available engines go to the right.
    ui.mixEngineWidget = named<MixEngineWidget>(ui.splitter, "mixEngineWidget");
    ui.mixEngineWidget->setMinimumSize(100, 100);
    auto* right = new QWidget(ui.splitter);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QVBoxLayout();
    ui.copyEnginesBtn = named<QToolButton>(right, "copyEnginesBtn");
    ui.copyEnginesBtn->setIcon(IconLookup::icon(":/moveleft@2x.png"));
    ui.clearEnginesBtn = named<QToolButton>(right, "clearEnginesBtn");
    ui.clearEnginesBtn->setIcon(IconLookup::icon(":/moveright@2x.png"));
    buttons->addStretch();
    buttons->addWidget(ui.copyEnginesBtn);
    buttons->addWidget(ui.clearEnginesBtn);
    buttons->addStretch();
    rightLayout->addLayout(buttons);
    auto* listColumn = new QVBoxLayout();
    ui.avaiLabel = named<QLabel>(right, "avaiLabel");
    ui.availableEngineTableView = named<QTableView>(right, "availableEngineTableView");
    ui.availableEngineTableView->setDragEnabled(true);
    ui.availableEngineTableView->setDragDropMode(QAbstractItemView::DragOnly);
    ui.availableEngineTableView->setDefaultDropAction(Qt::CopyAction);
    ui.availableEngineTableView->setAlternatingRowColors(true);
    ui.availableEngineTableView->setSelectionMode(QAbstractItemView::MultiSelection);
    ui.availableEngineTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.availableEngineTableView->horizontalHeader()->setStretchLastSection(true);
    // The view's own sorting stays off, but the header is still clickable and shows an indicator.
    // The constructor passes the indicator's changes to the model's sortTable, so the model does
    // the sorting.
    ui.availableEngineTableView->setSortingEnabled(false);
    ui.availableEngineTableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.availableEngineTableView->horizontalHeader()->setSectionsClickable(true);
    listColumn->addWidget(ui.avaiLabel);
    listColumn->addWidget(ui.availableEngineTableView);
    rightLayout->addLayout(listColumn);
    layout->addWidget(ui.splitter, 1);

    ui.infoLabel = named<QLabel>(this, "infoLabel");
    layout->addWidget(ui.infoLabel);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    ui.createBtn = named<QPushButton>(this, "createBtn");
    ui.createBtn->setDefault(true);
    ui.cancelBtn = named<QPushButton>(this, "cancelBtn");
    buttonRow->addWidget(ui.createBtn);
    buttonRow->addWidget(ui.cancelBtn);
    layout->addLayout(buttonRow);
}

// The title and the button text depend on config, so config must be set before this is called.
void MixEngineDlg::languageChange()
{
    setWindowTitle(config ? tr("Edit Engine Combination") : tr("Create A New Engine Combination"));
    ui.nameLabel->setText(tr("Name:"));
    ui.nameLineEdit->setPlaceholderText(tr("Name of the new combination"));
    ui.avaiLabel->setText(tr("Available engines:"));
    ui.createBtn->setText(config ? tr("Update") : tr("Create"));
    ui.cancelBtn->setText(tr("Cancel"));
    ui.mixEngineWidget->languageChange();
}

// Adds the selected engines to the combination, or all available ones when none is selected.
// Afterwards the selection is cleared, so a second press without a new selection adds the whole
// list.
void MixEngineDlg::copySelectedEngines()
{
    std::vector<Config*> chosen;
    // Asks for column 3 just to get one index per selected row; only the row number is used.
    const QModelIndexList rows = ui.availableEngineTableView->selectionModel()->selectedRows(3);
    if (rows.isEmpty()) {
        chosen = availableModel->configList;
    } else {
        for (const QModelIndex& index : rows) {
            if (index.row() < static_cast<int>(availableModel->configList.size())) {
                chosen.push_back(availableModel->configList[static_cast<size_t>(index.row())]);
            }
        }
    }
    ui.mixEngineWidget->addEngineList(chosen);
    ui.availableEngineTableView->clearSelection();
    availableModel->refresh();
    setupUI();
}

// An empty message clears the error line, so an error stays only until the next change in the
// dialog.
void MixEngineDlg::setupUI()
{
    ui.createBtn->setEnabled(!ui.nameLineEdit->text().trimmed().isEmpty() && ui.mixEngineWidget->isValid());
    emit signalShowErrorMsg(QString());
}

void MixEngineDlg::showErrorMsg(const QString& text)
{
    UiLib::showMsg(ui.infoLabel, text, MsgType::error);
}

// Checks first, then builds, stores and removes, in that order, so that any failure before the
// insert leaves the stored engines as they were. After an error the dialog stays open for
// correction.
void MixEngineDlg::on_createBtn_clicked(bool)
{
    emit signalShowErrorMsg(QString());
    const std::string name = ui.nameLineEdit->text().trimmed().toStdString();
    // The name is trimmed here as in setupUI, so blanks alone count as empty. At least two members
    // are required.
    const std::vector<quorvel::MixConfig> members = ui.mixEngineWidget->getCombinedConfigList();
    if (name.empty() || members.size() < 2) {
        emit signalShowErrorMsg(tr("Error: name should not be empty, number of engines should be more than 1"));
        return;
    }
    // The list's insert merges entries of one name: a name that another
    // engine has (in any letter case) would overwrite that engine.
    const std::string key = quorvel::ConfigMng::toKey(name);
    // Compares keys, not spellings. Changing only the letter case, say Duo to duo, still counts as
    // the combination's own name and is not reported as taken.
    const bool ownName = config && quorvel::ConfigMng::toKey(config->name) == key;
    if (!ownName && configMng.isNameExistent(name)) {
        emit signalShowErrorMsg(tr("Error: the name is taken by another engine"));
        return;
    }

    // A rebuilt combination keeps what this dialog does not show (its Elo,
    // logo, country, comment, colour), which the engine list lets the user set.
    auto* fresh = config ? new Config(*config) : new Config();
    fresh->protocol = quorvel::Protocol::mix;
    fresh->name = name;
    fresh->fullName = name;
    fresh->mixType = static_cast<quorvel::MixType>(ui.mixEngineWidget->getCombineType());
    fresh->engines = members;
    fresh->detailsPending = false;
    fresh->netEngine = false;
    // Only a new combination gets a random colour; an edited one keeps the colour it was copied
    // with.
    if (!config) fresh->createRandomColor();
    if (!fresh->isValid()) {
        delete fresh;
        emit signalShowErrorMsg(tr("Error: can't create new engine combination"));
        return;
    }
    // Copied before the insert, because storing under the same key can replace the entry that
    // config points to.
    const std::string oldName = config ? config->name : std::string();
    if (!configMng.insert(fresh, true)) return;
    // The old entry goes only once the new one is stored.
    if (config && !ownName) configMng.remove(oldName);
    // The old pointer may refer to a replaced or removed entry, so it is looked up again by name.
    config = configMng.get(name);
    configMng.save();
    accept();
    // Sent last, when the list has been changed and saved, so that receivers find the new state.
    CustomEventMng::doEmitCustomEvent(CustomEventType::engineListChanged, 0);
}

void MixEngineDlg::on_cancelBtn_clicked(bool)
{
    reject();
}
