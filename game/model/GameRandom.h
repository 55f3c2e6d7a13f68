#pragma once
// Every random draw of the game goes through here: by default the engine's
// generator (ge::RandomGenerator::shared, which the particles draw from too),
// a state of its own that yields the sequence of the C library's rand() after
// the same seed. The game seeds it with 0 at every start, so that the same
// touches replay the same game, whatever other libraries draw from rand().
// Tests can seed it or give draws of their own.
#include <functional>

namespace GameRandom {

// The next draw, 0 to 2^31 - 1.
int next();

// A draw in [0, 1]: next() converted to single precision, times 2^-31 in
// single precision (1 is reached when the draw rounds up to 2^31).
float unit();

// Seeds the game's generator, and the C library's (srand and srandom).
void seed(unsigned int value);

// Draws come from `source` instead of the generator; an empty one puts the
// generator back.
using Source = std::function<int()>;
void setSource(Source source);

}  // namespace GameRandom
