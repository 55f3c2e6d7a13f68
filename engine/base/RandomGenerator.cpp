#include "base/RandomGenerator.h"

namespace ge {

RandomGenerator::RandomGenerator(unsigned int seed) {
    // A state of 128 bytes selects the generator that rand() runs (degree 31,
    // separation 3); initstate_r fails only on a state under 8 bytes.
    initstate_r(seed, reinterpret_cast<char*>(_state), sizeof(_state), &_data);
}

void RandomGenerator::seed(unsigned int value) { srandom_r(value, &_data); }

int RandomGenerator::next() {
    int32_t value = 0;
    random_r(&_data, &value);
    return value;
}

RandomGenerator& RandomGenerator::shared() {
    static RandomGenerator generator;
    return generator;
}

}  // namespace ge
