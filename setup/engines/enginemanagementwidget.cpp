/*
 * Runs the engine page: a table of engines above an editor for the selected engine's options and a
 * strip of overall options. Every per-engine action starts from selectedRow(), which
 * model->getConfig turns into a Config pointer, so a row number is only good until the rows are
 * next rebuilt. Removing and duplicating change configMng, save it, then call refresh() to rebuild
 * the rows and updateUi() to redo the buttons and the count. Application events reach
 * onCustomEvent and lead to the same two calls. The form has to exist before the model is
 * attached, and the model before updateUi() runs.
 */
#include "setup/engines/enginemanagementwidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/addenginedialog.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "setup/engines/duplicateenginedlg.h"
#include "setup/engines/engineconfigurationtablemodel.h"
#include "setup/engines/engineoptionwidget.h"
#include "setup/engines/engineoveraloptionwidget.h"
#include "setup/engines/updateallenginedlg.h"
#include "setup/game/setuplogodlg.h"
#include "setup/mix/mixenginedlg.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

using quorvel::Config;
using quorvel::configMng;


EngineManagementWidget::EngineManagementWidget(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    setWindowIcon(IconLookup::icon(":/engine@2x.png"));
    buildForm();
    // Runs before the model exists; languageChange tests model for that reason and leaves the
    // count label to the updateUi call further down.
    languageChange();

    delegate = new EngineConfigurationDelegate(this);
    model = new EngineConfigurationTableModel(delegate, this);
    ui.m_engineTableView->setModel(model);
    // Only the protocol column gets this delegate; the other columns keep the view's default
    // editors.
    ui.m_engineTableView->setItemDelegateForColumn(EngineConfigurationTableModel::protocol, delegate);
    // The list opens in the shared sort order; the indicator says which.
    {
        QSignalBlocker blocker(ui.m_engineTableView->horizontalHeader());
        ui.m_engineTableView->horizontalHeader()->setSortIndicator(EngineConfigurationTableModel::sortColumn,
                                                                   EngineConfigurationTableModel::sortOrder);
    }
    // Six widths cover name to command. The last column, workingFolder, has none because the
    // header stretches its last section.
    UiLib::setColumnWidths(ui.m_engineTableView, { 220, 55, 40, 50, 38, 160 });

    // Must follow setModel: the view creates its selection model there, and a connection made
    // earlier would hang on an object the view no longer uses.
    connect(ui.m_engineTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EngineManagementWidget::changeSelection);
    connect(ui.m_engineTableView, &QTableView::doubleClicked, model, &EngineConfigurationTableModel::doubleClick);
    connect(ui.m_addBtn, &QPushButton::clicked, this, &EngineManagementWidget::addEngine);
    // A lambda, because configureEngine is overloaded and clicked carries a bool: passed on as an
    // int, that bool would be taken for a row number.
    connect(ui.m_configureBtn, &QPushButton::clicked, this, [this] { configureEngine(); });
    connect(ui.m_removeBtn, &QPushButton::clicked, this, &EngineManagementWidget::removeEngine);
    connect(ui.duplicateBtn, &QToolButton::clicked, this, &EngineManagementWidget::duplicateEngine);
    connect(ui.logoBtn, &QToolButton::clicked, this, [this] {
        SetupLogoDlg dialog(this);
        prompts::runDialog(&dialog);
    });
    connect(ui.combineBtn, &QToolButton::clicked, this, &EngineManagementWidget::combineEngines);
    connect(ui.updateAllBtn, &QToolButton::clicked, this, &EngineManagementWidget::on_updateAllBtn_clicked);
    // The selection goes first, since sorting moves engines between rows. With row 2 selected, row
    // 2 could name another engine afterwards while the option editor still showed the old one.
    connect(ui.m_engineTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                ui.m_engineTableView->clearSelection();
                model->sortTable(section, order);
            });
    // The overall options belong to gameMng, so they are saved there and not with the engine list.
    connect(ui.engineOveralOptionWidget, &EngineOveralOptionWidget::signalDataChanged, this, [] { gameMng.save(); });

    ui.engineOveralOptionWidget->setup(&gameMng);
    // The splitter treats these as proportions: at a height of 500 the panes get about 200 and
    // 300, as far as their minimum sizes allow.
    ui.splitter->setSizes({ 40, 60 });
    updateUi();
    // Registered last, so that an event finds the model, the form and the connections in place.
    CustomEventMng::doConnect(this);
}

