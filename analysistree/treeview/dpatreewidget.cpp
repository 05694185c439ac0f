/*
 * Shows the tree model's outline in a tree view and turns a selected row into a board position.
 * loadTree() builds a new model and delegate and connects the view's new selection to preview(),
 * which sets up a board from the selected item's key. updateDisplayingData() keeps the present
 * model and only has it copy its texts again. Model, delegate and board are owned here through
 * bare pointers.
 */
#include "analysistree/treeview/dpatreewidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "analysistree/treeview/dpatreemodel.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"

DPATreeWidget::DPATreeWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DPATreeWidget"));
    resize(320, 145);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    treeView = named<DPATreeView>(this, "treeView");
    treeView->setAlternatingRowColors(true);
    treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    treeView->setSelectionBehavior(QAbstractItemView::SelectItems);
    treeView->header()->hide();
    layout->addWidget(treeView);
    treeView->setStyleSheet(UiLib::transparentTableStyleSheet);
    languageChange();
    connect(treeView, &DPATreeView::signalKeyEnter, this, [this] {
        const QModelIndexList rows = treeView->selectionModel() ? treeView->selectionModel()->selectedIndexes()
                                                                : QModelIndexList();
        if (rows.isEmpty()) return;
        const QModelIndex index = rows.first();
        treeView->setExpanded(index, !treeView->isExpanded(index));
    });
}

DPATreeWidget::~DPATreeWidget()
{
    // Model and delegate are made without a QObject parent, so they are deleted by hand; the view,
    // a child widget, outlives this body and has to let go of the model first.
    treeView->setModel(nullptr);
    delete model;
    delete delegate;
    delete previewBoard;
}

void DPATreeWidget::languageChange()
{
    treeView->setToolTip(tr("move, score, #number of sub-nodes"));
}

void DPATreeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

void DPATreeWidget::loadTree()
{
    QItemSelectionModel* oldSelection = treeView->selectionModel();
    treeView->setModel(nullptr);
    treeView->setItemDelegate(nullptr);
    // The view does not delete a selection model it replaces; without this, each reload would
    // leave one more behind.
    delete oldSelection;
    delete model;
    delete delegate;
    model = new DPATreeModel();
    delegate = new DPATreeDelegate();
    model->loadTree();
    treeView->setModel(model);
    treeView->setItemDelegate(delegate);
    // setModel() gives the view a new selection model, so the connection has to be made after it
    // and again at each load.
    connect(treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DPATreeWidget::preview);
}

void DPATreeWidget::updateDisplayingData()
{
    if (model) model->refreshTexts();
}

void DPATreeWidget::preview()
{
    const QModelIndexList rows = treeView->selectionModel()->selectedIndexes();
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (rows.isEmpty() || !tree || !tree->record || !model) return;
    const DPATreeModel::Item* item = model->getItem(rows.first());
    if (!item || !rows.first().internalPointer()) return;
    // The board is reused while the variant stays the same. Receivers of signalShowBoard only
    // borrow it: a change of variant deletes it.
    if (!previewBoard || previewBoard->variant != tree->record->variant) {
        delete previewBoard;
        previewBoard = quorvel::Game::createBoard(tree->record->variant);
    }
    if (tree->updateBoardByKey(previewBoard, item->key, true)) emit signalShowBoard(previewBoard);
}
