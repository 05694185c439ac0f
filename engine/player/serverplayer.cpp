#include "engine/player/serverplayer.h"

namespace quorvel {

std::string ServerPlayer::getDisplayName() const
{
    return name.substr(RemotePlayer::remoteNamePrefix.size());
}

bool ServerPlayer::kickStart()
{
    setState(PlayerState::ready);
    return true;
}

bool ServerPlayer::go()
{
    // The move comes from the server; nothing to search.
    updateBoard();
    setState(PlayerState::playing);
    return true;
}

bool ServerPlayer::isServerName(const std::string& name)
{
    const std::string& prefix = RemotePlayer::remoteNamePrefix;
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.find(':', prefix.size()) == std::string::npos;
}

}  // namespace quorvel
