#include "ics/ui/icsplayercombo.h"

#include <QComboBox>
#include <QStandardItemModel>

void fillServerPlayers(QComboBox* box, const QList<QPair<QString, QString>>& items, int currentRow)
{
    QList<QStandardItem*> column;
    column.reserve(items.size());
    for (const auto& item : items) {
        auto cell = new QStandardItem(item.first);
        cell->setData(item.second, Qt::UserRole);
        column.append(cell);
    }
    auto model = new QStandardItemModel(box);
    if (!column.isEmpty()) model->appendColumn(column);
    // The box's old model goes with it (the box is its parent).
    box->setModel(model);
    if (currentRow >= 0) box->setCurrentIndex(currentRow);
}
