/*
 * Reads and writes the rules for ending a game early as members of a JSON object, and defines two
 * process-wide settings that are not part of it. load and save use the same key texts, so a key
 * must be changed in both or its value is lost between them.
 */
#include "game/model/gameconfig.h"

#include <json/json.h>

#include "core/base/jsonfields.h"

namespace quorvel {

// Shared by all games and atomic, as games may read it from different threads. Tablebase
// adjudication on the local files needs this and a game's own tablebase flag.
std::atomic<bool> GameConfig::egtbAdjudicationMode{false};
// Five seconds by default; after that the game goes on without the online answer.
std::atomic<int32_t> GameConfig::onlineAdjudicationTimeoutMs{5000};

namespace {

// A member of the wrong kind leaves the value as it is.
void readBool(const Json::Value& obj, const char* key, bool& value)
{
    // The current value is passed as the fallback.
    value = JsonFields::boolOf(obj, key, value);
}

void readInt(const Json::Value& obj, const char* key, int32_t& value)
{
    value = JsonFields::intOf(obj, key, value);
}

}  // namespace

void GameConfig::load(const Json::Value& obj)
{
    // Anything but an object leaves the settings unchanged.
    if (!obj.isObject()) return;
    readBool(obj, "mode", mode);
    readBool(obj, "tablebase", tablebase);
    // Zero or less turns the length rule off in adjudicateGame.
    readInt(obj, "draw if game length over", drawIfGameLengthOver);
    readInt(obj, "tablebase max pieces", tablebaseMaxPieces);
    readBool(obj, "score draw mode", scoreDrawMode);
    readInt(obj, "score draw from ply", scoreDrawFromPly);
    readInt(obj, "score draw ply range", scoreDrawPlyRange);
    readInt(obj, "score draw score range", scoreDrawScoreRange);
    readBool(obj, "score resign mode", scoreResignMode);
    readBool(obj, "score resign one side", scoreResignOneSide);
    readInt(obj, "score resign ply range", scoreResignPlyRange);
    readInt(obj, "score resign score", scoreResignScore);
    readInt(obj, "score resign material mode", scoreResignMaterialMode);
    readInt(obj, "score resign material", scoreResignMaterial);
}

// Members of obj under other keys stay.
void GameConfig::save(Json::Value& obj) const
{
    obj["mode"] = mode;
    obj["tablebase"] = tablebase;
    obj["draw if game length over"] = drawIfGameLengthOver;
    obj["tablebase max pieces"] = tablebaseMaxPieces;
    obj["score draw mode"] = scoreDrawMode;
    obj["score draw from ply"] = scoreDrawFromPly;
    obj["score draw ply range"] = scoreDrawPlyRange;
    obj["score draw score range"] = scoreDrawScoreRange;
    obj["score resign mode"] = scoreResignMode;
    obj["score resign one side"] = scoreResignOneSide;
    obj["score resign ply range"] = scoreResignPlyRange;
    obj["score resign score"] = scoreResignScore;
    obj["score resign material mode"] = scoreResignMaterialMode;
    obj["score resign material"] = scoreResignMaterial;
}

}  // namespace quorvel
