/*
 * Shows the saved tournaments as a table and lets the user rename, keep, load, duplicate and
 * delete them. The model stores nothing: a cell is read from tourFileMng by its display row, and
 * edits go straight back to that list under the record's fileIdx. Because the list changes without
 * the view knowing, the dialog follows a change with a model reset and a new updateUI, either at
 * once or through refreshLater. Whether tourMng is playing and which file it has open decide what
 * can be loaded and how rows are coloured.
 */
#include "tourui/editor/tourneymngdlg.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "core/base/helpers.h"
#include "game/tour/tourtypes.h"
#include "game/tourmng/tourfilemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

// Positions here are the column numbers used in data, flags, setData, the delegate and the
// double-click handler. A new or moved column has to be changed in all of those, and in the count
// 9 in columnCount and headerData.
const char* const tourHeaders[] = {"ID",     "Type",  "Keep",    "#engines",    "#games",
                               "#played", "Timer", "Created", "Name/comment"};

// Compares file indices rather than rows, so the answer holds in whatever order the list is
// sorted.
bool isCurrent(const TourFileRecord& record)
{
    return record.valid && record.fileIdx == tourMng.fileIdx;
}

}  // namespace

// ---- TourneyMngModel ----

TourneyMngModel::TourneyMngModel(QObject* parent) : QAbstractItemModel(parent) {}

// Cells carry only row and column, with no pointer to a record, so an index says where a row
// stands now and not which tournament it is. hasIndex turns positions outside the table into an
// invalid index.
QModelIndex TourneyMngModel::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

// The table is flat: no cell has a parent.
QModelIndex TourneyMngModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int TourneyMngModel::rowCount(const QModelIndex&) const
{
    return tourFileMng.getRowCount();
}

int TourneyMngModel::columnCount(const QModelIndex&) const
{
    return 9;
}

// Fetches the record anew for each cell and role, so a repaint shows the list as it stands. A
// record that is not valid gives no text and an unticked Keep box.
QVariant TourneyMngModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model()) return QVariant();
    const TourFileRecord record = tourFileMng.getRow(index.row());
    switch (role) {
    case Qt::CheckStateRole:
        if (index.column() != 2) return QVariant();
        return record.valid && record.keep ? Qt::Checked : Qt::Unchecked;
    // Edit and display share one value, so the name editor opens with exactly the text shown in
    // column 8. Column 2 falls to the default because it shows a tick box and no text.
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (!record.valid) return QVariant();
        switch (index.column()) {
        // The ID is the file index counted from one: fileIdx 4 reads 5, wherever sorting puts the
        // row.
        case 0: return record.fileIdx + 1;
        case 1: return QString::fromStdString(tourType2String(record.type));
        case 3: return record.players;
        case 4: return record.records;
        case 5: return record.played;
        case 6: return QString::fromStdString(record.timeControl);
        case 7: return QString::fromStdString(tmTime2String(static_cast<time_t>(record.date)));
        case 8: return QString::fromStdString(record.name);
        default: return QVariant();
        }
    // The current tournament is tested first, so it stays white on dark green even when it is also
    // kept. Other kept rows are green, in the brighter shade on a dark theme.
    case Qt::ForegroundRole:
        if (isCurrent(record)) return QColor(Qt::white);
        if (record.valid && record.keep) {
            const bool dark = Settings::instance && Settings::instance->theme_gen_dark;
            return QColor(dark ? Qt::green : Qt::darkGreen);
        }
        return QVariant();
    case Qt::BackgroundRole:
        return isCurrent(record) ? QVariant(QColor(Qt::darkGreen)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 8 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default: return QVariant();
    }
}

QVariant TourneyMngModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Row headers count display positions from one and so differ from the ID column: fileIdx 4
    // sorted to the top has header 1 and ID 5.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= 9) return QVariant();
    // Translated on each request, which is why languageChange only needs to announce that the
    // headers changed.
    return tr(tourHeaders[section]);
}

