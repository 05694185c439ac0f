#include "ics/ui/icsctrlwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTimerEvent>

#include <memory>
#include <mutex>
#include <vector>

#include "core/base/enums.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/gameids.h"
#include "ics/core/icslines.h"
#include "ics/core/icsmng.h"
#include "ics/core/style12.h"
#include "ics/ui/icslistlanding.h"
#include "ics/ui/icstablemodels.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

namespace {

bool neverBoard(const QString&)
{
    return false;
}

// Placement, side to move and castling rights: what a board line and the
// local board must share to be the same position.
std::string positionKey(const std::string& fen)
{
    size_t end = 0;
    for (int field = 0; field < 3 && end != std::string::npos; field++) end = fen.find(' ', end + (field ? 1 : 0));
    return end == std::string::npos ? fen : fen.substr(0, end);
}

std::string boardFen(const BoardCore* board)
{
    return board ? board->getFen(false, false) : std::string();
}

std::string fullMoveField(const std::string& fen)
{
    const size_t blank = fen.rfind(' ');
    return blank == std::string::npos ? std::string() : fen.substr(blank + 1);
}

// Whether the game's board stood on the position of fen (the same move
// number too) before one of its moves; *moves then holds the moves up to it.
bool earlierPosition(const BoardCore* board, const std::string& fen, std::vector<Hist>* moves)
{
    std::unique_ptr<BoardCore> back(Game::cloneBoardFrom(board));
    if (!back) return false;
    const std::string key = positionKey(fen);
    while (plyCount(back.get()) > 0) {
        back->takeBack();
        const std::string there = boardFen(back.get());
        if (positionKey(there) == key && fullMoveField(there) == fullMoveField(fen)) {
            std::lock_guard<std::mutex> lock(back->dataMutex);
            *moves = back->histList;
            return true;
        }
    }
    return false;
}

// What the server is told when the user's side of a server game lost
// locally, nullptr when it did not: left alone the server's game would wait
// for its clock. As the Resign action: "abort" before the user's first move.
const char* commandForLocalLoss(const Game* game)
{
    const BoardCore* board = game->getBoard();
    if (!board) return nullptr;
    Result result;
    int plies = 0;
    Side toMove = Side::white;
    withBoardLocked(board, [&](const BoardCore& b) {
        result = b.result;
        plies = static_cast<int>(b.histList.size());
        toMove = b.side;
    });
    if (result.result != ResultType::win && result.result != ResultType::loss) return nullptr;
    const Player* loser = game->getPlayer(result.result == ResultType::win ? Side::black : Side::white);
    if (!loser || loser->getType() == PlayerType::remote) return nullptr;
    if (plies != 1) return plies > 1 ? "resign" : "abort";
    // One move made: the server's, or the user's own first.
    const Player* mover = game->getPlayer(toMove == Side::white ? Side::black : Side::white);
    return !mover || mover->getType() == PlayerType::remote ? "resign" : "abort";
}

// Who lost the game on this side, and why, for the message.
QString localLossText(const Game* game)
{
    Result result;
    if (const BoardCore* board = game->getBoard())
        withBoardLocked(board, [&](const BoardCore& b) { result = b.result; });
    const Player* loser = game->getPlayer(result.result == ResultType::win ? Side::black : Side::white);
    QString text = QString::fromStdString(reasonType2String(result.reason));
    if (!result.comment.empty()) text += QStringLiteral(", ") + QString::fromStdString(result.comment);
    return loser ? QStringLiteral("%1: %2").arg(QString::fromStdString(loser->getName()), text) : text;
}

}  // namespace

