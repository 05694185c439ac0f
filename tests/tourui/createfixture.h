/*
 * Sets up a clean tournament manager for every test of the creation dialog and puts it back
 * afterwards. SetUp starts from the settings fixture, fills the global engine list with three
 * engines, resets the global tourMng and points its JSON file into the scratch folder. It then
 * installs a recorder as the window services, so a Start in the dialog ends up in a vector instead
 * of a real window. The managers are globals shared by all tests, which is why resetTour runs both
 * before and after each one.
 */
#pragma once
// The tournament creation dialog over the program's tournament manager:
// fresh settings, a few configured engines, the tournament file in a
// scratch folder, and message boxes answered by the test.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QTableView>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "common/filehooks.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/tourmng/tourmng.h"
#include "tourui/create/createtourwidget.h"
#include "tourui/model/tourenginemodel.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/stringlib.h"

namespace createtour {

// Returns the entry the manager holds under that name after the insert, not the local pointer.
// Names act as keys here, so each engine needs its own.
inline quorvel::Config* addEngine(const std::string& name, int elo)
{
    auto* config = new quorvel::Config();
    config->name = name;
    config->fullName = name;
    config->protocol = quorvel::Protocol::uci;
    config->command = "/usr/games/stockfish";
    config->detailsPending = false;
    config->elo = elo;
    quorvel::configMng.insert(config, true);
    return quorvel::configMng.get(name);
}

// The window's side of Start: records what the dialog hands over.
struct StartRecorder : NullWindowServices {
    // One entry per call, holding the play flag, so a test can check both how often Start came
    // through and with which value.
    std::vector<bool> starts;
    QWidget* mainWidget() override { return nullptr; }
    quorvel::Game* mainGame() override { return nullptr; }
    void startTournament(bool play) override { starts.push_back(play); }
};

class CreateFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        if (!stringLib) stringLib = new StringLib(qApp);
        // Created only when no instance exists yet. In that case bus owns it and TearDown destroys
        // it; an instance made elsewhere is left alone.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        quorvel::configMng.clear();
        // The sort settings are static and outlive a dialog, so an order chosen in one test would
        // change the rows of the next.
        TourEngineModel::sortColumn = 0;
        TourEngineModel::sortOrder = Qt::AscendingOrder;
        addEngine("alpha", 2800);
        addEngine("Beta", 2500);
        addEngine("gamma", 2500);
        resetTour();
        tourPath = dir.file("tour.json");
        tourMng.setJsonPath(tourPath);

        messages.clear();
        answerYes = false;
        window = std::make_unique<StartRecorder>();
        WindowServices::instance = window.get();
    }

    void TearDown() override
    {
        resetTour();
        window.reset();
        quorvel::configMng.clear();
        bus.reset();
        SettingsFixture::TearDown();
    }

    static void resetTour()
    {
        tourMng.tourState = 0;
        {
            // The records are shared with the manager's tick, so they are deleted and the list
            // emptied under one lock. The list holds raw owning pointers: clearing it without the
            // deletes would leak them.
            std::lock_guard<std::mutex> lock(tourMng.matchRecordMutex);
            for (auto* r : tourMng.matchRecordList) delete r;
            tourMng.matchRecordList.clear();
        }
        tourMng.participantList.clear();
        tourMng.gauntletNameSet.clear();
        tourMng.lockedSideMap.clear();
        tourMng.GameMng::playerTimerIdMap.clear();
        tourMng.lockedMode = false;
        tourMng.type = quorvel::TourType::roundRobin;
        tourMng.gamePerPair = 1;
        tourMng.swissRounds = 6;
        tourMng.GameMng::timeControllerRecord.multimode = quorvel::MultiType::single;
        tourMng.setConcurrency(1, false);
    }

    static std::vector<std::string> names(const TourEngineModel* model)
    {
        std::vector<std::string> list;
        for (int row = 0; row < model->rowCount(); ++row) list.push_back(model->getEngineName(row));
        return list;
    }

    // Double-clicks the available engine of that name into the participants.
    static void pick(CreateTourWidget& dialog, const std::string& name)
    {
        for (int row = 0; row < dialog.availableModel->rowCount(); ++row) {
            if (dialog.availableModel->getEngineName(row) == name) {
                const QModelIndex index = dialog.availableModel->index(row, 3);
                // Emits the view's signal directly, so no shown window or mouse position is
                // needed. The function returns right after, because the handler may change the
                // rows being walked.
                emit dialog.findChild<QTableView*>("availableEngineTableView")->doubleClicked(index);
                return;
            }
        }
        // Reports the failure without ending the test, so the lines after a failed pick still run.
        ADD_FAILURE() << "no available engine " << name;
    }

    std::unique_ptr<CustomEventMng> bus;
    std::string tourPath;
    // The message boxes: recorded with their title and text.
    qvgtest::PromptRecorder promptRecorder;
    // References into promptRecorder, which must stay declared above them because members are
    // initialised in declaration order.
    std::vector<prompts::Prompt>& messages = promptRecorder.seen;
    bool& answerYes = promptRecorder.answerYes;
    std::unique_ptr<StartRecorder> window;
    const std::vector<bool>& starts() const { return window->starts; }
};

}  // namespace createtour
