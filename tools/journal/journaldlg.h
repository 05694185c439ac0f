#pragma once
// "Journal": lists the saved test runs; loading one hands its content to
// the opener, deleting one removes it from the file at once.
#include <QDialog>

class JournalTableModel;
class QTableView;
class QToolButton;

class JournalDlg : public QDialog {
    Q_OBJECT
public:
    // path empty: the journal of the configuration folder.
    explicit JournalDlg(QWidget* parent = nullptr, const QString& path = QString());
    ~JournalDlg() override;

    void languageChange();
    void loadRow(int row);
    void activeBtns();

    void on_loadBtn_clicked(bool checked);
    void on_delBtn_clicked(bool checked);

signals:
    void signalLoadedData(const QString& content);

private:
    struct Form {
        QToolButton* loadBtn = nullptr;
        QToolButton* delBtn = nullptr;
        QTableView* tableView = nullptr;
    } ui;

    void buildForm();
    int firstSelectedRow() const;

    JournalTableModel* model = nullptr;
};