IcsCtrlWidget::IcsCtrlWidget(QWidget* parent) : IcsBasicCtrlWidget(parent)
{
    gameEventListener = [this](const Game* constGame, GameEvent event, const MoveFull&) {
        if (!constGame) return;
        const int idNumber = constGame->getIdNumber();
        const IcsShowingGame s = icsMng.showing_getWithGameIdNumber(idNumber);
        if (s.gameIdNumber != idNumber) return;
        // The event may come from inside the manager's tick, under its list
        // lock: the game is taken as handed over, not looked up again.
        Game* game = const_cast<Game*>(constGame);
        switch (event) {
        case GameEvent::gameOver:
            // The server's notice drops the record first: a record still here
            // means the local game ended on its own while the server's goes
            // on (the user's engine crashed, moved illegally or resigned).
            if (s.playing && game->onlineMode == 2) {
                if (const char* cmd = commandForLocalLoss(game)) {
                    game->onlineMode = 0;
                    const QString command = QString::fromLatin1(cmd);
                    sendCmd(command);
                    // The record waits for the server's notice of the resign or
                    // abort, which logs the game and counts its result.
                    const QString why = localLossText(game);
                    const int number = s.gameNumber;
                    postToGui(this, [this, number, why, command] {
                        showMessage(tr("game %1 ended here (%2): \"%3\" sent to the server")
                                        .arg(number)
                                        .arg(why, command)
                                        .toHtmlEscaped(),
                                    error);
                    });
                    break;
                }
            }
            game->onlineMode = 0;
            icsMng.showing_clear(s.gameNumber);
            break;
        case GameEvent::moveMade: {
            if (game->onlineMode != 2) return;
            const BoardCore* board = game->getBoard();
            if (!board) return;
            bool moved = false;
            Move move;
            Side moverSide;
            withBoardLocked(board, [&](const BoardCore& b) {
                if (b.histList.empty()) return;
                moved = true;
                move = b.histList.back().move;
                moverSide = b.side == Side::white ? Side::black : Side::white;
            });
            if (!moved) return;
            const Player* mover = game->getPlayer(moverSide);
            // The server's own move coming back through humanMove.
            if (!mover || mover->getType() == PlayerType::remote) return;
            sendMove(s.gameNumber, move);
            break;
        }
        case GameEvent::returned: {
            if (game->onlineMode != 2) return;
            const int playing = icsMng.playingGameNumber;
            if (s.gameNumber == playing) {
                icsMng.showing_clear(s.gameNumber);
                sendCmd(QStringLiteral("abort %1").arg(s.gameNumber));
            } else {
                // Moves the server sent before it reads this must not
                // bring the board back.
                icsMng.showing_close(s.gameNumber);
                sendCmd(QStringLiteral("unobserve %1").arg(s.gameNumber));
            }
            break;
        }
        default:
            break;
        }
    };
}

IcsCtrlWidget::~IcsCtrlWidget()
{
    callback_remove();
}

void IcsCtrlWidget::processLine(const QString& rawLine)
{
    ics::LineInfo info = ics::classifyLine(rawLine, gameListing, playerListing);
    if (info.kind == ics::LineKind::board) {
        if (processLine_board(info.line)) return;
        info = ics::classifyLine(rawLine, gameListing, playerListing, &neverBoard);
    }
    switch (info.kind) {
    // A list's rows are kept as they come and parsed once it is whole,
    // after the text waiting to be read (its board lines first).
    case ics::LineKind::gamesRow:
        gameLines.append(info.line);
        break;
    case ics::LineKind::gamesListEnd:
        lists->addGames(gameLines);
        gameLines.clear();
        gameListing = false;
        updateCountdown = ui.periodSpinBox->value();
        break;
    case ics::LineKind::playersLine:
        playerLines.append(info.line);
        break;
    case ics::LineKind::playersListEnd:
        lists->addPlayers(playerLines);
        playerLines.clear();
        playerListing = false;
        updateCountdown = ui.periodSpinBox->value();
        break;
    case ics::LineKind::seek: {
        const SeekingPlayer seek = icsMng.addSeeking(info.line);
        if (!seek.isValid()) break;
        sortAndResizeChallengerTable();
        try2VsSeeking(seek);
        break;
    }
    case ics::LineKind::gameDone:
        processLine_gameDone(info.line);
        break;
    case ics::LineKind::gameCreating:
        creatingGameNumber = info.number;
        creatingRated = info.rated;
        creatingSpeed = info.speed;
        break;
    case ics::LineKind::gameRemoved:
        icsMng.showing_forgetClosed(info.number);
        // No more boards come for it (an unobserve typed in the console):
        // its local game ends rather than wait for ever.
        endShownGame(info.number);
        gameModel->resetModel();
        break;
    case ics::LineKind::refusal:
        showMessage(info.text.toHtmlEscaped(), error);
        if (info.seekRefused && icsMng.seeking_updateResult(false)) seekingModel->resetModel();
        break;
    case ics::LineKind::seekPosted:
    case ics::LineKind::information:
        showMessage(info.text.toHtmlEscaped(), information);
        break;
    case ics::LineKind::chat:
        showMessage(info.text, info.speaker);
        break;
    case ics::LineKind::error:
        showMessage(info.text.toHtmlEscaped(), error);
        // The server refused our move: its board line puts the game right.
        if (info.text.startsWith(QLatin1String("Illegal move ")) && icsMng.seekingState == 3 &&
            icsMng.playingGameNumber > 0) {
            sendCmd(QStringLiteral("refresh %1").arg(icsMng.playingGameNumber));
        }
        break;
    default:
        break;
    }
}

