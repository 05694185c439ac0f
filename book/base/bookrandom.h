#pragma once
// The shared random generator of the book code.
#include <cstdint>
#include <random>

namespace quorvel {

// The generator of weighted book picks. randomer itself is reached
// only through these calls, which serialise the draws of all threads.
extern std::mt19937 randomer;
// One number of the uniform distribution 0 .. 2^30 on randomer.
uint32_t bookRandom();
void seedBookRandom(uint32_t seed);

}  // namespace quorvel
