#pragma once
// Fills a combo box with the server's players (shown text, handle as the
// item's data) through a model over the list itself: a 10,000-player list
// made into items, even in one model change, took tens of milliseconds of
// the GUI thread at every refresh.
class QComboBox;
class QString;

// The players list of icsMng, the current handle chosen (added last when no
// player has it).
void fillServerPlayers(QComboBox* box, const QString& current);
