#pragma once
// The kinds a board item and its annotations come in.

// What a board view is made for, fixed when it is built. Every purpose but
// the main board and the active-game preview plays a private game.
enum BoardPurpose : int {
    boardPurposeMain = 0,          // main board of a tab page
    boardPurposePv = 1,            // PV board, tournament view, engine-log viewer
    boardPurposeEmbedded = 2,      // tooltips, pictures, small panels
    boardPurposeMoveList = 3,      // board view with a move list
    boardPurposeExclusion = 4,     // move-exclusion dialog
    boardPurposeEditor = 5,        // position editor
    boardPurposeActiveGame = 6,    // active-game preview
    boardPurposeGif = 8,           // the animated-GIF maker's view
};

// The kind of an arrow or a bubble.
enum ArrowType : int {
    arrowTypeMove = 0,         // a single move arrow
    arrowTypeThinking = 1,     // the moves of an engine's principal variation
    arrowTypeBubbles = 2,      // no arrow: clearing it clears every bubble
    arrowTypeTemporary = 3,    // removed by its caller after a delay
    arrowTypeUser = 4,         // drawn by the user, toggled
    arrowTypeThreat = 5,       // threats, drawn with the last-move marks
    arrowTypeBook = 6,         // opening-book bubbles
    arrowTypeTablebase = 7,    // tablebase bubbles
    arrowTypeEngine = 8,       // arrows and bubbles an engine sends
    arrowTypeScore = 9,        // score texts
};

// The kind of a square mark.
enum MarkType : int {
    markTypeCursor = 0,      // keyboard cursor
    markTypeSelection = 1,   // selected square
    markTypeMove = 2,        // from and destination of the shown move
    markTypeCheck = 3,       // king in check
    markTypeThreat = 4,      // threatened pieces
    markTypeUser = 5,        // user masks, toggled square by square
};
