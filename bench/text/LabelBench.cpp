// TrueType labels through the whole engine frame on the headless surface:
// - a 1,000-glyph label built from nothing (every distinct glyph rasterised
//   into a fresh atlas, laid out, drawn): "ns_per_glyph";
// - the same label given another text of cached glyphs (layout and draw
//   only): "ns_per_glyph";
// - a screen of 200 labels of one font: "draw_calls" per frame, with the
//   atlas pages they use ("pages") and "calls_per_label_page".
// Each frame ends with glFinish, so the time per iteration is per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "base/StringUtils.h"
#include "gl/GLFunctions.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "support/BenchFont.h"
#include "support/BenchSurface.h"
#include "text/FontAtlas.h"
#include "text/Label.h"

namespace {

using namespace ge;

constexpr int kGlyphs = 1000;

// kGlyphs letters cycling through Latin, Greek and Cyrillic (about 200
// distinct glyphs), in lines of 50, starting at `shift` in the cycle.
std::string longText(int shift) {
    std::u16string alphabet;
    for (char16_t c = u'A'; c <= u'Z'; ++c) alphabet += c;
    for (char16_t c = u'a'; c <= u'z'; ++c) alphabet += c;
    for (char16_t c = 0x391; c <= 0x3A9; ++c) {
        if (c != 0x3A2) alphabet += c;  // no letter there
    }
    for (char16_t c = 0x3B1; c <= 0x3C9; ++c) alphabet += c;
    for (char16_t c = 0x410; c <= 0x44F; ++c) alphabet += c;
    std::u16string text;
    for (int i = 0; i < kGlyphs; ++i) {
        if (i > 0 && i % 50 == 0) text += u'\n';
        text += alphabet[static_cast<size_t>(i + shift) % alphabet.size()];
    }
    std::string utf8;
    StringUtils::UTF16ToUTF8(text, utf8);
    return utf8;
}

// A new running scene.
Scene* runScene() {
    Scene* scene = Scene::create();
    bench::showScene(scene, 1);
    return scene;
}

Label* addLabel(Scene* scene, const std::string& text, int size, const Vec2& position) {
    Label* label = Label::createWithTTF(text, bench::kBenchFont, static_cast<float>(size));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(position);
    scene->addChild(label);
    return label;
}

void reportPerGlyph(benchmark::State& state, std::chrono::nanoseconds cpu) {
    state.counters["glyphs"] = kGlyphs;
    state.counters["ns_per_glyph"] =
        state.iterations() > 0 ? static_cast<double>(cpu.count()) / (static_cast<double>(state.iterations()) * kGlyphs)
                               : 0.0;
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void BM_LabelFirstBuild(benchmark::State& state) {
    if (!bench::benchSurface().ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    bench::forgetEngineGLState();
    Scene* scene = runScene();
    const std::string text = longText(0);
    std::chrono::nanoseconds cpu{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The only label of its font: its atlas is new, every glyph rasterised.
        Label* label = addLabel(scene, text, 12, Vec2(0, 0));
        Director::getInstance()->mainLoop();
        cpu += std::chrono::steady_clock::now() - start;
        gl().Finish();
        label->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    reportPerGlyph(state, cpu);
    bench::clearScene();
}

void BM_LabelTextChange(benchmark::State& state) {
    if (!bench::benchSurface().ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    bench::forgetEngineGLState();
    Scene* scene = runScene();
    const std::string texts[2] = {longText(0), longText(7)};
    Label* label = addLabel(scene, texts[1], 12, Vec2(0, 0));
    Director::getInstance()->mainLoop();
    std::chrono::nanoseconds cpu{0};
    int frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        label->setString(texts[frame++ % 2]);
        Director::getInstance()->mainLoop();
        cpu += std::chrono::steady_clock::now() - start;
        gl().Finish();
    }
    reportPerGlyph(state, cpu);
    bench::clearScene();
}

void BM_LabelScreen(benchmark::State& state) {
    if (!bench::benchSurface().ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    bench::forgetEngineGLState();
    Scene* scene = runScene();
    Label* first = nullptr;
    for (int i = 0; i < count; ++i) {
        const std::string text = "Score " + std::to_string(i * 37);
        Label* label = addLabel(scene, text, 14, Vec2(static_cast<float>((i % 4) * 64), static_cast<float>((i / 4) % 16 * 16)));
        if (!first) first = label;
    }
    Director* director = Director::getInstance();
    director->mainLoop();
    int64_t drawCalls = 0;
    for (auto _ : state) {
        director->mainLoop();
        drawCalls = director->getRenderer()->getDrawnBatches();
        gl().Finish();
    }
    const auto pages = static_cast<double>(first->getFontAtlas()->getTextures().size());
    state.counters["labels"] = count;
    state.counters["pages"] = pages;
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    state.counters["calls_per_label_page"] = static_cast<double>(drawCalls) / (count * pages);
    bench::clearScene();
}

BENCHMARK(BM_LabelFirstBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelTextChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelScreen)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
