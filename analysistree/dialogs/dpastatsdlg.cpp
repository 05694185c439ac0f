/*
 * Shows a snapshot of the active tree's statistics as a two-column table, with three text fields
 * below it. The model calls stats() once in its constructor and keeps the result, so later changes
 * to the tree do not reach the table. Numeric keys tie everything together: a key indexes the
 * names, looks up the value and selects its format, while rows holds the keys that are present.
 * The dialog must create the model before it fills the text fields, since those read results that
 * stats() leaves in the tree.
 */
#include "analysistree/dialogs/dpastatsdlg.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

namespace {
// The keys whose values are durations: elapsed time, engine computed time, average move time and
// average move idle. They must follow the order of the names list.
bool isClockKey(int key)
{
    return key == 0 || key == 13 || key == 16 || key == 17;
}
}  // namespace

DPAStatsTableModel::DPAStatsTableModel(QObject* parent) : QAbstractItemModel(parent)
{
    // A name's position is its key, from 0 for Elapsed to 19 for unreachable nodes. Inserting or
    // moving an entry shifts the meaning of the keys tested in isClockKey and data.
    names << tr("Elapsed") << tr("Nodes") << tr("Leaves") << tr("Evaluated") << tr("Evaluated leaves")
          << tr("Average branching factor") << tr("Max branching factor") << tr("Min branching factor")
          << tr("Max ply") << tr("Ignored nodes by users") << tr("Multi parent nodes") << tr("Engine hits")
          << tr("Engine nodes") << tr("Engine computed time") << tr("Engine average move nodes")
          << tr("Engine average move depth") << tr("Engine average move time") << tr("Engine average move idle")
          << tr("Engine crashes") << tr("Error: unreachable nodes");
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) statistics = tree->stats();
    // Keys missing from the statistics get no row, so row numbers and keys can differ: with keys
    // 0, 1 and 5 present, row 2 is key 5. Without an active tree the table is empty.
    for (int key = 0; key < 20; ++key) {
        if (statistics.count(key)) rows.push_back(key);
    }
}

QString DPAStatsTableModel::getStatsText() const
{
    int width = 0;
    // Measured over all names, including those without a row, so the column width does not depend
    // on which statistics are present.
    for (const QString& n : names) width = std::max(width, n.length());
    QString text;
    // The negative width pads on the right. With the untranslated names the longest has 25
    // characters, so Nodes is followed by 20 spaces before the colon.
    for (int key : rows) text += QString("%1: %2\n").arg(names.at(key), -width).arg(statistics.at(key));
    return text;
}

QModelIndex DPAStatsTableModel::index(int row, int column, const QModelIndex&) const
{
    // Only two columns exist, and the parent is ignored because the list is flat.
    if (row < 0 || row >= rowCount() || column < 0 || column >= 2) return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DPAStatsTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int DPAStatsTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, hence zero for any valid parent.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int DPAStatsTableModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant DPAStatsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    // Goes from row to key first; both lookups by key then succeed, because rows only receives
    // keys found in statistics, all below the 20 names.
    const int key = rows[static_cast<size_t>(index.row())];
    const uint64_t value = statistics.at(key);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0) return names.at(key);
        if (isClockKey(key)) return UiLib::secondToClockString(static_cast<int>(value), ":");
        // The average branching factor is stored in tenths: a stored 325 is shown as 32.5. The
        // copied text from getStatsText keeps 325.
        if (key == 5) return QString("%L1").arg(static_cast<double>(value) / 10.0, 0, 'g');
        // The L in the placeholder formats the number with the locale's group separators.
        return QString("%L1").arg(static_cast<qulonglong>(value));
    case Qt::ForegroundRole:
        // Unreachable nodes are an error, so that row is red in both columns; other rows keep the
        // default colour.
        return key == 19 ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant DPAStatsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal) return section == 0 ? tr("Name") : tr("Value");
    return section + 1;
}

Qt::ItemFlags DPAStatsTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

