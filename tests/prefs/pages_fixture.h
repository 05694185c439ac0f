#pragma once
// The preferences pages on a fresh settings file, a main JSON of their own
// and a recorded bus; the Syzygy and book settings of the game managers
// are put back after each test.
#include <QColorDialog>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "book/syzygy/syzygytablebase.h"
#include "common/filehooks.h"
#include "common/jsonfile.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "core/base/enums.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "uikit/events/customeventmng.h"

namespace pagestest {

// The window as the pages see it: what they asked of it.
class PagesWindow : public NullWindowServices {
public:
    void reloadTablebases() override { ++reloads; }
    void applyDockingStyle() override { ++dockings; }
    int reloads = 0;
    int dockings = 0;
};

class PagesFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        quorvel::configMng.clear();
        // No folder registered: the books page then has nothing to reload.
        Tablebase::SyzygyTablebase::tb_free();
        if (!CustomEventMng::instance) ownBus = std::make_unique<CustomEventMng>();
        QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &context,
                         [this](CustomEvent e) { events.push_back(e.type); });
        saved.mode = quorvel::GameMng::egtbMode;
        saved.allInOne = quorvel::GameMng::egtbAllInOneMode;
        saved.adjudication = quorvel::GameMng::egtbdjudicationMode;
        saved.path = quorvel::GameMng::getSyzygyPathForEngines();
        saved.adjudicationPath = quorvel::GameMng::getSyzygyAdjudicationPath();
        saved.bookMode = gameMng.bookMng.mode;
        saved.jsonPath = gameMng.getJsonPath();
        saved.logPath = gameMng.engineLogPath;
        saved.logMode = gameMng.engineLogMode;
        saved.font = QApplication::font();
        mainJson = dir.file("quorvelmain.json");
        gameMng.setJsonPath(mainJson);
        WindowServices::instance = &window;
    }
    void TearDown() override
    {
        WindowServices::instance = nullptr;
        QObject::disconnect(CustomEventMng::instance, nullptr, &context, nullptr);
        ownBus.reset();
        quorvel::GameMng::egtbMode = saved.mode;
        quorvel::GameMng::egtbAllInOneMode = saved.allInOne;
        quorvel::GameMng::egtbdjudicationMode = saved.adjudication;
        quorvel::GameMng::setSyzygyPath(saved.path);
        quorvel::GameMng::setSyzygyAdjudicationPath(saved.adjudicationPath);
        gameMng.bookMng.mode = saved.bookMode;
        gameMng.setJsonPath(saved.jsonPath);
        gameMng.setEngineLogPath(saved.logPath);
        gameMng.setEngineLogMode(saved.logMode);
        QApplication::setFont(saved.font);
        SettingsFixture::TearDown();
    }

    // The bus events since the last call, delivered first.
    std::vector<int> takeEvents()
    {
        QCoreApplication::processEvents();
        std::vector<int> taken;
        taken.swap(events);
        return taken;
    }

    // Writes what the settings object holds and forgets the file, so that
    // a later file shows what was written since.
    void startClean()
    {
        settings->save();
        ini()->sync();
        QFile::remove(iniPath);
        QFile::remove(QString::fromStdString(mainJson));
        takeEvents();
    }

    bool mainJsonWritten() const { return QFile::exists(QString::fromStdString(mainJson)); }
    Json::Value mainJsonRoot() const { return qvgtest::readJsonFile(mainJson); }

    // Answers the next colour dialog: a colour, or cancelled when invalid.
    static void answerColourDialog(QColor colour)
    {
        qvgtest::whenShown<QColorDialog>([colour](QColorDialog* dlg) {
            if (!colour.isValid()) {
                dlg->reject();
                return;
            }
            dlg->setCurrentColor(colour);
            dlg->accept();
        });
    }

    std::unique_ptr<CustomEventMng> ownBus;
    QObject context;
    std::vector<int> events;
    PagesWindow window;
    std::string mainJson;
    struct Saved {
        bool mode = true, allInOne = true, adjudication = true, bookMode = true, logMode = false;
        std::string path, adjudicationPath, jsonPath, logPath;
        QFont font;
    } saved;
};

}  // namespace pagestest
