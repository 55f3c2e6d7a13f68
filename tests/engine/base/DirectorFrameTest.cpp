// The frame loop traced step by step: scheduler updates, the director's
// events, scene switches, visits, render passes, swaps and pool drains, with
// a clock that moves 1/64 s per pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "director/Director.h"
#include "base/EventCustom.h"
#include "scene/EventDispatcher.h"
#include "base/Scheduler.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "support/FrameTestSupport.h"
#include "support/RendererTestAccess.h"

namespace ge::test {
namespace {

using Trace = std::vector<std::string>;

// Appends to the trace, first noting every render pass made since the last
// entry (render has no other outlet yet).
class Tracer {
public:
    void note(const std::string& entry) {
        syncRenders();
        trace.push_back(entry);
    }
    void syncRenders() {
        if (!renderer) return;
        for (; seenPasses < RendererTestAccess::renderPasses(*renderer); ++seenPasses) trace.push_back("render");
    }
    Trace take() {
        syncRenders();
        Trace out;
        out.swap(trace);
        return out;
    }

    Renderer* renderer = nullptr;
    std::size_t seenPasses = 0;
    Trace trace;
};

Tracer* g_tracer = nullptr;

class TraceScene : public Scene {
public:
    static TraceScene* create(const std::string& name) {
        auto* scene = new TraceScene(name);
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~TraceScene() override { g_tracer->note(_label + ":destroyed"); }

    void onEnter() override {
        g_tracer->note(_label + ":enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_tracer->note(_label + ":enterDone");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_tracer->note(_label + ":exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_tracer->note(_label + ":exit");
        Scene::onExit();
    }
    void cleanup() override {
        g_tracer->note(_label + ":cleanup");
        Scene::cleanup();
    }
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        g_tracer->note(_label + ":visit");
        Scene::visit(renderer, transform, flags);
    }

private:
    explicit TraceScene(std::string label) : _label(std::move(label)) {}
    std::string _label;
};

// Released by the pool drain of the pass it was made in.
class DrainMarker : public Ref {
public:
    explicit DrainMarker(int pass) : _pass(pass) {}
    ~DrainMarker() override { g_tracer->note("drain#" + std::to_string(_pass)); }

private:
    int _pass;
};

class DirectorFrameTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        g_tracer = &tracer;
        tracer.renderer = director->getRenderer();
        tracer.seenPasses = RendererTestAccess::renderPasses(*director->getRenderer());

        view = attachView(1022, 1363);
        view->onSwap = [] { g_tracer->note("swap"); };
        view->onEnd = [] { g_tracer->note("view:end"); };

        EventDispatcher* dispatcher = director->getEventDispatcher();
        for (const char* name : {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT,
                                 Director::EVENT_AFTER_DRAW}) {
            dispatcher->addCustomEventListener(name, [this](EventCustom* event) {
                EXPECT_EQ(event->getUserData(), director);
                tracer.note(event->getEventName());
            });
        }
        director->getScheduler()->schedulePerFrame(
            [](float dt) { g_tracer->note("update " + std::to_string(dt)); }, &updateTarget, 0,
            false);
    }

    // Each test ends its director itself.
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        g_tracer = nullptr;
    }

    // One main-loop pass with a marker in the pool; returns what it traced.
    Trace tracedPass(long us = 15625) {
        (new DrainMarker(++passes))->autorelease();
        pass(us);
        return tracer.take();
    }

    Tracer tracer;
    FakeGLView* view = nullptr;
    int updateTarget = 0;
    int passes = 0;
};

const std::string kStep = "update " + std::to_string(1.0f / 64);

