// The scheduler: per-frame order, timer arithmetic, re-entrant changes made
// from inside callbacks, and functions handed over from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/Scheduler.h"

namespace ge::test {
namespace {

using Log = std::vector<std::string>;

// ---- re-entrancy table ----------------------------------------------------
//
// Every case runs a number of updates of 0.25 s on a fresh scheduler and
// compares the log; "|" marks the end of an update. A timer of interval 0
// fires in every update after the one that starts it.

struct Ctx {
    Scheduler scheduler;
    Log log;
    // Only the addresses of these two serve, as two distinct targets; their values are not used.
    int t = 0, u = 0;
    void* T() { return &t; }
    void* U() { return &u; }

    // Logs name, then runs then (once, when once is set).
    SchedulerFunc rec(const std::string& name, std::function<void()> then = {}, bool once = true) {
        // The callback is copied when stored in a std::function, so the flag is shared between
        // copies; a plain bool would be copied along and the hook could run again.
        auto done = std::make_shared<bool>(false);
        return [this, name, then, once, done](float) {
            log.push_back(name);
            if (then && !(once && *done)) {
                *done = true;
                then();
            }
        };
    }
    // With interval and delay both 0, the order of the log depends on the scheduler's passes and
    // not on elapsed time. The repeat value counts further calls after the first, so 0 means one
    // call.
    void timer(void* target, const std::string& key, SchedulerFunc f, unsigned repeat = Scheduler::REPEAT_FOREVER) {
        scheduler.schedule(f, target, 0.0f, repeat, 0.0f, false, key);
    }
};

struct ReentryCase {
    const char* name;
    std::function<void(Ctx&)> setup;
    int updates;
    Log expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

class SchedulerReentryTest : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(SchedulerReentryTest, Log) {
    const ReentryCase& c = GetParam();
    // The callbacks made in setup keep references to this context, so it has to outlive all the
    // updates.
    Ctx ctx;
    c.setup(ctx);
    for (int i = 0; i < c.updates; ++i) {
        ctx.scheduler.update(0.25f);
        // The mark follows the update, so a log that begins with "|" means nothing ran in the
        // first one.
        ctx.log.push_back("|");
    }
    EXPECT_EQ(ctx.log, c.expected);
}

const ReentryCase kReentryCases[] = {
    {"TimerUnschedulesItself",
     [](Ctx& c) {
         // k1 removes itself in the second update, and k2 must still get its turn in that same
         // pass.
         c.timer(c.T(), "k1", c.rec("k1", [&c] { c.scheduler.unschedule("k1", c.T()); }));
         c.timer(c.T(), "k2", c.rec("k2"));
     },
     3, {"|", "k1", "k2", "|", "k2", "|"}},
    {"TimerUnschedulesAnEarlierTimer",
     [](Ctx& c) {
         c.timer(c.T(), "k1", c.rec("k1"));
         // Removing an entry that lies before the current one must not shift the walk so that k3
         // is skipped.
         c.timer(c.T(), "k2", c.rec("k2", [&c] { c.scheduler.unschedule("k1", c.T()); }));
         c.timer(c.T(), "k3", c.rec("k3"));
     },
     3, {"|", "k1", "k2", "k3", "|", "k2", "k3", "|"}},
    {"TimerUnschedulesAllTimersOfItsTarget",
     [](Ctx& c) {
         // k2 is dropped before its turn in the pass already running, while the timer of the other
         // target still fires.
         c.timer(c.T(), "k1", c.rec("k1", [&c] { c.scheduler.unscheduleAllForTarget(c.T()); }));
         c.timer(c.T(), "k2", c.rec("k2"));
         c.timer(c.U(), "u1", c.rec("u1"));
     },
     3, {"|", "k1", "u1", "|", "u1", "|"}},
    {"TimerUnschedulesEverything",
     [](Ctx& c) {
         // Per-frame callbacks need no starting update, so "frame" already runs in the first. In
         // the second, k1 clears everything, so neither k2 nor u1 is reached.
         c.scheduler.schedulePerFrame(c.rec("frame"), c.U(), 0, false);
         c.timer(c.T(), "k1", c.rec("k1", [&c] { c.scheduler.unscheduleAll(); }));
         c.timer(c.T(), "k2", c.rec("k2"));
         c.timer(c.U(), "u1", c.rec("u1"));
     },
     3, {"frame", "|", "frame", "k1", "|", "|"}},
    {"TimersAddedDuringAPassStartInIt",
     [](Ctx& c) {
         // Both additions are made in the second update and are started by the rest of that pass.
         // They can therefore fire in the third; had they waited for the next pass to start, they
         // would first fire in the fourth.
         c.timer(c.T(), "k1", c.rec("k1", [&c] {
             c.timer(c.T(), "k9", c.rec("k9"));
             c.timer(c.U(), "u1", c.rec("u1"));
         }));
     },
     3, {"|", "k1", "|", "k1", "k9", "u1", "|"}},
    {"TimerReschedulesItsOwnKeyFromItsLastCall",
     [](Ctx& c) {
         // The old timer is making its only call when it puts a new timer under the same key.
         // Retiring the finished timer must not take the new one with it.
         c.timer(c.T(), "k", c.rec("old", [&c] {
                     c.scheduler.unschedule("k", c.T());
                     c.timer(c.T(), "k", c.rec("new"));
                 }),
                 0);
     },
     3, {"|", "old", "|", "new", "|"}},
    {"SameKeyAgainChangesOnlyTheInterval",
     [](Ctx& c) {
         c.timer(c.T(), "k", c.rec("a"), 1);
         // The callback "b" is ignored and the repeat of 1 is kept; only the interval becomes 0.5.
         // Update 1 starts the timer, updates 2 and 3 add up to 0.5, and so it fires in updates 3
         // and 5, then is done.
         c.scheduler.schedule(c.rec("b"), c.T(), 0.5f, false, "k");
     },
     7, {"|", "|", "a", "|", "|", "a", "|", "|", "|"}},
    {"PerFrameByPriorityThenArrival",
     [](Ctx& c) {
         // Static, so the addresses stay reserved for these targets after setup has returned and
         // the updates run.
         static int targets[6];
         c.scheduler.schedulePerFrame(c.rec("-5a"), &targets[0], -5, false);
         c.scheduler.schedulePerFrame(c.rec("0a"), &targets[1], 0, false);
         c.scheduler.schedulePerFrame(c.rec("3"), &targets[2], 3, false);
         c.scheduler.schedulePerFrame(c.rec("-5b"), &targets[3], -5, false);
         c.scheduler.schedulePerFrame(c.rec("0b"), &targets[4], 0, false);
         // Added last but expected first: lower numbers run earlier, and equal ones in the order
         // they were added.
         c.scheduler.schedulePerFrame(c.rec("system"), &targets[5], Scheduler::PRIORITY_SYSTEM, false);
     },
     1, {"system", "-5a", "-5b", "0a", "0b", "3", "|"}},
    {"PerFrameUnscheduledByAnEarlierCallbackIsSkipped",
     [](Ctx& c) {
         // y is still waiting for its turn in this update when it is removed, so it must not run
         // even once.
         c.scheduler.schedulePerFrame(c.rec("x", [&c] { c.scheduler.unscheduleUpdate(c.U()); }), c.T(), 0, false);
         c.scheduler.schedulePerFrame(c.rec("y"), c.U(), 0, false);
     },
     2, {"x", "|", "x", "|"}},
    {"PerFrameUnscheduledAndScheduledAgainIsKeptWithTheNewCallback",
     [](Ctx& c) {
         // The entry is taken up again before its turn comes, so y2 runs in the same update and in
         // y's old place; y itself never runs.
         c.scheduler.schedulePerFrame(c.rec("x", [&c] {
                                          c.scheduler.unscheduleUpdate(c.U());
                                          c.scheduler.schedulePerFrame(c.rec("y2"), c.U(), 0, false);
                                      }),
                                      c.T(), 0, false);
         c.scheduler.schedulePerFrame(c.rec("y"), c.U(), 0, false);
     },
     2, {"x", "y2", "|", "x", "y2", "|"}},
    {"PerFrameReplacingItsOwnCallback",
     [](Ctx& c) {
         // The running callback finishes undisturbed, and its replacement takes over from the next
         // update.
         c.scheduler.schedulePerFrame(
             c.rec("first", [&c] { c.scheduler.schedulePerFrame(c.rec("second"), c.T(), 0, false); }),
             c.T(), 0, false);
     },
     2, {"first", "|", "second", "|"}},
    {"PriorityChangeDuringTheUpdateIsNotApplied",
     [](Ctx& c) {
         // The new callback is taken but the new priority 5 is not: otherwise y, with priority 1,
         // would run ahead of x' in the second update.
         c.scheduler.schedulePerFrame(c.rec("x", [&c] { c.scheduler.schedulePerFrame(c.rec("x'"), c.T(), 5, false); }),
                                      c.T(), 0, false);
         c.scheduler.schedulePerFrame(c.rec("y"), c.U(), 1, false);
     },
     2, {"x", "y", "|", "x'", "y", "|"}},
    {"PerFrameAddedDuringAPassRunsOnlyAfterTheTakenNext",
     [](Ctx& c) {
         static int later, earlier;
         // "after" is placed behind z, which the pass has yet to reach, so it runs in this same
         // update. "before" sorts ahead of x, where the pass has already been, and first runs in
         // the next one.
         c.scheduler.schedulePerFrame(c.rec("x", [&c] {
                                          c.scheduler.schedulePerFrame(c.rec("after"), &later, 0, false);
                                          c.scheduler.schedulePerFrame(c.rec("before"), &earlier, -1, false);
                                      }),
                                      c.T(), 0, false);
         c.scheduler.schedulePerFrame(c.rec("z"), c.U(), 0, false);
     },
     2, {"x", "z", "after", "|", "before", "x", "z", "after", "|"}},
    {"PausedTargetWaitsUntilResumed",
     [](Ctx& c) {
         c.timer(c.T(), "k", c.rec("k"));
         c.scheduler.schedulePerFrame(c.rec("t"), c.T(), 0, true);  // a new entry starts paused
         c.scheduler.pauseTarget(c.T());
         // In the first update, t is passed over while still paused, then u resumes the target.
         // Timers come after the per-frame callbacks, so k is started in that same update and
         // fires from the second on.
         c.scheduler.schedulePerFrame(c.rec("u", [&c] { c.scheduler.resumeTarget(c.T()); }), c.U(), 0, false);
     },
     3, {"u", "|", "t", "u", "k", "|", "t", "u", "k", "|"}},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scheduler, SchedulerReentryTest, ::testing::ValuesIn(kReentryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- timer arithmetic ---------------------------------------------------------

struct FiringCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    float step;
    int updates;
    std::vector<int> firedAt;  // update numbers, from 1
    // What the callback is given at each firing. It is compared exactly, which works because the
    // steps and intervals used are sums of powers of two and add up without rounding.
    std::vector<float> elapsed;
};

void PrintTo(const FiringCase& c, std::ostream* os) { *os << c.name; }

class TimerFiringTest : public ::testing::TestWithParam<FiringCase> {};

TEST_P(TimerFiringTest, FiresAtTheExpectedUpdates) {
    const FiringCase& c = GetParam();
    Scheduler scheduler;
    // The loop below counts with this same variable, and the callback captures it by reference, so
    // each firing records the number of the update it happened in.
    int target = 0, update = 0;
    std::vector<int> firedAt;
    std::vector<float> elapsed;
    scheduler.schedule(
        [&](float e) {
            firedAt.push_back(update);
            elapsed.push_back(e);
        },
        &target, c.interval, c.repeat, c.delay, false, "k");
    for (update = 1; update <= c.updates; ++update) scheduler.update(c.step);
    EXPECT_EQ(firedAt, c.firedAt);
    EXPECT_EQ(elapsed, c.elapsed);
}

const FiringCase kFiringCases[] = {
    // The first update only starts the timer; the callback gets the elapsed
    // time, not the step.
    {"ForeverEverySecondAtASixtyFourth", 1.0f, Scheduler::REPEAT_FOREVER, 0.0f, 1.0f / 64, 200,
     {65, 129, 193}, {1.0f, 1.0f, 1.0f}},
    {"OverrunIsDroppedNotCarried", 1.0f, Scheduler::REPEAT_FOREVER, 0.0f, 0.75f, 6, {3, 5}, {1.5f, 1.5f}},
    {"RepeatTwoFiresThreeTimes", 0.5f, 2, 0.0f, 0.25f, 20, {3, 5, 7}, {0.5f, 0.5f, 0.5f}},
    {"DelayThenOnce", 1.0f, 0, 0.5f, 0.25f, 20, {3}, {0.5f}},
    {"DelayThenForever", 0.25f, Scheduler::REPEAT_FOREVER, 0.5f, 0.25f, 5, {3, 4, 5}, {0.5f, 0.25f, 0.25f}},
};

INSTANTIATE_TEST_SUITE_P(Scheduler, TimerFiringTest, ::testing::ValuesIn(kFiringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- selector timers ------------------------------------------------------------

class Ticker : public Ref {
public:
    void tick(float elapsed) { ticks.push_back(elapsed); }
    void other(float) { ++others; }
    std::vector<float> ticks;
    int others = 0;
};

TEST(SchedulerSelectorTest, SelectorTimersAreKeyedByMemberFunction) {
    Scheduler scheduler;
    Ticker ticker;
    scheduler.schedule(GE_SCHEDULE_SELECTOR(Ticker::tick), &ticker, 0.5f, false);
    scheduler.schedule(GE_SCHEDULE_SELECTOR(Ticker::other), &ticker, 0.0f, false);
    // Changes the existing timer instead of adding a second one. The first update starts both
    // timers, and the next two fire each of them once, which gives two ticks of 0.25 and two calls
    // of the other.
    scheduler.schedule(GE_SCHEDULE_SELECTOR(Ticker::tick), &ticker, 0.25f, false);  // interval only
    for (int i = 0; i < 3; ++i) scheduler.update(0.25f);
    EXPECT_EQ(ticker.ticks, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_EQ(ticker.others, 2);

    // Removes only this member function's timer; the other one on the same target goes on, from 2
    // calls to 3.
    scheduler.unschedule(GE_SCHEDULE_SELECTOR(Ticker::tick), &ticker);
    scheduler.update(0.25f);
    EXPECT_EQ(ticker.ticks.size(), 2u);
    EXPECT_EQ(ticker.others, 3);
    EXPECT_EQ(ticker.getReferenceCount(), 1u);  // targets are not retained
}

// ---- removal by priority ----------------------------------------------------------

TEST(SchedulerRemovalTest, MinPriorityKeepsLowerEntriesEvenOfTargetsWithTimers) {
    Scheduler scheduler;
    Log log;
    int system = 0, negative = 0, zero = 0, positive = 0;
    // Keeps only the pointer to the name, which is enough for string literals.
    auto rec = [&log](const char* name) { return [&log, name](float) { log.push_back(name); }; };
    scheduler.schedulePerFrame(rec("system"), &system, Scheduler::PRIORITY_SYSTEM, false);
    scheduler.schedulePerFrame(rec("-5"), &negative, -5, false);
    scheduler.schedulePerFrame(rec("0"), &zero, 0, false);
    scheduler.schedulePerFrame(rec("3"), &positive, 3, false);
    scheduler.schedule(rec("timer"), &negative, 0.0f, false, "k");
    scheduler.schedule(rec("timer0"), &zero, 0.0f, false, "k");

    // Drops the per-frame entries of priority 0 and above and both timers. The target at -5 loses
    // its timer but keeps its per-frame entry.
    scheduler.unscheduleAllWithMinPriority(0);
    scheduler.update(0.25f);
    // A timer of interval 0 would fire only in its second update, so one update alone would not
    // show a timer left behind.
    scheduler.update(0.25f);
    EXPECT_EQ(log, (Log{"system", "-5", "system", "-5"}));

    // Unlike the call above, this also removes the entry with system priority.
    scheduler.unscheduleAll();
    scheduler.update(0.25f);
    EXPECT_EQ(log.size(), 4u);
}

TEST(SchedulerRemovalTest, NullTargetsAndEmptyKeysAreRefused) {
    Scheduler scheduler;
    int target = 0, calls = 0;
    // The refusals are reported on standard output, so it is captured to check their messages.
    testing::internal::CaptureStdout();
    scheduler.schedule([&](float) { ++calls; }, nullptr, 0.0f, false, "k");
    scheduler.schedule([&](float) { ++calls; }, &target, 0.0f, false, "");
    scheduler.schedulePerFrame([&](float) { ++calls; }, nullptr, 0, false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("needs a target and a key"), std::string::npos);
    EXPECT_NE(out.find("target is null"), std::string::npos);
    // Removing with an empty key, an unknown key or a null target has to pass without effect.
    scheduler.unschedule("", &target);
    scheduler.unschedule("missing", &target);
    scheduler.unscheduleAllForTarget(nullptr);
    scheduler.update(0.25f);
    // The first update would only start a wrongly accepted timer; the second would make it fire
    // and be counted.
    scheduler.update(0.25f);
    EXPECT_EQ(calls, 0);
}

// ---- functions from other threads ---------------------------------------------------

TEST(SchedulerThreadsTest, QueuedFunctionsRunOnceInOrderOnTheMainThread) {
    Scheduler scheduler;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
    std::atomic<bool> offMainThread{false};
    std::atomic<int> queued{0};

    std::vector<std::thread> workers;
    for (int w = 0; w < kThreads; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kPerThread; ++i) {
                // The thread number and index are captured by value, because the loop has moved on
                // by the time the main thread runs the function.
                scheduler.performFunctionInMainThread([&, w, i] {
                    if (std::this_thread::get_id() != mainThread) offMainThread = true;
                    seen[w].push_back(i);
                });
                queued.fetch_add(1);
                // Gives the main thread chances to run frames between the additions.
                if (i % 256 == 0) std::this_thread::yield();
            }
        });
    }
    // Frames run while the workers queue.
    int frames = 0;
    auto total = [&] {
        std::size_t n = 0;
        for (auto& s : seen) n += s.size();
        return n;
    };
    // Counts what has been run, not what has been queued, so all 8000 functions are done when the
    // loop ends. Reading the lists needs no lock, as they are filled by update on this same
    // thread.
    while (total() < static_cast<std::size_t>(kThreads * kPerThread)) {
        scheduler.update(1.0f / 60);
        ++frames;
        ASSERT_LT(frames, 10000000);
    }
    for (auto& worker : workers) worker.join();
    // A function run a second time would make its list longer than 2000 and fail the size check
    // below.
    scheduler.update(1.0f / 60);  // nothing left over

    EXPECT_FALSE(offMainThread);
    EXPECT_GT(frames, 1);
    for (int w = 0; w < kThreads; ++w) {
        ASSERT_EQ(seen[w].size(), static_cast<std::size_t>(kPerThread)) << "thread " << w;
        // Order is promised within each thread only; how the threads' functions mix is left open.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[w][i], i) << "thread " << w;
    }
}

// An update runs only what was queued before it began its functions, so one that keeps queueing
// itself could not hold up a frame forever.
TEST(SchedulerThreadsTest, FunctionQueuedByAFunctionWaitsForTheNextUpdate) {
    Scheduler scheduler;
    Log log;
    scheduler.performFunctionInMainThread([&] {
        log.push_back("first");
        scheduler.performFunctionInMainThread([&] { log.push_back("second"); });
    });
    scheduler.update(0.1f);
    EXPECT_EQ(log, Log{"first"});
    scheduler.update(0.1f);
    EXPECT_EQ(log, (Log{"first", "second"}));
}

}  // namespace
}  // namespace ge::test
