#pragma once
// The adjudication settings every game copies from its game manager, stored
// in the "game adjudication" object of the managers' settings files.
#include <atomic>
#include <cstdint>

namespace Json {
class Value;
}

namespace quorvel {

struct GameConfig {
    bool mode = false;
    bool tablebase = true;
    int32_t drawIfGameLengthOver = 600;
    int32_t tablebaseMaxPieces = 10;
    bool scoreDrawMode = true;
    int32_t scoreDrawFromPly = 300;
    int32_t scoreDrawPlyRange = 20;
    int32_t scoreDrawScoreRange = 9;
    bool scoreResignMode = false;
    bool scoreResignOneSide = true;
    int32_t scoreResignPlyRange = 10;
    int32_t scoreResignScore = -1000;
    int32_t scoreResignMaterialMode = 0;
    int32_t scoreResignMaterial = 1;

    // Missing or mistyped keys keep their current values.
    void load(const Json::Value& obj);
    void save(Json::Value& obj) const;

    // The "endgames" setting "adjudicationmode": local tablebases adjudicate
    // only while it is set. The game manager's flag writes through to it.
    static std::atomic<bool> egtbAdjudicationMode;

    // How long a game waits for the online tablebase before it plays on as
    // if the answer had been "no result". A lost answer must not freeze it.
    static std::atomic<int32_t> onlineAdjudicationTimeoutMs;
};

}  // namespace quorvel
