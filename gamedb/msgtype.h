#pragma once
// The kind of a message for the user; the window shows it by colour.
#include <cstdint>

enum class MsgType : int32_t {
    error = 0,      // red
    success = 1,    // dark green
    info = 2        // blue
};
