// The game and board commands of the menus, tool bars and panels: variants,
// new games, moving through the game, turning the board, analysis, copying
// the game and saving board pictures.
#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QSettings>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/dialogs/windowservices.h"
#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "booktools/addgame/bookaddcurrentgamedialog.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard960.h"
#include "dialogs/chess960/chess960positionselectordlg.h"
#include "dialogs/gifexport/createanimatedgifdlg.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/gameids.h"
#include "game/tourmng/tourmng.h"
#include "panels/movelist/movelistwidget.h"
#include "uikit/lib/prompts.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"

namespace {

Scene* sceneOf(TabBoard* page)
{
    return page ? page->scene() : nullptr;
}

}  // namespace

// Wires the actions of these commands and of the file commands.
void BaseWindow::connectGameCommands()
{
    Form& f = *ui;
    connect(f.actionChess, &QAction::triggered, this, &BaseWindow::setChess);
    connect(f.actionChess960, &QAction::triggered, this, &BaseWindow::setChess960);
    connect(f.actionNoCastling, &QAction::triggered, this, &BaseWindow::setNoCastling);
    connect(f.actionXiangqi, &QAction::triggered, this, &BaseWindow::setXiangqi);
    connect(f.actionJeiqi, &QAction::triggered, this, &BaseWindow::setJeiqi);
    connect(f.actionReset, &QAction::triggered, this, &BaseWindow::resetGame);
    connect(f.actionNewHumanVsHuman, &QAction::triggered, this, &BaseWindow::newHumanGame);
    connect(f.actionGoFirst, &QAction::triggered, this, &BaseWindow::goFirst);
    connect(f.actionGoPrev, &QAction::triggered, this, &BaseWindow::goPrev);
    connect(f.actionGoNext, &QAction::triggered, this, &BaseWindow::goNext);
    connect(f.actionGoLast, &QAction::triggered, this, &BaseWindow::goLast);
    connect(f.actionAutoNext, &QAction::triggered, this, &BaseWindow::goAutoNext);
    connect(f.actionRotate, &QAction::triggered, this, &BaseWindow::flipBoard);
    connect(f.actionSwapPlayers, &QAction::triggered, this, &BaseWindow::swapPlayers);
    connect(f.actionAnalysisOnTheFly, &QAction::triggered, this, &BaseWindow::analyseOnTheFly);
    connect(f.actionAnalysis, &QAction::triggered, this, &BaseWindow::analyseGame);
    connect(f.actionAnalysisStop, &QAction::triggered, this, &BaseWindow::analyseGameStop);
    connect(f.actionAddGame2Book, &QAction::triggered, this, &BaseWindow::addCurrentGameToBook);
    connect(f.actionTakeback, &QAction::triggered, this, &BaseWindow::takeBack);
    connect(f.actionDemoDatabase, &QAction::triggered, this, &BaseWindow::slot_demoDatabase);
    connect(f.actionDemoDatabaseStop, &QAction::triggered, this, &BaseWindow::slot_demoDatabase_stop);
    connect(f.actionOpen, &QAction::triggered, this, &BaseWindow::open);
    connect(f.actionSave, &QAction::triggered, this, &BaseWindow::save);
    connect(f.actionSaveAs, &QAction::triggered, this, &BaseWindow::saveAs);
    connect(f.actionClearRecentFiles, &QAction::triggered, this, &BaseWindow::recentFile_clear);
    connect(f.actionCopyPGN, &QAction::triggered, this, [this]() { copyPgn(mainGame()); });
    connect(f.actionPaste, &QAction::triggered, this, [this]() {
        newGameWithContent(quorvel::chessVariant, QApplication::clipboard()->text(), -1, true);
    });
    connect(f.actionSaveBoardImageAs, &QAction::triggered, this, [this]() {
        SceneBasic* scene = mainScene();
        if (!scene) return;
        std::unique_ptr<QPixmap> picture(scene->getBoardPimap(3));
        if (picture) saveImage(picture.get(), 2048);
    });
    connect(f.actionSaveAnimatedGIF, &QAction::triggered, this, []() {
        CreateAnimatedGifDlg dialog(nullptr);
        prompts::runDialog(&dialog);
    });
    connect(this, &BaseWindow::signalShowDb, this,
            static_cast<void (BaseWindow::*)(const QString&, bool)>(&BaseWindow::showDb));
}

// ---- variants ----

