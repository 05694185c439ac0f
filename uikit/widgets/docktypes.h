#pragma once
// The main window's docks; the number is also the dock's object name
// "DockWidget%1", through which a saved window layout finds it again.
namespace DockWidgetType {
enum Type : int {
    clock = 0,
    pvBoard = 1,
    moves = 2,
    stats = 3,
    engineInfo = 4,
    engineLog = 6,
    tournament = 7,
    tournamentResult = 8,
    localNetwork = 10,
    chessServer = 11,
    lichessBots = 12,
    bookEgtb = 13,
    analysisTree = 14,
    coach = 15,
    playingGames = 17,
    database = 18,
    chartFirst = 30,   // the charts of contents 0-5: 30-35
    chartLast = 35,
    imageViewerFirst = 40,   // image viewers 1-5: 40-44
    imageViewerLast = 44,
};
}  // namespace DockWidgetType
