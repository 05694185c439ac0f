// The session: login dialogue, reading, sending, logout, draw and resign.
#include "ics/ui/icsbasicctrlwidget.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "ics/core/icslines.h"
#include "ics/core/icsmng.h"
#include "ics/telnet/qtelnet.h"
#include "ics/ui/icslistlanding.h"
#include "ics/ui/icstablemodels.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

namespace {

// Sent in this order once the server has named the session. Style 12 makes boards arrive as the
// lines hasText looks for, and defprompt restores the "fics%" prompt that ends the login phase.
// The iset lock stays last, as on FICS it freezes the other iset values.
const char* const setupCommands[] = {
    "iset nowrap 1",   "set gin 0",       "set pin 0",         "set mailmess 1",    "set style 12",    "iset defprompt 1",
    "iset gameinfo 1", "iset ms 1",       "iset allresults 1", "iset startpos 1",   "iset pendinfo 1", "iset smartmove 1",
    "iset premove 1",  "set bell 0",      "set ptime 0",       "iset lock 1",
};

}  // namespace

int IcsBasicCtrlWidget::loginTimeoutMs = 60000;

IcsBasicCtrlWidget::~IcsBasicCtrlWidget()
{
    // The derived part is already destroyed here, so processLine and endMirroredGames must not be
    // reached. Cutting the connections first keeps state changes caused by logout away from this
    // object; the client itself lives on.
    if (telnet) telnet->disconnect(this);
    logout();
}

// Fills the outputs only when the whole address is valid, and either pointer may be null.
// "a.b:5000" gives "a.b" and 5000; "localhost:5000" has no dot, ".b:5000" starts with one and
// "a.b:5000:" has three parts, so all three are refused.
bool IcsBasicCtrlWidget::parseAddress(const QString& address, QString* host, quint16* port)
{
    const QStringList parts = address.split(':', Qt::KeepEmptyParts);
    if (parts.size() != 2) return false;
    const QString h = parts.at(0).trimmed();
    const int dot = h.indexOf('.');
    if (dot <= 0) return false;
    bool ok = false;
    const int p = parts.at(1).toInt(&ok, 10);
    // quint16 would turn 70000 into 4464: a port above 65535 is refused.
    if (!ok || p <= 0 || p > 65535) return false;
    if (host) *host = h;
    if (port) *port = quint16(p);
    return true;
}

QString IcsBasicCtrlWidget::sessionHost() const
{
    return ui.hostComboBox->currentText().trimmed();
}

void IcsBasicCtrlWidget::on_connectBtn_clicked()
{
    if (telnet->isConnected()) {
        // No server notice will end the games any more.
        endMirroredGames();
        // Clears sessionActive, so onStateChanged does not take the coming disconnect for a lost
        // connection and does not end the games itself. That is why they are ended above.
        logout();
    } else {
        login();
    }
}

void IcsBasicCtrlWidget::login()
{
    // Games of an earlier session that were not ended lose their records here.
    endMirroredGames();
    icsMng.resetForLogin();
    dropWaitingLines();
    lists->clear();
    playerBoxFill->stop();
    gameLines.clear();
    playerLines.clear();
    seekingModel->resetModel();
    gameModel->resetModel();
    playerModel->resetModel();
    ui.chatPainTextEdit->clear();
    emit signalLogin();

    // The flags are set before connectToHost because the socket can report its first state changes
    // from inside that call.
    sessionActive = true;
    loginPhase = true;
    wasConnected = false;
    // An unconnected state reported before this attempt starts must not count as its failure;
    // onStateChanged sets the flag at host lookup or connecting.
    connectStarted = false;
    assembler.clear();
    const QString address = sessionHost();
    if (address != Settings::icsDefaultServer && Settings::instance) {
        Settings::instance->ics_host = address;
        Settings::instance->save();
    }
    QString host;
    quint16 port = 0;
    if (!parseAddress(address, &host, &port)) {
        prompts::critical(this, tr("Host incorrect"),
                          tr("Host must be in format host:port, e.g.: ") + Settings::icsDefaultServer);
        return;
    }
    telnet->connectToHost(host, port);
    loginTimer->start(loginTimeoutMs);
    callback_add();
}