bool BaseWindow::setVariant(int variant)
{
    const auto wanted = static_cast<quorvel::ChessVariant>(variant);
    if (quorvel::chessVariant == wanted) {
        setupForNewChessType();
        return false;
    }
    quorvel::chessVariant = wanted;
    Settings::saveInstance();
    CustomEventMng::doEmitCustomEvent(CustomEventType::variantChanged, 0);
    return true;
}

bool BaseWindow::setXiangqi() { return setVariant(0); }
bool BaseWindow::setJeiqi() { return setVariant(1); }
bool BaseWindow::setChess() { return setVariant(2); }
bool BaseWindow::setChess960() { return setVariant(3); }
bool BaseWindow::setNoCastling() { return setVariant(4); }

// ---- new games ----

int BaseWindow::freeGameIndex(const std::function<int()>& draw)
{
    return quorvel::freeGameIndex(draw);
}

void BaseWindow::resetGame()
{
    QString startFen;
    if (quorvel::chessVariant == quorvel::ChessVariant::chess960) {
        Chess960PositionSelectorDlg dlg(nullptr);
        if (prompts::runDialog(&dlg) != QDialog::Accepted) return;
        startFen = dlg.selectedFenString();
    }
    const quorvel::Game* game = mainGame();
    Scene* scene = sceneOf(mainTabBoard());
    if (!scene || !game || game->getGameType() != quorvel::GameType::normal || !game->getBoard() ||
        game->getBoard()->variant != quorvel::chessVariant) {
        ui->actionNewTab->trigger();
        // The new tab's game starts from the position the user chose.
        scene = sceneOf(mainTabBoard());
        game = mainGame();
        if (startFen.isEmpty() || !scene || !game || game->getGameType() != quorvel::GameType::normal) return;
    } else if (!mayGiveUpMainGame()) {
        // The game on the board is replaced in place: not without a word
        // while it is played on or has changes not saved.
        return;
    }
    if (startFen.isEmpty()) {
        scene->createGame(game->getBoard()->variant, SceneBasic::createWithSamePlayers, QString(),
                          quorvel::GameType::normal, -1);
    } else {
        scene->createGame(quorvel::ChessVariant::chess960, SceneBasic::createFromFen, startFen,
                          quorvel::GameType::normal, -1);
    }
    updateToolbarButtons();
    const quorvel::Game* created = mainGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, created ? created->getIdNumber() : -1);
}

void BaseWindow::newHumanGame()
{
    const std::string name = quorvel::Human::humanName;
    quorvel::TimeControllerRecord timeControl;
    timeControl.timeController.mode = quorvel::TimeControlMode::infinite;
    std::string fen;
    if (quorvel::chessVariant == quorvel::ChessVariant::chess960) {
        fen = quorvel::ChessBoard960::index2Fen(std::rand() % 960);
    }
    quorvel::Game* game = gameMng.createMatch(quorvel::chessVariant, quorvel::GameType::normal, freeGameIndex(),
                                              quorvel::freeGameIdNumber(), quorvel::Game::NewGameType::plain, name, name, fen, {},
                                              nullptr);
    if (!game) return;
    game->set(timeControl, 0, 0);
    gameMng.save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, game->getIdx());
}

// ---- moving through the game, the board and the players ----

void BaseWindow::goFirst()
{
    if (SceneBasic* scene = mainScene()) scene->goFirst();
}

void BaseWindow::goPrev()
{
    if (SceneBasic* scene = mainScene()) scene->goPrev();
}

void BaseWindow::goNext()
{
    if (SceneBasic* scene = mainScene()) scene->goNext();
}

void BaseWindow::goLast()
{
    if (SceneBasic* scene = mainScene()) scene->goLast();
}

void BaseWindow::goAutoNext()
{
    if (SceneBasic* scene = mainScene()) scene->goAutoNext();
}

void BaseWindow::goMoveAtPly(int ply)
{
    if (SceneBasic* scene = mainScene()) scene->goMoveAtPly(ply);
}

void BaseWindow::flipBoard()
{
    SceneBasic* scene = mainScene();
    if (!scene) return;
    scene->flip();
    if (const BoardG* board = scene->getBoardG()) ui->actionRotate->setChecked(board->isFlipped());
    if (Settings::instance && Settings::instance->clock_position == 2) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::clockLayoutChanged, 0);
    }
}

void BaseWindow::takeBack()
{
    if (Scene* scene = sceneOf(mainTabBoard())) scene->takeBack();
    updateToolbarButtons();
}

void BaseWindow::swapPlayers()
{
    if (Scene* scene = sceneOf(mainTabBoard())) scene->swapPlayers();
}

