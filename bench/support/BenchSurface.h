#pragma once
// The headless GL surface that the drawing benchmarks share: one window and
// context at a time, the director attached to a view of the surface's size
// with a 2D projection (one point is one pixel), and three textures in the
// texture cache. Asking for another size ends the director and the window
// and makes both anew, as a new process would; everything stays until the
// process ends or the size changes again. Making or releasing it ends the
// game run a screen benchmark kept (ScreenRun.h).
#include <functional>

#include "renderer/Texture2D.h"

namespace ge {
class Scene;
}

namespace ge::bench {

// The small surface of the engine's own benchmarks.
constexpr int kSmallSurface = 256;
// The game's design resolution.
constexpr int kDesignWidth = 1022;
constexpr int kDesignHeight = 1363;

struct BenchSurface {
    bool ok = false;  // false: no GL here, the benchmark skips itself
    int width = 0;
    int height = 0;
    Texture2D* texture = nullptr;  // 2 x 2, near white, opaque, premultiplied
    Texture2D* dot = nullptr;      // 32 x 32, a round dot with soft edges, premultiplied
    Texture2D* smallDot = nullptr; // the same dot in 16 x 16
};

BenchSurface& benchSurface(int width = kSmallSurface, int height = kSmallSurface);
// Ends the director and closes the surface's window, for a benchmark that
// runs the game's own shell and window; the next benchSurface() makes both
// anew.
void releaseBenchSurface();

// After GL state was changed behind the engine's back: the engine's GL state
// cache forgets what it knew, and the director's projection (which that
// resets) is set again.
void forgetEngineGLState();

// Runs the scene (replacing the running one) and lets `frames` main-loop
// passes go by, so that it is the running scene when they end.
// `beforeFrame`, when given, runs before each pass (a benchmark with its own
// clock advances it there).
void showScene(Scene* scene, int frames = 3, const std::function<void()>& beforeFrame = nullptr);
// An empty scene lets the nodes of the last one go.
void clearScene(const std::function<void()>& beforeFrame = nullptr);

}  // namespace ge::bench
