#pragma once
// The table of a game's extra PGN tags for the tag editor: tag and value
// per row, doubles in pink, tags the game rewrites itself in grey; and the
// delegate that picks a row's tag from the known ones.
#include <QMap>
#include <QStyledItemDelegate>

#include <vector>

#include "game/model/game.h"
#include "uikit/models/myabstracttablemodel.h"

class EditPgnTagTableModel : public MyAbstractTableModel {
    Q_OBJECT
public:
    // The list is the caller's and must outlive the model.
    EditPgnTagTableModel(std::vector<quorvel::PGNTagValue>* tags, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Recounts the tags; true when one of them is held by two rows or more.
    bool verifyData();
    // A row for the first known tag no row holds yet; nothing when all are.
    void addNewTag();

signals:
    // After every change the model makes itself.
    void signalDataChanged();

private:
    std::vector<quorvel::PGNTagValue>* tags;
    QMap<int, int> tagCounts;
};

class EditPgnTagDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    EditPgnTagDelegate(std::vector<quorvel::PGNTagValue>* tags, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    // A row's tag was changed with the combo box.
    void signalDataChanged() const;

private:
    bool isTagCell(const QModelIndex& index) const;

    std::vector<quorvel::PGNTagValue>* tags;
};