bool IcsCtrlWidget::try2VsSeeking(const SeekingPlayer& seek)
{
    if (!ui.acceptSeekCheckBox->isChecked() || !icsMng.seeking_canTry()) return false;
    const bool guest = seek.name.startsWith(QLatin1String("Guest"));
    if (!ui.guestCheckBox->isChecked() && guest) return false;
    if (!ui.registerCheckBox->isChecked() && !guest) return false;
    // Rated seeks need the rated box, unrated ones the unrated box.
    if (seek.rated ? !ui.ratedCheckBox->isChecked() : !ui.unratedCheckBox->isChecked()) return false;
    const bool typeWanted = (seek.type == QLatin1String("standard") && ui.standardCheckBox->isChecked()) ||
                            (seek.type == QLatin1String("blitz") && ui.blitzCheckBox->isChecked()) ||
                            (seek.type == QLatin1String("lightning") && ui.lightningCheckBox->isChecked());
    if (!typeWanted || !icsMng.seeking_doTry()) return false;
    sendPlay(seek);
    return true;
}

void IcsCtrlWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId) return;
    tickCount++;
    icsMng.timerTick(tickCount);
    if (icsMng.seekingTryCountdown == 0) {
        icsMng.seekingTryCountdown = -1;
        seekingModel->resetModel();
    }
    if (Settings::instance && Settings::instance->ics_mode) {
        const int old = updateCountdown;
        updateCountdown = old - 1;
        if (updateCountdown == 0 || 1 - old >= 3 * ui.periodSpinBox->value()) {
            updateCountdown = -1;
            requestUpdateInfo();
        }
    }
    if (challengeMode == 2 && icsMng.seekingState != 3) {
        if (++autoSeekCounter >= autoSeekPeriod) {
            autoSeekCounter = 0;
            sendCmd(QStringLiteral("unseek"));
            sendCmd(seekCmd);
        }
    }
}

QString IcsCtrlWidget::userPlayerName() const
{
    const QString data = ui.playerComboBox->currentData().toString();
    return data.isEmpty() ? QString::fromStdString(Human::humanName) : data;
}

bool IcsCtrlWidget::processLine_board(const QString& line)
{
    Style12Fault fault = Style12Fault::none;
    const std::optional<Style12> parsed = parseStyle12(line, &fault);
    if (!parsed) {
        if (fault == Style12Fault::badHandle) {
            showMessage(tr("A board line with a handle this program does not accept was not used"), error);
            return true;
        }
        // A shown game's board that cannot be read leaves the game where it
        // was: without a word the user would only see it stand still.
        if (fault == Style12Fault::badField || fault == Style12Fault::invalidPosition) {
            bool ok = false;
            const int number = line.section(' ', 16, 16).toInt(&ok);
            if (ok && icsMng.showing_find(number)) {
                showMessage(tr("game %1: a board from the server that is no chess position was not used").arg(number),
                            error);
            }
        }
        return false;
    }
    const Style12& b = *parsed;
    const std::optional<IcsShowingGame> known = icsMng.showing_find(b.gameNumber);
    if (!known) {
        if (!b.userPlays() && icsMng.showing_isClosed(b.gameNumber, b.white, b.black)) return true;
        return createServerGame(b);
    }
    const IcsShowingGame& shown = *known;
    if (shown.white != b.white || shown.black != b.black) {
        // The server gave the number of a game that ended unannounced to a
        // new one: the old local game keeps its moves, the new one starts.
        endShownGame(b.gameNumber);
        showMessage(tr("Game %1 ended without a result: the server's game %1 is now %2 vs %3")
                        .arg(b.gameNumber)
                        .arg(b.white, b.black)
                        .toHtmlEscaped(),
                    error);
        return createServerGame(b);
    }

    Game* game = gameMng.getGameWithIdNumber(shown.gameIdNumber);
    if (!game || !game->getBoard()) return false;
    // Ended here and resigned on the server: its boards until the server's
    // notice change nothing.
    if (game->onlineMode != 2) return true;
    const std::string lineKey = positionKey(b.fen);
    std::unique_ptr<BoardCore> copy(Game::cloneBoardFrom(game->getBoard()));
    if (!copy) return false;
    // Our own move coming back, or a refresh of a board in step.
    if (positionKey(boardFen(copy.get())) == lineKey) return true;

    bool san = false;
    const QString text = b.moveText(&san);
    if (!text.isEmpty()) {
        const Move move = san ? copy->moveFromString_san(text.toStdString(), moveFormat)
                              : copy->moveFromString_coordinate(text.toStdString(), moveFormat);
        if (move.isValid() && copy->checkMake(move.from, move.dest, move.promotion) &&
            positionKey(boardFen(copy.get())) == lineKey) {
            if (Player* player = game->getPlayer(sideToMove(game->getBoard())))
                player->humanMove(move, b.whiteMs, b.blackMs);
            return true;
        }
    }
    // Out of step: the server's board is the game's. When it stands where
    // the game stood before (a take-back, our refused move), the moves up
    // to there are kept.
    std::vector<Hist> kept;
    const bool earlier = earlierPosition(game->getBoard(), b.fen, &kept);
    game->resetGame(earlier ? game->startFen : b.fen, earlier ? kept : std::vector<Hist>());
    showMessage(tr("Game %1 was out of step with the server and now stands on the server's position")
                    .arg(b.gameNumber),
                error);
    return true;
}

