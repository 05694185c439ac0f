/*
 * Edits one string list in place through a table, without keeping a copy. The widget adds and
 * removes rows on the list itself and then has the model reset, while cell edits go through the
 * model's setData. Both paths set libotMng.chatModified. A list must be supplied through setupData
 * first; until then the table is empty and the buttons do nothing.
 */
#include "bot/ui/libotchatmsgwidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "bot/core/libotmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"

LibotChatMsgTableModel::LibotChatMsgTableModel(QObject* parent) : QAbstractItemModel(parent) {}

// The pointer changes between the begin and end of a reset, so views drop their old indexes before
// they see the new list. Null is allowed and gives zero rows.
void LibotChatMsgTableModel::setList(QStringList* list_)
{
    beginResetModel();
    list = list_;
    endResetModel();
}

// An empty reset is enough because data and rowCount read the list live.
void LibotChatMsgTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

QModelIndex LibotChatMsgTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // The model is flat: a valid parent has no children, and only column 0 exists. With three
    // strings, rows 0 to 2 get an index and row 3 gets an invalid one.
    if (parent.isValid() || row < 0 || column != 0 || row >= rowCount()) return QModelIndex();
    return createIndex(row, column);
}

QModelIndex LibotChatMsgTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int LibotChatMsgTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !list ? 0 : list->size();
}

int LibotChatMsgTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant LibotChatMsgTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !list || index.row() >= list->size()) return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    return list->at(index.row());
}

bool LibotChatMsgTableModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // The row is checked against the list's present size, as the list can shrink outside the
    // model. The text is stored trimmed, so " hi " becomes "hi".
    if (!index.isValid() || !list || index.row() >= list->size()) return false;
    (*list)[index.row()] = value.toString().trimmed();
    libotMng.chatModified = true;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags LibotChatMsgTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// The model gets no QObject parent, so the destructor has to delete it.
LibotChatMsgWidget::LibotChatMsgWidget(QWidget* parent) : QWidget(parent), model(new LibotChatMsgTableModel)
{
    buildForm();
    ui.tableView->setModel(model);
    connect(ui.addBtn, &QToolButton::clicked, this, &LibotChatMsgWidget::addTemplate);
    connect(ui.delBtn, &QToolButton::clicked, this, &LibotChatMsgWidget::deleteSelected);
}

LibotChatMsgWidget::~LibotChatMsgWidget()
{
    // Detaches the view first, so that it holds no pointer to the model once that is deleted.
    ui.tableView->setModel(nullptr);
    delete model;
}

void LibotChatMsgWidget::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.addBtn = named<QToolButton>(this, "addBtn");
    ui.addBtn->setIcon(IconLookup::icon(":/plus@2x.png"));
    ui.delBtn = named<QToolButton>(this, "delBtn");
    ui.delBtn->setIcon(IconLookup::icon(":/minus.png"));
    row->addWidget(ui.infoLabel, 1);
    row->addWidget(ui.addBtn);
    row->addWidget(ui.delBtn);
    layout->addLayout(row);
    ui.tableView = named<QTableView>(this, "tableView");
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setVisible(false);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->verticalHeader()->setVisible(true);
    layout->addWidget(ui.tableView, 1);
    setMinimumSize(200, 200);
}

void LibotChatMsgWidget::setupData(const QString& title, QStringList* list_)
{
    ui.infoLabel->setText(title);
    list = list_;
    model->setList(list);
}

void LibotChatMsgWidget::refresh()
{
    model->refresh();
}

void LibotChatMsgWidget::addTemplate()
{
    if (!list) return;
    list->append(QString());
    model->refresh();
    libotMng.chatModified = true;
}

void LibotChatMsgWidget::deleteSelected()
{
    if (!list) return;
    // Row numbers are copied out before anything is removed, because the later model reset clears
    // the selection.
    QList<int> rows;
    for (const QModelIndex& i : ui.tableView->selectionModel()->selectedRows(0)) rows << i.row();
    if (rows.isEmpty()) return;
    // Removes from the highest row down. With rows 1 and 3 selected, removing 3 first leaves 1 in
    // place; the other way round, old row 3 would have moved to 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) {
        if (r < list->size()) list->removeAt(r);
    }
    libotMng.chatModified = true;
    model->refresh();
}
