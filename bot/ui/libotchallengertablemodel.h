#pragma once
// The players of the bot manager's shared challenge list, in list order:
// check, name, Elo, challenges sent and accepted, results. Edits go
// straight into the list and are saved.
#include <QList>

#include "uikit/models/myabstracttablemodel.h"

struct LibotChallengeRecord;

class LibotChallengerTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit LibotChallengerTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool hasSelection() const;
    void addNewUsers(const QList<LibotChallengeRecord>& users);
    bool challengeList_move(int from, int to);
    void sortTable(int column, Qt::SortOrder order);
    void sortTable();

signals:
    void signalTableChanged();
};
