// Player changes of one game, and operations on every game of a player.
#include "engine/pool/playermng.h"
#include "game/mng/gamemng.h"

namespace quorvel {

namespace {

// Replaces the players of single games and applies closing, resigning, searching and callback
// changes to the whole game list. A player change creates the new player from the pool, seats it
// through swapIn and, in the two-sided calls, ends with a reset event to the game's listeners. The
// operations over many games hold gameListMutex for their full loop, while the player changes do
// not take it.
bool isHuman(const Player* player)
{
    return player && player->getType() == PlayerType::human;
}

// Remote players are the pool's network engines, known by their name; a
// chess server's side is not one of them.
bool isRemote(const Player* player)
{
    return player && player->getType() != PlayerType::remote && RemotePlayer::isRemoteName(player->getName());
}

// An empty seat matches no name, not even an empty one.
bool hasName(const Player* player, const std::string& name)
{
    return player && player->getName() == name;
}

void resetAfterChange(Game* game)
{
    // The state is set before the event goes out, so listeners that query the game already see the
    // reset. The illegal move fills the move argument, as no move belongs to this event.
    game->setState(GameState::reset);
    game->getCallback().hasEvent(game, GameEvent::stateChanged, MoveFull::illegalMove);
}

}  // namespace

// Both pointers must be valid. The order matters: a playing game is paused first, the old player
// is detached and handed back, and only then is the new one seated and started.
void GameMng::swapIn(Game* game, Player* newPlayer, Side side)
{
    if (game->getState() == GameState::playing) game->flipPause();
    handBack(game->deattachPlayer(side));
    game->changePlayer(newPlayer, side);
    newPlayer->kickStart();
}

// True means that a new player object was seated. A null game, an unchanged name under checkSame,
// and a human who is merely renamed all give false.
bool GameMng::changePlayer(Game* game, const std::string& name, Side side, bool checkSame)
{
    if (!game) return false;
    Player* old = game->getPlayer(side);
    if (checkSame && hasName(old, name)) return false;

    Player* newPlayer = playerMng.createPlayer(name);
    if (isHuman(newPlayer) && isHuman(old)) {
        // A human stays the same object: only its name changes.
        old->setName(newPlayer->getName());
        // This object was never seated, so it is deleted here instead of passing through handBack.
        delete newPlayer;
        return false;
    }
    swapIn(game, newPlayer, side);
    return true;
}

// Always seats a new player: the unnamed flag is ignored, and neither an equal name nor a pair of
// humans is treated specially.
bool GameMng::changePlayer(Game* game, const std::string& name, const std::vector<std::string>& names, Side side,
                           bool)
{
    if (!game) return false;
    swapIn(game, playerMng.createPlayer(name, names), side);
    return true;
}

bool GameMng::changePlayers(Game* game, const std::string& whiteName, const std::string& blackName)
{
    // Both results are stored before they are tested; joining the calls with || would skip black
    // whenever white changed. A null game makes both false, so resetAfterChange is not reached.
    const bool whiteChanged = changePlayer(game, whiteName, Side::white, true);
    const bool blackChanged = changePlayer(game, blackName, Side::black, true);
    if (!whiteChanged && !blackChanged) return false;
    resetAfterChange(game);
    return true;
}

bool GameMng::changePlayers(Game* game, const std::string& whiteName, const std::vector<std::string>& whiteNames,
                            const std::string& blackName, const std::vector<std::string>& blackNames)
{
    // Needed here because the results of the two changes are not looked at and resetAfterChange
    // uses the game at once.
    if (!game) return false;
    changePlayer(game, whiteName, whiteNames, Side::white, true);
    changePlayer(game, blackName, blackNames, Side::black, true);
    resetAfterChange(game);
    return true;
}

bool GameMng::reloadPlayer(Game* game, Side side)
{
    if (!game) return false;
    if (side == Side::none) {
        // With no side given, black is tried before white, and a game between two humans is
        // refused.
        if (!isHuman(game->getPlayer(Side::black))) side = Side::black;
        else if (!isHuman(game->getPlayer(Side::white))) side = Side::white;
        else return false;
    }
    Player* player = game->getPlayer(side);
    if (!player || isHuman(player)) return false;
    // The name is the same by design, so checkSame must be false or the call would return without
    // reloading.
    return changePlayer(game, player->getName(), side, false);
}

void GameMng::closeAllGames(const std::string& name)
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        if (hasName(game->getPlayer(Side::black), name)) returnGame(game);
        if (hasName(game->getPlayer(Side::white), name)) returnGame(game);
    }
}

