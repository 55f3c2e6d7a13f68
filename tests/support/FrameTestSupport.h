#pragma once
// Helpers for tests that drive the director frame by frame: a clock the test
// advances by hand, a GL view without a surface, and a fixture that gives
// every test a fresh director and tears it down through Director::end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "director/Director.h"
#include "platform/GLView.h"

namespace ge::test {

// A clock that only moves when told to; it can also fail.
class FakeClock {
public:
    FakeClock() {
        Clock::setSource([this](ClockTime& out) {
            if (failing) return false;
            out = now;
            return true;
        });
    }
    ~FakeClock() { Clock::setSource(nullptr); }

    void advanceMicroseconds(long us) {
        now.microseconds += us;
        now.seconds += now.microseconds / 1000000;
        now.microseconds %= 1000000;
    }

    ClockTime now{1000, 0};
    bool failing = false;
};

// A GL view with a fixed design size; it records what the director asks of
// the surface.
class FakeGLView : public GLView {
public:
    static FakeGLView* create(float width, float height) {
        auto* view = new FakeGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }

    void end() override {
        if (onEnd) onEnd();
        release();
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {
        ++swaps;
        if (onSwap) onSwap();
    }
    void setViewPortInPoints(float x, float y, float w, float h) override {
        viewport = Rect(x, y, w, h);
    }

    int swaps = 0;
    Rect viewport;
    std::function<void()> onSwap;
    std::function<void()> onEnd;
};

// A GL view that does what the engine's view does with viewports and
// scissors (GL calls on the current context) and has no surface to present.
class PlainGLView : public GLView {
public:
    static PlainGLView* create(float width, float height) {
        auto* view = new PlainGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
};

// Ends the director the way the game does (end, then one more main-loop
// pass) and drains the pool.
inline void endDirector(Director* director) {
    director->end();
    director->mainLoop();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Each test starts with a fresh director and a fake clock; the director is
// torn down the way the game ends it.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { director = Director::getInstance(); }

    void TearDown() override { endDirector(director); }

    // Attaches a view of the given design size.
    FakeGLView* attachView(float width, float height) {
        FakeGLView* view = FakeGLView::create(width, height);
        director->setOpenGLView(view);
        return view;
    }

    // One main-loop pass after the clock moved by us microseconds.
    void pass(long us = 15625) {
        clock.advanceMicroseconds(us);
        director->mainLoop();
    }

    FakeClock clock;
    Director* director = nullptr;
};

}  // namespace ge::test
