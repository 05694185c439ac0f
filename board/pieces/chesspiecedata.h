#pragma once
// The outlines of the vector piece styles: 12 styles of 12 pieces, indexed by
// style * 12 + side * 6 + type - 1 (black before white, king to pawn). Every
// style shows the project's own set.
constexpr int vectorPieceStyleCount = 12;

extern const double* const chessPieceData[vectorPieceStyleCount * 12];
