#pragma once
// A small list of engine configurations loaded into the program's
// configuration manager, so the tournament tests see "known" players.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/tour/matchrecord.h"
#include "game/tour/tourhooks.h"

namespace qvgtour {

class TourFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setEngines({"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8"});
        quorvel::tourHooks().verbose = nullptr;
    }

    void TearDown() override
    {
        quorvel::configMng.clear();
        quorvel::tourHooks() = quorvel::TourHooks();
        for (auto* r : list) delete r;
        list.clear();
    }

    // The configuration manager then holds exactly these engines; the list
    // names them in the manager's order (by name, without letter case).
    void setEngines(const std::vector<std::string>& names)
    {
        quorvel::configMng.clear();
        for (const auto& n : names) {
            auto* c = new quorvel::Config();
            c->name = c->fullName = n;
            c->protocol = quorvel::Protocol::uci;
            c->command = "/bin/true";
            c->detailsPending = false;
            ASSERT_TRUE(quorvel::configMng.insert(c, true)) << n;
        }
        engineOrder = quorvel::configMng.nameList(quorvel::chessVariant);
    }

    quorvel::Config& config(const std::string& name) { return *quorvel::configMng.get(name); }

    std::vector<std::string> engineOrder;
    std::vector<quorvel::MatchRecord*> list;
};

}  // namespace qvgtour
