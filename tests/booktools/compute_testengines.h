#pragma once
// Engine configurations of the computed-book tests: a UCI program with its
// arguments under a name, registered once per process.
#include <string>
#include <vector>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"

namespace computetest {

inline bool registerEngine(const std::string& name, const std::string& command,
                           const std::vector<std::string>& args = {})
{
    if (quorvel::configMng.get(name)) return true;
    auto config = new quorvel::Config;
    config->name = name;
    config->fullName = name;
    config->protocol = quorvel::Protocol::uci;
    config->command = command;
    config->initStrings = args;
    config->detailsPending = false;
    return quorvel::configMng.insert(config, true);
}

}  // namespace computetest