void IcsBasicCtrlWidget::loginTimedOut()
{
    if (!sessionActive || !loginPhase) return;
    // Goes before the abort: with sessionActive false, the unconnected state that abort brings
    // adds no second error message.
    logout();
    // A connection still being made is not ended by a logout.
    if (telnet && telnet->state() != QAbstractSocket::UnconnectedState) telnet->abort();
    showMessage(tr("The server did not complete the login within %1 s").arg(loginTimeoutMs / 1000), error);
}

void IcsBasicCtrlWidget::logout()
{
    sessionActive = false;
    loginTimer->stop();
    callback_remove();
    if (timerId != -1) killTimer(timerId);
    timerId = -1;
    if (!telnet || !telnet->isConnected()) return;
    // Quit is requested only when the login was completed, and before the disconnect: QTcpSocket
    // writes out its queued bytes before it closes.
    if (!loginPhase) sendCmd(QStringLiteral("quit"));
    telnet->disconnectFromHost();
    // A guest handle lasts one session. With the field empty again, the next login answers the
    // name prompt with "guest". The blocker keeps the change from being signalled as an edit.
    if (ui.userNameLineEdit->text().startsWith(QLatin1String("Guest"))) {
        const QSignalBlocker block(ui.userNameLineEdit);
        ui.userNameLineEdit->clear();
    }
}

// Tells a connection never made from one that was lost, by wasConnected. Both cases need
// sessionActive, which logout clears first, so a logout by the user reports neither and one
// failure is reported once.
void IcsBasicCtrlWidget::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState) connectStarted = true;
    if (state == QAbstractSocket::ConnectedState) wasConnected = true;
    if (state == QAbstractSocket::UnconnectedState && sessionActive && connectStarted && !wasConnected) {
        // The connection was never made: no such host, refused, unreachable.
        const QString why = telnet ? telnet->errorString() : QString();
        logout();
        showMessage(tr("Could not connect to %1: %2").arg(sessionHost(), why).toHtmlEscaped(), error);
    }
    if (state == QAbstractSocket::UnconnectedState && sessionActive && wasConnected) {
        // The server went away: end the session as a logout does.
        endMirroredGames();
        logout();
        showMessage(tr("Connection to the server lost"), error);
    }
    updateUI();
}

// Cuts the received text into lines and keeps their order, except that boards overtake waiting
// list text. If a list row, a board and then a line that may not wait arrive, the row is queued,
// the board is handled at once, and the last line first flushes the row and then runs.
void IcsBasicCtrlWidget::hasText(const char* msg, int count)
{
    // Every byte counts now that a line may arrive in pieces.
    if (!sessionActive || !msg || count <= 0) return;
    const IcsLineAssembler::Lines pieces = assembler.feed(msg, count);
    for (int i = 0; i < pieces.droppedLong; i++)
        showMessage(tr("A server line longer than %1 KiB was dropped").arg(IcsLineAssembler::maxLine / 1024), error);
    for (const QString& line : pieces.lines) {
        // Handling a line can end the session; the lines left in this batch then belong to nobody.
        if (!sessionActive) break;
        if (!loginPhase) {
            // A board line goes before the list text read ahead of it.
            if (ics::isStyle12Line(line)) {
                processLine(line);
                continue;
            }
            // Counts as well as the two listing flags: when a list has just ended but its rows
            // still wait, a later line of the same kind has to queue behind them.
            const bool waiting = waitingDone < waitingLines.size();
            if ((waiting || gameListing || playerListing) && ics::mayWaitForLaterBoards(line)) {
                waitingLines.append(line);
                continue;
            }
        }
        processWaitingLines(true);
        if (!sessionActive) break;
        if (loginPhase) processLine_initial(line);
        else processLine(line);
    }
    // The zero timer leaves the queue to a later turn of the event loop, so socket text already
    // there can bring its boards first.
    if (waitingDone < waitingLines.size() && !waitingDrain->isActive()) waitingDrain->start(0);
}

