#include "app/entry/programhooks.h"

#include "app/console/console.h"
#include "app/entry/dbhooks.h"
#include "app/entry/filehooks.h"
#include "book/manager/bookfactories.h"
#include "book/online/bookol.h"
#include "game/errors/errormanager.h"
#include "game/mng/gamemng.h"
#include "game/tour/tourhooks.h"

namespace {

void installTourHooks()
{
    auto& hooks = quorvel::tourHooks();
    hooks.verbose = [] { return quorvel::quorvelVerbose.load(); };
}

}  // namespace

void installProgramHooks()
{
    installFileHooks();
    installDatabaseHooks();
    quorvel::BookOL::installFactory();
    quorvel::installBookFactories();
    installTourHooks();
    quorvel::installBookGameAccess();
    quorvel::setReportSink(quorvel::addReportToErrorList);
}
