#include "panels/stats/jsontablewidget.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "panels/stats/jsontablemodel.h"
#include "uikit/lib/uilib.h"

JsonTableWidget::JsonTableWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("JsonTableWidget"));
    resize(381, 192);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->verticalHeader()->setVisible(false);
    tableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    verticalLayout->addWidget(tableView);

    model = new JsonTableModel(this);
    tableView->setModel(model);
    tableView->setSortingEnabled(true);
    connect(tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { model->sort(column, order == Qt::AscendingOrder); });
}

void JsonTableWidget::setJsonData(const quorvel::ExtJsonTable& table)
{
    model->setJsonData(table);
    tableView->resizeColumnsToContents();
    tableView->resizeRowsToContents();
    UiLib::verticalResizeTableViewToContents(tableView);
    setFixedHeight(tableView->minimumHeight());
    sortAndResizeTable();
}

void JsonTableWidget::sortAndResizeTable()
{
    const QHeaderView* header = tableView->horizontalHeader();
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
}
