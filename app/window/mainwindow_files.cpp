// Games into board tabs and out to files: open, recent files, save, the
// auto-saved game and pasted text (PGN, FEN, UCI position).
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

#include <map>
#include <memory>
#include <set>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/text/pgnreader.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

bool BaseWindow::autoGameOpened = false;

namespace {

QSettings* iniStore()
{
    return Settings::instance ? Settings::instance->settings : nullptr;
}

QString storedPath(const char* key)
{
    QSettings* store = iniStore();
    return store ? store->value(key).toString() : QString();
}

void storePath(const char* key, const QString& path)
{
    if (QSettings* store = iniStore()) store->setValue(key, path);
}

// A variant named by a tag; standard chess leaves the current one.
void takeTagVariant(const std::map<std::string, std::string>& tags, quorvel::ChessVariant& variant)
{
    auto it = tags.find("variant");
    if (it == tags.end()) return;
    const quorvel::ChessVariant named = quorvel::string2ChessVariant(it->second);
    if (named != quorvel::ChessVariant::standard && named != quorvel::ChessVariant::unknown) variant = named;
}

// The variant of a FEN: its only candidate, the given one when it is among
// several, else the smallest; false without candidates.
bool variantOfFen(const std::string& fen, quorvel::ChessVariant& variant)
{
    const std::set<quorvel::ChessVariant> found = quorvel::BoardCore::detectVariantFromFENString(fen);
    if (found.empty()) return false;
    if (found.size() == 1 || !found.count(variant)) variant = *found.begin();
    return true;
}

bool isRemoteGame(const quorvel::Game* game)
{
    for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
        const quorvel::Player* player = game->getPlayer(side);
        if (player && quorvel::RemotePlayer::isRemoteName(player->getName())) return true;
    }
    return false;
}

}  // namespace

// ---- opening ----

bool BaseWindow::open()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Game"), storedPath("path/openpath"),
                                                      tr("Portable Game Notation (*.pgn);;All Files (*.*)"));
    if (path.isEmpty()) return false;
    storePath("path/openpath", path);
    if (!openGame(path, false, false, true)) {
        QMessageBox::critical(this, QString(), tr("Cannot read or parse this pgn!"), QMessageBox::Ok);
        return false;
    }
    return true;
}

bool BaseWindow::openGame(const QString& path, bool skipParse, bool forceNewTab, bool addToRecent)
{
    if (addToRecent) recentFile_add(path);

    const int count = quorvel::checkMultiGames(path.toStdString());
    if (count >= 2) {
        showDb(path, true);
        return true;
    }
    if (count == 0) return false;

    quorvel::ChessVariant variant = quorvel::chessVariant;
    if (!skipParse) {
        std::map<std::string, std::string> tags;
        std::vector<quorvel::Hist> moves;
        quorvel::Game::parsePGNFile(path.toStdString(), tags, moves);
        if (tags.empty()) return false;
        takeTagVariant(tags, variant);
    }

    const quorvel::Game* game = mainGame();
    if (forceNewTab || !mainScene() || (game && (game->getGameType() != quorvel::GameType::normal ||
                                                 !game->getBoard() || game->getBoard()->variant != variant))) {
        _tabNew(variant, nullptr, true);
    }

    TabBoard* page = mainTabBoard();
    Scene* scene = page ? page->scene() : nullptr;
    if (!scene) return false;
    scene->createGame(variant, SceneBasic::createFromPgnFile, path, quorvel::GameType::normal, -1);
    updateToolbarButtons();
    const quorvel::Game* opened = scene->getGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, opened ? opened->getIdNumber() : -1);
    return true;
}

void BaseWindow::reopenAutoSavedGame()
{
    if (autoGameOpened) return;
    autoGameOpened = true;
    openGame(Scene::autoSaveGamePath(), true, false, false);
}

void BaseWindow::showDb(const QString&, bool)
{
    // The database window arrives later; until then nothing opens.
}

// ---- recent files ----

void BaseWindow::recentFile_add(const QString& path)
{
    Settings* settings = Settings::instance;
    if (path.isEmpty() || !settings) return;
    QStringList& list = settings->recentFiles;
    if (!list.isEmpty() && list.first() == path) return;
    list.removeAll(path);
    list.prepend(path);
    settings->save();
    recentFile_update();
}

