#pragma once
// The side a chess server plays in a mirrored game: ready at once, never
// thinks, and moves only when the server's board line hands its move in
// through humanMove. Its name is "rm::" + the server handle.
#include <string>

#include "engine/player/player.h"

namespace quorvel {

class ServerPlayer : public Player {
public:
    explicit ServerPlayer(const std::string& name) : Player(name, PlayerType::remote) {}

    std::string getDisplayName() const override;
    bool kickStart() override;
    bool go() override;
    bool stopThinking() override { return true; }
    bool quit() override { return true; }
    bool kill() override { return true; }
    bool isSafeToDeattach() const override { return true; }
    void prepareToDeattach() override {}

    // "rm::" + a name with no further ":"; "rm::user:engine" is a LAN engine.
    static bool isServerName(const std::string& name);
};

}  // namespace quorvel
