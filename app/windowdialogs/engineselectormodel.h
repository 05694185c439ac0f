#pragma once
// The engines a selector table lists, with a check mark each. The marks live
// in the configurations themselves, so a tick outlasts the table that made
// it and shows in every other table over the same engines.
#include <QStringList>

#include <set>
#include <vector>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "uikit/models/myabstracttablemodel.h"

class EngineSelectorModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit EngineSelectorModel(QObject* parent = nullptr);

    void updateConfigList(const std::set<quorvel::ConfigSelection>& selections);
    void sortTable();
    void sortTable(int column, Qt::SortOrder order);
    void setSelections(const QStringList& names);
    std::vector<quorvel::Config*> getSelectedList() const;
    int getSelectedCount() const;
    quorvel::Config* getConfig(int row) const;
    void selectAll(bool on);
    QString getInfoString() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // One sort state for every selector of the process.
    static int sortColumn;
    static Qt::SortOrder sortOrder;

signals:
    void dataChanged();

private:
    void resetModel();

    // Owned by configMng, which never frees an entry it unlinks.
    std::vector<quorvel::Config*> configs;
};
