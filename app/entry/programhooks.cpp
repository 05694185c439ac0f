#include "app/entry/programhooks.h"

#include "app/console/console.h"
#include "app/entry/dbhooks.h"
#include "app/entry/filehooks.h"
#include "book/manager/bookfactories.h"
#include "book/online/bookol.h"
#include "engine/configs/configmng.h"
#include "game/errors/errormanager.h"
#include "game/tour/tourhooks.h"

namespace {

void installTourHooks()
{
    auto& hooks = quorvel::tourHooks();
    hooks.isNameExistent = [](const std::string& name) { return quorvel::configMng.isNameExistent(name); };
    hooks.nameList = [](quorvel::ChessVariant variant) { return quorvel::configMng.nameList(variant); };
    hooks.getConfig = [](const std::string& name) -> const quorvel::Config* { return quorvel::configMng.get(name); };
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
    quorvel::setReportSink(quorvel::addReportToErrorList);
}