DPAStatsDlg::DPAStatsDlg(QWidget* parent) : MyDialog(parent, QString())
{
    setObjectName("DPAStatsDlg");
    buildForm();
    model = new DPAStatsTableModel(this);
    ui.tableView->setModel(model);
    ui.tableView->setColumnWidth(0, 200);
    // After the model: stats() sets the widest position and the longest line.
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) {
        std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(tree->record->variant));
        // The root position is set up on a board and read back, so the field shows the FEN as the
        // board writes it, not the stored string itself.
        board->newGame(tree->record->fen);
        ui.fenLineEdit->setText(QString::fromStdString(board->getFen(false, false)));
        ui.maxBranchingFenLineEdit->setText(QString::fromStdString(tree->maxBranchingFen));
        ui.textEdit->setPlainText(QString::fromStdString(tree->longestLinePgn));
    }
    // Comes after buildForm, which creates the labels and buttons that get their texts here.
    languageChange();

    // Selecting the text also shows the user what was copied. The lambda is captured by value
    // below because the connections outlive this constructor.
    auto copyLine = [](QLineEdit* edit) {
        edit->selectAll();
        QApplication::clipboard()->setText(edit->text());
    };
    connect(ui.copyFenBtn, &QToolButton::clicked, this, [this, copyLine] { copyLine(ui.fenLineEdit); });
    connect(ui.copyMaxBranchingFenBtn, &QToolButton::clicked, this,
            [this, copyLine] { copyLine(ui.maxBranchingFenLineEdit); });
    connect(ui.copyMaxPlyPgnBtn, &QToolButton::clicked, this, [this] {
        ui.textEdit->selectAll();
        QApplication::clipboard()->setText(ui.textEdit->toPlainText());
    });
    connect(ui.copyBtn, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(model->getStatsText()); });
    connect(ui.okBtn, &QPushButton::clicked, this, &QDialog::accept);
}

DPAStatsDlg::~DPAStatsDlg() = default;

void DPAStatsDlg::buildForm()
{
    resize(396, 469);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(ui.tableView);
    // Builds one line of label, field and copy button. The button is returned through the
    // reference into the form, and the label is appended to ui.labels, so the order of the calls
    // fixes the indexes languageChange uses. The field must exist before the call.
    auto row = [&](const char* labelName, QWidget* field, QToolButton*& button, const char* buttonName) {
        auto* line = new QHBoxLayout;
        auto* label = named<QLabel>(this, labelName);
        label->setMinimumWidth(100);
        ui.labels << label;
        line->addWidget(label);
        line->addWidget(field);
        button = named<QToolButton>(this, buttonName);
        button->setIcon(IconLookup::icon(QStringLiteral(":/copy@2x.png")));
        // Aligned to the top so that the button stays level with the first line beside the taller
        // text edit.
        line->addWidget(button, 0, Qt::AlignTop);
        layout->addLayout(line);
    };
    ui.fenLineEdit = named<QLineEdit>(this, "fenLineEdit");
    ui.fenLineEdit->setReadOnly(true);
    row("label", ui.fenLineEdit, ui.copyFenBtn, "copyFenBtn");
    ui.maxBranchingFenLineEdit = named<QLineEdit>(this, "maxBranchingFenLineEdit");
    ui.maxBranchingFenLineEdit->setReadOnly(true);
    row("label_2", ui.maxBranchingFenLineEdit, ui.copyMaxBranchingFenBtn, "copyMaxBranchingFenBtn");
    ui.textEdit = named<QTextEdit>(this, "textEdit");
    ui.textEdit->setMaximumHeight(120);
    ui.textEdit->setAcceptRichText(false);
    row("label_3", ui.textEdit, ui.copyMaxPlyPgnBtn, "copyMaxPlyPgnBtn");
    auto* buttons = new QHBoxLayout;
    ui.copyBtn = named<QPushButton>(this, "copyBtn");
    buttons->addWidget(ui.copyBtn);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.okBtn = named<QPushButton>(this, "okBtn");
    ui.okBtn->setDefault(true);
    buttons->addWidget(ui.okBtn);
    layout->addLayout(buttons);
}

// Sets only the fixed texts; the table's names were translated when the model was built and are
// not renewed here. Labels 0, 1 and 2 are the lines for root, widest position and longest line.
void DPAStatsDlg::languageChange()
{
    QString name;
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) name = QString::fromStdString(tree->record->name);
    setWindowTitle(tr("Stats of project %1").arg(name));
    ui.labels.at(0)->setText(tr("Root FEN:"));
    ui.labels.at(1)->setText(tr("Max branching:"));
    ui.labels.at(2)->setText(tr("Longest line:"));
    ui.copyBtn->setText(tr("Copy text"));
    ui.okBtn->setText(tr("OK"));
}
