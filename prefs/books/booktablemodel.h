#pragma once
// The book list of one game manager's book manager for the current
// variant: name, type, the four switches, size and path of each book. Rows
// are reordered by dragging one onto the place of another.
#include "uikit/models/myabstracttablemodel.h"

namespace quorvel {
class Book;
class GameMng;
}  // namespace quorvel

class BookTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    BookTableModel(quorvel::GameMng* mng, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex& parent) override;
    bool removeRows(int row, int count, const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static const char* const mimeType;  // "application/vnd.text.list"

signals:
    void signalDataChanged();

private:
    quorvel::Book* bookAt(int row) const;

    quorvel::GameMng* mng;
};
