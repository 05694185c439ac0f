/*
 * Makes the scene's value types known to Qt at run time, so that queued signals can copy them into
 * events for another thread.
 */
#include "board/scene/metatypes.h"

#include "game/tourmng/tourmng.h"

void registerSceneMetaTypes()
{
    qRegisterMetaType<quorvel::Move>("quorvel::Move");
    qRegisterMetaType<quorvel::MoveFull>("quorvel::MoveFull");
    qRegisterMetaType<quorvel::Side>("quorvel::Side");
    qRegisterMetaType<quorvel::EngineScore>("quorvel::EngineScore");
    qRegisterMetaType<quorvel::EngineLog>("quorvel::EngineLog");
    qRegisterMetaType<quorvel::EngineScoreType>("quorvel::EngineScoreType");
    qRegisterMetaType<quorvel::LoadLogReport>("quorvel::LoadLogReport");
    qRegisterMetaType<CustomEvent>("CustomEvent");
    qRegisterMetaType<MsgType>("MsgType");
    qRegisterMetaType<std::string>("std::string");
    // Aliases and containers are registered under the spelling given here, because Qt looks a type
    // up by the text of its name.
    qRegisterMetaType<int64_t>("int64_t");
    qRegisterMetaType<uint64_t>("uint64_t");
    qRegisterMetaType<std::vector<quorvel::Move>>("std::vector<quorvel::Move>");
    qRegisterMetaType<QList<int>>("QList<int>");
    qRegisterMetaType<QSet<int>>("QSet<int>");
    qRegisterMetaType<QSet<uint>>("QSet<uint>");
}
