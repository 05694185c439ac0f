// Board operations whose real bodies are still to be written. Each gives the
// failure result for now; move a body to the file of its feature when it is
// written and delete it here.
#include "core/board/boardcore.h"

namespace quorvel {










}  // namespace quorvel