// Walks the queue by index and clears it only when it is used up or the session is over, so rows
// are not shifted for each line. The time is checked between lines, so a slice can overrun by the
// length of one line.
void IcsBasicCtrlWidget::processWaitingLines(bool all)
{
    QElapsedTimer clock;
    clock.start();
    while (waitingDone < waitingLines.size() && sessionActive) {
        if (!all && clock.nsecsElapsed() >= IcsListLanding::sliceNs) break;
        // Taken out first: a line may end the session, which drops the rest.
        const QString line = waitingLines.at(waitingDone++);
        processLine(line);
    }
    if (waitingDone >= waitingLines.size() || !sessionActive) dropWaitingLines();
}

void IcsBasicCtrlWidget::dropWaitingLines()
{
    waitingLines.clear();
    waitingDone = 0;
    if (waitingDrain) waitingDrain->stop();
}

// Answers the login dialogue by matching the text of each line, and switches to processLine by
// clearing loginPhase at the first bare prompt.
void IcsBasicCtrlWidget::processLine_initial(const QString& line)
{
    if (line.startsWith(QLatin1String("login:")) || line.startsWith(QLatin1String("username:"))) {
        const QString name = ui.userNameLineEdit->text();
        sendCmd(name.isEmpty() ? QStringLiteral("guest") : name);
        return;
    }
    if (line.startsWith(QLatin1String("Press return to enter"))) {
        sendCmd(QString());
        return;
    }
    if (line.startsWith(QLatin1String("password:"))) {
        // Written without signalSentCmd: the console never shows it.
        if (telnet) telnet->sendStringThenEnter(ui.passwordLineEdit->text());
        return;
    }
    // A registered name alone is no error: with a password typed in, the line is passed over and
    // the password prompt is answered later. It stops the login only if the password is empty or
    // the name is in use.
    const bool registered = line.contains(QLatin1String("is a registered name"));
    if (line.contains(QLatin1String("Invalid password!")) ||
        (registered && (line.contains(QLatin1String("is already logged in")) || ui.passwordLineEdit->text().isEmpty()))) {
        // Cleared before the signal, so hasText drops the remaining lines and the disconnect is
        // not reported as a lost connection.
        sessionActive = false;
        emit signalRequestLogout();
        if (line.contains(QLatin1String("Invalid password!"))) showMessage(ics::clippedForShow(line).toHtmlEscaped(), error);
        else if (line.contains(QLatin1String("is already logged in")))
            showMessage(tr("Your username is is a registered name and already logged in. Please chose another "
                           "username then login again"),
                        error);
        else
            showMessage(tr("Your username is is a registered name but the password is empty. Please enter the "
                           "password or chose another username then login again"),
                        error);
        return;
    }
    const QLatin1String starting("Starting FICS session as ");
    const int at = line.indexOf(starting);
    if (at >= 0) {
        icsMng.userHandle.clear();
        // Takes letters and digits up to the first other character: "Starting FICS session as
        // GuestABCD(U)" gives "GuestABCD".
        for (int i = at + starting.size(); i < line.size() && line.at(i).isLetterOrNumber(); i++)
            icsMng.userHandle.append(line.at(i));
        if (icsMng.userHandle.startsWith(QLatin1String("Guest"))) {
            const QSignalBlocker block(ui.userNameLineEdit);
            ui.userNameLineEdit->setText(icsMng.userHandle);
        }
        for (const char* cmd : setupCommands) sendCmd(QLatin1String(cmd));
        return;
    }
    // Only shown, since the server may go on with the login. The test for a registered name above
    // does not match this text, because of the "not".
    if (line.contains(QLatin1String("is not a registered name"))) {
        showMessage(ics::clippedForShow(line).toHtmlEscaped(), error);
        return;
    }
    // The prompt has 5 characters, so at most two more may follow. A longer line starting with the
    // prompt carries other text and does not end the login.
    if (line.startsWith(QLatin1String("fics%")) && line.size() <= 7) {
        loginPhase = false;
        loginTimer->stop();
        query_games();
        query_players();
        if (timerId == -1) timerId = startTimer(1000, Qt::CoarseTimer);
    }
}

// Only announces the command; writeCmd does the writing and then reports it as sent.
void IcsBasicCtrlWidget::sendCmd(const QString& cmd)
{
    emit signalNeedSendCmd(cmd);
}

void IcsBasicCtrlWidget::writeCmd(const QString& cmd)
{
    if (telnet) telnet->sendStringThenEnter(cmd);
    emit signalSentCmd(cmd);
}