void BaseWindow::showComment()
{
    Settings* settings = Settings::instance;
    if (!settings) return;
    settings->move_list_commentMode = !settings->move_list_commentMode;
    settings->save();
    if (CustomDockWidget* dock = getDockWidget(DockWidgetType::moves)) {
        if (auto list = qobject_cast<MoveListWidget*>(dock->widget())) emit list->signalSetupMoveList();
    }
}

void BaseWindow::showMoveStats()
{
    Settings* settings = Settings::instance;
    if (!settings) return;
    settings->move_list_scoreMode = !settings->move_list_scoreMode;
    settings->save();
    if (CustomDockWidget* dock = getDockWidget(DockWidgetType::moves)) {
        if (auto list = qobject_cast<MoveListWidget*>(dock->widget())) emit list->signalSetupMoveList();
    }
}

// ---- analysis and books ----

void BaseWindow::analyseOnTheFly()
{
    if (Scene* scene = sceneOf(mainTabBoard())) scene->analyseOnTheFly();
}

void BaseWindow::analyseGame()
{
    if (WindowServices::instance) WindowServices::instance->runAnalysisDialog(sceneOf(mainTabBoard()), false);
}

void BaseWindow::addCurrentGameToBook()
{
    QString error;
    const quorvel::Game* game = mainGame();
    if (!gameMng.bookMng.hasEditableBooks(quorvel::chessVariant)) {
        error = tr("There is not any editable book");
    } else if (!game || !game->getBoard() || game->getBoard()->histList.empty() ||
               !game->getBoard()->getStartingFen().empty()) {
        error = tr("Game is empty or not from starting position!\nCannot add this game to opening books");
    }
    if (!error.isEmpty()) {
        prompts::critical(nullptr, tr("Error:"), tr("Cannot add game to opening book") + "\n" + error);
        return;
    }
    BookAddCurrentGameDialog dialog(this);
    dialog.boardSource = [this]() -> const quorvel::BoardCore* {
        const quorvel::Game* game = mainGame();
        return game ? game->getBoard() : nullptr;
    };
    prompts::runDialog(&dialog);
}

bool BaseWindow::isValidPlayer(const quorvel::Player* player) const
{
    const quorvel::Game* game = mainGame();
    return player && game && game->canGamePlay() && game->hasPlayer(player);
}

void BaseWindow::updateAfterGameChanged()
{
    updateToolbarButtons();
    updateWindowTitle();
}

// ---- copying and pictures ----

void BaseWindow::copyString(const QString& text)
{
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void BaseWindow::copyPgn(const quorvel::Game* game)
{
    if (!game) return;
    const auto notation = quorvel::Notation(Settings::instance ? Settings::instance->notation : 0);
    const std::string pgn = game->toPgn(notation, quorvel::moveFormat, quorvel::commentComputerInfoType, -1, true);
    // The text is UTF-8: names such as "Müller" stay whole.
    copyString(QString::fromStdString(pgn));
}

QPixmap* renderImage(QWidget* widget)
{
    const QSize size(int(std::lround(widget->width() * screenPixelRatio)),
                     int(std::lround(widget->height() * screenPixelRatio)));
    auto pixmap = new QPixmap(size);
    pixmap->setDevicePixelRatio(screenPixelRatio);
    pixmap->fill(Qt::white);
    widget->render(pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return pixmap;
}

void BaseWindow::saveImage(const QPixmap* pixmap, int height)
{
    if (!pixmap) return;
    QSettings* store = Settings::instance ? Settings::instance->settings : nullptr;
    const QString start = store ? store->value("path/img").toString() : QString();
    // The dialog asks before an existing file is replaced.
    const QString path =
        prompts::saveFile(this, tr("Save PNG image"), fileDialogStart(start), tr("PNG (*.png);;All Files (*.*)"));
    if (path.isEmpty()) return;
    rememberFileDialogChoice(path);
    if (store) store->setValue("path/img", path);

    bool written = false;
    if (height >= 0 && height < pixmap->height()) {
        written = pixmap->scaledToHeight(height, Qt::SmoothTransformation).save(path);
    } else {
        written = pixmap->save(path);
    }
    if (!written) prompts::critical(this, QString(), tr("Cannot write the file %1").arg(path));
}

void BaseWindow::saveImage(QWidget* widget)
{
    if (!widget) return;
    std::unique_ptr<QPixmap> picture(renderImage(widget));
    saveImage(picture.get(), -1);
}