TEST_F(DirectorFrameTest, TracesEveryRuleOfTheFrameLoop) {
    TraceScene* a = TraceScene::create("A");
    director->runWithScene(a);
    tracer.take();

    // Start: the first pass has a zero step and draws nothing, but drains.
    EXPECT_EQ(tracedPass(), (Trace{"drain#1"}));
    EXPECT_EQ(director->getDeltaTime(), 0.0f);

    // The switch to A happens in the first drawn frame, after the update;
    // the scene renders once through its camera, then the frame renders.
    EXPECT_EQ(tracedPass(), (Trace{kStep, "director_after_update", "A:enter", "A:enterDone",
                                   "A:visit", "render", "director_after_visit", "render",
                                   "director_after_draw", "swap", "drain#2"}));
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(director->getTotalFrames(), 1u);

    // Replaced twice before the next frame: B never runs, gets only its
    // cleanup, and goes with the pool; C takes A's place.
    TraceScene* b = TraceScene::create("B");
    TraceScene* c = TraceScene::create("C");
    director->replaceScene(b);
    director->replaceScene(c);
    EXPECT_EQ(tracer.take(), (Trace{"B:cleanup"}));
    director->replaceScene(c);  // already pending: nothing
    EXPECT_EQ(tracer.take(), Trace{});
    EXPECT_EQ(tracedPass(),
              (Trace{kStep, "director_after_update", "A:exitStart", "A:exit", "A:cleanup",
                     "A:destroyed", "C:enter", "C:enterDone", "C:visit", "render",
                     "director_after_visit", "render", "director_after_draw", "swap",
                     "B:destroyed", "drain#3"}));

    // Paused: the interval change restarts the animation (a zero step), then
    // frames draw without updates.
    director->pause();
    EXPECT_EQ(director->getAnimationInterval(), 0.25);
    EXPECT_EQ(tracedPass(), (Trace{"drain#4"}));
    EXPECT_EQ(tracedPass(250000), (Trace{"C:visit", "render", "director_after_visit", "render",
                                         "director_after_draw", "swap", "drain#5"}));

    // Resumed: a zero step first, then normal frames.
    director->resume();
    EXPECT_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(tracedPass(), (Trace{"drain#6"}));
    EXPECT_EQ(tracedPass(), (Trace{kStep, "director_after_update", "C:visit", "render",
                                   "director_after_visit", "render", "director_after_draw", "swap",
                                   "drain#7"}));

    // Stopped: nothing is drawn and nothing drained, however long it lasts.
    director->stopAnimation();
    EXPECT_EQ(tracedPass(), Trace{});
    EXPECT_EQ(tracedPass(10000000), Trace{});

    // Started again: a zero step (not the ten seconds) that drains what the
    // stopped passes left, then a normal step.
    director->startAnimation();
    EXPECT_EQ(tracedPass(), (Trace{"drain#8", "drain#9", "drain#10"}));
    EXPECT_EQ(tracedPass(), (Trace{kStep, "director_after_update", "C:visit", "render",
                                   "director_after_visit", "render", "director_after_draw", "swap",
                                   "drain#11"}));
    EXPECT_EQ(view->swaps, 5);

    // End: the next pass purges instead of drawing; the running scene exits
    // and is cleaned up, the view ends, and the pool is not drained.
    director->end();
    tracer.take();
    tracer.renderer = nullptr;  // it goes with the director
    EXPECT_EQ(tracedPass(), (Trace{"C:exit", "C:cleanup", "C:destroyed", "view:end"}));
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(tracer.take(), (Trace{"drain#12"}));

    // The next director is a new one with nothing running.
    Director* next = Director::getInstance();
    EXPECT_EQ(next->getRunningScene(), nullptr);
    EXPECT_EQ(next->getOpenGLView(), nullptr);
    next->end();
    next->mainLoop();
}

// A scene still waiting to run when the director ends is cleaned up too (its
// nodes' actions stopped), as one replaced before it ran is.
TEST_F(DirectorFrameTest, TheEndCleansUpTheSceneThatWasToRunNext) {
    director->runWithScene(TraceScene::create("A"));
    tracedPass();
    tracedPass();
    director->replaceScene(TraceScene::create("B"));
    director->end();
    tracer.take();
    tracer.renderer = nullptr;
    EXPECT_EQ(tracedPass(), (Trace{"A:exit", "A:cleanup", "B:cleanup", "A:destroyed", "view:end"}));
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(DirectorFrameTest, AfterDrawIsSentWithoutSceneAfterVisitOnlyWithOne) {
    director->startAnimation();
    EXPECT_EQ(tracedPass(), (Trace{"drain#1"}));
    EXPECT_EQ(tracedPass(), (Trace{kStep, "director_after_update", "render",
                                   "director_after_draw", "swap", "drain#2"}));
    director->end();
    tracer.renderer = nullptr;
    tracedPass();
}

}  // namespace
}  // namespace ge::test
