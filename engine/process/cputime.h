#pragma once
// The processor time a running process has used so far, all its threads.
#include <cstdint>

namespace TinyProcessLib {

// In clock ticks; -1 when the process is gone or its figures cannot be read.
int64_t processCpuTicks(int pid) noexcept;

}  // namespace TinyProcessLib
