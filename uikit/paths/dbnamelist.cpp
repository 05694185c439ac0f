/*
 * Keeps a bounded list of entries, unique by path, and moves it to and from numbered INI keys. The
 * set of paths mirrors the entries for quick duplicate checks, so whatever adds or drops an entry
 * must update both. Edits stay in memory until save() is called. Stored text is built by
 * itemToText and read back by textToItem, so a change to one needs the other.
 */
#include "uikit/paths/dbnamelist.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

QSettings* DbNameList::iniFile = nullptr;

DbNameList::DbNameList(DbPurpose purpose, int maxCount)
{
    setup(purpose, maxCount);
}

void DbNameList::setup(DbPurpose purpose_, int maxCount_)
{
    // load() depends on both values, so they are set first. It then replaces the entries in memory
    // without saving them.
    purpose = purpose_;
    maxCount = maxCount_;
    load();
}

QString DbNameList::key(int i) const
{
    const char* prefix = purpose == DbPurpose::book ? "book" : "dbgame";
    return QString("%1/%2").arg(QLatin1String(prefix)).arg(i);
}

void DbNameList::load()
{
    items.clear();
    paths.clear();
    if (!iniFile) return;
    for (int i = 0; i < maxCount; ++i) {
        const QString k = key(i);
        // Gaps close up: with only keys 0 and 2 stored, the entries land at 0 and 1, and the next
        // save() removes key 2.
        if (!iniFile->contains(k)) continue;
        append(textToItem(iniFile->value(k).toString()), false);
    }
}

void DbNameList::save()
{
    if (!iniFile) return;
    for (int i = 0; i < items.size(); ++i) iniFile->setValue(key(i), itemToText(items.at(i)));
    // Leftover keys are cleared, or a removed entry would come back at the next load: 3 entries of
    // at most 5 write keys 0 to 2 and remove 3 and 4.
    for (int i = items.size(); i < maxCount; ++i) iniFile->remove(key(i));
}

bool DbNameList::appendPath(const QString& path, bool toTop)
{
    if (paths.contains(path)) {
        if (!toTop) return false;
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).path == path) {
                moveToTop(i);
                break;
            }
        }
        return true;
    }
    return append(QFileInfo(path).fileName(), path, toTop);
}

bool DbNameList::append(const QString& name, const QString& path, bool toTop)
{
    DbNameItem item;
    item.name = name;
    item.path = path;
    return append(item, toTop);
}

bool DbNameList::append(const DbNameItem& item, bool toTop)
{
    if (item.name.isEmpty() || item.path.isEmpty()) return false;
    if (paths.contains(item.path)) return false;
    // A list that can hold nothing takes nothing (and has no entry to drop).
    if (maxCount < 1) return false;

    if (items.size() < maxCount) {
        if (toTop && !items.isEmpty()) items.insert(0, item);
        else items.append(item);
    } else if (toTop) {
        // The dropped path must leave the set too, or that file would be refused as a duplicate
        // from then on.
        paths.remove(items.takeLast().path);
        if (items.isEmpty()) items.append(item);
        else items.insert(0, item);
    } else {
        paths.remove(items.takeFirst().path);
        items.append(item);
    }
    paths.insert(item.path);
    return true;
}

void DbNameList::insert(int pos, const DbNameItem& item)
{
    // A known path only moves to the top: pos and the other fields of the new item are not used.
    if (paths.contains(item.path)) {
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).path == item.path) {
                moveToTop(i);
                break;
            }
        }
        return;
    }
    // Keep every entry named and addressable, as append does.
    if (item.name.isEmpty() || item.path.isEmpty()) return;

    // In an empty list qMin gives at most -1, which qMax raises to 0.
    const int at = qMax(0, qMin(pos, items.size() - 1));
    items.insert(at, item);
    paths.insert(item.path);
    while (items.size() > maxCount && !items.isEmpty()) paths.remove(items.takeLast().path);
}

void DbNameList::moveToTop(int index)
{
    if (index < 1 || index >= items.size()) return;
    items.insert(0, items.takeAt(index));
}

void DbNameList::removeItemWithPath(const QString& path)
{
    paths.remove(path);
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).path == path) {
            items.removeAt(i);
            break;
        }
    }
}

namespace {

QString escaped(QString s)
{
    // Backslashes go first; otherwise the ones added before ";" would be doubled in turn.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char(';'), QLatin1String("\\;"));
    return s;
}

// Splits at every ";" not preceded by an escaping "\" and drops the escapes.
QStringList splitEscaped(const QString& text)
{
    QStringList parts;
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as text.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            cur += text.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.append(cur);
    return parts;
}

DbNameItem fromFields(const QString& name, const QString& text, const QString& number,
                      const QString& path)
{
    DbNameItem item;
    item.name = name;
    item.text = text;
    item.number = number.toInt();   // 0 when not a number
    item.path = path;
    return item;
}

}  // namespace

QString DbNameList::itemToText(const DbNameItem& item)
{
    const QString number = QString::number(item.number);
    const QChar sep(';');
    if (!item.name.contains(sep) && !item.text.contains(sep) && !item.path.contains(sep))
        return QString("%1;%2;%3;%4").arg(item.name, item.text, number, item.path);
    return QString("%1;%2;%3;%4")
        .arg(escaped(item.name), escaped(item.text), number, escaped(item.path));
}

DbNameItem DbNameList::textToItem(const QString& text)
{
    const QStringList raw = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (raw.size() < 4) return DbNameItem();
    // Exactly three separators mean that nothing was escaped, so backslashes in a path are taken
    // literally.
    if (raw.size() == 4) return fromFields(raw[0], raw[1], raw[2], raw[3]);

    // More separators than fields: either the escaped form...
    const QStringList parts = splitEscaped(text);
    if (parts.size() == 4) return fromFields(parts[0], parts[1], parts[2], parts[3]);

    // ...or an unescaped value written by an older version, whose path (and
    // with it the file name) holds ";". Find the split whose path ends in the
    // name, else give the path everything after the third separator.
    const int n = raw.size();
    // For "a;b.db;;0;/x/a;b.db" there are 6 pieces. k = 1 pairs the name "a" with a path ending in
    // "b.db", which fails; k = 2 gives "a;b.db" and "/x/a;b.db", which match. The bound leaves at
    // least one piece for the path.
    for (int k = 1; k + 2 < n; ++k) {
        const QString name = raw.mid(0, k).join(QLatin1Char(';'));
        const QString path = raw.mid(k + 2).join(QLatin1Char(';'));
        if (QFileInfo(path).fileName() == name) return fromFields(name, raw[k], raw[k + 1], path);
    }
    return fromFields(raw[0], raw[1], raw[2], raw.mid(3).join(QLatin1Char(';')));
}
