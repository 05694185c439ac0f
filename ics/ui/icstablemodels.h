/*
 * A shared base does the index, role and heading work of a flat table once, and four small classes
 * supply what differs: the counts, the titles, the cells and, where it applies, the sort. A view's
 * request enters through the base's data or headerData, is checked there and ends in cell or
 * title. Since no class here watches icsMng, a changed list reaches the view only through
 * resetModel.
 */
#pragma once
// The chess-server tables: the server's games, its players, the open seeks
// and the session's results. They hold no rows; each reads icsMng when the
// view asks, and their owners reset them when a list changes.
#include <QAbstractItemModel>

// Derives from the general item model, so it must supply index and parent itself; derived classes
// need not touch them.
class IcsTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Makes Qt's protected reset calls available to the owners. Nothing happens between the two
    // calls because the data has already changed in icsMng. Views drop their selection and current
    // cell on a reset.
    void resetModel()
    {
        beginResetModel();
        endResetModel();
    }

protected:
    // Display text, alignment and colours of a valid cell.
    virtual QVariant cell(int row, int column, int role) const = 0;
    // An empty string means the column has no heading.
    virtual QString title(int column) const = 0;
    // Whether the vertical header counts the rows from 1.
    virtual bool numberedRows() const { return true; }
};

// Row numbers are off here: the first column already shows the server's game number.
class IcsGameTableModel : public IcsTableModel {
    Q_OBJECT
public:
    using IcsTableModel::IcsTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    void sort(int column, Qt::SortOrder order) override;

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
    bool numberedRows() const override { return false; }
};

class IcsPlayerTableModel : public IcsTableModel {
    Q_OBJECT
public:
    using IcsTableModel::IcsTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    void sort(int column, Qt::SortOrder order) override;

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
};

// Colours tell the user's own seeks and the try states apart, so a changed state needs a reset as
// much as a changed list does.
class IcsSeekingPlayerTableModel : public IcsTableModel {
    Q_OBJECT
public:
    using IcsTableModel::IcsTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    void sort(int column, Qt::SortOrder order) override;

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
};

// Rows stand in the order icsMng keeps them, so a row number can be used directly to fetch the
// result behind it.
class IcsResultTableViewModel : public IcsTableModel {
    Q_OBJECT
public:
    using IcsTableModel::IcsTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The results keep their order.
    void sort(int, Qt::SortOrder) override {}

protected:
    QVariant cell(int row, int column, int role) const override;
    QString title(int column) const override;
};