void EngineManagementWidget::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    ui.engineLabel = named<QLabel>(this, "engineLabel");
    ui.logoBtn = named<QToolButton>(this, "logoBtn");
    ui.logoBtn->setIcon(IconLookup::icon(":/logo@2x.png"));
    ui.m_addBtn = named<QPushButton>(this, "m_addBtn");
    ui.m_addBtn->setIcon(IconLookup::icon(":/plus@2x.png"));
    ui.m_removeBtn = named<QPushButton>(this, "m_removeBtn");
    ui.m_removeBtn->setIcon(IconLookup::icon(":/minus.png"));
    ui.m_removeBtn->setEnabled(false);
    ui.m_configureBtn = named<QPushButton>(this, "m_configureBtn");
    ui.m_configureBtn->setIcon(IconLookup::icon(":/fix.png"));
    ui.m_configureBtn->setEnabled(false);
    ui.combineBtn = named<QToolButton>(this, "combineBtn");
    ui.combineBtn->setIcon(IconLookup::icon(":/mix.png"));
    ui.duplicateBtn = named<QToolButton>(this, "duplicateBtn");
    ui.duplicateBtn->setIcon(IconLookup::icon(":/dup.png"));
    ui.updateAllBtn = named<QToolButton>(this, "updateAllBtn");
    ui.updateAllBtn->setObjectName("updateAllBtn");
    ui.updateAllBtn->setIcon(IconLookup::icon(":/all.png"));
    ui.m_engineCountLabel = named<QLabel>(this, "m_engineCountLabel");
    row->addWidget(ui.engineLabel);
    row->addStretch();
    formrows::add(row, {ui.logoBtn, ui.m_addBtn, ui.m_removeBtn, ui.m_configureBtn, ui.combineBtn, ui.duplicateBtn,
                        ui.updateAllBtn, ui.m_engineCountLabel});
    layout->addLayout(row);

    // Widgets created with the splitter as parent become its panes in order of creation, so the
    // table must come before the lower widget to stay on top.
    ui.splitter = named<QSplitter>(this, "splitter", Qt::Vertical);
    ui.m_engineTableView = named<QTableView>(ui.splitter, "m_engineTableView");
    ui.m_engineTableView->setMinimumSize(100, 100);
    ui.m_engineTableView->setAlternatingRowColors(true);
    // selectedRow() returns one row and the actions handle one engine; both lean on single
    // selection of whole rows.
    ui.m_engineTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.m_engineTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.m_engineTableView->setWordWrap(false);
    ui.m_engineTableView->horizontalHeader()->setStretchLastSection(true);
    ui.m_engineTableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.m_engineTableView->horizontalHeader()->setSectionsClickable(true);
    auto* lower = new QWidget(ui.splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    ui.m_engineOptionWidget = named<EngineOptionWidget>(lower, "m_engineOptionWidget");
    ui.m_engineOptionWidget->setMinimumSize(100, 100);
    ui.frame = named<QFrame>(lower, "frame");
    ui.frame->setFrameShape(QFrame::StyledPanel);
    ui.frame->setFrameShadow(QFrame::Raised);
    // No fixed least size: one below the row's own would cut its texts.
    auto* frameLayout = new QVBoxLayout(ui.frame);
    ui.engineOveralOptionWidget = named<EngineOveralOptionWidget>(ui.frame, "engineOveralOptionWidget");
    frameLayout->addWidget(ui.engineOveralOptionWidget);
    // The stretch factor hands spare height to the option editor, and the frame keeps the height
    // its content asks for.
    lowerLayout->addWidget(ui.m_engineOptionWidget, 1);
    lowerLayout->addWidget(ui.frame);
    layout->addWidget(ui.splitter, 1);
}

EngineManagementWidget::~EngineManagementWidget()
{
    // Events stop first, so none can ask for a refresh while the page is being taken apart.
    CustomEventMng::removeConnect(this);
    // The view lets go of the model before it is deleted. Deleting it here also takes it off this
    // widget's child list, so it is not deleted a second time.
    ui.m_engineTableView->setModel(nullptr);
    delete model;
}

void EngineManagementWidget::languageChange()
{
    setWindowTitle(tr("Engines"));
    ui.logoBtn->setToolTip(tr("Player logos"));
    ui.m_addBtn->setText(tr("Add"));
    ui.m_addBtn->setToolTip(tr("Add a new engine"));
    ui.m_removeBtn->setText(tr("Remove"));
    ui.m_removeBtn->setToolTip(tr("Remove selected engine(s)"));
    ui.m_configureBtn->setText(tr("Configure"));
    ui.m_configureBtn->setToolTip(tr("Configure selected engine(s)"));
    ui.combineBtn->setToolTip(tr("Combine some engines into a new one"));
    ui.duplicateBtn->setToolTip(tr("Duplicate selected engines"));
    ui.updateAllBtn->setToolTip(tr("Update all engines"));
    ui.m_engineTableView->setToolTip(tr("Double click to any column to quick edit, use above buttons to modify too"));
    // The count label is translated text with a number in it, so updateUi has to build it again in
    // the new language.
    if (model) updateUi();
}

