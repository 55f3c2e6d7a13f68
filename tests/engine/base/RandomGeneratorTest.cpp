// The engine's generator against the C library's rand(): the same numbers
// after the same seed, untouched by draws and seeds of rand() in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/RandomGenerator.h"

namespace ge::test {
namespace {

constexpr int kDraws = 2000;

std::vector<int> randSequence(unsigned int seed) {
    std::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < kDraws; ++i) values.push_back(std::rand());
    return values;
}

TEST(RandomGeneratorTest, YieldsTheSequenceOfRandAfterTheSameSeedWhateverRandDoesMeanwhile) {
    for (unsigned int seed : {0u, 1u, 2u, 12345u, 0xffffffffu}) {
        SCOPED_TRACE(seed);
        const std::vector<int> expected = randSequence(seed);
        RandomGenerator constructed(seed);
        RandomGenerator reseeded(7);
        reseeded.next();
        reseeded.seed(seed);
        std::srand(99);
        for (int i = 0; i < kDraws; ++i) {
            // Another library's use of rand() between two draws.
            if (i % 100 == 0) std::srand(static_cast<unsigned int>(i));
            std::rand();
            ASSERT_EQ(constructed.next(), expected[i]) << "draw " << i;
            ASSERT_EQ(reseeded.next(), expected[i]) << "draw " << i;
        }
    }
}

}  // namespace
}  // namespace ge::test
