#pragma once
// Fills a combo box with the server's players (shown text, handle as the
// item's data) in one model change: a 10,000-player list added item by
// item took tens of milliseconds of the GUI thread at every refresh.
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;

void fillServerPlayers(QComboBox* box, const QList<QPair<QString, QString>>& items, int currentRow);
