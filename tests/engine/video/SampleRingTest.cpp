// The ring that holds a movie's decoded sound until OpenAL takes it: the
// samples come out in the order they went in, across the ring's end, and
// pushing past its room drops the oldest and says how many.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "platform/linux/movie/SampleRing.h"

namespace ge::test {
namespace {

// Pushes, peeks and drops of every size, against a queue that does the same
// the plain way.
TEST(SampleRingTest, SamplesComeOutInTheOrderTheyWentIn) {
    constexpr size_t kRoom = 8;
    SampleRing ring;
    ring.reset(kRoom);
    std::deque<int16_t> expected;
    std::mt19937 draw(7);
    int16_t next = 0;
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE(step);
        const size_t count = draw() % (kRoom + 4);
        switch (draw() % 3) {
            case 0: {
                std::vector<int16_t> samples(count);
                for (int16_t& sample : samples) sample = next++;
                const size_t dropped = ring.push(samples.data(), samples.size());
                expected.insert(expected.end(), samples.begin(), samples.end());
                const size_t over = expected.size() > kRoom ? expected.size() - kRoom : 0;
                expected.erase(expected.begin(), expected.begin() + static_cast<long>(over));
                ASSERT_EQ(dropped, over);
                break;
            }
            case 1:
                ring.drop(count);
                expected.erase(expected.begin(),
                               expected.begin() + static_cast<long>(std::min(count, expected.size())));
                break;
            default: {
                std::vector<int16_t> out(count, -1);
                ring.peek(out.data(), count);
                const size_t held = std::min(count, expected.size());
                ASSERT_EQ(std::vector<int16_t>(out.begin(), out.begin() + static_cast<long>(held)),
                          std::vector<int16_t>(expected.begin(), expected.begin() + static_cast<long>(held)));
                break;
            }
        }
        ASSERT_EQ(ring.size(), expected.size());
    }
}

}  // namespace
}  // namespace ge::test
