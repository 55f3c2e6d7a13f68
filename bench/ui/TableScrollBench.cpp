// A grid table of 1,000 cells (250 rows of four 50 x 24 cells, each a
// clipping layout holding a sprite) in a 200 x 200 table on the headless
// surface, scrolled by a finger through the GL view's touches: each frame
// the finger moves 4 points, in drags of 20 moves that go up and down in
// turn, and the director runs a whole frame (touch handling, the scroll
// view's frame step, visit with culling, the stencil commands, render),
// ended by glFinish. Counters per frame: "cells_drawn" (cells whose content
// was drawn) and "draw_calls"; "cells" is the grid's size.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "director/Director.h"
#include "gl/GLFunctions.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "support/BenchSurface.h"
#include "ui/ZVKTableView.h"

namespace {

using namespace ge;

constexpr int kRows = 250;
constexpr int kColumns = 4;
constexpr int kMovesPerDrag = 20;
constexpr float kScrollStep = 4.0f;

// A sprite that counts the frames' draws of its kind.
class CountedSprite : public Sprite {
public:
    static CountedSprite* create(Texture2D* texture, int64_t* draws) {
        auto* sprite = new CountedSprite();
        sprite->initWithTexture(texture);
        sprite->_draws = draws;
        sprite->autorelease();
        return sprite;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        ++*_draws;
        Sprite::draw(renderer, transform, flags);
    }

private:
    int64_t* _draws = nullptr;
};

// One finger on the GL view, in its points (origin top-left).
class Finger {
public:
    explicit Finger(GLView* view) : _view(view) {}
    void down(float x, float y) { hand(&GLView::handleTouchesBegin, x, y); }
    void move(float x, float y) { hand(&GLView::handleTouchesMove, x, y); }
    void up(float x, float y) { hand(&GLView::handleTouchesEnd, x, y); }

private:
    void hand(void (GLView::*handle)(int, intptr_t[], float[], float[]), float x, float y) {
        intptr_t id = 1;
        (_view->*handle)(1, &id, &x, &y);
    }
    GLView* _view;
};

void BM_TableScroll(benchmark::State& state) {
    bench::BenchSurface& surface = bench::benchSurface();
    if (!surface.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    int64_t draws = 0;

    Scene* scene = Scene::create();
    ui::ZVKTableView* table = ui::ZVKTableView::create();
    table->setContentSize(Size(200, 200));
    table->setPosition(Vec2(surface.width / 2.0f, surface.height / 2.0f));
    table->setDataSource([](ui::ZVKTableView*) { return kRows; }, [](ui::ZVKTableView*) { return kColumns; },
                         [&](ui::ZVKTableView*, ui::ZVKTableCell* reusable, int, int) {
                             if (reusable) return reusable;
                             ui::ZVKTableCell* cell = ui::ZVKTableCell::create("", Size(48, 22), Size(1, 1), Size(1, 1));
                             CountedSprite* sprite = CountedSprite::create(surface.texture, &draws);
                             sprite->setScale(20.0f);
                             sprite->setPosition(Vec2(24, 11));
                             cell->addChild(sprite);
                             return cell;
                         });
    table->reloadData();
    scene->addChild(table);
    bench::showScene(scene);

    Finger finger(director->getOpenGLView());
    const float x = surface.width / 2.0f;
    const float low = surface.height / 2.0f + kMovesPerDrag * kScrollStep / 2.0f;  // the view's y grows downwards
    int move = 0;
    bool upwards = true;
    float y = low;
    int64_t drawn = 0, calls = 0;
    for (auto _ : state) {
        if (move == 0) {
            y = upwards ? low : low - kMovesPerDrag * kScrollStep;
            finger.down(x, y);
        }
        y += upwards ? -kScrollStep : kScrollStep;
        finger.move(x, y);
        if (++move == kMovesPerDrag) {
            finger.up(x, y);
            move = 0;
            upwards = !upwards;
        }
        draws = 0;
        director->mainLoop();
        gl().Finish();
        drawn += draws;
        calls += renderer->getDrawnBatches();
    }
    if (move != 0) finger.up(x, y);
    const double frames = static_cast<double>(state.iterations());
    state.counters["cells"] = kRows * kColumns;
    state.counters["cells_drawn"] = frames > 0 ? static_cast<double>(drawn) / frames : 0.0;
    state.counters["draw_calls"] = frames > 0 ? static_cast<double>(calls) / frames : 0.0;
    bench::clearScene();
}
BENCHMARK(BM_TableScroll)->Unit(benchmark::kMicrosecond);

}  // namespace