// Gives -1 when nothing is selected. Callers pass that straight to model->getConfig and test the
// result for null.
int EngineManagementWidget::selectedRow() const
{
    const QModelIndexList rows = ui.m_engineTableView->selectionModel()->selectedRows(0);
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EngineManagementWidget::updateUi()
{
    const bool selected = ui.m_engineTableView->selectionModel()->hasSelection();
    ui.m_configureBtn->setEnabled(selected);
    ui.m_removeBtn->setEnabled(selected);
    ui.duplicateBtn->setEnabled(selected);
    // Counts the model's rows, which are the engines usable in the current variant, not everything
    // configMng holds.
    ui.engineLabel->setText(tr("Engines (%1):").arg(model->rowCount()));
    // A combination needs at least two engines: with one row the button is off, with two it is on.
    ui.combineBtn->setEnabled(model->rowCount() > 1);
}

// Resets the rows first and asks for the selection afterwards, so the Config shown comes from the
// new rows. The buttons and the count are not touched here; updateUi does that.
void EngineManagementWidget::refresh()
{
    model->onEnginesReset();
    ui.m_engineOptionWidget->updateWithEngine(model->getConfig(selectedRow()));
}

void EngineManagementWidget::changeSelection()
{
    ui.m_engineOptionWidget->updateWithEngine(model->getConfig(selectedRow()));
    updateUi();
}

void EngineManagementWidget::addEngine()
{
    openEngineDialog(nullptr);
}

void EngineManagementWidget::configureEngine()
{
    configureEngine(selectedRow());
}

void EngineManagementWidget::configureEngine(int row)
{
    Config* config = model->getConfig(row);
    if (row < 0 || !config) return;
    // A mix engine is edited in its own dialog; the general engine dialog handles the other
    // protocols.
    if (config->protocol == quorvel::Protocol::mix) {
        MixEngineDlg dlg(config, nullptr);
        dlg.exec();
        return;
    }
    openEngineDialog(config);
}

// A null config opens the dialog for a new engine, otherwise for the given one. The rows are
// rebuilt only when the dialog is accepted.
void EngineManagementWidget::openEngineDialog(Config* config)
{
    AddEngineDialog dialog(this, config, QString(), quorvel::Protocol::none, 0);
    if (prompts::runDialog(&dialog) == QDialog::Accepted) refresh();
}

// With the selection model's signals blocked, changeSelection does not run, so updateUi is called
// by hand to turn off the buttons that need a selection.
void EngineManagementWidget::clearSelectionQuietly()
{
    const QSignalBlocker blocker(ui.m_engineTableView->selectionModel());
    ui.m_engineTableView->clearSelection();
    updateUi();
}

void EngineManagementWidget::removeEngine()
{
    Config* config = model->getConfig(selectedRow());
    if (!config || !config->isValid()) return;
    // Copied because the question and the removal work by name, and config must not be used once
    // the entry has been removed.
    const std::string name = config->name;
    if (!prompts::question(this, tr("Warning"),
                           tr("Engine %1 will be deleted! Are you sure?").arg(QString::fromStdString(name)))) {
        return;
    }
    if (!configMng.remove(name)) return;
    configMng.save();
    refresh();
    updateUi();
    clearSelectionQuietly();
}

void EngineManagementWidget::duplicateEngine()
{
    Config* config = model->getConfig(selectedRow());
    if (!config) return;
    DuplicateEngineDlg dlg(config, this);
    // A cancelled dialog and an empty name both end here, before anything is allocated.
    if (dlg.exec() != QDialog::Accepted || dlg.getNewName().isEmpty()) return;
    auto* copy = new Config();
    *copy = *config;
    copy->name = dlg.getNewName().toStdString();
    // The assignment copied the source's fullName as well, so it is replaced together with the
    // name and the colour.
    copy->fullName = copy->name;
    copy->color = dlg.color;
    if (!configMng.insert(copy, true)) return;
    configMng.save();
    refresh();
    updateUi();
    clearSelectionQuietly();
}

void EngineManagementWidget::combineEngines()
{
    MixEngineDlg dlg(nullptr, nullptr);
    dlg.exec();
}

void EngineManagementWidget::on_updateAllBtn_clicked(bool)
{
    // The job replaces the option lists on its own thread: show none of
    // them meanwhile.
    ui.m_engineOptionWidget->updateWithEngine(nullptr);
    {
        // The inner block destroys the dialog before refresh reads the option lists again.
        UpdateAllEngineDlg dlg(this);
        dlg.exec();
    }
    refresh();
    updateUi();
}

void EngineManagementWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::engineListChanged:
    case CustomEventType::remoteEnginesChanged:
    case CustomEventType::networkConnectionChanged:
        refresh();
        updateUi();
        break;
    // Only the option editor is reloaded here; the rows and the selection stay as they are.
    case CustomEventType::remoteEngineAdded:
        ui.m_engineOptionWidget->updateWithEngine(model->getConfig(selectedRow()));
        break;
    default:
        break;
    }
}
