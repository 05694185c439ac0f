// Chess board operations whose real bodies are still to be written (SAN
// texts, game-end rules, ECO names, database codes, tablebases, bitboards,
// exchange evaluation). Each gives the failure result for now; when a body is
// written in the file of its feature, delete it here.
#include "core/board/chessboard.h"

namespace quorvel {



}  // namespace quorvel
