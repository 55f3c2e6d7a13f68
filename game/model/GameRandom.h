#pragma once
// Every random draw of the game goes through here: by default the C library's
// generator, which the game seeds with 0 at every start, so that the same
// touches replay the same game. Tests can seed it or give draws of their own.
#include <functional>

namespace GameRandom {

// The next draw: rand(), 0 to RAND_MAX (2^31 - 1).
int next();

// A draw in [0, 1]: next() converted to single precision, times 2^-31 in
// single precision (1 is reached when the draw rounds up to 2^31).
float unit();

// Seeds the C library's generators (srand and srandom).
void seed(unsigned int value);

// Draws come from `source` instead of rand(); an empty one puts rand() back.
using Source = std::function<int()>;
void setSource(Source source);

}  // namespace GameRandom
