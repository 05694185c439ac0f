#pragma once
// The 27 PGN tags a game database may store as columns, each with a tick,
// its name, a hint and whether the program itself can fill it.
#include <QList>
#include <QString>
#include <QStringList>

#include "uikit/models/myabstracttablemodel.h"

struct TagSelectorRecord {
    bool selected = false;
    QString name;
    QString comment;
    bool fillable = false;
};

class TagSelectorModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    explicit TagSelectorModel(QObject* parent);
    ~TagSelectorModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TagSelectorRecord getConfig(int row) const;
    void selectAll(bool select);
    // Ticks exactly the rows whose names are listed (case-sensitive).
    void selectByList(const QStringList& names);
    int getSelectedCount() const;
    QList<TagSelectorRecord> getSelectedList() const;
    QStringList getSelectedStringList() const;

signals:
    void dataChanged();

private:
    QList<TagSelectorRecord> records;
};
