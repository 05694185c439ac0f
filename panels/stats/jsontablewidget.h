#pragma once
// One engine JSON table in a sortable view sized to show every row, so only
// the statistics dock scrolls.
#include <QWidget>

#include "engine/jsontable/extjsontable.h"

class JsonTableModel;
class QTableView;
class QVBoxLayout;

class JsonTableWidget : public QWidget {
    Q_OBJECT
public:
    explicit JsonTableWidget(QWidget* parent = nullptr);

    void setJsonData(const quorvel::ExtJsonTable& table);
    void sortAndResizeTable();

    JsonTableModel* model = nullptr;

private:
    struct Form {
        QTableView* tableView = nullptr;
    } ui;

    QVBoxLayout* verticalLayout = nullptr;
};