bool IcsCtrlWidget::createServerGame(const Style12& b)
{
    const int gameIdx = freeGameIndex();
    const int gameIdNumber = freeGameIdNumber();
    // Relation 1 or -1 without the user's handle on either side is watched.
    const bool userSide = b.white == icsMng.userHandle || b.black == icsMng.userHandle;
    const bool playing = b.userPlays() && userSide && !icsMng.userHandle.isEmpty();
    {
        IcsShowingGame record;
        record.gameNumber = b.gameNumber;
        record.white = b.white;
        record.black = b.black;
        record.gameIdx = gameIdx;
        record.gameIdNumber = gameIdNumber;
        record.baseMinutes = b.baseMinutes;
        record.incrementSeconds = b.incrementSeconds;
        record.playing = playing;
        icsMng.showing_add(record);
    }
    const std::string prefix = RemotePlayer::remoteNamePrefix;
    std::string white = prefix + b.white.toStdString();
    std::string black = prefix + b.black.toStdString();
    bool show = true;
    if (playing) {
        icsMng.setPlaying(b.gameNumber);
        const std::string me = userPlayerName().toStdString();
        if (b.white == icsMng.userHandle) white = me;
        else black = me;
        show = ui.openGameCheckBox->isChecked() || me == Human::humanName;
    }

    TimeController whiteClock, blackClock;
    whiteClock.setup(TimeControlMode::standard, 0, b.whiteMs / 1000.0, b.incrementSeconds, 0);
    blackClock.setup(TimeControlMode::standard, 0, b.blackMs / 1000.0, b.incrementSeconds, 0);
    // The server sends both clocks with every move.
    whiteClock.addIncrement = blackClock.addIncrement = false;
    TimeControllerRecord record;
    record.multimode = MultiType::multi;
    record.timeControllers = {whiteClock, blackClock};
    record.timeController = whiteClock;

    Game* game = gameMng.createMatch(ChessVariant::standard, GameType::normal, gameIdx, gameIdNumber,
                                     Game::NewGameType::plain, white, black, 0, 1, b.fen, {}, nullptr, &record);
    if (!game) return true;
    game->onlineMode = 2;
    game->kickStart();
    gameModel->resetModel();
    if (show) CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, gameIdx);
    if (playing && icsMng.seeking_updateResult(true)) seekingModel->resetModel();

    const QString extra = b.gameNumber == creatingGameNumber
                              ? tr(", %1 %2").arg(creatingSpeed, creatingRated ? tr("rated") : tr("unrated"))
                              : QString();
    QString title = QString::fromStdString(game->getGameTitleString(false)).toHtmlEscaped();
    title.replace(QLatin1String("&lt;Human&gt;"), QLatin1String("<b>Human</b>"));
    showMessage(tr("game %1 (%2%3) is %4!").arg(b.gameNumber).arg(title, extra, show ? tr("showing") : tr("created")),
                information);
    return true;
}

