// The Syzygy folders are set on the interface's thread while engine threads
// look up their path option and the tablebase loader reads the folders: a
// reader sees one whole value or the other, never a torn one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "game/mng/gamemng.h"

using namespace quorvel;

namespace {

class PagesPathMng : public GameMng {
public:
    ~PagesPathMng() override { stopTicking(); }
};

TEST(PagesSyzygyPaths, ReadersSeeWholeValuesWhileTheFoldersChange)
{
    const std::string saved = GameMng::getSyzygyPathForEngines();
    const std::string savedAdjudication = GameMng::getSyzygyAdjudicationPath();
    const bool savedMode = GameMng::egtbMode, savedAllInOne = GameMng::egtbAllInOneMode;
    PagesPathMng mng;
    // Long texts, so a torn copy cannot pass for either.
    const std::string a(300, 'a'), b(500, 'b');
    GameMng::setSyzygyPath(a);
    GameMng::setSyzygyAdjudicationPath(b);

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const Option o = mng.getOverrideOption("SyzygyPath", false);
                const std::string engines = o.type == OptionType::none ? "<empty>" : o.valueString;
                const std::string adjudication = GameMng::getSyzygyPathForAdjudication();
                if (engines != a && engines != b && engines != "<empty>") ++bad;
                if (adjudication != a && adjudication != b) ++bad;
            }
        });
    }
    for (int i = 0; i < 3000; ++i) {
        GameMng::setSyzygyPath(i % 2 ? a : b);
        GameMng::setSyzygyAdjudicationPath(i % 2 ? b : a);
        GameMng::egtbMode = i % 3 != 0;
        GameMng::egtbAllInOneMode = i % 5 != 0;
    }
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);

    GameMng::egtbMode = true;
    GameMng::setSyzygyPath(a);
    EXPECT_EQ(GameMng::syzygyPathOverride().valueString, a);
    GameMng::egtbMode = false;
    EXPECT_EQ(GameMng::syzygyPathOverride().type, OptionType::none);
    GameMng::egtbMode = true;
    GameMng::setSyzygyPath("");
    EXPECT_EQ(GameMng::syzygyPathOverride().type, OptionType::none);

    GameMng::setSyzygyPath(saved);
    GameMng::setSyzygyAdjudicationPath(savedAdjudication);
    GameMng::egtbMode = savedMode;
    GameMng::egtbAllInOneMode = savedAllInOne;
}

}  // namespace
