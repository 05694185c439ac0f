#pragma once
// The engine list of the engines page: one row per configuration of
// configMng usable in the current variant, edited in place; every accepted
// edit writes the engines file.
#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "uikit/models/myabstracttablemodel.h"

namespace quorvel {
class Config;
}

// The protocol column's combo box.
class EngineConfigurationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EngineConfigurationDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The model's rows, handed over each time it rebuilds them.
    const std::vector<quorvel::Config*>* configList = nullptr;

private:
    quorvel::Config* configAt(int row) const;
};

class EngineConfigurationTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int { name = 0, protocol, gpu, elo, color, command, workingFolder, columnTotal };

    EngineConfigurationTableModel(EngineConfigurationDelegate* delegate, QObject* parent = nullptr);

    void updateConfigList();
    void onEnginesReset();
    void sortTable(int column, Qt::SortOrder order);
    quorvel::Config* getConfig(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Shared by every engine list of the program for the whole run.
    static int sortColumn;
    static Qt::SortOrder sortOrder;

public slots:
    // Column Color: picks a new colour.
    void doubleClick(const QModelIndex& index);

private:
    void sortList();
    static void renameMembers(const std::string& oldName, const std::string& newName);

    EngineConfigurationDelegate* delegate = nullptr;
    std::vector<quorvel::Config*> configList;
};
