#pragma once
// The moves that leave the active tree's current node, one row per child.
// The model copies what it shows under the tree's lock (a try-lock, tried
// again 100 ms later while a load, a verification or an expansion holds
// it): data(), sorting and painting read only that copy, and a row names
// its node by key.  A copy of a tree that has since lost nodes (another
// generation) or is no longer active shows nothing until the next refresh.
#include <cstdint>
#include <vector>

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

#include "core/base/enums.h"
#include "core/base/move.h"

class QTimer;

namespace dpa {
class Tree;
}

class DPANodeTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Row {
        quorvel::MoveFull move;
        uint64_t key = 0;
        int32_t score = 0, oScore = 0;
        uint8_t wdl[3] = {0, 0, 0};
        uint16_t depth = 0, height = 0, flags = 0;
        unsigned children = 0;
        uint32_t subtreeCnt = 0;
        QString moveText, wdlText, scoreText, evaluatedText[4];
    };

    explicit DPANodeTableModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

    void sort();
    int rowToSortedRow(int row) const;
    // The child shown in display row row; null when there is none or the
    // copy is stale.
    const Row* rowAt(int displayRow) const;
    // Copies the tree again and resets; while the tree is busy the old copy
    // stays and a retry is scheduled.  True when copied now.
    bool refresh();
    // Whether the copy still belongs to the active tree as it is.
    bool isCurrent() const;
    int stepCount() const { return steps; }
    quorvel::ChessVariant variant() const { return treeVariant; }
    // How many times the model was reset by a refresh (the bench's count).
    uint64_t resetCount() const { return resets; }

    static int sortColumn;
    static Qt::SortOrder sortOrder;

signals:
    // The user changed the tree through the table ("Ignored").
    void signalTreeChanged();

private:
    bool takeCopy();
    bool before(int a, int b) const;

    std::vector<Row> rows;
    std::vector<int> sortedRows;
    const dpa::Tree* tree = nullptr;
    uint64_t generation = 0;
    int steps = 0;
    quorvel::ChessVariant treeVariant = quorvel::ChessVariant::standard;
    QTimer* retry = nullptr;
    uint64_t resets = 0;
};

class DPANodeTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DPANodeTableDelegate(DPANodeTableModel* model, QObject* parent = nullptr);

    QString htmlText(int row) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DPANodeTableModel* model;
};
