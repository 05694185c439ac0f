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

// ZLV books for the book managers, keyed from the settings' key store
// (none in the console mode, which has no settings object).
void installZlvBook()
{
    quorvel::BookFactorySlots::zlv = []() -> quorvel::Book* { return new BookZOLV(); };
    BookZOLV::encryptKeyLookup = [](const QString& path) {
        return Settings::instance ? Settings::instance->getEncryptKey(path) : QString();
    };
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
