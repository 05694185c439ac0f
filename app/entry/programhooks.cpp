#include "app/entry/programhooks.h"

#include "app/console/console.h"
#include "app/entry/dbhooks.h"
#include "app/entry/filehooks.h"
#include "book/manager/bookfactories.h"
#include "book/online/bookol.h"
#include "booktools/zlv/bookzolv.h"
#include "game/errors/errormanager.h"
#include "game/mng/gamemng.h"
#include "game/tour/tourhooks.h"
#include "uikit/settings/settings.h"

namespace {

void installTourHooks()
{
    auto& hooks = quorvel::tourHooks();
    hooks.verbose = [] { return quorvel::quorvelVerbose.load(); };
}

// ZLV books for the book managers, keyed from the copy of the settings' key
// store (a book may open on any thread; the console mode has no settings
// object and so no keys).
void installZlvBook()
{
    quorvel::BookFactorySlots::zlv = []() -> quorvel::Book* { return new BookZOLV(); };
    BookZOLV::encryptKeyLookup = [](const QString& path) { return Settings::threadCopies().encryptKeys.value(path); };
}

}  // namespace

void installProgramHooks()
{
    installFileHooks();
    installDatabaseHooks();
    quorvel::BookOL::installFactory();
    installZlvBook();
    quorvel::installBookFactories();
    installTourHooks();
    quorvel::installBookGameAccess();
    quorvel::setReportSink(quorvel::addReportToErrorList);
}
