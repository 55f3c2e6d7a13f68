// Real-time scheduling asked of rtkit the desktop's way, on a private bus
// where a fake rtkit answers (support/FakeRtkit.h): a grant at the priority
// rtkit allows, with the process's hard real-time CPU limit lowered to what
// rtkit allows first and the soft one below it once granted; a refusal,
// no rtkit and no bus each with the reason; a request rtkit never answers,
// cancelled, and one granted after it was cancelled. Set by the process
// itself where it may, with the CPU limit that moves a runaway thread back
// to normal scheduling.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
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

// rtkit carries out a request it was sent even when nobody waits for it any
// more: a grant that comes after the request was cancelled (while the
// request still waits a little for it, or after it ended) leaves no thread
// at real-time priority without the CPU limit. rtkit's grant is played by
// the fake's thread, which keeps the right to set real-time scheduling; the
// rest of the process gives it up, as a desktop user's game runs. In a
// process of its own, which starts with its soft limit at its hard one.
TEST(RealtimeSchedulingTest, AGrantAfterTheCancelLeavesNoThreadRealtimeWithoutTheLimit) {
    if (!ge::test::mayScheduleRealtimeItself())
        GTEST_SKIP() << "this process may not set real-time scheduling: the fake rtkit cannot grant it";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool afterTheEnd : {false, true}) {
        SCOPED_TRACE(afterTheEnd ? "granted after the request ended" : "granted while the request ends");
        auto run = [afterTheEnd] {
            struct rlimit limit;
            ::getrlimit(RLIMIT_RTTIME, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_RTTIME, &limit);
            TempFolder folder;
            auto bus = std::make_unique<PrivateBus>(folder.path());
            std::unique_ptr<FakeRtkit> rtkit;
            auto end = [&](int status, const std::string& what) {
                std::fprintf(stderr, "%s\n", what.c_str());
                rtkit.reset();
                bus.reset();
                std::_Exit(status);
            };
            if (!bus->running()) end(1, bus->failure());
            rtkit = std::make_unique<FakeRtkit>(bus->address(), FakeRtkit::Answer::HoldsTheRequest);
            if (!rtkit->ready()) end(1, "no fake rtkit on the bus");
            if (!giveUpOwnRealtime()) end(1, "the process cannot give up real-time scheduling");

            std::atomic<pid_t> soundId{0};
            std::atomic<bool> soundEnds{false};
            std::thread sound([&] {
                soundId = currentThreadId();
                while (!soundEnds) ::usleep(1000);
            });
            while (soundId == 0) ::usleep(1000);
            std::atomic<bool> cancelled{false};
            RealtimeGrant grant;
            std::thread request([&] { grant = requestRealtimeScheduling(soundId, 10, bus->address(), &cancelled); });
            for (int i = 0; i < 1000 && rtkit->thread() == 0; ++i) ::usleep(10000);
            if (rtkit->thread() == 0) {
                cancelled = true;
                request.join();
                soundEnds = true;
                sound.join();
                end(1, "the request never reached rtkit: " + grant.reason);
            }
            cancelled = true;
            if (afterTheEnd) request.join();
            rtkit->grantHeld();
            for (int i = 0; i < 1000 && !rtkit->answeredHeld(); ++i) ::usleep(10000);
            if (!afterTheEnd) request.join();

            const bool realtime = (::sched_getscheduler(soundId) & ~SCHED_RESET_ON_FORK) == SCHED_RR;
            ::getrlimit(RLIMIT_RTTIME, &limit);
            soundEnds = true;
            sound.join();
            char line[256];
            std::snprintf(line, sizeof line, "granted by rtkit %d; the request: %s; the thread real-time %d; "
                          "soft limit %lu, hard %lu", rtkit->granted(), grant.reason.c_str(), realtime,
                          static_cast<unsigned long>(limit.rlim_cur), static_cast<unsigned long>(limit.rlim_max));
            const bool limited = limit.rlim_cur < limit.rlim_max;
            end(rtkit->granted() && grant.reason == "cancelled" && (!realtime || limited) ? 0 : 1,
                std::string(line) + (realtime ? (limited ? "\nlimited" : "\nwithout the limit") : "\nundone"));
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), afterTheEnd ? "limited" : "limited|undone");
    }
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
            movedBack = (::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_OTHER;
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
