// Text on the game's design surface (1022 x 1363) in DejaVu Sans of 24
// pixels, every glyph already in the atlas once the first frame has run:
// - BM_TextChangingLabels: 200 labels at fixed places whose strings (score
//   counters) all change every frame;
// - BM_TextParagraph: a paragraph of 1,000 characters wrapped at 900 pixels,
//   laid out and drawn every frame (it alternates between two texts), beside
//   BM_TextEmptyFrame, the frame of an empty scene on the same surface;
// - BM_TextLayoutNewString: a label given a new 1,000-character text (the
//   paragraph's kind, wrapped at 900 pixels) and laid out, without drawing:
//   "layout_ns_per_glyph" in thread CPU time.
// The frames end with glFinish; counters "frame_ms_median" (the Time column
// is the mean), "cpu_ms" (thread CPU time of a frame before glFinish) and
// "draw_calls" (of the last frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "scene/Scene.h"
#include "support/BenchFont.h"
#include "support/BenchSurface.h"
#include "support/FrameComparison.h"
#include "support/FrameLoop.h"
#include "text/FontAtlas.h"
#include "text/Label.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;

constexpr float kFontSize = 24.0f;
constexpr int kParagraphLength = 1000;
constexpr unsigned int kWrapWidth = 900;

// 1,000 characters of words and spaces, starting at word `shift` of the list.
std::string paragraph(int shift) {
    static const char* const kWords[] = {
        "the",    "pieces", "walk",     "along",  "the",     "shortest", "free",   "path",  "and",
        "four",   "of",     "one",      "level",  "merge",   "into",     "a",      "piece", "of",
        "the",    "next",   "bubbles",  "open",   "after",   "every",    "turn",   "while", "moves",
        "come",   "back",   "slowly",   "over",   "time",    "Quorvel",  "Varn",   "keeps", "score",
        "board",  "arena",  "tutorial", "chains", "reward",  "patience", "wildcards", "count", "as",
        "any",    "level",  "tops",     "never",  "move",    "again,",   "friend."};
    constexpr int kWordCount = static_cast<int>(sizeof kWords / sizeof kWords[0]);
    std::string text;
    for (int i = shift; static_cast<int>(text.size()) < kParagraphLength; ++i) {
        if (!text.empty()) text += ' ';
        text += kWords[i % kWordCount];
    }
    text.resize(kParagraphLength);
    if (text.back() == ' ') text.back() = '.';
    return text;
}

bench::BenchSurface* designSurface(benchmark::State& state) {
    bench::BenchSurface& surface = bench::benchSurface(bench::kDesignWidth, bench::kDesignHeight);
    if (!surface.ok) {
        state.SkipWithError("no headless GL surface");
        return nullptr;
    }
    bench::forgetEngineGLState();
    return &surface;
}

Label* makeLabel(const std::string& text, unsigned int width = 0) {
    return Label::createWithTTF(text, bench::kBenchFont, kFontSize, Size(static_cast<float>(width), 0.0f));
}

void BM_TextChangingLabels(benchmark::State& state) {
    if (!designSurface(state)) return;
    const int count = static_cast<int>(state.range(0));
    constexpr int kColumns = 5;
    const int rows = (count + kColumns - 1) / kColumns;
    const float rowHeight = static_cast<float>(bench::kDesignHeight) / static_cast<float>(rows);
    Scene* scene = Scene::create();
    std::vector<Label*> labels;
    for (int i = 0; i < count; ++i) {
        Label* label = makeLabel("Score 0");
        if (!label) {
            state.SkipWithError("DejaVu Sans is missing");
            return;
        }
        label->setAnchorPoint(Vec2(0.0f, 0.0f));
        label->setPosition(Vec2(static_cast<float>(i % kColumns) * 200.0f + 8.0f,
                                static_cast<float>(i / kColumns) * rowHeight));
        scene->addChild(label);
        labels.push_back(label);
    }
    bench::showScene(scene);
    bench::runFrames(state, [&](int frame) {
        for (int i = 0; i < count; ++i) {
            labels[static_cast<size_t>(i)]->setString("Score " + std::to_string(frame * 7 + i * 131));
        }
    });
    state.counters["labels"] = count;
    state.counters["pages"] = static_cast<double>(labels.front()->getFontAtlas()->getTextures().size());
    bench::clearScene();
}

void BM_TextParagraph(benchmark::State& state) {
    if (!designSurface(state)) return;
    const std::string texts[2] = {paragraph(0), paragraph(5)};
    Label* label = makeLabel(texts[1], kWrapWidth);
    if (!label) {
        state.SkipWithError("DejaVu Sans is missing");
        return;
    }
    label->setAnchorPoint(Vec2(0.0f, 1.0f));
    label->setPosition(Vec2(60.0f, bench::kDesignHeight - 60.0f));
    Scene* scene = Scene::create();
    scene->addChild(label);
    bench::showScene(scene);
    bench::runFrames(state, [&](int frame) { label->setString(texts[frame % 2]); });
    state.counters["lines"] = label->getStringNumLines();
    bench::clearScene();
}

void BM_TextEmptyFrame(benchmark::State& state) {
    if (!designSurface(state)) return;
    bench::showScene(Scene::create());
    bench::runFrames(state, [](int) {});
    bench::clearScene();
}

void BM_TextLayoutNewString(benchmark::State& state) {
    if (!designSurface(state)) return;
    constexpr int kTexts = 8;
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i) texts.push_back(paragraph(i * 3));
    Label* label = makeLabel(texts.back(), kWrapWidth);
    if (!label) {
        state.SkipWithError("DejaVu Sans is missing");
        return;
    }
    label->retain();
    label->getContentSize();  // every glyph rasterised
    std::chrono::nanoseconds cpu{0};
    int i = 0;
    for (auto _ : state) {
        cpu += bench::cpuTimed([&] {
            label->setString(texts[static_cast<size_t>(i++ % kTexts)]);
            benchmark::DoNotOptimize(label->getContentSize());
        });
    }
    bench::reportPerItem(state, "layout_ns_per_glyph", cpu, kParagraphLength);
    state.counters["lines"] = label->getStringNumLines();
    state.SetItemsProcessed(state.iterations() * kParagraphLength);
    label->release();
}

BENCHMARK(BM_TextChangingLabels)->ArgName("labels")->Arg(200)->UseManualTime()->MinTime(bench::minTime(2.0))->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_TextParagraph)->UseManualTime()->MinTime(bench::minTime(2.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextEmptyFrame)->UseManualTime()->MinTime(bench::minTime(2.0))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayoutNewString)->Unit(benchmark::kMicrosecond);

}  // namespace
