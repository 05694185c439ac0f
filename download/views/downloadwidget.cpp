/*
 * Shows the download items of one purpose and edits the folder and auto-add settings that belong
 * to it. The purpose is held in the model, and read() and save() use it to pick the settings.
 * Sorting, a new purpose, a language change and refreshTable() all end in
 * sortAndResizeMoveStatsTable(), which reorders the manager's list, refreshes the model and
 * rebuilds the status widgets.
 */
#include "download/views/downloadwidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "download/core/downloadmng.h"
#include "download/views/downloaditemwidget.h"
#include "download/views/downloadtablemodel.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

DownloadWidget::DownloadWidget(QWidget* parent) : TheWidgetDialog(false, parent, "downloaddlg")
{
    buildForm();
    // Created before the handlers are connected, because save() and the sort handler get the
    // purpose from it.
    model = new DownloadTableModel(this);
    ui.tableView->setModel(model);
    setupBrowerBtn(ui.browserBtn, ui.saveFolderLineEdit, QString(), QString(), QFileDialog::Directory,
                   QFileDialog::AcceptOpen);
    // Both fields are stored on every change, so there is no separate step to apply them.
    connect(ui.saveFolderLineEdit, &QLineEdit::textChanged, this, [this]() {
        save();
        setupUI();
    });
    connect(ui.autoAddCheckBox, &QCheckBox::toggled, this, [this]() {
        save();
        setupUI();
    });
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this]() { sortAndResizeMoveStatsTable(purpose()); });
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    languageChange();
    showInfo(QString(), false);
}

DownloadWidget::~DownloadWidget() = default;

