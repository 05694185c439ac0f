/*
 * Presents a public vector of members as a Qt table whose columns depend on the current type. Code
 * that changes members directly, or calls matchRecordList_move(), has to call reset() afterwards,
 * or attached views keep working with the old rows.
 */
#pragma once
// The members of one engine combination, in play order, with the range
// columns its type needs; reordered by buttons and filled by drops.
#include <QList>
#include <QModelIndex>

#include <vector>

#include "engine/config/config.h"
#include "uikit/models/myabstracttablemodel.h"

class MixEngineTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit MixEngineTableModel(QObject* parent = nullptr);

    void setType(quorvel::MixType type);
    quorvel::MixType getType() const { return type; }
    void addEngineList(const std::vector<quorvel::Config*>& configs);
    void remove(const std::string& name);
    bool moveSelectedMatchRecords(QList<QModelIndex> rows, bool up);
    bool matchRecordList_move(int from, int to);
    void reset();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;

    // The vector order is the row order, and the vertical header numbers it from 1.
    std::vector<quorvel::MixConfig> members;

signals:
    // Separate from Qt's own dataChanged and without an index: it tells the owner that the list as
    // a whole should be stored.
    void signalDataChanged();

private:
    bool hasRanges() const;
    int32_t* bound(quorvel::MixConfig& member, bool from) const;

    // A range type, so a new model has four columns until setType() is called.
    quorvel::MixType type = quorvel::MixType::rangeByScores;
};
