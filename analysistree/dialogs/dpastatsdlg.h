#pragma once
// "Stats of project": the active tree's statistics taken once when the
// dialog is built, its root FEN, widest position and longest line, each
// with a copy button.
#include <QAbstractItemModel>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

#include "app/dialogs/mydialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QToolButton;

class DPAStatsTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DPAStatsTableModel(QObject* parent = nullptr);

    // One "name: value" line a row, the raw numbers as stored.
    QString getStatsText() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList names;
    std::map<int, uint64_t> statistics;
    std::vector<int> rows;
};

class DPAStatsDlg : public MyDialog {
    Q_OBJECT
public:
    explicit DPAStatsDlg(QWidget* parent = nullptr);
    ~DPAStatsDlg() override;

    void languageChange() override;

private:
    struct Form {
        QTableView* tableView = nullptr;
        QLineEdit* fenLineEdit = nullptr;
        QToolButton* copyFenBtn = nullptr;
        QLineEdit* maxBranchingFenLineEdit = nullptr;
        QToolButton* copyMaxBranchingFenBtn = nullptr;
        QTextEdit* textEdit = nullptr;
        QToolButton* copyMaxPlyPgnBtn = nullptr;
        QPushButton* copyBtn = nullptr;
        QPushButton* okBtn = nullptr;
        QList<QLabel*> labels;
    } ui;

    void buildForm();

    DPAStatsTableModel* model = nullptr;
};
