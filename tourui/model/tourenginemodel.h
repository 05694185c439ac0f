#pragma once
// A table of engine configurations (name and Elo) that can be sorted and
// dragged out as "text/string" records. The configurations belong to
// configMng; the same one may be listed more than once.
#include <Qt>
#include <string>
#include <vector>

#include "uikit/models/myabstracttablemodel.h"

namespace quorvel {
class Config;
}

class TourEngineModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    // load: fill the list from configMng at once (combinations included).
    TourEngineModel(QObject* parent, bool load);

    void updateConfigList(bool noCombinations);
    void addConfig(quorvel::Config* config);
    void remove(const std::string& name);
    bool isExist(const std::string& name) const;
    std::string getEngineName(int row) const;
    void sortTable(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    std::vector<quorvel::Config*> configList;

    // Shared by every engine table of the program.
    static int sortColumn;
    static Qt::SortOrder sortOrder;

signals:
    void dataChanged();

protected:
    void sortList();
};
