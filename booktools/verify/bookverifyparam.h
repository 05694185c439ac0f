#pragma once
// The parameters of one book verification, built by the panel and copied
// into the verifier.
#include <QString>

#include <cstdint>
#include <string>

#include "core/base/enums.h"
#include "game/base/timecontroller.h"

struct BookVerifyParam {
    quorvel::ChessVariant variant = quorvel::ChessVariant::standard;
    QString bookPath;
    QString engineName;
    int32_t concurrency = 1;
    // Walks the book only down to this ply; 0 walks it all.
    int32_t checkDepth = 0;
    quorvel::TimeControllerRecord timeControl;
};

// One position waiting for an engine.
struct BookVerifyTask {
    std::string fen;
    int32_t ply = 0;
};