void BaseWindow::recentFile_update()
{
    while (recentFileActions.size() < 10) {
        auto action = new QAction(this);
        action->setVisible(false);
        ui->menuRecentFiles->insertAction(ui->actionDump, action);
        connect(action, &QAction::triggered, this, [this, action]() { openGame(action->text(), false, false, true); });
        recentFileActions << action;
    }
    ui->actionDump->setVisible(false);

    const QStringList list = Settings::instance ? Settings::instance->recentFiles : QStringList();
    for (int i = 0; i < recentFileActions.size(); i++) {
        QAction* action = recentFileActions.at(i);
        if (i < list.size()) {
            action->setText(list.at(i));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
}

void BaseWindow::recentFile_clear()
{
    if (Settings* settings = Settings::instance) {
        settings->recentFiles.clear();
        settings->save();
    }
    recentFile_update();
}

// ---- saving ----

bool BaseWindow::save()
{
    // No file is bound to the window, so every save asks where.
    return saveAs();
}

bool BaseWindow::saveAs()
{
    // The dialog asks before an existing file (a whole collection) is replaced.
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Game"), storedPath("path/saveas"),
        tr("Portable Game Notation (*.pgn);;Extended Position Description (*.epd);;All Files (*.*)"));
    if (path.isEmpty()) return false;
    storePath("path/saveas", path);
    if (mainScene() && !saveGame(path)) {
        QMessageBox::critical(this, QString(), tr("Cannot write the file %1").arg(path), QMessageBox::Ok);
    }
    return true;
}

bool BaseWindow::saveGame(const QString& path)
{
    TabBoard* page = mainTabBoard();
    Scene* scene = page ? page->scene() : nullptr;
    return scene && scene->saveGame(path);
}

// ---- pasted and edited text ----

SceneBasic* BaseWindow::newGameWithContent(quorvel::ChessVariant variant, QString text, int idNumber,
                                           bool showErrors)
{
    text = text.trimmed();
    if (text.isEmpty()) return nullptr;
    const std::string content = text.toStdString();

    const int count = quorvel::checkMultiGamesWithContent(content);
    if (count >= 2) {
        showDb(text, false);
        return nullptr;
    }
    if (count == 0 && quorvel::isChessFamily(variant) && !quorvel::ChessBoard::isChessFenValid(content) &&
        !text.startsWith(QLatin1String("position "))) {
        return nullptr;
    }

    std::map<std::string, std::string> tags;
    std::vector<quorvel::Hist> moves;
    quorvel::Game::parsePGNString(content, tags, moves);
    if (tags.count("variant")) {
        takeTagVariant(tags, variant);
    } else if (auto it = tags.find("fen"); it != tags.end()) {
        variantOfFen(it->second, variant);
    }

    if (tags.empty()) {
        if (variantOfFen(content, variant)) {
            text = QStringLiteral("[Event \"event\"]\n[FEN \"%1\"]\n[Variant \"%2\"]\n\n *\n")
                       .arg(text, QString::fromStdString(quorvel::chessVariant2String(variant)));
        } else if (std::unique_ptr<quorvel::BoardCore> board{UiLib::parseUCIPositionCmd(variant, text)}) {
            text = QString::fromStdString(board->toSimplePgn());
        } else {
            std::unique_ptr<quorvel::BoardCore> plain{quorvel::Game::createBoard(variant)};
            if (plain) plain->setFen(content);
            if (!plain || !plain->isValid()) {
                if (showErrors) {
                    QMessageBox::critical(this, QString(), tr("Cannot read or parse this game!"), QMessageBox::Ok);
                }
                return nullptr;
            }
            variant = plain->variant;
            if (variant == quorvel::ChessVariant::standard) {
                text = QStringLiteral("[Event \"event\"]\n[FEN \"%1\"]\n").arg(text);
            } else {
                text = QStringLiteral("[Event \"event\"]\n[Variant \"%1\"]\n[FEN \"%2\"]\n")
                           .arg(QString::fromStdString(quorvel::chessVariant2String(variant)), text);
            }
        }
    }

    const quorvel::Game* current = mainGame();
    const bool reuse = current && current->getGameType() == quorvel::GameType::normal && !isRemoteGame(current) &&
                       current->getBoard() && current->getBoard()->variant == variant;
    if (!reuse) _tabNew(variant, nullptr, true);

    TabBoard* page = mainTabBoard();
    Scene* scene = page ? page->scene() : nullptr;
    const quorvel::Game* game = scene ? scene->getGame() : nullptr;
    if (!game || game->getGameType() != quorvel::GameType::normal) {
        if (showErrors) QMessageBox::critical(this, QString(), tr("Cannot create a new tab!"), QMessageBox::Ok);
        return nullptr;
    }
    scene->createGame(variant, SceneBasic::createFromPgnText, text, quorvel::GameType::normal, idNumber);
    updateToolbarButtons();
    updateWindowTitle();
    const quorvel::Game* created = scene->getGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, created ? created->getIdNumber() : -1);
    return scene;
}