void IcsCtrlWidget::processLine_gameDone(const QString& line)
{
    const QStringList parts = line.split(' ', Qt::KeepEmptyParts);
    if (parts.size() < 5) return;
    const QString last = parts.last();
    Result result;
    if (last == QLatin1String("*")) {
        // Aborted or adjourned: no result.
        result = Result(ResultType::noresult);
    } else {
        result = Result(string2ResultType(last.toStdString()));
        if (result.result == ResultType::noresult) return;
    }
    const int gameNumber = parts.at(1).toInt();
    icsMng.showing_forgetClosed(gameNumber);
    // Only the user's own games count in the results; a watched one is
    // still logged.
    const std::optional<IcsShowingGame> shown = icsMng.showing_find(gameNumber);
    const bool usersGame = shown && shown->playing;
    const int idNumber = icsMng.showing_clear(gameNumber);
    if (idNumber > 0) {
        Game* game = gameMng.getGameWithIdNumber(idNumber);
        if (!game) return;
        if (line.contains(QLatin1String("resigns"))) result.reason = ReasonType::resign;
        else if (line.contains(QLatin1String("forfeits"))) result.reason = ReasonType::timeout;
        else if (last == QLatin1String("*") && line.contains(QLatin1String("aborted")))
            result.reason = ReasonType::abort;
        game->onlineMode = 0;
        // A game that ended here first takes the server's result, which
        // rules; its own reason stays as the comment.
        if (BoardCore* board = game->getBoard()) {
            std::lock_guard<std::mutex> lock(board->dataMutex);
            if (!board->result.isNone()) {
                std::string comment = board->result.comment;
                if (comment.empty() && board->result.reason != ReasonType::noreason)
                    comment = reasonType2String(board->result.reason);
                board->result = result;
                board->result.comment = comment;
            }
        }
        game->gameOver(result);
        const std::string pgn = logFinishedGame(game);
        if (usersGame) addResult(game, result, pgn);
        if (ui.closeGameCheckBox->isChecked())
            CustomEventMng::doEmitCustomEvent(CustomEventType::onlineGameEnded, idNumber);
        showMessage(tr("game %1 is over, result <font color='red'>%2</font>")
                        .arg(gameNumber)
                        .arg(QString::fromStdString(resultType2String(result.result, false))),
                    html);
    }
    // Only the end of the user's own game brings the seek back early: the
    // server announces the end of every game it hosts.
    if (usersGame && challengeMode == 2) autoSeekCounter = autoSeekPeriod - 3;
}

void IcsCtrlWidget::addResult(const Game* game, const Result& result, const std::string& pgn)
{
    IcsGameResult r;
    const Player* white = game->getPlayer(Side::white);
    const Player* black = game->getPlayer(Side::black);
    r.white = white ? QString::fromStdString(white->getName()) : QString();
    r.black = black ? QString::fromStdString(black->getName()) : QString();
    r.type = creatingSpeed;
    // The Result tab shows the game from this text, with or without a game log.
    r.pgn = QString::fromStdString(
        pgn.empty() ? game->toPgn(Notation::san, moveFormat_ucci, commentComputerInfoType, -1, false) : pgn);
    const TimeController& clock = game->gameTimeController.getTimeController(Side::white);
    r.baseMinutes = int(clock.time / 60);
    r.incrementSeconds = int(clock.increment);
    r.endTime = QDateTime::currentDateTime();
    r.rated = creatingRated;
    r.length = plyCount(game->getBoard());
    r.result = result;
    icsMng.gameResult_add(r);
    emit signalResultUpdated();
}

void IcsCtrlWidget::endShownGame(int gameNumber)
{
    const std::optional<IcsShowingGame> shown = icsMng.showing_find(gameNumber);
    const int idNumber = icsMng.showing_clear(gameNumber);
    if (Game* game = idNumber > 0 ? gameMng.getGameWithIdNumber(idNumber) : nullptr) {
        game->onlineMode = 0;
        game->gameOver(Result(ResultType::noresult, ReasonType::abort));
        // The user's own game cut off (connection lost, logged out) keeps its
        // moves in the game log, as one the server ended would.
        if (shown && shown->playing && plyCount(game->getBoard()) > 0) logFinishedGame(game);
    }
}

std::string IcsCtrlWidget::logFinishedGame(const Game* game)
{
    std::string why;
    const std::string pgn = RemoteBaseWidget::logGame(game, sessionHost(), &why);
    if (!why.empty()) {
        showMessage(tr("The game could not be written to the game log %1: %2")
                        .arg(Settings::instance ? Settings::instance->log_game_path : QString(),
                             QString::fromLocal8Bit(why.c_str()))
                        .toHtmlEscaped(),
                    error);
    }
    return pgn;
}

void IcsCtrlWidget::endMirroredGames()
{
    for (int number : icsMng.showing_numbers()) endShownGame(number);
    gameModel->resetModel();
}
