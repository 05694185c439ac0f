/*
 * Keeps a pool of analysers, one list per chess variant, and lends out raw pointers while it keeps
 * ownership. setupEngine drops crashed, abandoned or idle unrequested entries, reuses the matching
 * ones, lets a factory fill the gaps and returns those that are ready. poolMutex guards both the
 * pool and the failures not yet reported. Analysers are taken out under that lock but deleted only
 * after it is released, and a pointer obtained earlier dangles once its analyser has been removed.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "core/report/report.h"
#include "engine/analysers/analyser.h"
#include "engine/driver/engine.h"

namespace quorvel {

// A static object, so its destructor runs at normal program exit and deletes whatever is still
// pooled.
AnalyserMng analyserMng;

AnalyserMng::~AnalyserMng()
{
    removeAllAnalysers();
}

// Every name gets the same count. A repeated name does not add up: the same name given twice with
// count 2 still wants two analysers, because the overload below takes the largest count per name.
std::vector<Analyser*> AnalyserMng::setupEngine(Analyser::AnalyserType type, ChessVariant variant,
                                                const std::vector<std::string>& engineNames, int count,
                                                const Factory& factory)
{
    EngineCounts engines;
    for (const auto& name : engineNames) engines.emplace_back(name, count);
    return setupEngine(type, variant, engines, factory);
}

std::vector<Analyser*> AnalyserMng::setupEngine(Analyser::AnalyserType type, ChessVariant variant,
                                                const EngineCounts& engines, const Factory& factory)
{
    // Deleted after the lock is let go: a deletion waits for the engine's
    // callbacks under way, and those take the tools' locks, under which the
    // tools ask the pool.
    std::vector<Analyser*> dropped;
    std::unique_lock<std::mutex> guard(poolMutex);
    int most = engines.empty() ? 1 : 0;
    std::map<std::string, int> wanted;
    for (const auto& e : engines) {
        // The largest count per name wins, starting from the 0 that operator[] creates. For A 2, B
        // 3, A 1 the result is A 2 and B 3, and engineCount becomes 3; an empty request gives 1.
        wanted[e.first] = std::max(wanted[e.first], e.second);
        most = std::max(most, e.second);
    }
    engineCount = most;
    auto& list = pool[variant];

    std::map<std::string, int> tally;
    // The zero entries let find tell requested engines from others, and give the factory loop a
    // starting point for engines that have no analyser yet.
    for (const auto& e : engines) tally[e.first] = 0;

    bool changed = false;
    // Walks backwards, so erasing entry i shifts only entries already visited.
    for (size_t i = list.size(); i-- > 0;) {
        Analyser* a = list[i];
        if (a->getType() != type) continue;
        auto it = tally.find(a->getEngineName());
        const bool requested = it != tally.end();
        if (a->isCrashed() && !a->isAbandom()) {
            // The analyser is deleted below, so its failure is saved here for the next
            // checkEngines of this type.
            if (EngineFailure failure = a->checkEngine()) unreported[type].push_back(failure);
        }
        if (a->isCrashed() || a->isAbandom() || (!requested && !a->isComputing())) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            dropped.push_back(a);
            changed = true;
        } else if (requested) {
            // Busy analysers count as well: with 3 wanted, 1 busy and 1 idle, the factory is asked
            // for only one more.
            ++it->second;
        }
        // A busy analyser no longer asked for stays until a later call finds it idle.
    }

    // With an empty factory nothing new is made; the call only tidies the list and returns what it
    // holds.
    if (factory) {
        for (auto& entry : tally) {
            while (entry.second < wanted[entry.first]) {
                Analyser* a = factory(entry.first);
                // A null result ends the attempts for this engine name only. The tally does not
                // grow in that case, so going on could loop forever.
                if (!a) break;
                a->kickStart(variant);
                list.push_back(a);
                ++entry.second;
                changed = true;
            }
        }
    }

    if (changed) {
        // index is the position within the variant's list, so it is renumbered after entries are
        // erased or added.
        for (size_t i = 0; i < list.size(); ++i) list[i]->index = static_cast<int32_t>(i);
    }

    std::vector<Analyser*> result;
    for (Analyser* a : list) {
        // The result is not cut to the requested count: with four ready analysers of an engine and
        // a count of 2, all four come back, busy ones included. One that is not ready stays pooled
        // but is not returned.
        if (a->getType() == type && a->becomeReady()) result.push_back(a);
    }
    guard.unlock();
    for (Analyser* a : dropped) delete a;
    return result;
}

// Returns the failures saved by setupEngine followed by those found now, and ends the analysers
// behind the new ones. An analyser already abandoned is passed over.
std::vector<EngineFailure> AnalyserMng::checkEngines(Analyser::AnalyserType type,
                                                     const std::function<void(Analyser*)>& forget)
{
    std::vector<EngineFailure> failures;
    std::vector<Analyser*> dropped;
    {
        std::lock_guard<std::mutex> guard(poolMutex);
        // The swap leaves the saved list empty, so a saved failure is handed out once.
        failures.swap(unreported[type]);
        for (auto& entry : pool) {
            auto& list = entry.second;
            bool changed = false;
            for (size_t i = list.size(); i-- > 0;) {
                Analyser* a = list[i];
                if (a->getType() != type || a->isAbandom()) continue;
                EngineFailure failure = a->checkEngine();
                if (!failure) continue;
                failures.push_back(failure);
                a->setAbandom(true);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                dropped.push_back(a);
                changed = true;
            }
            if (changed) {
                for (size_t i = 0; i < list.size(); ++i) list[i]->index = static_cast<int32_t>(i);
            }
        }
    }
    for (Analyser* a : dropped) {
        // Called without the pool lock, so the callback may use the pool, and before the deletion,
        // so the pointer is still valid. The callback must drop its copies, because endFailed
        // deletes the analyser next.
        if (forget) forget(a);
        endFailed(a);
    }
    return failures;
}

void AnalyserMng::endFailed(Analyser* analyser)
{
    // A failed engine is not one the player pool may hand out again: it is
    // killed (its group, then SIGKILL by the launcher) before its game goes
    // back, which then waits for no answer.  Abandoned first, its analyser
    // hears nothing of the kill.
    if (Engine* engine = analyser->getAnalysingEngine()) engine->kill();
    delete analyser;
}

std::vector<Analyser*> AnalyserMng::setupEngine(Analyser::AnalyserType type, ChessVariant variant,
                                                const std::string& engineName, int count, const Factory& factory)
{
    return setupEngine(type, variant, std::vector<std::string>{engineName}, count, factory);
}

std::vector<Analyser*> AnalyserMng::getAvaiList(Analyser::AnalyserType type, ChessVariant variant,
                                                const std::vector<std::string>& engineNames, int count,
                                                const Factory& factory)
{
    EngineCounts engines;
    for (const auto& name : engineNames) engines.emplace_back(name, count);
    return getAvaiList(type, variant, engines, factory);
}

std::vector<Analyser*> AnalyserMng::getAvaiList(Analyser::AnalyserType type, ChessVariant variant,
                                                const std::string& engineName, int count, const Factory& factory)
{
    return getAvaiList(type, variant, std::vector<std::string>{engineName}, count, factory);
}

std::vector<Analyser*> AnalyserMng::getAvaiList(Analyser::AnalyserType type, ChessVariant variant,
                                                const EngineCounts& engines, const Factory& factory)
{
    auto list = setupEngine(type, variant, engines, factory);
    // Only the local copy shrinks; the busy analysers stay in the pool.
    list.erase(std::remove_if(list.begin(), list.end(), [](Analyser* a) { return a->isComputing(); }),
               list.end());
    return list;
}

std::vector<Analyser*> AnalyserMng::getList(Analyser::AnalyserType type) const
{
    // The lock covers the copying only. The pool still owns the analysers, so a later removal
    // invalidates these pointers.
    std::lock_guard<std::mutex> guard(poolMutex);
    std::vector<Analyser*> result;
    for (const auto& entry : pool) {
        for (Analyser* a : entry.second) {
            if (a->getType() == type) result.push_back(a);
        }
    }
    return result;
}

int AnalyserMng::computingCnt(Analyser::AnalyserType type, ChessVariant variant) const
{
    std::lock_guard<std::mutex> guard(poolMutex);
    // find is used because operator[] cannot be called on a const map and would add an empty list
    // for an unknown variant.
    auto it = pool.find(variant);
    if (it == pool.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [type](Analyser* a) {
        return a->getType() == type && a->isComputing();
    }));
}

bool AnalyserMng::isThereAnalyserWorking(Analyser::AnalyserType type) const
{
    std::lock_guard<std::mutex> guard(poolMutex);
    for (const auto& entry : pool) {
        for (Analyser* a : entry.second) {
            if (a->getType() == type && a->isComputing()) return true;
        }
    }
    return false;
}

// Takes poolMutex through takeOut, so it must not be called with that lock held. The pointer is
// invalid afterwards.
void AnalyserMng::remove(Analyser* analyser)
{
    if (!analyser) return;
    takeOut(analyser);
    delete analyser;
}

// Differs from remove in its ending: endFailed kills the engine before the analyser is deleted.
void AnalyserMng::giveUp(Analyser* analyser)
{
    if (!analyser) return;
    takeOut(analyser);
    endFailed(analyser);
}

void AnalyserMng::takeOut(Analyser* analyser)
{
    analyser->setAbandom(true);
    analyser->stopComputing();
    {
        std::lock_guard<std::mutex> guard(poolMutex);
        auto it = pool.find(analyser->getVariant());
        // A missing variant is reported but stops nothing: remove and giveUp still delete the
        // analyser.
        if (it == pool.end()) {
            report(ReportKind::error,
                   "Error: AnalyserMng::remove, can't find variant " + chessVariant2String(analyser->getVariant()));
        } else {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), analyser), list.end());
        }
    }
}

void AnalyserMng::removeAllAnalysers(Analyser::AnalyserType type)
{
    std::vector<Analyser*> collected;
    {
        std::lock_guard<std::mutex> guard(poolMutex);
        unreported.erase(type);
        for (const auto& entry : pool) {
            for (Analyser* a : entry.second) {
                if (a->getType() != type) continue;
                a->setAbandom(true);
                a->stopComputing();
                collected.push_back(a);
            }
        }
    }
    // remove locks poolMutex again, and std::mutex is not recursive, so this loop has to run after
    // the guarded block has ended.
    for (Analyser* a : collected) remove(a);
}

void AnalyserMng::removeAllAnalysers()
{
    std::map<ChessVariant, std::vector<Analyser*>> taken;
    {
        std::lock_guard<std::mutex> guard(poolMutex);
        // The swap empties the pool in one step, so other callers find no analyser here while the
        // deletions run without the lock.
        taken.swap(pool);
    }
    for (auto& entry : taken) {
        for (Analyser* a : entry.second) {
            a->prepare2Delete();
            delete a;
        }
    }
}

void AnalyserMng::removeAllAnalysersButBusyOthers(Analyser::AnalyserType type)
{
    std::vector<Analyser*> taken;
    {
        std::lock_guard<std::mutex> guard(poolMutex);
        for (auto& entry : pool) {
            auto& list = entry.second;
            for (size_t i = list.size(); i-- > 0;) {
                Analyser* a = list[i];
                // Only a computing analyser of another type survives; those of the given type go
                // even when busy.
                if (a->getType() != type && a->isComputing()) continue;
                a->setAbandom(true);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                taken.push_back(a);
            }
            for (size_t i = 0; i < list.size(); ++i) list[i]->index = static_cast<int32_t>(i);
        }
    }
    for (Analyser* a : taken) {
        a->prepare2Delete();
        delete a;
    }
}

void AnalyserMng::stopAllAnalysers()
{
    stopWhere([](const Analyser*) { return true; });
}

void AnalyserMng::stopAllAnalysers(Analyser::AnalyserType type)
{
    stopWhere([type](const Analyser* a) { return a->getType() == type; });
}

// pred runs under poolMutex and so must not call back into the pool. Stopped analysers stay
// pooled.
void AnalyserMng::stopWhere(const std::function<bool(const Analyser*)>& pred)
{
    std::lock_guard<std::mutex> guard(poolMutex);
    for (const auto& entry : pool) {
        for (Analyser* a : entry.second) {
            if (pred(a) && a->isComputing()) a->stopComputing();
        }
    }
}

std::string AnalyserMng::getBriefInfo() const
{
    std::lock_guard<std::mutex> guard(poolMutex);
    std::string text;
    for (const auto& entry : pool) {
        for (Analyser* a : entry.second) {
            // An analyser with index 0 and completed 12 gives "1) 12; ". Numbers restart for each
            // variant, because index counts within one variant's list.
            text += std::to_string(a->index + 1) + ") " + std::to_string(a->completed) + "; ";
        }
    }
    return text;
}

}  // namespace quorvel
