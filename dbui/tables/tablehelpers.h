#pragma once
// Helpers shared by the tabs of the database window: query comments,
// copying a row, the columns shown by the settings' showing mode, and a
// combo box of named values.
#include <QSet>
#include <QString>
#include <QStringList>

class DbTableModel;
class QComboBox;
class QObject;
class QSqlRecord;
class QTableView;

// Whether the last column update was for the games table; true at start.
extern bool fromGamesTable;

// Removes every "//" comment up to and with its line feed, then trims the
// text; a text without "//" is left as it is.
void trimComments(QString& text);

// The record's values joined by ", " onto the clipboard (nothing when empty).
void copy(const QSqlRecord& record);

// The key to store for a database exported to `lowerTarget` (lower case)
// under `key`: the key when the source's own is stored and the target is a
// database file, else empty.  GUI thread.
QString storedKeyFor(const QString& sourcePath, const QString& key, const QString& lowerTarget);

// Stores the key for the path on the GUI thread, from any thread, while
// `context` lives; nothing for an empty key.
void storeKeyLater(QObject* context, const QString& path, const QString& key);

// Hides the games' own fields (tags, IDs, FEN, moves) that are not in
// `fields` (none when `fromGamesTable` is false or the showing mode is
// "All"); computed columns and aliases always show.  Sizes the shown
// columns but the move and FEN ones to their contents; hidden columns are
// not measured.
void updateShowingFields(DbTableModel* model, QTableView* view, const QSet<QString>& fields, bool fromGamesTable);

// Hides the columns named in `fields`; all shown when showAll or the set is empty.
void updateHideFields(DbTableModel* model, QTableView* view, const QSet<QString>& fields, bool showAll);

// The field names of the settings' current showing mode (empty for "All").
QSet<QString> getDbShowingFieldSet();

// `firstText` without data, then names[i] with the data values[i].
void setupComboBox(QComboBox* box, const QString& firstText, const QStringList& names, const QStringList& values);
