// Real-time scheduling asked of rtkit the desktop's way, on a private bus
// where a fake rtkit answers (support/FakeRtkit.h): a grant at the priority
// rtkit allows, with the process's hard real-time CPU limit lowered to what
// rtkit allows first and the soft one below it once granted; a refusal,
// no rtkit and no bus each with the reason; a request rtkit never answers,
// cancelled. Set by the process itself where it may, with the CPU limit that
// moves a runaway thread back to normal scheduling.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/platform/TempFolder.h"
#include "platform/linux/sound/RealtimeScheduling.h"
#include "support/FakeRtkit.h"
#include "support/RealtimeRights.h"

namespace ge::test {
namespace {

TEST(RealtimeSchedulingTest, TheSoundThreadAsksRtkitOnTheBus) {
    TempFolder folder;
    PrivateBus bus(folder.path());
    if (!bus.running()) GTEST_SKIP() << bus.failure();
    const std::string& address = bus.address();

    const pid_t thread = currentThreadId();
    const struct {
        const char* name;
        bool rtkit, grants;
        std::string bus;
        const char* reason;  // empty: granted
    } cases[] = {
        {"rtkit grants", true, true, address, ""},
        {"rtkit refuses", true, false, address, "rtkit refused: Operation not permitted"},
        {"no rtkit on the bus", false, false, address, "rtkit does not answer on the system bus"},
        {"no bus", false, false, "unix:path=" + folder / "no-bus", "no system bus: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeRtkit> rtkit;
        if (c.rtkit) {
            rtkit = std::make_unique<FakeRtkit>(address, c.grants ? FakeRtkit::Answer::Grants : FakeRtkit::Answer::Refuses);
            ASSERT_TRUE(rtkit->ready());
        }
        const RealtimeGrant grant = requestRealtimeScheduling(thread, 10, c.bus);
        EXPECT_EQ(grant.granted, *c.reason == '\0') << grant.reason;
        EXPECT_EQ(grant.reason.rfind(c.reason, 0), 0u) << grant.reason;
        if (!rtkit) continue;
        // The lower of the priority wanted and rtkit's limit, for this
        // thread, once the process's hard limit allows what rtkit asks.
        EXPECT_EQ(rtkit->thread(), static_cast<uint64_t>(thread));
        EXPECT_EQ(rtkit->priority(), static_cast<uint32_t>(FakeRtkit::kMaxPriority));
        struct rlimit limit;
        ASSERT_EQ(::getrlimit(RLIMIT_RTTIME, &limit), 0);
        EXPECT_LE(limit.rlim_max, static_cast<rlim_t>(FakeRtkit::kMaxRealtimeUsec));
        if (grant.granted) {
            EXPECT_EQ(grant.priority, FakeRtkit::kMaxPriority);
            EXPECT_LT(limit.rlim_cur, limit.rlim_max);
        }
    }
}

// A process the kernel lets set round-robin scheduling itself (a real-time
// priority limit of its own, or privileges) makes its sound thread real-time
// without rtkit, for itself only (children start at normal priority);
// otherwise the thread is left as it was.
TEST(RealtimeSchedulingTest, AProcessAllowedRealTimeSetsItItself) {
    std::atomic<pid_t> probeId{0};
    std::thread probe([&probeId] {
        probeId = currentThreadId();
        struct sched_param param{};
        param.sched_priority = 1;
        if (::sched_setscheduler(0, SCHED_RR, &param) != 0) probeId = -1;
    });
    probe.join();
    const bool allowed = probeId > 0;

    int policy = -1;
    std::thread sound([&policy] {
        makeSoundThreadRealtime(currentThreadId(), "the test's sound thread");
        policy = ::sched_getscheduler(0);
    });
    sound.join();
    EXPECT_EQ(policy, allowed ? SCHED_RR | SCHED_RESET_ON_FORK : SCHED_OTHER);
}

// rtkit that never answers (hung, or slow to start): a request the game
// no longer needs (it quits) ends as soon as it is cancelled, not when rtkit's
// answer is given up on seconds later.
TEST(RealtimeSchedulingTest, ARequestRtkitNeverAnswersEndsWhenCancelled) {
    TempFolder folder;
    PrivateBus bus(folder.path());
    if (!bus.running()) GTEST_SKIP() << bus.failure();
    FakeRtkit rtkit(bus.address(), FakeRtkit::Answer::Never);
    ASSERT_TRUE(rtkit.ready());

    std::atomic<bool> cancelled{false};
    RealtimeGrant grant;
    std::thread request([&] { grant = requestRealtimeScheduling(currentThreadId(), 10, bus.address(), &cancelled); });
    for (int i = 0; i < 1000 && !rtkit.asked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(rtkit.asked());
    cancelled = true;
    request.join();
    EXPECT_FALSE(grant.granted);
    // Not "rtkit does not answer": it ended before it gave up waiting.
    EXPECT_EQ(grant.reason, "cancelled");
}

// A thread the process made real-time itself that runs on without sleeping
// (a runaway loop) is moved back to normal scheduling once its CPU time at
// real-time priority reaches the soft limit, not killed at the hard one; the
// soft limit stays as it was for the next thread. In a process of its own.
TEST(RealtimeSchedulingTest, ARunawayRealtimeThreadIsMovedBackNotKilled) {
    if (!ge::test::mayScheduleRealtimeItself())
        GTEST_SKIP() << "this process may not set real-time scheduling itself (it is neither privileged nor given a "
                        "real-time priority limit): there is no thread of its own to limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        auto cpuMs = [] {
            struct timespec t;
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
        };
        bool wasRealtime = false, movedBack = false;
        double spentMs = 0;
        struct rlimit before {}, after {};
        std::thread runaway([&] {
            makeSoundThreadRealtime(currentThreadId(), "the test's runaway thread");
            wasRealtime = (::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_RR;
            ::getrlimit(RLIMIT_RTTIME, &before);
            // Spins for up to two seconds of CPU time (the hard limit is one).
            const double start = cpuMs();
            while (wasRealtime && (::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_RR &&
                   cpuMs() - start < 2000) {
            }
            spentMs = cpuMs() - start;
            movedBack = ::sched_getscheduler(0) == SCHED_OTHER;
        });
        runaway.join();
        ::getrlimit(RLIMIT_RTTIME, &after);
        std::fprintf(stderr, "real-time %d, moved back %d after %.0f ms; soft limit %lu, then %lu\n", wasRealtime,
                     movedBack, spentMs, static_cast<unsigned long>(before.rlim_cur),
                     static_cast<unsigned long>(after.rlim_cur));
        // Moved back by the limit, not sooner (the kernel counts in ticks).
        const bool ok = wasRealtime && movedBack && spentMs * 2000 >= before.rlim_cur &&
                        after.rlim_cur == before.rlim_cur && before.rlim_cur < before.rlim_max;
        std::fprintf(stderr, ok ? "moved back in time\n" : "not as it should be\n");
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "moved back in time");
}

}  // namespace
}  // namespace ge::test
