#pragma once
// The model of one JSON table an engine sent: its own copy of the table.
#include "engine/jsontable/extjsontable.h"
#include "uikit/models/myabstracttablemodel.h"

class JsonTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit JsonTableModel(QObject* parent = nullptr);

    void setJsonData(const quorvel::ExtJsonTable& table);
    void sort(int column, bool ascending);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    quorvel::ExtJsonTable table;
};
