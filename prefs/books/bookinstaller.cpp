/*
 * Finds the key a book file needs, adds the book to a manager with it, and stores a typed key only
 * after the manager has accepted the book.
 */
#include "prefs/books/bookinstaller.h"

#include "app/dialogs/passdlg.h"
#include "app/dialogs/windowservices.h"
#include "book/manager/bookmng.h"
#include "core/base/helpers.h"
#include "uikit/settings/settings.h"

bool BookInstaller::getPathEncryptKey(const QString& path, QString& key, bool& storeKey)
{
    key.clear();
    storeKey = false;
    // A .db3 file that isSqlite3File recognises counts as unencrypted, so neither the stored keys
    // nor the user are asked.
    if (!path.toLower().endsWith(".db3") || quorvel::isSqlite3File(path.toStdString())) return false;
    if (Settings::instance) key = Settings::instance->getEncryptKey(path);
    // A stored key leaves storeKey false, since it need not be stored again.
    if (!key.isEmpty()) return true;
    PassDlg dlg(WindowServices::parentWidget());
    if (dlg.exec() != QDialog::Accepted) return false;
    key = dlg.getPass();
    storeKey = dlg.shouldSavePass();
    return true;
}

bool BookInstaller::installBook(quorvel::ChessVariant variant, quorvel::BookMng& manager, const QString& path)
{
    // A cancelled prompt still tries the book, without a key.
    QString key;
    bool storeKey = false;
    getPathEncryptKey(path, key, storeKey);
    const bool added = manager.add(variant, path.toStdString(), key.toStdString());
    if (added && storeKey && Settings::instance) Settings::instance->storeEncryptKey(path, key);
    return added;
}
