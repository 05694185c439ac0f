// Games into board tabs and out to files: open, recent files, save, the
// auto-saved game and pasted text (PGN, FEN, UCI position).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "app/window/basewindow.h"
#include "app/window/mainwindowform.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "core/board/boardcore.h"
#include "core/board/chessboard.h"
#include "core/board/lockedreads.h"
#include "core/text/pgnreader.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "gamedb/textcodec.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"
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

// A variant named by a tag; standard chess or an unknown name leaves the given one.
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

// The scene reads the moves in the variant the tags name, standard without
// one: a game whose position alone told its variant (a chess960 start with
// no Variant tag) gets the tag, or its castling moves would not be read.
QString namingVariant(const QString& text, const std::map<std::string, std::string>& tags,
                      quorvel::ChessVariant variant)
{
    if (tags.count("variant") || variant == quorvel::ChessVariant::standard) return text;
    QString named = text;
    const int at = std::max(0, static_cast<int>(named.indexOf(QLatin1Char('['))));
    named.insert(at, QStringLiteral("[Variant \"%1\"]\n").arg(QString::fromStdString(quorvel::chessVariant2String(variant))));
    return named;
}

// Why a FEN makes no position to play from, in words; empty when it makes
// one. The board drops move counters it cannot keep, so they are looked at
// here.
std::string fenProblem(quorvel::ChessVariant variant, const std::string& fen)
{
    std::unique_ptr<quorvel::BoardCore> board{quorvel::Game::createBoard(variant)};
    if (!board) return "no board for this variant";
    board->setFen(fen);
    std::string problem = board->positionError();
    if (!problem.empty()) return problem;
    std::istringstream fields(fen);
    std::string field;
    for (size_t i = 0; fields >> field; i++) {
        problem = quorvel::fenCounterError(i, field);
        if (!problem.empty()) return problem;
    }
    return std::string();
}

// Why the position of a game's FEN tag is none to play from; empty when it
// is one or there is no tag. The reader judges its move counters itself.
std::string tagFenProblem(quorvel::ChessVariant variant, const std::map<std::string, std::string>& tags)
{
    const auto it = tags.find("fen");
    if (it == tags.end()) return std::string();
    std::unique_ptr<quorvel::BoardCore> board{quorvel::Game::createBoard(variant)};
    if (!board) return "no board for this variant";
    board->setFen(it->second);
    return board->positionError();
}

QString readUpToAnError(const quorvel::BoardCore& board)
{
    return QCoreApplication::translate("BaseWindow", "The moves were read up to an error: %1 at byte %2 of the move text.")
        .arg(QString::fromStdString(board.moveErrorReason))
        .arg(board.moveErrorPosition);
}

// The first move the reader could not read in a game text, with where it
// stopped; empty when every move was read.
QString unreadMove(const std::string& text)
{
    std::map<std::string, std::string> tags;
    std::vector<quorvel::Hist> moves;
    quorvel::Game::parsePGNString(text, tags, moves);
    const auto it = tags.find("variant");
    const quorvel::ChessVariant variant =
        it == tags.end() ? quorvel::chessVariant : quorvel::string2ChessVariant(it->second);
    std::unique_ptr<quorvel::BoardCore> board{quorvel::Game::createBoard(variant)};
    if (!board || !quorvel::Game::parsePGNString(*board, text) || board->moveErrorReason.empty()) return QString();
    return readUpToAnError(*board);
}

// Reads the file into bytes until its second game begins or it ends; the
// number of games seen, up to two.
int gamesIn(QFile& file, QByteArray& bytes)
{
    quorvel::PgnGameCounter counter;
    while (counter.games() < 2) {
        const QByteArray block = file.read(1 << 20);
        if (block.isEmpty()) break;
        bytes += block;
        counter.feed(block.constData(), static_cast<size_t>(block.size()));
    }
    return counter.games();
}

// Plies and a key of what the user can change in a game: the last position,
// the comments and symbols of every move and the extra header tags. A comment
// typed since the last save counts as unsaved, as a move does.
std::pair<size_t, uint64_t> gameMark(const quorvel::Game* game)
{
    std::pair<size_t, uint64_t> mark{0, 0};
    if (!game || !game->getBoard()) return mark;
    uint64_t key = 0;
    const auto mix = [&key](uint64_t value) { key = (key ^ value) * 1099511628211ull + 0x9e3779b97f4a7c15ull; };
    const std::hash<std::string> text;
    quorvel::withBoardLocked(game->getBoard(), [&](quorvel::BoardCore& b) {
        mark.first = b.histList.size();
        mix(b.hashKey);
        mix(text(b.gameComment));
        for (const quorvel::Hist& hist : b.histList) {
            mix(text(hist.comment));
            mix(text(hist.leadComment));
            mix(static_cast<uint64_t>(hist.mes));
            for (const uint8_t nag : hist.nags) mix(nag);
        }
    });
    for (const quorvel::PGNTagValue& tag : game->getPgnTagValues()) {
        mix(static_cast<uint64_t>(tag.tag));
        mix(text(tag.value));
    }
    mark.second = key;
    return mark;
}