// Only column 8 is editable, so a double click elsewhere opens no editor and is free to load the
// row.
Qt::ItemFlags TourneyMngModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    switch (index.column()) {
    case 2: return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    case 8: return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    default: return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }
}

// Accepts a new name or a Keep tick and refuses other columns, ignoring the role. The tick arrives
// as a check state, where Checked is 2 and Unchecked 0, so toBool gives the wanted flag.
bool TourneyMngModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() >= tourFileMng.getRowCount()) return false;
    const TourFileRecord record = tourFileMng.getRow(index.row());
    if (!record.valid) return false;
    switch (index.column()) {
    case 8:
        tourFileMng.setName(record.fileIdx, value.toString().toUtf8().toStdString());
        emit dataChanged(index, index);
        return true;
    case 2:
        tourFileMng.setKeep(record.fileIdx, value.toBool());
        // Keep also colours the text of the row, so all nine cells are repainted and not just the
        // box.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 8));
        // The selection has not changed, so the dialog needs this signal to recompute its delete
        // buttons.
        emit signalKeepChanged();
        return true;
    default: return false;
    }
}

// Reorders the rows inside tourFileMng itself and announces nothing to the view; the caller has to
// reset the model afterwards.
void TourneyMngModel::sort(int column, Qt::SortOrder order)
{
    tourFileMng.sortIdx(column, order == Qt::AscendingOrder);
}

void TourneyMngModel::reset()
{
    // Nothing happens between the two calls because the list has already changed. Views discard
    // their selection on a reset without emitting selectionChanged, so the dialog calls updateUI
    // itself where the buttons may be affected.
    beginResetModel();
    endResetModel();
}

// ---- TourneyMngDelegate ----

QWidget* TourneyMngDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // The validator refuses a forbidden character as it is typed: "Blitz 5+3" can be entered,
    // while the dot of "v1.2" cannot. An empty name passes.
    editor->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("([^:./\\\\])*"), Qt::CaseSensitive), editor));
    return editor;
}

void TourneyMngDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.model()->data(index, Qt::EditRole).toString().trimmed());
}

void TourneyMngDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Trimmed before it is stored, so " Cup " is saved as "Cup".
    if (auto* line = qobject_cast<QLineEdit*>(editor)) model->setData(index, line->text().trimmed(), Qt::EditRole);
}

void TourneyMngDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// ---- TourneyMngDlg ----

TourneyMngDlg::TourneyMngDlg(QWidget* parent) : MyDialog(parent, QStringLiteral("recentdlg"))
{
    // The order matters: languageChange writes to widgets that buildForm creates, and the folder
    // is scanned before the view gets a model to read from.
    buildForm();
    languageChange();
    tourFileMng.scanFolderForAllTourJsonFiles();

    model = new TourneyMngModel(this);
    ui.tableView->setModel(model);
    ui.tableView->setItemDelegateForColumn(8, new TourneyMngDelegate(this));

    // setModel creates the selection model, so this connection has to come after it and would be
    // lost if another model were set.
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateUI(); });
    connect(model, &TourneyMngModel::signalKeepChanged, this, &TourneyMngDlg::updateUI);
    connect(ui.delBtn, &QPushButton::clicked, this, &TourneyMngDlg::removeSelected);
    connect(ui.delAllBtn, &QPushButton::clicked, this, &TourneyMngDlg::removeAll);
    connect(ui.dupBtn, &QPushButton::clicked, this, [this] { duplicateTour(selectedRow()); });
    connect(ui.loadBtn, &QPushButton::clicked, this, [this] { loadRow(selectedRow()); });
    connect(ui.tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The name column opens its editor instead.
        if (index.column() != 8) loadRow(index.row());
    });

    QHeaderView* header = ui.tableView->horizontalHeader();
    // Sorting is enabled on the view, so moving the indicator already sorts the model, here by
    // Created in descending order. The reset below then shows that order.
    header->setSortIndicator(7, Qt::DescendingOrder);
    model->reset();
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // Selection is held by row number, and after a reorder the same number can mean another
        // tournament.
        ui.tableView->clearSelection();
        model->sort(column, order);
        model->reset();
    });

    // Set before the connection below, so opening the dialog neither changes the limit nor saves
    // the settings.
    ui.recentNumbSpinBox->setValue(Settings::instance ? Settings::instance->recentPlaying : tourFileMng.limit);
    connect(ui.recentNumbSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [](int value) {
        tourFileMng.limit = value;
        if (Settings::instance) {
            Settings::instance->recentPlaying = value;
            Settings::instance->save();
        }
    });

    // Eight widths for nine columns: the last one stretches over the remaining space.
    UiLib::setColumnWidths(ui.tableView, {50, 100, 50, 50, 50, 50, 100, 150});
    updateUI();
}