void GameMng::resignAllGames(const std::string& name)
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        // A finished game keeps its result.
        if (game->isGameOver()) continue;
        if (hasName(game->getPlayer(Side::black), name)) {
            // The result is seen from White: black resigning is a win, white resigning below is a
            // loss.
            game->gameOver(Result(ResultType::win, ReasonType::resign));
        }
        if (hasName(game->getPlayer(Side::white), name)) {
            game->gameOver(Result(ResultType::loss, ReasonType::resign));
        }
    }
}

void GameMng::closeAllRemoteGames(bool onlyOver)
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        // With onlyOver false, running games are returned as well; one remote side is enough.
        if (onlyOver && !game->isGameOver()) continue;
        if (isRemote(game->getPlayer(Side::white)) || isRemote(game->getPlayer(Side::black))) returnGame(game);
    }
}

void GameMng::resignAllRemoteGames()
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        if (game->isGameOver()) continue;
        if (isRemote(game->getPlayer(Side::black))) {
            game->gameOver(Result(ResultType::loss, ReasonType::resign));
        }
        if (isRemote(game->getPlayer(Side::white))) {
            game->gameOver(Result(ResultType::win, ReasonType::resign));
        }
    }
}

bool GameMng::hasMyRemoteGame() const
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        // Relies on the order of GameState: every state after playing is passed over, playing and
        // the ones before it count.
        if (game->getState() > GameState::playing) continue;
        const Player* white = game->getPlayer(Side::white);
        const Player* black = game->getPlayer(Side::black);
        // Exactly one side must be remote. Remote against local counts; two remote or two local
        // players do not.
        if (white && black && isRemote(white) != isRemote(black)) return true;
    }
    return false;
}

bool GameMng::isPlaying(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        if (game->getState() > GameState::playing) continue;
        if (hasName(game->getPlayer(Side::white), name) || hasName(game->getPlayer(Side::black), name)) return true;
    }
    return false;
}

void GameMng::addHapendedEvent(int id, std::function<void(const Game*, GameEvent, const MoveFull&)>& fn)
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        // Reaches only the games in the list at this moment; one added later does not get the
        // callback. Games of type unused2 are left out, while the removals below go to every game.
        if (game->getGameType() != GameType::unused2) game->getCallback().addHapendedEvent(id, fn);
    }
}

void GameMng::addScoreCallback(int id, std::function<void(const Game*, int, EngineScoreType, int)>& fn)
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) {
        if (game->getGameType() != GameType::unused2) game->getCallback().addScoreCallback(id, fn);
    }
}

void GameMng::removeHapendedEvent(int id)
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) game->getCallback().removeHapendedEvent(id);
}

void GameMng::removeCallbacks(int id)
{
    std::lock_guard<std::mutex> guard(gameListMutex);
    for (Game* game : gameList) game->getCallback().remove(id);
}

std::string GameMng::getHumanName(Side side) const
{
    // Side::none has no slot in the arrays: the getters answer with an empty text and the setters
    // do nothing.
    return side == Side::none ? std::string() : humanNames[sideIndex(side)];
}

void GameMng::setHumanName(const std::string& name, Side side)
{
    if (side != Side::none) humanNames[sideIndex(side)] = name;
}

std::string GameMng::getHumanCountryCode(Side side) const
{
    return side == Side::none ? std::string() : humanCountryCodes[sideIndex(side)];
}

void GameMng::setHumanCountryCode(const std::string& code, Side side)
{
    if (side != Side::none) humanCountryCodes[sideIndex(side)] = code;
}

std::string GameMng::getHumanLogoPath(Side side) const
{
    return side == Side::none ? std::string() : humanLogoPaths[sideIndex(side)];
}

void GameMng::setHumanLogoPath(const std::string& path, Side side)
{
    if (side != Side::none) humanLogoPaths[sideIndex(side)] = path;
}

}  // namespace quorvel
