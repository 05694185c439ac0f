#pragma once
// Adding a book file to a book manager, with its key when the file is an
// encrypted ".db3" book: the stored key, or the one the user types.
#include <QString>

#include "core/base/enums.h"

namespace quorvel {
class BookMng;
}

class BookInstaller {
public:
    // The key of an encrypted ".db3" file: the stored one, else the user is
    // asked. True when the file needs a key and the prompt was not
    // cancelled; any other file needs none (false, empty key).
    static bool getPathEncryptKey(const QString& path, QString& key, bool& storeKey);
    // True when the manager took the book; a key the user asked to keep is
    // stored then, and only then.
    static bool installBook(quorvel::ChessVariant variant, quorvel::BookMng& manager, const QString& path);
};
