#pragma once
// The game run to one of its screens on one surface (ScreenSurface.h), by a
// player who has seen the intro (FreshPlayer.h), launched at the design
// resolution (a small window in a smoke run). Reaching a screen is most of
// a case's time, so the run is kept for the next case that asks for the
// same screen on the same surface (the cases of a screen drawn in part and
// in full share it); it ends when another is asked for, when the drawing
// benchmarks' surface is made or released (BenchSurface.h), and at the end
// of the benchmarks' main.
#include <benchmark/benchmark.h>

#include <string>

#include "support/ScreenSurface.h"

namespace game_test {
class ScriptedRun;
}

namespace ge::bench {

// The run at the screen that `script` (the steps after the launch) leads
// to, ready to be timed on the surface; null, with the case skipped with a
// message, when the surface or the screen cannot be had.
game_test::ScriptedRun* screenRun(benchmark::State& state, Surface surface, const std::string& script);
// Ends the kept run, its window and its director.
void endScreenRun();

}  // namespace ge::bench
