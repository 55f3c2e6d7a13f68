/*
 * Routes the game's draws through one replaceable function kept in a static, falling back to the
 * shared engine generator while that function is empty.
 */
#include "model/GameRandom.h"

#include <cstdlib>
#include <utility>

#include "base/RandomGenerator.h"

namespace GameRandom {

namespace {
Source& source() {
    static Source installed;
    return installed;
}
}  // namespace

int next() { return source() ? source()() : ge::RandomGenerator::shared().next(); }

// A draw of 1073741824 gives 0.5.
float unit() { return static_cast<float>(next()) * (1.0f / 2147483648.0f); }

void seed(unsigned int value) {
    ge::RandomGenerator::shared().seed(value);
    std::srand(value);
    ::srandom(value);
}

void setSource(Source replacement) { source() = std::move(replacement); }

}  // namespace GameRandom
