#pragma once
// The win/draw/loss bar of the tree panel's two views: one bar routine,
// painted from a tree item's counts or from a flat-table row's Win, Draw
// and Loss columns.
#include <QStyledItemDelegate>

class DbTreeItemModel;
class QAbstractItemModel;

class DbTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // model: the flat table's rows (the source of the view's proxy).
    explicit DbTreeDelegate(QAbstractItemModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // White wins from the left, light grey draws, dark grey losses, in a
    // grey outline; nothing for a negative count or no games.
    static void paint(QPainter* painter, const QStyleOptionViewItem& option, int win, int draw, int loss, int margin);

private:
    QAbstractItemModel* model;
};

class DbTreeItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DbTreeItemDelegate(DbTreeItemModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DbTreeItemModel* model;
};
