/*
 * Wraps a table view and its model in a widget whose height is fixed to the table's content. New
 * data passes to the model first, then the view is measured, and finally the sort chosen in the
 * header is applied again.
 */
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
    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName(QStringLiteral("tableView"));
    ui.tableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    ui.tableView->verticalHeader()->setVisible(false);
    ui.tableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    verticalLayout->addWidget(ui.tableView);

    model = new JsonTableModel(this);
    ui.tableView->setModel(model);
    ui.tableView->setSortingEnabled(true);
    // The model's sort takes a bool and so doesn't override Qt's sort(int, Qt::SortOrder). This
    // connection is what carries a header click to it.
    connect(ui.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { model->sort(column, order == Qt::AscendingOrder); });
}

void JsonTableWidget::setJsonData(const quorvel::ExtJsonTable& table)
{
    // The data must be in the model before the columns and rows are measured, and the fixed height
    // is taken from the view's minimum height only after the helper has fitted the view.
    model->setJsonData(table);
    ui.tableView->resizeColumnsToContents();
    ui.tableView->resizeRowsToContents();
    UiLib::verticalResizeTableViewToContents(ui.tableView);
    setFixedHeight(ui.tableView->minimumHeight());
    sortAndResizeTable();
}

void JsonTableWidget::sortAndResizeTable()
{
    const QHeaderView* header = ui.tableView->horizontalHeader();
    // Reads column and direction from the header, so the user's choice survives a data update that
    // arrives in another order.
    model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder);
}
