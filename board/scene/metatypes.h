#pragma once
// Value types that cross threads in queued signals, declared to Qt's meta
// type system. registerSceneMetaTypes() registers all of them by name; the
// program's entry and every test that builds a scene call it once.
#include <QList>
#include <QMetaType>
#include <QSet>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/move.h"
#include "core/score/enginescore.h"
#include "game/base/gamecallback.h"
#include "game/base/gametypes.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/uilib.h"

namespace quorvel {
enum class LoadLogReport : int32_t;
}

Q_DECLARE_METATYPE(quorvel::Move)
Q_DECLARE_METATYPE(quorvel::MoveFull)
Q_DECLARE_METATYPE(quorvel::Side)
Q_DECLARE_METATYPE(quorvel::EngineScore)
Q_DECLARE_METATYPE(quorvel::EngineLog)
Q_DECLARE_METATYPE(quorvel::EngineScoreType)
Q_DECLARE_METATYPE(quorvel::LoadLogReport)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<quorvel::Move>)

// Safe to call more than once.
void registerSceneMetaTypes();
