#pragma once
// The match list of the tournament manager as a table: one row per record,
// a status and a players column, coloured rows, drag and drop to reorder.
// The rows are a copy of the records made under the manager's lock at each
// reset, so the count cannot change between two resets while the tournament
// adds records; a changed run of rows is copied again before it is reported.
#include <QList>
#include <QModelIndex>
#include <QStyledItemDelegate>

#include <vector>

#include "game/tourmng/tourmng.h"
#include "uikit/models/myabstracttablemodel.h"

class TourTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit TourTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The rows are sorted ascending first, so that moving one record never
    // moves the next one of the list.
    void moveSelectedMatchRecords(const QList<QModelIndex>& rows, bool up);
    bool removeSelectedMatchRecords(const QList<QModelIndex>& rows);

    static QList<int> sortedRows(const QList<QModelIndex>& rows);

    using MyAbstractTableModel::refresh;
    // Copies rows fromRow to toRow again and reports them changed.
    void refresh(int fromRow, int toRow);
    // The row as last copied; null outside the copy.
    const quorvel::MatchRecordRow* rowAt(int row) const;

protected slots:
    // Every reset takes a new copy of the records (endResetModel calls the
    // slot of this name).
    void resetInternalData();

private:
    std::vector<quorvel::MatchRecordRow> rows;
};

class TourTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString htmlText(const QModelIndex& index) const;
    static QString htmlText(const quorvel::MatchRecordRow& row, int column);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
