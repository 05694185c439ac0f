/*
 * Decides which value the manager forces on an engine option. The rules for threads, memory,
 * ponder and Syzygy paths are tried first, by lower-cased name, and the listed options only when
 * those give nothing valid; the winner is then written over the engine's option. overrideMutex is
 * held both while the base options are rebuilt and during each lookup.
 */
#include "game/mng/engineoverrides.h"

#include "core/base/enums.h"
#include "engine/driver/engine.h"
#include "engine/player/player.h"
#include "game/mng/gamemng.h"

namespace quorvel {
namespace engineoverrides {

Option spinOverride(const Option& base, int n, int factor)
{
    Option o = base;
    o.type = OptionType::spin;
    // For example, n = 4 with factor 2 gives 4 in the range 1 to 8.
    o.setDefaultValue(n, 1, factor * n);
    return o;
}

bool isMemoryName(const std::string& lowerName)
{
    return lowerName == "hash" || lowerName == "hashsize" || lowerName == "memory";
}

bool isSyzygyPathName(const std::string& lowerName)
{
    return lowerName.find("syzygy") != std::string::npos && lowerName.find("path") != std::string::npos;
}

void apply(Option& option, const Option& override)
{
    // Saved first, because the assignment below overwrites these defaults too.
    const int spinDefault = option.spinDefault;
    const bool checkDefault = option.checkDefault;
    const std::string defaultString = option.defaultString;
    const OptionType ownType = option.type;
    option = override;
    // With an engine default of 1 and an override of 4, the result holds value 4 and default 1, so
    // it counts as changed. When the types differ, the engine's default has no meaning for the new
    // type and the override's stays.
    if (ownType == override.type) {
        option.spinDefault = spinDefault;
        option.checkDefault = checkDefault;
        option.defaultString = defaultString;
    }
}

}  // namespace engineoverrides

namespace {

// The override for an engine option name; the caller holds overrideMutex.
Option overrideFor(const GameMng& mng, const std::string& name, bool gpu)
{
    std::string lower = name;
    toLower(lower);

    // Type none at the end means that no rule applied, as for a thread name whose setting is 0.
    Option o;
    if (knownThreadNameSet.count(lower)) {
        if (gpu) {
            if (mng.overrideGpuThreads > 0) {
                o = engineoverrides::spinOverride(mng.threadsOption, mng.overrideGpuThreads, 3);
            }
        } else if (mng.overrideThreads > 0) {
            o = engineoverrides::spinOverride(mng.threadsOption, mng.overrideThreads, 2);
        }
    } else if (mng.overrideMemory > 0 && engineoverrides::isMemoryName(lower)) {
        o = engineoverrides::spinOverride(mng.memoryOption, mng.overrideMemory, 2);
    } else if (lower == "ponder") {
        o = mng.ponderOption;
    } else if (engineoverrides::isSyzygyPathName(lower)) {
        o = GameMng::syzygyPathOverride();
    }
    // Restores the engine's own spelling, since apply copies the name along with the other fields.
    if (o.type != OptionType::none) o.setName(name);
    return o;
}

}  // namespace

void GameMng::updateOverrideOptions()
{
    std::lock_guard<std::mutex> guard(overrideMutex);
    threadsOption = Option(OptionType::spin, "threads");
    if (overrideThreads > 0) threadsOption.setDefaultValue(overrideThreads, 1, 2 * overrideThreads);
    gpuThreadsOption = Option(OptionType::spin, "threads");
    if (overrideGpuThreads > 0) gpuThreadsOption.setDefaultValue(overrideGpuThreads, 1, 2 * overrideGpuThreads);
    memoryOption = Option(OptionType::spin, "memory");
    if (overrideMemory > 0) memoryOption.setDefaultValue(overrideMemory, 1, 2 * overrideMemory);
    ponderOption = Option(OptionType::check, "ponder");
    ponderOption.setDefaultValue(overridePonder);
}

// Tells what the settings would give for a name, whether or not overrideMode is on; the listed
// options are not searched.
Option GameMng::getOverrideOption(const std::string& name, bool gpu) const
{
    std::lock_guard<std::mutex> guard(overrideMutex);
    return overrideFor(*this, name, gpu);
}

void GameMng::checkOverrideOption(const Engine* engine, Option& option, bool gpu)
{
    if (!option.overridable) return;
    // A remote engine's texts are paths on another computer.
    if (engine && option.type == OptionType::string && RemotePlayer::isRemoteName(engine->getName())) return;

    std::lock_guard<std::mutex> guard(overrideMutex);
    if (!overrideMode) return;
    const Option o = overrideFor(*this, option.name, gpu);
    if (o.isValid()) {
        engineoverrides::apply(option, o);
        return;
    }
    auto it = overrideOptionMap.find(option.lowerName);
    // A listed option is matched by name, so the type test keeps, say, a check from replacing a
    // spin of the same name.
    if (it != overrideOptionMap.end() && it->second.type == option.type) engineoverrides::apply(option, it->second);
}

}  // namespace quorvel
