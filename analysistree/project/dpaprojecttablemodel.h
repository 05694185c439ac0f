#pragma once
// The rows of the project list: the project manager's records in its order
// (idx, active, name, nodes, variant); editing "active" switches the active
// project and installs on its tree the listener that turns the tree's
// notifications into the panel's custom events.
#include <atomic>
#include <functional>
#include <memory>

#include <QAbstractItemModel>
#include <QStyledItemDelegate>

namespace dpa {
class Tree;
enum class Event : int;
}

class DPAProjectTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DPAProjectTableModel(QObject* parent = nullptr);
    ~DPAProjectTableModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

    void flipActiveProject();
    void refresh() { beginResetModel(); endResetModel(); }

    // The custom event of a tree notification; 0 for none.
    static int customEventOf(dpa::Event event);
    // The listener installed on the active tree: it runs on the tree's
    // threads, under the tree's lock for some notifications, so it only
    // hands values on (the bus, and the manager's save to the GUI thread).
    void installListener(dpa::Tree* tree);

    // Asked before the active project changes; a non-empty answer refuses
    // the change and is shown as an error.
    std::function<QString()> activationRefusal;

signals:
    void signalRefused(const QString& text);

private:
    std::shared_ptr<std::atomic<bool>> savePending;
};

class DPAProjectDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