void IcsBasicCtrlWidget::sendMove(int, const quorvel::Move& move)
{
    // The text holds just the two squares, without the game number. A promotion adds "=" and the
    // piece, built as white for either side so that both send the same text.
    QString text = QString::fromStdString(quorvel::chessPosToCoordinateString(move.from) +
                                          quorvel::chessPosToCoordinateString(move.dest));
    if (move.promotion > 0) {
        const quorvel::Piece piece(move.promotion, quorvel::Side::white);
        text += '=' + QString::fromStdString(quorvel::ChessBoard::chessPiece2String(piece, true));
    }
    sendCmd(text);
}

void IcsBasicCtrlWidget::sendPlay(const SeekingPlayer& seek)
{
    sendCmd(QStringLiteral("play %1").arg(seek.index));
    // The name comes from the server and showMessage inserts it as markup, so it is cut to 64
    // characters and then escaped.
    showMessage(tr("Trying to play vs %1").arg(ics::clippedForShow(seek.name, 64).toHtmlEscaped()), information);
    if (icsMng.seeking_offering(seek.index)) seekingModel->resetModel();
}

void IcsBasicCtrlWidget::showMessage(const QString& msg, MessageType type)
{
    if (type == html) {
        ui.chatPainTextEdit->appendHtml(msg);
        return;
    }
    ui.chatPainTextEdit->appendHtml(
        QStringLiteral("<font color='%1'>%2</font>").arg(type == error ? "red" : "darkgreen", msg));
}

// Unlike the overload with a type, this one escapes both texts itself. Callers pass them raw; text
// escaped beforehand would show its entities.
void IcsBasicCtrlWidget::showMessage(const QString& msg, const QString& from)
{
    if (from.isEmpty()) {
        ui.chatPainTextEdit->appendHtml(QStringLiteral("<font color='red'>%1</font>").arg(msg.toHtmlEscaped()));
        return;
    }
    ui.chatPainTextEdit->appendHtml(QStringLiteral("<b><font color='blue'>%1:</font></b> %2")
                                        .arg(from.toHtmlEscaped(), msg.toHtmlEscaped()));
}

void IcsBasicCtrlWidget::query_games()
{
    // Set before the command goes out, so hasText already queues the rows when the answer comes.
    // Rows of an unfinished earlier list are discarded.
    gameListing = true;
    gameLines.clear();
    sendCmd(QStringLiteral("games /s"));
}

void IcsBasicCtrlWidget::query_players()
{
    playerListing = true;
    playerLines.clear();
    sendCmd(QStringLiteral("players"));
}

void IcsBasicCtrlWidget::requestUpdateInfo()
{
    // A list still waiting in the lines read belongs to the last request.
    processWaitingLines(true);
    query_games();
    query_players();
}

void IcsBasicCtrlWidget::onActionDraw()
{
    if (telnet && telnet->isConnected()) sendCmd(QStringLiteral("draw"));
}

void IcsBasicCtrlWidget::onActionResign()
{
    if (!telnet || !telnet->isConnected() || icsMng.seekingState != 3 || icsMng.playingGameNumber <= 0) return;
    const std::optional<IcsShowingGame> shown = icsMng.showing_find(icsMng.playingGameNumber);
    if (!shown) return;
    quorvel::Game* game = gameMng.getGameWithIdNumber(shown->gameIdNumber);
    if (!game || !game->getBoard()) return;
    // The number of half-moves picks the command: 0 aborts and 2 or more resigns. At 1 the player
    // who moved is the one not on turn: if that is the remote player, or there is none, the game
    // is resigned, otherwise aborted.
    const int plies = quorvel::plyCount(game->getBoard());
    bool resign = plies > 1;
    if (plies == 1) {
        const quorvel::BoardCore* board = game->getBoard();
        const quorvel::Player* mover =
            game->getPlayer(board->side == quorvel::Side::white ? quorvel::Side::black : quorvel::Side::white);
        resign = !mover || mover->getType() == quorvel::PlayerType::remote;
    }
    const QString text = resign ? tr("You want to resign this game!\nAre you sure?")
                                : tr("You want to abort this game!\nAre you sure?");
    if (prompts::question(this, tr("Confirm"), text))
        sendCmd(resign ? QStringLiteral("resign") : QStringLiteral("abort"));
}
