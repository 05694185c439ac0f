#pragma once
// The saved tournaments of quorvel::tourFileMng: rename, keep, load,
// duplicate, delete one or all, and the largest number kept. The model
// reads the list's rows by display order and keeps no data of its own.
#include <QAbstractItemModel>
#include <QItemDelegate>

#include "app/dialogs/mydialog.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

class TourneyMngModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TourneyMngModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

    // The rows are read again from the list.
    void reset();

signals:
    void signalKeepChanged();
};

// The name editor: no ":", ".", "/" or "\" in a name.
class TourneyMngDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

class TourneyMngDlg : public MyDialog {
    Q_OBJECT
public:
    explicit TourneyMngDlg(QWidget* parent);

    void updateUI();
    bool duplicateTour(int row);
    // Loads the saved tournament of a row unless the tournament plays or the
    // row is the current one; a file that does not load is reported.
    bool loadRow(int row);
    int selectedRow() const;

    TourneyMngModel* model = nullptr;

    void languageChange() override;

private:
    struct Form {
        QLabel* recentNumbLabel = nullptr;
        QSpinBox* recentNumbSpinBox = nullptr;
        QLabel* infoLabel = nullptr;
        QPushButton* delBtn = nullptr;
        QPushButton* delAllBtn = nullptr;
        QPushButton* dupBtn = nullptr;
        QPushButton* loadBtn = nullptr;
        QTableView* tableView = nullptr;
        QLabel* warningLabel = nullptr;
    } ui;

    void buildForm();
    void removeSelected();
    void removeAll();
    void refreshLater();
};
