#pragma once
// A recent-path list in a combo box, with an add button that browses for
// another file.
#include <QString>
#include <QWidget>

class DbNameList;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

class FileListSelector : public QWidget {
    Q_OBJECT
public:
    explicit FileListSelector(QWidget* parent = nullptr);

    void setupList(DbNameList* list);
    void setupList();
    QString getCurrentString() const;

    QString caption;   // of the file dialog
    QString filter;    // name filter of the file dialog
    DbNameList* list = nullptr;   // not owned

signals:
    void signalDataChanged();

private:
    struct Form {
        QHBoxLayout* layout = nullptr;
        QLabel* label = nullptr;
        QComboBox* pathComboBox = nullptr;
        QToolButton* addBtn = nullptr;
    } ui;

    void browse();
    void fileChosen(const QString& path);
    void indexChosen(int index);
    void listChanged();
};
