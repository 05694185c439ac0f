#pragma once
// The participants of the tournament being made: the engine table plus the
// per-engine settings tourMng keeps by name (timer in the multi kind, locked
// side, gauntlet tick), and the combo-box editors of the first two.
#include <QStringList>
#include <QStyledItemDelegate>

#include "tourui/model/tourenginemodel.h"

class TourParticipalModel : public TourEngineModel {
    Q_OBJECT
public:
    explicit TourParticipalModel(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

class TourEngineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TourEngineDelegate(TourParticipalModel* model, QWidget* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The locked-side choices, by side: black, white, then none.
    static const QStringList& sideChoices();

private:
    TourParticipalModel* participants;
};
