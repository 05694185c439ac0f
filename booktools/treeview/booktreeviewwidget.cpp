/*
 * Shows a Polyglot book as a tree and reports messages and the selected line through signals.
 * loadOpening reads the book and hands it to the model, which owns it, and to the delegate, which
 * only borrows it. Opening or selecting a node makes the model grow it on demand, and a selection
 * also sends the node's moves to the board.
 */
#include "booktools/treeview/booktreeviewwidget.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <vector>

#include "book/base/book.h"
#include "book/manager/bookmng.h"
#include "booktools/treeview/openingtreemodel.h"
#include "booktools/treeview/openingvaluedelegate.h"

// Holds a plain pointer; the view itself is a Qt child of the widget.
struct BookTreeViewWidget::Form {
    QTreeView* treeView = nullptr;
};

BookTreeViewWidget::BookTreeViewWidget(QWidget* parent)
    : BookTreeViewWidgetBase(parent),
      model(new OpeningTreeModel(this)),
      delegate(new OpeningValueDelegate(this)),
      form(std::make_unique<Form>())
{
    // Must come before the connections, which need the view to exist.
    buildForm();
    languageChange();
    connect(form->treeView, &QTreeView::expanded, this, &BookTreeViewWidget::grow);
    connect(delegate, &OpeningValueDelegate::signalShowInfo, this, &BookTreeViewWidget::signalShowInfo);
}

BookTreeViewWidget::~BookTreeViewWidget()
{
    // The view lets go of the model before the model goes.
    form->treeView->setModel(nullptr);
}

void BookTreeViewWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form->treeView = new QTreeView(this);
    form->treeView->setObjectName(QStringLiteral("treeView"));
    form->treeView->setAlternatingRowColors(true);
    form->treeView->setAnimated(true);
    form->treeView->setHeaderHidden(true);
    form->treeView->setModel(model);
    form->treeView->setItemDelegate(delegate);
    layout->addWidget(form->treeView);
}

void BookTreeViewWidget::languageChange()
{
    form->treeView->setToolTip(tr("move/weight; double click to edit weights"));
}

// Remembers the path, so the overload without arguments can load it again.
void BookTreeViewWidget::loadOpening(const QString& newPath)
{
    path = newPath;
    loadOpening();
}

void BookTreeViewWidget::loadOpening()
{
    if (path.isEmpty()) return;
    quorvel::Book* book = quorvel::BookMng::loadBook(quorvel::chessVariant, path.toStdString());
    if (book && book->type == quorvel::BookType::polyglot) {
        // The same book is already on show: the new copy is discarded and the tree keeps its open
        // nodes and selection. After a failed load the path matches too, but the model holds no
        // book, so the load is tried again in full.
        if (path == lastShownPath && model->opening()) {
            delete book;
            return;
        }
        lastShownPath = path;
        // Passes ownership to the model, which deletes its previous book; the delegate must then
        // be pointed at the new one.
        model->setOpening(book);
        delegate->setOpening(book);
        emit signalShowBoard(QString(), std::vector<quorvel::MoveFull>(), quorvel::ChessVariant::standard);
        emit signalShowInfo(tr("%1, #positions: %2")
                                .arg(QString::fromStdString(quorvel::chessVariant2String(quorvel::ChessVariant::standard)))
                                .arg(book->size()),
                            false);
        // The selection model outlives a change of book, so without this a second load would make
        // each selection call the handler twice.
        disconnect(selectionConnection);
        selectionConnection = connect(form->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                      &BookTreeViewWidget::onSelectionChanged);
        return;
    }
    lastShownPath = path;
    delete book;
    // The delegate lets go of its pointer before the model deletes the book.
    delegate->setOpening(nullptr);
    model->setOpening(nullptr);
    emit signalShowInfo(tr("Book error or wrong format (Polyglot only)"), true);
}

void BookTreeViewWidget::grow(const QModelIndex& index)
{
    model->expand(index);
}

void BookTreeViewWidget::onSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty()) return;
    const QModelIndex index = indexes.first();
    // Rows are grown before the view opens the node. The expanded signal then calls grow, which
    // finds the node already grown and does nothing.
    model->expand(index);
    form->treeView->expand(index);
    const std::vector<quorvel::MoveFull> line = model->selectionChanged(index);
    emit signalShowBoard(QString(), line, quorvel::ChessVariant::standard);
}
