/*
 * The widget and its model hold the same borrowed list pointer, set together by setupData, and
 * neither ever deletes the list. The list must outlive the widget's use of it.
 */
#pragma once
// One list of chat templates of the bot manager: a titled one-column table
// with add and delete buttons over a model that edits the list in place.
#include <QAbstractItemModel>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTableView;
class QToolButton;

class LibotChatMsgTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit LibotChatMsgTableModel(QObject* parent = nullptr);

    void setList(QStringList* list);
    // Call after changing the list from outside the model; it resets all attached views.
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Borrowed; null until setList, which the model treats as an empty table.
    QStringList* list = nullptr;
};

class LibotChatMsgWidget : public QWidget {
    Q_OBJECT
public:
    explicit LibotChatMsgWidget(QWidget* parent = nullptr);
    ~LibotChatMsgWidget() override;

    // May be called repeatedly to change the title or switch to another list.
    void setupData(const QString& title, QStringList* list);
    void refresh();

private:
    struct Form {
        QLabel* infoLabel = nullptr;
        QToolButton* addBtn = nullptr;
        QToolButton* delBtn = nullptr;
        QTableView* tableView = nullptr;
    } ui;

    void buildForm();
    void addTemplate();
    void deleteSelected();

    // Owned by the widget and deleted in its destructor.
    LibotChatMsgTableModel* model;
    // Same pointer as in the model; null turns adding and deleting into no-ops.
    QStringList* list = nullptr;
};
