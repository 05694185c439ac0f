#pragma once
// The stored database keys as a table: path and key of every entry of the
// settings' key store, in path order, both editable. It holds nothing of
// its own: every call reads the store afresh. Keys read as a mask unless
// they are to be shown; the editor always gets the key itself.
#include "uikit/models/myabstracttablemodel.h"

class PassMngTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit PassMngTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Column 1 stores the key for the row's path; column 0 moves the row's
    // key to the new path (which may take over another row).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setShowKeys(bool show);
    bool showKeys() const { return keysShown; }

    // What a key cell reads while keys are hidden; as long for every key.
    static const QString keyMask;

signals:
    // After every edit that stored something.
    void dataChanged();

private:
    bool keysShown = false;
};
