#pragma once
// The book tree viewer of the database window: a Polyglot book as a tree
// of moves with their weights. Selecting a node shows its line on the
// window's board; a double click edits a weight into the book file.
#include <QMetaObject>
#include <QString>

#include <memory>

#include "dbui/window/dbtabhooks.h"

class OpeningTreeModel;
class OpeningValueDelegate;
class QItemSelection;
class QModelIndex;

class BookTreeViewWidget : public BookTreeViewWidgetBase {
    Q_OBJECT
public:
    explicit BookTreeViewWidget(QWidget* parent = nullptr);
    ~BookTreeViewWidget() override;

    void loadOpening(const QString& path) override;
    void loadOpening();
    OpeningTreeModel* treeModel() const { return model; }

private:
    struct Form;
    void buildForm();
    void languageChange();
    void grow(const QModelIndex& index);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    QString path;
    QString lastShownPath;
    OpeningTreeModel* model;
    OpeningValueDelegate* delegate;
    std::unique_ptr<Form> form;
    QMetaObject::Connection selectionConnection;
};
