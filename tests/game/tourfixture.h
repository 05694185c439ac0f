#pragma once
// A small engine-configuration list behind the tournament hooks, so the
// tournament tests see "known" players without the configuration manager.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/helpers.h"
#include "engine/config/config.h"
#include "game/tour/matchrecord.h"
#include "game/tour/tourhooks.h"

namespace qvgtour {

inline std::string lowered(std::string s)
{
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class TourFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setEngines({"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"});
        auto& hooks = quorvel::tourHooks();
        hooks.isNameExistent = [this](const std::string& n) { return configs.count(lowered(n)) > 0; };
        hooks.nameList = [this](quorvel::ChessVariant) { return engineOrder; };
        hooks.getConfig = [this](const std::string& n) -> const quorvel::Config* {
            auto it = configs.find(lowered(n));
            return it == configs.end() ? nullptr : &it->second;
        };
        hooks.addEngineStats = nullptr;
        hooks.verbose = nullptr;
    }

    void TearDown() override
    {
        quorvel::tourHooks() = quorvel::TourHooks();
        for (auto* r : list) delete r;
        list.clear();
    }

    void setEngines(const std::vector<std::string>& names)
    {
        configs.clear();
        engineOrder = names;
        for (const auto& n : names) {
            quorvel::Config c;
            c.name = n;
            configs[lowered(n)] = c;
        }
    }

    quorvel::Config& config(const std::string& name) { return configs[lowered(name)]; }

    std::map<std::string, quorvel::Config> configs;
    std::vector<std::string> engineOrder;
    std::vector<quorvel::MatchRecord*> list;
};

}  // namespace qvgtour
