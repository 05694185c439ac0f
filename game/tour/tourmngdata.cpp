/*
 * Reads a tournament definition from JSON, writes it back, and applies its player filters to
 * scheduled games. loadJson() takes the base settings first, then the time control, the players
 * and the two filters, and last fills an empty player list from the engine configurations. Its
 * result is true even for bad input; problems with the player list are collected in playerErrors.
 * addJson() merges into the object it is given, so keys it does not know survive in the sections
 * it updates. isAccepted() and isIncluded() then judge single games by the loaded filters.
 */
#include "game/tour/tourmngdata.h"

#include <algorithm>
#include <cctype>

#include "core/base/jsonable.h"
#include "core/base/jsonfields.h"
#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "game/tour/matchrecord.h"
#include "game/tour/tourhooks.h"

namespace quorvel {

namespace {

// Hand-edited files may hold any JSON kind; a wrong kind reads as the fallback.
int intOf(const Json::Value& v, int fallback) { return JsonFields::intOf(v, fallback); }
bool boolOf(const Json::Value& v, bool fallback) { return JsonFields::boolOf(v, fallback); }
std::string textOf(const Json::Value& v) { return JsonFields::textOf(v); }

// Names compare as the engine configurations do: without case.
std::string nameKey(std::string name)
{
    // The cast to unsigned char is needed because tolower is undefined for negative char values
    // other than EOF.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

TourMngData::TourMngData() : variant(chessVariant) {}

TourMngData::TourMngData(ChessVariant variant_) : variant(variant_) {}

bool TourMngData::verifyName(const std::string& name)
{
    return configMng.isNameExistent(name) || RemotePlayer::isRemoteName(name);
}

void TourMngData::loadJson_playerTimerId(const Json::Value& root, std::map<std::string, int>& map)
{
    // Cleared before any check, so a missing or malformed entry leaves an empty map and not the
    // old one.
    map.clear();
    if (!root.isObject() || !root.isMember("playerTimerId")) return;
    const Json::Value& obj = root["playerTimerId"];
    if (!obj.isObject()) return;
    for (const auto& name : obj.getMemberNames()) {
        const Json::Value& v = obj[name];
        // JsonCpp counts null as convertible to int, hence the extra test; without it a null would
        // be stored as 0. Text and numbers out of int range are skipped, where asInt() would
        // throw.
        if (v.isConvertibleTo(Json::intValue) && !v.isNull()) map[name] = v.asInt();
    }
}

void TourMngData::saveJson_playerTimerId(Json::Value& root, const std::map<std::string, int>& map)
{
    Json::Value obj;   // null when the map is empty
    for (const auto& entry : map) obj[entry.first] = entry.second;
    // An empty map writes null over any older entry, which loadJson_playerTimerId() reads back as
    // no entries.
    root["playerTimerId"] = obj;
}

bool TourMngData::loadJson(const Json::Value& obj)
{
    return loadJson(obj, chessVariant);
}

// playersVariant only selects the engines of the fallback list at the end; the variant field comes
// from the definition or stays as it was.
bool TourMngData::loadJson(const Json::Value& obj, ChessVariant playersVariant)
{
    if (!obj.isObject()) return true;
    const auto& hooks = tourHooks();

    if (obj.isMember("base") && obj["base"].isObject()) {
        const Json::Value& base = obj["base"];
        // Read without a presence test, unlike the keys below: a text that matches no type gives
        // unknown and does not keep the present value.
        type = string2TourType(textOf(base["type"]));
        if (base.isMember("variant")) variant = string2ChessVariant(textOf(base["variant"]));
        if (base.isMember("event")) event = textOf(base["event"]);
        if (base.isMember("site")) site = textOf(base["site"]);
        // Zero and negative counts become 1; a missing key keeps the present number.
        if (base.isMember("games per pair")) gamePerPair = std::max(1, intOf(base["games per pair"], gamePerPair));
        if (base.isMember("shuffle") && base["shuffle"].isString()) {
            // A value that is not text keeps the present shuffle, while an unknown text turns it
            // to none.
            shuffle = string2ShuffleType(base["shuffle"].asString());
        }
        // A missing flag reads as true here, whatever the field held before; the same goes for
        // "seeding 1st round".
        swapPairSides = boolOf(base["swap pair sides"], true);
        if (base.isMember("swiss rounds")) swissRounds = std::max(1, intOf(base["swiss rounds"], swissRounds));
        if (base.isMember("seeding mode")) {
            // Clamped to 0..2 so that the cast yields a declared mode: 7 becomes strongestWeakest
            // and -1 becomes none.
            seedingMode = static_cast<SeedingMode>(std::min(2, std::max(0, intOf(base["seeding mode"], static_cast<int>(seedingMode)))));
        }
        seeding1stRound = boolOf(base["seeding 1st round"], true);
    }

    // Must come before the timer ids, since the multimode it loads decides whether they are read.
    // Outside multi mode the old map stays, but playerTimerId() does not look at it.
    timeControllerRecord.load(obj);
    if (timeControllerRecord.multimode == MultiType::multi) loadJson_playerTimerId(obj, playerTimerIdMap);

    playerErrors.clear();
    if (obj.isMember("players")) {
        // Emptied only when "players" is present, so a definition without that key keeps the
        // players already held.
        participantList.clear();
        const Json::Value& players = obj["players"];
        if (!players.isArray()) playerErrors.push_back("\"players\" is not a list of engine names");
        std::set<std::string> seen;
        // Anything but a list is replaced by an empty array, so only the error above is recorded.
        for (const auto& v : players.isArray() ? players : Json::Value(Json::arrayValue)) {
            if (!v.isString()) {
                playerErrors.push_back("\"players\" holds " + Jsonable::json2String(v, false) +
                                       ", which is not an engine name");
                continue;
            }
            const std::string name = v.asString();
            // Empty names are dropped without an error.
            if (name.empty()) continue;
            if (verifyName(name)) {
                participantList.push_back(name);
                // The name is already in the list at this point, so a duplicate is both kept and
                // recorded: "Abc" and "abc" give two players and one error.
                if (!seen.insert(nameKey(name)).second) {
                    playerErrors.push_back("player " + name + " is named more than once in \"players\"");
                }
            } else {
                report(ReportKind::error,
                       "Error: player " + name + " (in \"players\") is not existent in engine configurations.");
                playerErrors.push_back("player " + name + " (in \"players\") is not in the engine configurations");
            }
        }
    }

    // Both filters are reset even when their sections are missing, so a reload does not carry over
    // old locked or inclusive players.
    lockedSideMap.clear();
    lockedMode = false;
    if (obj.isMember("locked side players") && obj["locked side players"].isObject()) {
        const Json::Value& locked = obj["locked side players"];
        lockedMode = boolOf(locked["mode"], false);
        const Json::Value& players = locked["players"];
        // When "players" is an object its values are used and its keys ignored. A missing
        // "players" reads as null and is skipped.
        if (players.isArray() || players.isObject()) {
            for (const auto& item : players) {
                if (!item.isObject() || !item.isMember("name") || !item.isMember("side")) continue;
                const std::string name = textOf(item["name"]);
                const Side side = string2Side(textOf(item["side"]));
                // These names are not checked against the configurations. Only the two real sides
                // are stored, and a later entry for the same name replaces the earlier one.
                if (!name.empty() && (side == Side::black || side == Side::white)) lockedSideMap[name] = side;
            }
        }
    }

    inclusiveMode = false;
    inclusivePlayers.clear();
    if (obj.isMember("inclusive players") && obj["inclusive players"].isObject()) {
        const Json::Value& inclusive = obj["inclusive players"];
        inclusiveMode = boolOf(inclusive["mode"], false);
        if (inclusive.isMember("side")) inclusiveSide = string2Side(textOf(inclusive["side"]));
        const Json::Value& players = inclusive["players"];
        if (players.isArray()) {
            for (const auto& v : players) {
                if (!v.isString()) continue;
                const std::string name = v.asString();
                if (name.empty()) continue;
                if (verifyName(name)) {
                    inclusivePlayers.insert(name);
                } else {
                    // An unknown name is reported and left out, but does not go into playerErrors,
                    // which covers "players" only.
                    report(ReportKind::error,
                           "Error: player " + name +
                               " (in \"inclusive Players\") is not existent in engine configurations.");
                }
            }
        }
        if (inclusiveMode && hooks.isVerbose()) {
            report(ReportKind::outWarning,
                   "Warning: inclusive mode is on. Matchs are played only if they have players in inclusive list");
        }
    }

    // Also reached when "players" held no usable name: all engines of playersVariant step in,
    // while playerErrors still tells what was wrong.
    if (participantList.empty()) {
        if (hooks.isVerbose()) {
            report(ReportKind::warning,
                   "Warning: missing parametter \"players\". Will use all players in configure instead.");
        }
        for (const auto& name : configMng.nameList(playersVariant)) participantList.push_back(name);
    }
    return true;
}

void TourMngData::addJson(Json::Value& obj) const
{
    // Starts from the existing section so that keys not written here are kept.
    Json::Value base = obj.isMember("base") && obj["base"].isObject() ? obj["base"] : Json::Value(Json::objectValue);
    base["type"] = tourType2String(type);
    base["variant"] = chessVariant2String(variant);
    base["site"] = site;
    base["event"] = event;
    base["games per pair"] = gamePerPair;
    base["shuffle"] = shuffleType2String(shuffle);
    base["swap pair sides"] = swapPairSides;
    base["swiss rounds"] = swissRounds;
    base["seeding mode"] = static_cast<int>(seedingMode);
    base["seeding 1st round"] = seeding1stRound;
    obj["base"] = base;

    timeControllerRecord.saveToJson(obj);

    // With no players, a "players" entry already in obj is left untouched.
    if (!participantList.empty()) {
        Json::Value players(Json::arrayValue);
        for (const auto& name : participantList) players.append(name);
        obj["players"] = players;
    }

    if (timeControllerRecord.multimode == MultiType::multi) saveJson_playerTimerId(obj, playerTimerIdMap);

    // The mode is written only along with the map; with no locked players the rule rejects nothing
    // anyway.
    if (!lockedSideMap.empty()) {
        Json::Value locked = obj.isMember("locked side players") && obj["locked side players"].isObject()
                                 ? obj["locked side players"]
                                 : Json::Value(Json::objectValue);
        locked["mode"] = lockedMode;
        Json::Value players(Json::arrayValue);
        for (const auto& entry : lockedSideMap) {
            // A side of none locks nothing, and loadJson() would drop such an entry.
            if (entry.second == Side::none) continue;
            Json::Value item;
            item["name"] = entry.first;
            item["side"] = side2String(entry.second, false);
            players.append(item);
        }
        locked["players"] = players;
        obj["locked side players"] = locked;
    }

    if (!inclusivePlayers.empty()) {
        Json::Value inclusive = obj.isMember("inclusive players") && obj["inclusive players"].isObject()
                                    ? obj["inclusive players"]
                                    : Json::Value(Json::objectValue);
        inclusive["mode"] = inclusiveMode;
        inclusive["side"] = side2String(inclusiveSide, true);
        Json::Value players(Json::arrayValue);
        for (const auto& name : inclusivePlayers) players.append(name);
        inclusive["players"] = players;
        obj["inclusive players"] = inclusive;
    }
}

// Rejects a game only when a player sits on the side opposite to his lock; players without a lock
// may take either. If X is locked to white, X as Black is refused and X as White passes. Names are
// looked up with exact case, unlike the duplicate check in loadJson().
bool TourMngData::isAccepted(const MatchRecord& record) const
{
    if (!lockedMode) return true;
    auto it = lockedSideMap.find(record.blackName());
    if (it != lockedSideMap.end() && it->second == Side::white) return false;
    it = lockedSideMap.find(record.whiteName());
    if (it != lockedSideMap.end() && it->second == Side::black) return false;
    return true;
}

bool TourMngData::isIncluded(const MatchRecord& record) const
{
    if (!inclusiveMode) return true;
    const bool white = inclusivePlayers.count(record.whiteName()) > 0;
    const bool black = inclusivePlayers.count(record.blackName()) > 0;
    switch (inclusiveSide) {
    case Side::white:
        return white;
    case Side::black:
        return black;
    // With no single side set, one listed player on either side is enough. With white set, a game
    // whose only listed player is Black is left out.
    default:
        return white || black;
    }
}

// Tests the names against the configurations as they stand at the call, since participantList is a
// public field that other code can fill.
std::vector<std::string> TourMngData::knownNames() const
{
    std::vector<std::string> names;
    for (const auto& name : participantList) {
        if (verifyName(name)) names.push_back(name);
    }
    return names;
}

// Gives -1 outside multi mode, and index 0 in multi mode for a player without an entry, so the two
// cases stay distinct.
int TourMngData::playerTimerId(const std::string& name) const
{
    if (timeControllerRecord.multimode != MultiType::multi) return -1;
    auto it = playerTimerIdMap.find(name);
    return it == playerTimerIdMap.end() ? 0 : it->second;
}

}  // namespace quorvel
