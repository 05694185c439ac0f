/*
 * Keeps a mutex-guarded list of game entries, with a set of their ids beside it so that membership
 * is answered without walking the list. Adding, removing and clearing change both under one lock,
 * while lookups by id or user walk the list. Entries only point at their games: erasing one
 * deletes no game. NetCommands::login empties the list for each new session.
 */
#include "net/users/netgame.h"

#include "core/board/boardcore.h"
#include "game/model/game.h"

NetGameMng netGameMng;

bool NetGameMng::addGame(quorvel::Game* game, const std::string& userName, bool flag)
{
    if (!game) return false;
    std::lock_guard<std::mutex> guard(mutex);
    const int id = game->getIdNumber();
    // An id already in the set gets no second entry: the stored pointer moves to the given game if
    // it differs, the names and length stay as first recorded, and the result is false.
    if (idSet.count(id)) {
        for (NetGame& entry : games) {
            if (entry.game && entry.game->getIdNumber() == id) {
                if (entry.game != game) entry.game = game;
                break;
            }
        }
        return false;
    }
    NetGame entry;
    entry.game = game;
    const quorvel::Player* white = game->getPlayer(quorvel::Side::white);
    const quorvel::Player* black = game->getPlayer(quorvel::Side::black);
    if (white) entry.whiteName = white->getName();
    if (black) entry.blackName = black->getName();
    entry.userName = userName;
    entry.idNumber = id;
    entry.length = game->getBoard() ? int(game->getBoard()->histList.size()) : 0;
    entry.flag = flag;
    entry.withEngine = (white && white->getType() == quorvel::PlayerType::engine)
                       || (black && black->getType() == quorvel::PlayerType::engine);
    games.push_back(entry);
    idSet.insert(id);
    return true;
}

void NetGameMng::add(const NetGame& entry)
{
    std::lock_guard<std::mutex> guard(mutex);
    games.push_back(entry);
    idSet.insert(entry.idNumber);
}

bool NetGameMng::removeGame(const quorvel::Game* game)
{
    if (!game) return false;
    std::lock_guard<std::mutex> guard(mutex);
    return _removeGame(game->getIdNumber());
}

bool NetGameMng::removeGame(int idNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    return _removeGame(idNumber);
}

// The caller must hold the mutex, as both public overloads do. A std::mutex is not recursive, so
// this function must not lock it again.
bool NetGameMng::_removeGame(int idNumber)
{
    if (!idSet.count(idNumber)) return false;
    for (auto it = games.begin(); it != games.end(); ++it) {
        if (it->idNumber == idNumber) {
            games.erase(it);
            break;
        }
    }
    idSet.erase(idNumber);
    return true;
}

std::vector<int> NetGameMng::getUserGames(const QString& userName)
{
    std::lock_guard<std::mutex> guard(mutex);
    const std::string name = userName.toStdString();
    std::vector<int> ids;
    for (const NetGame& entry : games) {
        if (entry.userName == name) ids.push_back(entry.idNumber);
    }
    return ids;
}

std::vector<int> NetGameMng::removedUserGames(const QString& userName)
{
    // Works from a copied list of ids, because getUserGames and removeGame each take the mutex
    // themselves; holding it around these calls would lock it twice.
    const std::vector<int> ids = getUserGames(userName);
    for (int id : ids) removeGame(id);
    return ids;
}

bool NetGameMng::isGameExist(const quorvel::Game* game)
{
    return game && isGameExist(game->getIdNumber());
}

bool NetGameMng::isGameExist(int idNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    return idSet.count(idNumber) > 0;
}

NetGame* NetGameMng::getNetGameWithIdNumber(int idNumber)
{
    std::lock_guard<std::mutex> guard(mutex);
    for (NetGame& entry : games) {
        if (entry.idNumber == idNumber) return &entry;
    }
    return nullptr;
}

int NetGameMng::gameList_size()
{
    std::lock_guard<std::mutex> guard(mutex);
    return int(games.size());
}

NetGame NetGameMng::gameList_at(int index)
{
    std::lock_guard<std::mutex> guard(mutex);
    // An index outside the list, such as 3 with three entries, gives a default entry with a null
    // game and id 0.
    if (index < 0 || index >= int(games.size())) return NetGame();
    return games[size_t(index)];
}

void NetGameMng::clearAll()
{
    std::lock_guard<std::mutex> guard(mutex);
    games.clear();
    idSet.clear();
}
