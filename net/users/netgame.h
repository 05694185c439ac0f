#pragma once
// The games this computer plays with users of the local network.  Nothing
// adds to the list yet; the panel clears it, reads it and asks for a user's
// games when that user leaves.
#include <json/value.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "core/base/types.h"

namespace quorvel {
class Game;
}

struct NetGame {
    quorvel::Game* game = nullptr;
    std::string whiteName;
    std::string blackName;
    std::string userName;
    quorvel::Result result;
    int idNumber = 0;
    int length = 0;
    bool flag = false;
    bool withEngine = false;
    Json::Value data;
};

class NetGameMng {
public:
    bool addGame(quorvel::Game* game, const std::string& userName, bool flag);
    void add(const NetGame& entry);
    bool removeGame(const quorvel::Game* game);
    bool removeGame(int idNumber);
    std::vector<int> getUserGames(const QString& userName);
    std::vector<int> removedUserGames(const QString& userName);
    bool isGameExist(const quorvel::Game* game);
    bool isGameExist(int idNumber);
    bool isGameValid(const quorvel::Game* game) const { return game != nullptr; }
    NetGame* getNetGameWithIdNumber(int idNumber);
    int gameList_size();
    NetGame gameList_at(int index);
    void clearAll();

private:
    bool _removeGame(int idNumber);

    std::mutex mutex;
    std::set<int> idSet;
    std::vector<NetGame> games;
};

extern NetGameMng netGameMng;
