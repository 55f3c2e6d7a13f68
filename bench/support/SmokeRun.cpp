/*
 * Shrinks the benchmarks' counts, least times and launch size when GE_BENCH_SMOKE is exactly "1",
 * and passes them through unchanged otherwise.
 */
#include "support/SmokeRun.h"

#include <cstdlib>
#include <cstring>

namespace ge::bench {

bool smokeRun() {
    // Read once, at the first call: changing the variable later has no effect.
    static const bool smoke = [] {
        const char* value = std::getenv("GE_BENCH_SMOKE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return smoke;
}

int64_t iterations(int64_t count) { return smokeRun() ? 1 : count; }

int repetitions(int count) { return smokeRun() ? 1 : count; }

// The least time makes the first iteration the last.
double minTime(double seconds) { return smokeRun() ? 1e-9 : seconds; }

std::string launchStep() { return smokeRun() ? "launch 256 341\n" : "launch 1022 1363\n"; }

}  // namespace ge::bench
