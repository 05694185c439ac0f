#pragma once
// A configuration of tests/engine/fakeengine/faultengine.py, the Stockfish
// relay that fails on demand (crash, exit0, hang, mute, garbage after N
// searches), removed again with the object.
#include <string>

#include "common/enginelist.h"
#include "common/testdata.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"

namespace qvgtest {

class FaultEngine {
public:
    FaultEngine(const std::string& mode, int after) : name("qvgfault-" + mode)
    {
        auto config = new quorvel::Config;
        config->name = config->fullName = name;
        config->protocol = quorvel::Protocol::uci;
        config->command = findProgram("python3");
        // The engine is started with initStrings as its arguments.
        config->initStrings = {sourceFile("tests/engine/fakeengine/faultengine.py"), mode, std::to_string(after)};
        config->detailsPending = false;
        quorvel::configMng.insert(config, true);
    }
    ~FaultEngine() { removeEngine(name); }
    FaultEngine(const FaultEngine&) = delete;
    FaultEngine& operator=(const FaultEngine&) = delete;

    static bool available() { return !findProgram("stockfish").empty() && !findProgram("python3").empty(); }

    // The modes that never finish the handshake: nothing a slow start could
    // pass for, so a short handshake bound (handshakeFaultMs) ends them
    // sooner than the generous one the other modes need.
    static bool failsHandshake(const std::string& mode)
    {
        return mode == "mute" || mode == "garbage" || mode == "noready" || mode == "wbnodone";
    }
    static constexpr int handshakeFaultMs = 5000;

    const std::string name;
};

}  // namespace qvgtest
