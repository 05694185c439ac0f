#pragma once
// What an unpacked engine or book needs of the window layers: the add-engine
// dialog and the book managers. The window sets instance; while it is null
// nothing is added beyond the recent lists.
#include <QString>

class DownloadInstaller {
public:
    virtual ~DownloadInstaller() = default;
    // Opens the add-engine dialog for the executable (protocol text as in
    // the list, Elo 0 when unknown).
    virtual void addEngine(const QString& path, const QString& protocol, int elo) = 0;
    // Adds the book to both game managers' book managers; true when at
    // least one took it.
    virtual bool installBook(const QString& path) = 0;

    static DownloadInstaller* instance;
};
