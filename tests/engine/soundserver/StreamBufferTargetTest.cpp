// The stream's target length: underruns double it up to the longest, quiet
// spells halve it back to where it started, and the gap of the stream's own
// start (a new stream, an uncork, a flush, a resume of the system) is not
// an underrun. Driven by the times it is given, not by waiting.
#include <gtest/gtest.h>

#include "platform/linux/sound/server/StreamBufferTarget.h"

namespace ge::test {
namespace {

constexpr int64_t kMs = 1000;
constexpr int64_t kSecond = 1000 * kMs;

// A clock of the test's own: the monotonic time, and the boot clock's lead
// (the time the system spent suspended).
struct TargetClock {
    int64_t monotonic = 1000 * kSecond;
    int64_t suspended = 0;
    StreamBufferTarget::Time at(int64_t later = 0) {
        monotonic += later;
        return {monotonic, monotonic + suspended};
    }
};

TEST(StreamBufferTargetTest, UnderrunsDoubleItAndQuietSpellsBringItBack) {
    TargetClock clock;
    StreamBufferTarget target(40 * kMs, 200 * kMs, 20 * kSecond);
    target.started(clock.at());
    // Well past the start's own gap: every gap is an underrun.
    target.wrote(clock.at(1 * kSecond), 1 * kSecond);
    using Gap = StreamBufferTarget::Gap;
    constexpr Gap kSettle = Gap::Started;  // in the table: a settle, not a gap
    const struct {
        int64_t after;       // since the step before
        Gap gap;             // what the gap did, or kSettle
        int64_t usec;        // the target afterwards
        int64_t nextSettle;  // since the step (0: none)
    } steps[] = {
        {0, Gap::Grew, 80 * kMs, 20 * kSecond},
        {1 * kSecond, Gap::Grew, 160 * kMs, 20 * kSecond},
        {1 * kSecond, Gap::Grew, 200 * kMs, 20 * kSecond},
        // At the longest a gap still counts, and starts the quiet spell anew.
        {1 * kSecond, Gap::Longest, 200 * kMs, 20 * kSecond},
        // Not yet a whole spell.
        {19 * kSecond, kSettle, 200 * kMs, 1 * kSecond},
        {1 * kSecond, kSettle, 100 * kMs, 20 * kSecond},
        {20 * kSecond, kSettle, 50 * kMs, 20 * kSecond},
        // Down to where it started, no lower.
        {20 * kSecond, kSettle, 40 * kMs, 0},
        {60 * kSecond, kSettle, 40 * kMs, 0},
        // A gap halfway through a spell starts it again.
        {1 * kSecond, Gap::Grew, 80 * kMs, 20 * kSecond},
        {15 * kSecond, Gap::Grew, 160 * kMs, 20 * kSecond},
        {15 * kSecond, kSettle, 160 * kMs, 5 * kSecond},
        {5 * kSecond, kSettle, 80 * kMs, 20 * kSecond},
    };
    int underruns = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << (&step - steps));
        const StreamBufferTarget::Time now = clock.at(step.after);
        if (step.gap == kSettle) {
            target.settle(now);
        } else {
            EXPECT_EQ(target.gap(now), step.gap);
            ++underruns;
        }
        EXPECT_EQ(target.usec(), step.usec);
        EXPECT_EQ(target.underruns(), underruns);
        EXPECT_EQ(target.nextSettle(), step.nextSettle ? now.monotonic + step.nextSettle : 0);
    }
}

// The first gap before twice the target's length of sound has been written
// since a start is the stream's own; a second one, or one after that much
// sound, is an underrun, however soon it comes.
TEST(StreamBufferTargetTest, TheGapOfTheStreamsOwnStartIsNoUnderrun) {
    const struct {
        const char* name;
        int64_t written;   // sound written after the start, before the first gap
        bool secondGap;    // another gap at once
        int underruns;
    } cases[] = {
        {"at once", 0, false, 0},
        {"within twice the target", 79 * kMs, false, 0},
        {"after twice the target", 80 * kMs, false, 1},
        {"the second one counts", 10 * kMs, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TargetClock clock;
        StreamBufferTarget target(40 * kMs, 200 * kMs, 20 * kSecond);
        target.started(clock.at());
        target.wrote(clock.at(1 * kMs), c.written / 2);
        target.wrote(clock.at(1 * kMs), c.written - c.written / 2);
        EXPECT_EQ(target.gap(clock.at(1 * kMs)) == StreamBufferTarget::Gap::Started, c.written < 80 * kMs);
        if (c.secondGap) {
            EXPECT_EQ(target.gap(clock.at(1 * kMs)), StreamBufferTarget::Gap::Grew);
        }
        EXPECT_EQ(target.underruns(), c.underruns);
        EXPECT_EQ(target.usec(), c.underruns ? 80 * kMs : 40 * kMs);
    }
}

// The system resumed from a suspend (the boot clock ran on while the
// monotonic one stood still): the gap that follows is the resume's, whether
// it comes before or after the next write. A process stopped as long is
// late, and counted.
TEST(StreamBufferTargetTest, TheGapAfterAResumeIsNoUnderrun) {
    for (const bool writtenFirst : {false, true}) {
        SCOPED_TRACE(writtenFirst ? "written after the resume" : "the gap first");
        TargetClock clock;
        StreamBufferTarget target(40 * kMs, 200 * kMs, 20 * kSecond);
        target.started(clock.at());
        target.wrote(clock.at(10 * kSecond), 10 * kSecond);
        clock.suspended += 3600 * kSecond;
        if (writtenFirst) target.wrote(clock.at(10 * kMs), 10 * kMs);
        EXPECT_EQ(target.gap(clock.at(10 * kMs)), StreamBufferTarget::Gap::Started);
        EXPECT_EQ(target.underruns(), 0);

        // Stopped, not suspended: both clocks ran.
        target.wrote(clock.at(10 * kSecond), 10 * kSecond);
        EXPECT_EQ(target.gap(clock.at(3 * kSecond)), StreamBufferTarget::Gap::Grew);
        EXPECT_EQ(target.underruns(), 1);
    }
}

}  // namespace
}  // namespace ge::test
