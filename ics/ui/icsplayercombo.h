#pragma once
// Fills a combo box with the server's players (shown text, handle as the
// item's data) through a model over the list itself: a 10,000-player list
// made into items, even in one model change, took tens of milliseconds of
// the GUI thread at every refresh.
#include <QList>

#include "ics/core/icsrecords.h"

class QComboBox;

void fillServerPlayers(QComboBox* box, const QList<IcsPlayer>& players, int currentRow);
