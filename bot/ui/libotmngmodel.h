/*
 * Declares a flat table model that keeps no rows of its own and a delegate that depends on its
 * column numbers. The two have to be changed together: the delegate picks its editor by column and
 * writes back through setData.
 */
#pragma once
// The bots table: one row per bot of the bot manager, read on every call,
// and the editors of its engine and token cells.
#include <QAbstractItemModel>
#include <QStyledItemDelegate>

class LibotMngModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit LibotMngModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Returns true only when a bot was changed; the save and the events happen inside, so callers
    // add neither.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;
    // Needed after bots are added, removed or reordered, since the model does not watch the
    // manager. A reset also drops the selection and the buttons set on the cells.
    void refresh();
};

class LibotMngDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
