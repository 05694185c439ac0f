#pragma once
// The program ticks its engines every 20 ms, and an engine's handshake stall
// bound is counted in those ticks.  Tests tick faster to save time, but not
// while an engine starts: a slow start on a busy machine is no stall.
#include <chrono>
#include <thread>

#include "engine/pool/playermng.h"

namespace qvgtest {

constexpr int programTickMs = 20;

// The pause after one tick of the pool's players.
inline void pauseAfterTick(const quorvel::PlayerMng& pool, int fastMs = 1)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(pool.startingPlayerCount() ? programTickMs : fastMs));
}

}  // namespace qvgtest
