/*
 * Keeps the item list of an editable combo box as a history: Enter moves the typed line to the
 * top, empties the edit field and emits the line as a command.
 */
#include "uikit/lib/memcombobox.h"

#include <QKeyEvent>
#include <QLineEdit>

MemComboBox::MemComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Entered lines are placed by updateCurrentText2List, not by the combo box.
    setInsertPolicy(QComboBox::NoInsert);
}

void MemComboBox::setHistorial(const QStringList& entries)
{
    addItems(entries);
}

QStringList MemComboBox::getHistorial() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i) list << itemText(i);
    return list;
}

void MemComboBox::updateCurrentText2List()
{
    const QString text = currentText();
    const int found = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found == 0) return;
    // The old entry goes first, so a repeated line moves up instead of appearing twice.
    if (found > 0) removeItem(found);
    if (count() > historyLimit) removeItem(count() - 1);
    insertItem(0, text);
    // Inserting may have changed the edit line; keep what the user typed.
    setEditText(text);
}

void MemComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || currentText().isEmpty()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    updateCurrentText2List();
    const QString text = currentText();
    // Cleared before the signal goes out, so text that a connected slot puts into the box stays
    // there.
    setEditText(QString());
    emit command(text);
    event->accept();
}