void DownloadWidget::buildForm()
{
    setObjectName("DownloadWidget");
    resize(454, 310);
    setMinimumWidth(160);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Makes the header clickable and shows the sort mark; the manager's list is reordered by the
    // handler connected in the constructor.
    ui.tableView->setSortingEnabled(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(ui.tableView, 1);
    ui.infoLabel = new QLabel(this);
    ui.infoLabel->setObjectName("infoLabel");
    ui.infoLabel->setWordWrap(true);
    ui.infoLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    ui.infoLabel->setOpenExternalLinks(true);
    column->addWidget(ui.infoLabel);
    auto* form = new QFormLayout;
    ui.saveLabel = new QLabel(this);
    auto* row = new QHBoxLayout;
    ui.saveFolderLineEdit = new QLineEdit(this);
    ui.saveFolderLineEdit->setObjectName("saveFolderLineEdit");
    ui.saveFolderLineEdit->setMinimumWidth(240);
    ui.browserBtn = new QPushButton(this);
    ui.browserBtn->setObjectName("browserBtn");
    row->addWidget(ui.saveFolderLineEdit, 1);
    row->addWidget(ui.browserBtn);
    form->addRow(ui.saveLabel, row);
    ui.autoAddCheckBox = new QCheckBox(this);
    ui.autoAddCheckBox->setObjectName("autoAddCheckBox");
    form->addRow(QString(), ui.autoAddCheckBox);
    column->addLayout(form);
}

void DownloadWidget::languageChange()
{
    ui.saveLabel->setText(tr("Save to folder:"));
    ui.browserBtn->setText(tr("Browser..."));
    ui.autoAddCheckBox->setText(tr("Auto add after downloading"));
    refreshTable();
}

// The model's number is the only copy of the purpose, so rows and settings cannot disagree about
// it.
DownloadPurpose DownloadWidget::purpose() const
{
    return DownloadPurpose(model->purpose);
}

// The model gets the new purpose first, because read() chooses its settings by it. setupUI()
// follows read() since it judges the folder text just loaded.
void DownloadWidget::setPurpose(DownloadPurpose purpose)
{
    model->purpose = int(purpose);
    model->refresh();
    const bool engines = purpose == DownloadPurpose::engine;
    // Columns 1 and 2, version and Elo, are shown for engines only.
    ui.tableView->setColumnHidden(1, !engines);
    ui.tableView->setColumnHidden(2, !engines);
    read();
    setupUI();
    sortAndResizeMoveStatsTable(purpose);
}

// Without settings, or for a purpose that has none here, the folder is empty and the box unticked.
void DownloadWidget::read()
{
    Settings* settings = Settings::instance;
    QString folder;
    bool autoAdd = false;
    if (settings) {
        switch (purpose()) {
        case DownloadPurpose::engine:
            folder = settings->dl_path_engine;
            autoAdd = settings->dl_autoAddEngine;
            break;
        case DownloadPurpose::database:
            folder = settings->dl_path_db;
            autoAdd = settings->dl_autoAddDb;
            break;
        case DownloadPurpose::book:
            folder = settings->dl_path_book;
            autoAdd = settings->dl_autoAddBook;
            break;
        default:
            break;
        }
    }
    // The folder text first: the box's toggle writes both back.
    const QSignalBlocker blockEdit(ui.saveFolderLineEdit);
    // The blockers last until the method returns. Without them, setting the folder would run
    // save() while the box still shows the previous purpose's tick, and store that tick under the
    // new purpose. As the handlers stay silent, the caller has to run setupUI() itself.
    const QSignalBlocker blockBox(ui.autoAddCheckBox);
    ui.saveFolderLineEdit->setText(folder);
    ui.autoAddCheckBox->setChecked(autoAdd);
}

// Writes both fields under the current purpose, so the form must already show that purpose's
// values.
void DownloadWidget::save()
{
    Settings* settings = Settings::instance;
    if (!settings) return;
    const QString folder = ui.saveFolderLineEdit->text();
    const bool autoAdd = ui.autoAddCheckBox->isChecked();
    switch (purpose()) {
    case DownloadPurpose::engine:
        settings->dl_path_engine = folder;
        settings->dl_autoAddEngine = autoAdd;
        break;
    case DownloadPurpose::database:
        settings->dl_path_db = folder;
        settings->dl_autoAddDb = autoAdd;
        break;
    case DownloadPurpose::book:
        settings->dl_path_book = folder;
        settings->dl_autoAddBook = autoAdd;
        break;
    default:
        break;
    }
    settings->save();
}

void DownloadWidget::setupUI()
{
    // An empty folder is marked with the error style; any other text removes the mark without
    // checking that the folder exists.
    ui.saveFolderLineEdit->setStyleSheet(ui.saveFolderLineEdit->text().isEmpty() ? errorStyleSheetString : QString());
}

void DownloadWidget::showInfo(const QString& text, bool isError)
{
    ui.infoLabel->setText(text);
    ui.infoLabel->setVisible(!text.isEmpty());
    ui.infoLabel->setStyleSheet(isError ? "QLabel{color:red;}" : "QLabel{color:black;}");
}

// Reads the row count from the model, so it must run after a refresh. It also replaces whatever
// text the info label showed before.
void DownloadWidget::showListState()
{
    const bool empty = model->rowCount() == 0;
    ui.tableView->setVisible(!empty);
    const QString site = Settings::instance ? Settings::instance->dl_site : QString();
    if (empty && site.isEmpty())
        showInfo(tr("No download list is configured. Set the address of a download host (https) under the key "
                    "\"dl/site\" in QuorvelGUI.ini, then click \"Update all lists\"."),
                 false);
    else if (empty)
        showInfo(tr("The download list has no items here. Click \"Update all lists\"."), false);
    else
        showInfo(QString(), false);
}

// The purpose passed should be the model's own: the widgets are built from the list of this
// argument, while the rows come from the model.
void DownloadWidget::sortAndResizeMoveStatsTable(DownloadPurpose purpose)
{
    QHeaderView* header = ui.tableView->horizontalHeader();
    if (DownloadMng::instance)
        DownloadMng::instance->sort(purpose, header->sortIndicatorSection(),
                                    header->sortIndicatorOrder() == Qt::AscendingOrder);
    // Refreshed after sorting and before the widgets are set, since the refresh drops the cells'
    // widgets and each new one must land on its item's final row.
    model->refresh();
    if (DownloadMng::instance) {
        const QList<DownloadItem*> items = DownloadMng::instance->lists.value(int(purpose));
        for (int row = 0; row < items.size(); row++) {
            DownloadItem* item = items.at(row);
            // An item points to one status widget at a time, so the old one goes before the
            // pointer is replaced. On the first pass the pointer may be null, which delete
            // accepts.
            delete item->widget;
            auto* widget = new DownloadItemWidget(item);
            item->widget = widget;
            widget->setupUI();
            // The view takes ownership of the widget. Column 6 is the status column, for which the
            // model returns no text.
            ui.tableView->setIndexWidget(model->index(row, 6), widget);
        }
    }
    // Columns 0 to 5 are fitted to their content; the last one stretches over the remaining width.
    for (int column = 0; column < 6; column++) ui.tableView->resizeColumnToContents(column);
    ui.tableView->resizeRowsToContents();
    showListState();
}

void DownloadWidget::refreshTable()
{
    // Allows a call before the constructor has created the model.
    if (!model) return;
    // A reset drops the status cells: they are built again at once.
    sortAndResizeMoveStatsTable(purpose());
}
