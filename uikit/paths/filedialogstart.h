#pragma once
// Where file dialogs open: a remembered path whose folder still exists, else
// the folder of the last file chosen in any file dialog of this run, else the
// user's home folder; never the program's working folder, which holds
// nothing of the user's.
#include <QString>

QString fileDialogStart(const QString& remembered = QString());

// Keeps the folder of a chosen file (or the chosen folder) for the next
// dialog; an empty path is no choice.
void rememberFileDialogChoice(const QString& path);
