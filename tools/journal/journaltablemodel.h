#pragma once
// The journal's records of one kind, read once when the model is built.
#include <QList>

#include "tools/journal/journaldb.h"
#include "uikit/models/myabstracttablemodel.h"

class JournalTableModel : public MyAbstractTableModel, public JournalDb {
    Q_OBJECT
public:
    explicit JournalTableModel(QObject* parent = nullptr, const QString& path = QString());
    ~JournalTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A copy of the row's record; empty texts out of range.
    JournalRecord loadDataAtRow(int row) const;
    // Deletes the row's record from the file and from the table.
    void delRow(int row);

private:
    QList<JournalRecord*> records;
};
