// Closing the window in order, the computer's shut-down after a tournament
// and the commands on the current tournament's match records.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>

#include <json/json.h>

#include "analysistree/tree/treemng.h"
#include "app/dialogs/editjsondlg.h"
#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "app/window/shutdownrunner.h"
#include "board/scene/scenebasic.h"
#include "core/base/jsonsavable.h"
#include "dbui/window/dbviewer.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

bool closingStarted = false;
bool shutdownComputerAfterTournament = false;

namespace {

QString playingRecordsText()
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    return QString::fromStdString(Json::writeString(builder, tourMng.createMatchRecordsJsonObject()));
}

}  // namespace

void BaseWindow::connectCloseActions()
{
    Form& f = *ui;
    const struct {
        QAction* action;
        TourAction command;
    } table[] = {
        {f.actionTourResetAllGamesToReuse, tourResetAll}, {f.actionTourDeleteAllGames, tourDeleteAll},
        {f.actionTourShuffleAllGames, tourShuffle},       {f.actionTourEditJSONFile, tourEditJson},
        {f.actionTourExportToPGN, tourExportPgn},         {f.actionTourCopyPGN, tourCopyPgn},
    };
    for (const auto& row : table) {
        const TourAction command = row.command;
        connect(row.action, &QAction::triggered, this, [this, command]() { tourAction(command); });
    }
}

// ---- closing ----

void BaseWindow::closeEvent(QCloseEvent* event)
{
    if (closingStarted) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A game still being played against an engine is left only when the user says so.
    if (!crashMode && !recoverMode && (!mayGiveUpMainGame(true) || !mayGiveUpOtherTabs())) {
        event->ignore();
        return;
    }
    closingStarted = true;
    setEnabled(false);
    setMouseTracking(false);
    event->ignore();

    if (!crashMode && !recoverMode) {
        std::unique_lock<std::mutex> lock(layoutMutex, std::try_to_lock);
        if (lock.owns_lock()) _saveLayout(-1);
    }
    // The game as it stands now, its last move included, is the one the next start opens.
    if (SceneBasic* scene = mainScene()) scene->autoSaveGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::windowClosing, 0);

    QTimer::singleShot(500, Qt::PreciseTimer, this, [this]() {
        CustomEventMng::shutdown();
        postToGui(this, [this]() { quiting(); });
    });
    // In case the queued call never ends the event loop.
    QTimer::singleShot(3000, Qt::CoarseTimer, this, []() { QCoreApplication::quit(); });
}

bool BaseWindow::quiting()
{
    dpa::treeMng.shutdown();
    gameMng.shutdown();
    tourMng.shutdownTour();
    // A database window of its own stops its jobs as it goes.
    delete dbViewer;
    removeAllDockWidgets();
    QCoreApplication::quit();
    return true;
}

// ---- the computer's shut-down ----

void BaseWindow::shutdownComputer()
{
    // A second request while the countdown runs adds no second box.
    if (shutdownCountdownOpen) return;
    shutdownCountdownOpen = true;
    const bool goAhead = prompts::countdown(this, 60, tr("Shutting down computer..."), tr("%1 seconds to go..."),
                                            QStringLiteral("shutdownCountdown"));
    shutdownCountdownOpen = false;
    if (!goAhead) return;

    const std::string error = mySystemShutdown();
    if (!error.empty()) {
        prompts::critical(this, tr("Error"), QString::fromStdString(error));
    }
}

// ---- tournament records ----

bool BaseWindow::tourMng_checkPlaying()
{
    if (tourMng.tourState.load() != static_cast<int32_t>(quorvel::TourMng::TourState::playing)) return false;
    prompts::warning(this, tr("Tournament in progress"), tr("Error: You can't do this action when a tournament playing"));
    return true;
}

void BaseWindow::editJsonPlaying()
{
    const QString original = playingRecordsText();
    EditJsonDlg dlg(original, EditJsonDlg::jsonString, this);
    dlg.setObjectName(QStringLiteral("tourRecordsJsonDlg"));
    if (dlg.exec() != QDialog::Accepted) return;
    const QString edited = dlg.getEditedJSonString();
    if (edited == original) return;

    Json::Value json;
    if (!quorvel::JsonSavable::loadFromJsonString(edited.toStdString(), json, false)) {
        prompts::warning(this, tr("Error:"), tr("Cannot parse JSON string, ignored!"));
        return;
    }
    tourMng.loadMatchRecords(json, false);
    tourMng.saveMatchRecords();
    CustomEventMng::doEmitCustomEvent(CustomEventType::tourPlayingFileEdited, 0);
}

void BaseWindow::tourAction(TourAction action)
{
    using Reset = quorvel::TourMng::TourResetType;
    auto ask = [this](const QString& question) {
        return prompts::question(this, QString(), question);
    };
    auto reset = [this](Reset type) {
        if (tourMng_checkPlaying()) return;
        tourMng.matchRecordList_reset4reuse(type, "");
        tourMng.saveMatchRecords();
        CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
    };

    switch (action) {
    case tourResetAll:
        if (ask(tr("All tournament records will be reset!\nAre you sure?"))) reset(Reset::all);
        break;
    case tourResetTimeout:
        if (ask(tr("All timeout records will be reset!\nAre you sure?"))) reset(Reset::timeout);
        break;
    case tourResetCrash:
        if (ask(tr("All crashed-engine records will be reset!\nAre you sure?"))) reset(Reset::crash);
        break;
    case tourDeleteAll:
        if (ask(tr("All tournament records will be deleted!\nAre you sure?")) && !tourMng_checkPlaying()) {
            tourMng.matchRecordList_clear("");
            tourMng.saveMatchRecords();
            CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
        }
        break;
    case tourShuffle:
        if (ask(tr("All games will be shuffled randomly!\nAre you sure?"))) {
            tourMng.shuffleGames();
            CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
        }
        break;
    case tourEditJson:
        if (!tourMng_checkPlaying()) editJsonPlaying();
        break;
    case tourExportPgn:
        exportPlayedGames();
        break;
    case tourCopyPgn: {
        const std::string pgn = tourMng.getPGNForAllPlayedRecords();
        if (!pgn.empty()) QApplication::clipboard()->setText(QString::fromStdString(pgn));
        break;
    }
    }
}

void BaseWindow::exportPlayedGames()
{
    const std::string pgn = tourMng.getPGNForAllPlayedRecords();
    if (pgn.empty()) return;
    QSettings* store = Settings::instance ? Settings::instance->settings : nullptr;
    const QString start = store ? store->value("path/tourpgn").toString() : QString();
    // The dialog asks before an existing collection is replaced.
    const QString path = prompts::saveFile(this, tr("Save PGN Games"), fileDialogStart(start),
                                           tr("Portable Game Notation (*.pgn);;All Files (*.*)"));
    if (path.isEmpty()) return;
    rememberFileDialogChoice(path);
    if (store) store->setValue("path/tourpgn", path);

    QSaveFile file(path);
    const QByteArray bytes = QByteArray::fromStdString(pgn);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        prompts::critical(this, tr("Error"), tr("Cannot write the file %1: %2").arg(path, file.errorString()));
    }
}