void TourneyMngDlg::buildForm()
{
    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    ui.recentNumbLabel = named<QLabel>(this, "recentNumbLabel");
    row->addWidget(ui.recentNumbLabel);
    ui.recentNumbSpinBox = named<QSpinBox>(this, "recentNumbSpinBox");
    ui.recentNumbSpinBox->setRange(0, 10000);
    // The maximum removes saved files: a typed number counts once it is
    // whole, not digit by digit ("1" of "15").
    ui.recentNumbSpinBox->setKeyboardTracking(false);
    row->addWidget(ui.recentNumbSpinBox);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    row->addWidget(ui.infoLabel, 1);
    ui.delBtn = named<QPushButton>(this, "delBtn");
    ui.delBtn->setIcon(IconLookup::icon(QStringLiteral(":/minus.png")));
    ui.delAllBtn = named<QPushButton>(this, "delAllBtn");
    ui.dupBtn = named<QPushButton>(this, "dupBtn");
    ui.dupBtn->setIcon(IconLookup::icon(QStringLiteral(":/dup.png")));
    ui.loadBtn = named<QPushButton>(this, "loadBtn");
    for (QPushButton* b : {ui.delBtn, ui.delAllBtn, ui.dupBtn, ui.loadBtn}) {
        // Buttons in a dialog are auto-default, so Enter pressed to finish a number could
        // otherwise trigger one of them, deletion included.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    main->addLayout(row);

    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->setSortingEnabled(true);
    ui.tableView->horizontalHeader()->setSortIndicatorShown(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->setEditTriggers(QAbstractItemView::DoubleClicked);
    main->addWidget(ui.tableView, 1);

    ui.warningLabel = named<QLabel>(this, "warningLabel");
    ui.warningLabel->setStyleSheet(QStringLiteral("color:red"));
    main->addWidget(ui.warningLabel);
}

void TourneyMngDlg::languageChange()
{
    setWindowTitle(tr("Recent tournaments"));
    ui.recentNumbLabel->setText(tr("Max recent files:"));
    ui.delBtn->setToolTip(tr("Remove selected row"));
    ui.delAllBtn->setText(tr("Remove all"));
    ui.delAllBtn->setToolTip(tr("Remove all files but ones with keep"));
    ui.dupBtn->setToolTip(tr("Duplicate"));
    ui.loadBtn->setText(tr("Load"));
    ui.loadBtn->setToolTip(tr("Load selected tournament"));
    ui.tableView->setToolTip(
        tr("Select a row to remove or load, tick on keep column to keep the it from removing\n"
           "Double click on Name/comment to edit, other columns to load"));
    ui.warningLabel->setText(tr("Warning: the current tournament is playing. You can't load any old one!"));
    // The first call comes from the constructor before the model exists.
    if (model) emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
}

// Returns the display row, or -1 with no selection. Single selection makes the first entry the
// only one.
int TourneyMngDlg::selectedRow() const
{
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TourneyMngDlg::updateUI()
{
    const bool playing = tourMng.isPlaying();
    ui.warningLabel->setVisible(playing);
    const int row = selectedRow();
    const bool selected = row >= 0;
    ui.dupBtn->setEnabled(!playing && selected);
    ui.loadBtn->setEnabled(!playing && selected);
    // The record is read only when a row is selected, so -1 never reaches getRow here. A kept row
    // cannot be deleted until its tick is removed.
    ui.delBtn->setEnabled(!playing && selected && !tourFileMng.getRow(row).keep);
    bool unkept = false;
    for (int r = 0; r < tourFileMng.getRowCount() && !unkept; ++r) {
        const TourFileRecord record = tourFileMng.getRow(r);
        unkept = record.valid && !record.keep;
    }
    ui.delAllBtn->setEnabled(ui.delBtn->isEnabled() || unkept);
}

void TourneyMngDlg::removeSelected()
{
    const QModelIndexList rows = ui.tableView->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    if (!prompts::question(this, tr("Delete a backup"), tr("Do you want to delete the selected tournament?"))) return;
    // Rows are turned into file indices before anything is removed, since removal can shift the
    // rows. Kept records are left out here too, not only by the disabled button.
    std::vector<int> fileIdxs;
    for (const QModelIndex& index : rows) {
        const TourFileRecord record = tourFileMng.getRow(index.row());
        if (record.valid && !record.keep) fileIdxs.push_back(record.fileIdx);
    }
    for (int fileIdx : fileIdxs) tourFileMng.removeFile(fileIdx);
    ui.tableView->clearSelection();
    model->reset();
    updateUI();
}

void TourneyMngDlg::removeAll()
{
    if (!prompts::question(this, tr("Delete all backups"), tr("Do you want to delete all tournaments?"))) return;
    ui.tableView->clearSelection();
    tourFileMng.removeAllFiles();
    model->reset();
    updateUI();
}

// Works on a display row and gives up when the source or the new record is not valid. The file
// copy comes before the rescan so that the scan can find it in the folder.
bool TourneyMngDlg::duplicateTour(int row)
{
    const TourFileRecord source = tourFileMng.getRow(row);
    if (!source.valid) return false;
    const TourFileRecord copy = tourFileMng.duplicateJsonForTourMng(row);
    if (!copy.valid) return false;
    QFile::copy(QString::fromStdString(source.path), QString::fromStdString(copy.path));
    tourFileMng.scanFolderForAllTourJsonFiles();
    refreshLater();
    return true;
}

bool TourneyMngDlg::loadRow(int row)
{
    // Also catches the -1 that selectedRow gives for no selection.
    if (tourMng.isPlaying() || row < 0 || row >= tourFileMng.getRowCount()) return false;
    // Taken before loading, so the error message can still name the path.
    const TourFileRecord record = tourFileMng.getRow(row);
    if (isCurrent(record)) return false;
    if (!tourFileMng.loadJsonForTourMng(row)) {
        prompts::critical(this, tr("Load tournament"),
                          tr("Error: cannot load the tournament file %1").arg(QString::fromStdString(record.path)));
        // A failed load rescans as well, so the list again reflects what is in the folder.
        tourFileMng.scanFolderForAllTourJsonFiles();
        refreshLater();
        return false;
    }
    if (WindowServices::instance) WindowServices::instance->startTournament(false);
    tourFileMng.scanFolderForAllTourJsonFiles();
    refreshLater();
    return true;
}

// Waits 100 ms so the reset runs after the click or double click that caused it has been handled,
// not while the view is still inside it. With the dialog as context object, the timer does nothing
// once the dialog is destroyed.
void TourneyMngDlg::refreshLater()
{
    QTimer::singleShot(100, this, [this] {
        ui.tableView->clearSelection();
        model->reset();
        updateUI();
    });
}
