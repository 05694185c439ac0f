#pragma once
// The kind of a message for the user, one type for the database jobs and the
// window that shows them; the window colours a message by it.
#include <cstdint>

enum class MsgType : int32_t {
    error = 0,    // red
    success = 1,  // dark green
    info = 2,     // blue
};
