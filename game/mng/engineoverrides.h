#pragma once
// The option values a game manager imposes on every engine it runs, in the
// form of plain functions on options; the manager's members hold the
// settings (threads, GPU threads, memory, ponder, listed options).
#include <string>

#include "engine/config/option.h"

namespace quorvel {
namespace engineoverrides {

// A spin option made from base: value and default n, range 1 to factor * n.
Option spinOverride(const Option& base, int n, int factor);

// The lower-cased name sets an engine's hash memory.
bool isMemoryName(const std::string& lowerName);
// The lower-cased name holds both "syzygy" and "path".
bool isSyzygyPathName(const std::string& lowerName);

// Replaces every field of the engine's option by the override's, the name
// included, but keeps the engine's own default: an option is sent only when
// its value differs from its default, and the engine starts from its own.
// So an override equal to the engine's default is not sent (nothing to
// change), and any other is sent even when it equals the override's default.
void apply(Option& option, const Option& override);

}  // namespace engineoverrides
}  // namespace quorvel
