#pragma once
// Random numbers from a state of their own. After seed(s) a generator yields
// exactly the numbers the C library's rand() yields after srand(s): the same
// additive generator over a state of the same 128 bytes. Nothing else moves
// it, so a library that draws from rand() (or seeds it) changes none of its
// numbers. One generator is used by one thread at a time.
#include <cstdint>
#include <cstdlib>

namespace ge {

class RandomGenerator {
public:
    // Seeded as rand() is before any srand: with 1.
    explicit RandomGenerator(unsigned int seed = 1);
    RandomGenerator(const RandomGenerator&) = delete;
    RandomGenerator& operator=(const RandomGenerator&) = delete;

    // Starts the sequence of `value` (0 starts that of 1, as srand does).
    void seed(unsigned int value);
    // The next number, 0 to 2^31 - 1.
    int next();

    // The generator of the engine's random values (particles, the shaders'
    // random uniform) and of the game's draws, which the game seeds at start.
    // Main thread only.
    static RandomGenerator& shared();

private:
    // random_r keeps pointers into _state: neither is ever moved.
    int32_t _state[32] = {};
    random_data _data = {};
};

}  // namespace ge