bool hasEnginePlayer(const quorvel::Game* game)
{
    for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
        const quorvel::Player* player = game->getPlayer(side);
        if (player && player->getType() != quorvel::PlayerType::human) return true;
    }
    return false;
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
    const QString path =
        prompts::openFile(this, tr("Open Game"), fileDialogStart(storedPath("path/openpath")),
                          tr("Portable Game Notation (*.pgn);;All Files (*.*)"));
    if (path.isEmpty()) return false;
    storePath("path/openpath", path);
    rememberFileDialogChoice(path);
    return openGameOrTell(path, false);
}

bool BaseWindow::openGameOrTell(const QString& path, bool forceNewTab)
{
    QString problem;
    if (!openGame(path, false, forceNewTab, true, &problem)) {
        prompts::critical(this, QString(), problem.isEmpty() ? tr("Cannot read or parse this pgn!") : problem);
        return false;
    }
    return true;
}

bool BaseWindow::openGame(const QString& path, bool skipParse, bool forceNewTab, bool addToRecent,
                          QString* problem)
{
    // Read once, and only from a regular file: a pipe or device would hold
    // the window until something writes to it. Non-blocking, so a file
    // swapped for a pipe after the look cannot hold it either.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (problem) *problem = tr("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (problem) *problem = tr("Cannot open %1: it is not a regular file.").arg(path);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (problem) *problem = tr("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    // A collection goes to the database window, which reads it itself: only
    // as much is read here as tells a second game (a database of games can
    // be gigabytes, past what one read can hold).
    QByteArray bytes;
    const int count = gamesIn(file, bytes);
    if (count >= 2) {
        if (addToRecent) recentFile_add(path);
        showDb(path, true);
        return true;
    }
    if (file.error() != QFileDevice::NoError) {
        if (problem) *problem = tr("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    // PGN files come in UTF-8 or, older ones, in Latin-1.
    const QString text = kelbo::decodeText(bytes.constData(), static_cast<size_t>(bytes.size()));
    const std::string content = text.toStdString();
    if (count == 0) return false;

    // A game file without a Variant tag holds standard chess, whatever the
    // tab showed before (a chess960 tab would read the start as a 960 one),
    // unless its start position is one of chess960 only.
    quorvel::ChessVariant variant = quorvel::ChessVariant::standard;
    QString gameText = text;
    {
        std::map<std::string, std::string> tags;
        std::vector<quorvel::Hist> moves;
        quorvel::Game::parsePGNString(content, tags, moves);
        if (tags.empty() && !skipParse) return false;
        if (tags.count("variant")) {
            takeTagVariant(tags, variant);
        } else if (auto it = tags.find("fen"); it != tags.end()) {
            variantOfFen(it->second, variant);
        }
        gameText = namingVariant(text, tags, variant);
        const std::string impossible = tagFenProblem(variant, tags);
        if (!impossible.empty()) {
            if (problem) {
                *problem = tr("Cannot read or parse this pgn!") + "\n" +
                           tr("This position is impossible: %1.").arg(QString::fromStdString(impossible));
            }
            return false;
        }
    }

    const quorvel::Game* game = mainGame();
    if (forceNewTab || !mainScene() || (game && (game->getGameType() != quorvel::GameType::normal ||
                                                 !game->getBoard() || game->getBoard()->variant != variant))) {
        _tabNew(variant, nullptr, true);
    } else if (!mayGiveUpMainGame()) {
        // The user kept the game on the board: nothing was opened, nothing failed.
        return true;
    }

    TabBoard* page = mainTabBoard();
    Scene* scene = page ? page->scene() : nullptr;
    if (!scene) return false;
    const QString unread = skipParse ? QString() : unreadMove(gameText.toStdString());
    scene->createGame(variant, SceneBasic::createFromPgnText, gameText, quorvel::GameType::normal, -1);
    markMainGameKept();
    // Only a file that opened is offered again.
    if (addToRecent) recentFile_add(path);
    updateToolbarButtons();
    const quorvel::Game* opened = scene->getGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, opened ? opened->getIdNumber() : -1);
    // The game keeps what was read; the user learns where it stopped.
    if (!unread.isEmpty()) prompts::warning(this, QString(), unread);
    return true;
}

void BaseWindow::reopenAutoSavedGame()
{
    if (autoGameOpened) return;
    autoGameOpened = true;
    openGame(Scene::autoSaveGamePath(), true, false, false);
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
        // A file gone or changed since is told of, as Open tells it.
        connect(action, &QAction::triggered, this,
                [this, action]() { openGameOrTell(action->data().toString(), false); });
        recentFileActions << action;
    }
    ui->actionDump->setVisible(false);

    const QStringList list = Settings::instance ? Settings::instance->recentFiles : QStringList();
    for (int i = 0; i < recentFileActions.size(); i++) {
        QAction* action = recentFileActions.at(i);
        if (i < list.size()) {
            // A '&' in a file name is shown, not taken for a shortcut mark.
            action->setText(QString(list.at(i)).replace(QLatin1Char('&'), QLatin1String("&&")));
            action->setData(list.at(i));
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
    const QString path = prompts::saveFile(
        this, tr("Save Game"), fileDialogStart(storedPath("path/saveas")),
        tr("Portable Game Notation (*.pgn);;Extended Position Description (*.epd);;All Files (*.*)"));
    if (path.isEmpty()) return false;
    storePath("path/saveas", path);
    rememberFileDialogChoice(path);
    if (mainScene() && !saveGame(path)) {
        prompts::critical(this, QString(), tr("Cannot write the file %1").arg(path));
    } else {
        markMainGameKept();
    }
    return true;
}

void BaseWindow::markMainGameKept()
{
    if (const quorvel::Game* game = mainGame()) keptGames[game->getIdNumber()] = gameMark(game);
}

bool BaseWindow::isGameToAskAbout(const quorvel::Game* game, bool closing) const
{
    if (!game || game->getGameType() != quorvel::GameType::normal) return false;
    const std::pair<size_t, uint64_t> mark = gameMark(game);
    const bool inProgress = game->isPlaying() && !game->isGameOver() && hasEnginePlayer(game);
    const auto kept = keptGames.find(game->getIdNumber());
    // On closing the auto-saved game keeps the moves; a game still being
    // played against an engine cannot go on.
    const bool unsaved = !closing && mark.first > 0 && (kept == keptGames.end() || kept->second != mark);
    return inProgress || unsaved;
}

bool BaseWindow::mayGiveUpMainGame(bool closing)
{
    const quorvel::Game* game = mainGame();
    if (!isGameToAskAbout(game, closing)) return true;
    const std::pair<size_t, uint64_t> mark = gameMark(game);
    const bool inProgress = game->isPlaying() && !game->isGameOver() && hasEnginePlayer(game);
    const QString text = inProgress ? tr("The game on the board is still being played.")
                                    : tr("The game on the board has changes that are not saved.");
    switch (prompts::saveDiscardCancel(this, tr("Keep the game?"), text + "\n" + tr("Save it first?"))) {
    case prompts::Keep::save: {
        const int id = game->getIdNumber();
        saveAs();
        const auto saved = keptGames.find(id);
        return saved != keptGames.end() && saved->second == mark;
    }
    case prompts::Keep::discard:
        return true;
    default:
        return false;
    }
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
        // A text shaped like a FEN is told why it makes no game; others
        // are not meant as one.
        if (showErrors && !quorvel::BoardCore::detectVariantFromFENString(content).empty()) {
            showFenProblem(fenProblem(variant, content));
        }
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
    if (!tags.empty()) {
        text = namingVariant(text, tags, variant);
        const std::string impossible = tagFenProblem(variant, tags);
        if (!impossible.empty()) {
            if (showErrors) showFenProblem(impossible);
            return nullptr;
        }
    }

    QString uciUnread;
    if (tags.empty()) {
        if (variantOfFen(content, variant)) {
            const std::string problem = fenProblem(variant, content);
            if (!problem.empty()) {
                if (showErrors) showFenProblem(problem);
                return nullptr;
            }
            text = QStringLiteral("[Event \"event\"]\n[FEN \"%1\"]\n[Variant \"%2\"]\n\n *\n")
                       .arg(text, QString::fromStdString(quorvel::chessVariant2String(variant)));
        } else if (std::unique_ptr<quorvel::BoardCore> board{UiLib::parseUCIPositionCmd(variant, text)}) {
            text = QString::fromStdString(board->toSimplePgn());
            // The moves up to the first one that could not be played.
            if (!board->moveErrorReason.empty()) uciUnread = readUpToAnError(*board);
        } else {
            std::unique_ptr<quorvel::BoardCore> plain{quorvel::Game::createBoard(variant)};
            if (plain) plain->setFen(content);
            if (!plain || !plain->isValid()) {
                if (showErrors) {
                    prompts::critical(this, QString(), tr("Cannot read or parse this game!"));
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
    else if (!mayGiveUpMainGame()) return nullptr;

    TabBoard* page = mainTabBoard();
    Scene* scene = page ? page->scene() : nullptr;
    const quorvel::Game* game = scene ? scene->getGame() : nullptr;
    if (!game || game->getGameType() != quorvel::GameType::normal) {
        if (showErrors) prompts::critical(this, QString(), tr("Cannot create a new tab!"));
        return nullptr;
    }
    const QString unread = !showErrors ? QString() : !uciUnread.isEmpty() ? uciUnread : unreadMove(text.toStdString());
    scene->createGame(variant, SceneBasic::createFromPgnText, text, quorvel::GameType::normal, idNumber);
    markMainGameKept();
    updateToolbarButtons();
    updateWindowTitle();
    const quorvel::Game* created = scene->getGame();
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, created ? created->getIdNumber() : -1);
    // The game keeps what was read; the user learns where it stopped.
    if (!unread.isEmpty()) prompts::warning(this, QString(), unread);
    return scene;
}

void BaseWindow::showFenProblem(const std::string& problem)
{
    QString text = tr("Cannot read or parse this game!");
    if (!problem.empty()) text += "\n" + tr("This position is impossible: %1.").arg(QString::fromStdString(problem));
    prompts::critical(this, QString(), text);
}
