#pragma once
// The smoke run of the test build (GE_BENCH_SMOKE=1 in the environment; the
// CTest "bench_smoke") runs every benchmark case once, to show that each
// sets itself up and runs to its end. The counts a benchmark registers with
// go through these: in a smoke run every case runs one iteration, once,
// and the game's screens are drawn in a small window.
#include <cstdint>
#include <string>

namespace ge::bench {

bool smokeRun();
int64_t iterations(int64_t count);
int repetitions(int count);
double minTime(double seconds);
// The script step that launches the game at its design resolution,
// 1022 x 1363 (a quarter of it across in a smoke run).
std::string launchStep();

}  // namespace ge::bench
