#pragma once
// The game-setup widgets on the offscreen platform: a fresh settings object,
// the event bus, the country table, a stand-in main window and engine
// configurations registered for one test.
#include <QApplication>
#include <QWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "board/scene/metatypes.h"
#include "common/settingsfixture.h"
#include "core/board/chessboard.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "uikit/country/countrymng.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"

namespace setuptest {

struct StandInWindow : NullWindowServices {
    std::unique_ptr<QWidget> widget;   // made once the application exists
    quorvel::Game* game = nullptr;
    QWidget* mainWidget() override
    {
        // Built on the first call, because a QWidget needs a running application. Later calls
        // return the same widget, which this object keeps and deletes.
        if (!widget) widget = std::make_unique<QWidget>();
        return widget.get();
    }
    quorvel::Game* mainGame() override { return game; }
};

// Configurations that live for one test and leave the list as it was.
class EngineConfigs {
public:
    void add(const std::string& name, const std::string& program, const std::set<std::string>& variants = {})
    {
        auto config = std::make_unique<quorvel::Config>();
        config->variantSet = variants;
        config->name = config->fullName = name;
        config->protocol = quorvel::Protocol::uci;
        config->command = program;
        config->detailsPending = false;
        // The list gets the raw address while ownership stays here. Moving the unique_ptr below
        // does not move the object, so the address stays valid.
        quorvel::configMng.insert(config.get(), false);
        configs.push_back(std::move(config));
    }
    // A combination of the named members, which need not be in the list.
    void addMix(const std::string& name, quorvel::MixType type, const std::vector<std::string>& members)
    {
        auto config = std::make_unique<quorvel::Config>();
        config->name = config->fullName = name;
        config->protocol = quorvel::Protocol::mix;
        config->mixType = type;
        config->detailsPending = false;
        for (const std::string& member : members) {
            quorvel::MixConfig entry;
            entry.name = member;
            config->engines.push_back(entry);
        }
        quorvel::configMng.insert(config.get(), false);
        configs.push_back(std::move(config));
    }
    ~EngineConfigs()
    {
        // The destructor body runs before the members are destroyed, so each entry leaves the list
        // while its object still exists.
        for (const auto& config : configs) quorvel::configMng.remove(config->name);
    }

private:
    std::vector<std::unique_ptr<quorvel::Config>> configs;
};

class SetupFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        quorvel::ChessBoard::staticInit();
        registerSceneMetaTypes();
        // Made once with the application as parent, so it is shared by later tests and not rebuilt
        // for each.
        if (!stringLib) stringLib = new StringLib(qApp);
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        if (countryMng.countryNames.isEmpty()) countryMng.init();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        // The game manager is global, so a changed time control or timer would leak into the next
        // test without these copies.
        savedRecord = gameMng.timeControllerRecord;
        savedTimers = gameMng.playerTimerIdMap;
        savedJsonPath = gameMng.getJsonPath();
        // From here on the manager's file is in the test's own directory, so saving does not touch
        // the real one.
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        // The address belongs to this fixture, so TearDown() has to clear it before the object
        // goes away.
        WindowServices::instance = &window;
    }
    void TearDown() override
    {
        WindowServices::instance = nullptr;
        // Games go first, while the test's own settings are still in force, and only then are the
        // saved ones put back.
        gameMng.removeAllGames();
        gameMng.timeControllerRecord = savedRecord;
        gameMng.playerTimerIdMap = savedTimers;
        gameMng.setJsonPath(savedJsonPath);
        SettingsFixture::TearDown();
    }

    StandInWindow window;
    std::unique_ptr<CustomEventMng> bus;
    quorvel::TimeControllerRecord savedRecord;
    std::map<std::string, int32_t> savedTimers;
    std::string savedJsonPath;
};

}  // namespace setuptest
