#pragma once
// The parameters of one puzzle run, shared by the generator and its analysers.
#include <cstdint>

#include <QString>

struct PuzzleParam {
    int32_t purpose = 2;        // 0 good scores, 1 mates only, 2 puzzle, 3 edge of hell
    int32_t matMode = 0;        // 0 any, 1 equal, 2 ahead by matThreshold, 3 behind by it
    int32_t pieceMax = 32;
    int32_t pieceMin = 3;
    int32_t depthMax = 14;      // a solution stays unique up to this depth
    int32_t depthMin = 10;      // scanning and first verification depth
    int32_t mateFrom = 2;       // smallest accepted mate distance, in moves
    int32_t threshold = 300;    // centipawns of a winning non-mate score
    int32_t matThreshold = 200; // centipawns
    bool skipDraw = false;      // game databases only
    bool skip1st = true;
    bool sacrifice = true;
    bool restart = false;
    QString inputPath;
    QString outputPath;
    QString outputKey;
    QString engineName;
    QString query;
    int32_t concurrency = 4;    // 0 pauses
};
