#pragma once
// The tournament dialogs against the program's tournament manager: its
// settings file in the test's scratch folder, its opening and log settings
// put back after each test.
#include <QFileInfo>

#include <filesystem>
#include <string>

#include "common/filehooks.h"
#include "common/modalanswer.h"
#include "game/model/gameconfig.h"
#include "tourviewsfixture.h"

namespace tourdialogs {

class DialogsFixture : public tourviews::ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        qvgtest::installFileHooks();
        tourPath = dir.file("quorveltour.json");
        tourMng.setJsonPath(tourPath);
        savedConfig = tourMng.getGameConfig();
        savedLogs = tourMng.getLogSettings();
        tourMng.bookMng.fenMovesMap.clear();
        tourMng.setOpeningSelectTypes(quorvel::BookSelectType::allnew, quorvel::BookPairSelectType::none);
    }
    void TearDown() override
    {
        tourMng.setGameConfig(savedConfig);
        tourMng.setLogSettings(savedLogs);
        tourMng.bookMng.fenMovesMap.clear();
        tourMng.setJsonPath(std::string());
        ViewsFixture::TearDown();
    }

    bool tourFileWritten() const { return std::filesystem::exists(tourPath); }

    std::string tourPath;
    quorvel::GameConfig savedConfig;
    quorvel::TourMng::LogSettings savedLogs;
};

}  // namespace tourdialogs
