// 100 armatures of 30 bones playing at once: the CPU cost per bone and frame
// of the update (movement clock, tweens, world transforms, skin transforms)
// and of the visit (skin quads and one quad command per bone), and the draw
// calls per frame (the render is timed apart). Every bone shows a skin and is moved by its key frames
// every frame. With one sheet all quads batch into one call; with two sheets
// the armatures stand grouped by sheet, one call per sheet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature_gen/ArmatureFiles.h"
#include "armature_gen/SheetWriter.h"
#include "director/Director.h"
#include "gl/GLFunctions.h"
#include "renderer/Renderer.h"
#include "scene/Scene.h"
#include "support/BenchSurface.h"

namespace {

using namespace ge;

constexpr int kArmatures = 100;
constexpr int kBones = 30;
constexpr float kFrame = 1.0f / 60.0f;

// A 30-bone tree (each bone hangs from the one three places before it), each
// with its own 6 x 6 skin; one looping movement that turns, moves and
// scales every bone through four key frames.
armature_gen::Description loopingArmature(const std::string& name) {
    armature_gen::Description d;
    d.name = name;
    d.sheet = name + "_sheet";
    for (int b = 0; b < kBones; ++b) {
        armature_gen::SheetFrame frame;
        frame.name = name + "_" + std::to_string(b) + ".png";
        frame.width = frame.height = 6;
        frame.rgba = {50 + 6 * b, 120, 200 - 5 * b, 255};
        d.frames.push_back(frame);

        armature_gen::Bone bone;
        bone.name = "bone" + std::to_string(b);
        if (b >= 3) bone.parent = "bone" + std::to_string(b - 3);
        bone.pose.x = b < 3 ? 6.0 * b : 3;
        bone.pose.y = b < 3 ? 0 : 4;
        bone.pose.z = b;
        armature_gen::Display display;
        display.name = frame.name;
        bone.displays.push_back(display);
        d.bones.push_back(bone);
    }
    armature_gen::Movement movement;
    movement.name = "play";
    movement.duration = 40;
    for (const armature_gen::Bone& bone : d.bones) {
        armature_gen::Track track;
        track.bone = bone.name;
        for (int f = 0; f < 4; ++f) {
            armature_gen::KeyFrame frame;
            frame.index = f * 10;
            frame.duration = 10;
            frame.pose.x = armature_gen::round7(0.5 * (f % 2));
            frame.pose.skewX = armature_gen::round7(0.1 * (f - 1.5));
            frame.pose.skewY = -frame.pose.skewX;
            frame.pose.scaleX = armature_gen::round7(1 + 0.05 * (f % 3));
            frame.easing = f % 3;
            track.frames.push_back(frame);
        }
        movement.tracks.push_back(track);
    }
    d.movements.push_back(movement);
    return d;
}

// Writes the armature's file and sheet into a scratch folder and loads them.
bool loadArmature(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ge_armature_bench";
    std::filesystem::create_directories(folder);
    armature_gen::Description d = loopingArmature(name);
    armature_gen::Sheet sheet;
    std::string error;
    std::vector<std::string> notes;
    std::vector<unsigned char> bytes;
    if (!armature_gen::buildSheet(d, sheet, error) ||
        !armature_gen::writeSheet(sheet, d.sheet, folder.string() + "/", nullptr, error) ||
        !armature_gen::fileBytes(d, armature_gen::Form::EXPORT_JSON, bytes, error, notes)) {
        return false;
    }
    const std::string path = (folder / armature_gen::fileName(name, armature_gen::Form::EXPORT_JSON)).string();
    if (!armature_gen::writeFile(path, bytes.data(), bytes.size())) return false;
    armature::ArmatureDataManager::getInstance()->addArmatureFileInfo(path);
    return armature::ArmatureDataManager::getInstance()->getArmatureData(name) != nullptr;
}

void BM_ArmaturesPlaying(benchmark::State& state) {
    auto& surface = bench::benchSurface();
    if (!surface.ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    const int sheets = static_cast<int>(state.range(0));
    for (int s = 0; s < sheets; ++s) {
        if (!loadArmature("bench_armature" + std::to_string(s))) {
            state.SkipWithError("the benchmark armature did not load");
            return;
        }
    }

    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    std::vector<armature::Armature*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        // Grouped by sheet: the first half of the scene, then the second.
        const int sheet = i * sheets / kArmatures;
        armature::Armature* armature = armature::Armature::create("bench_armature" + std::to_string(sheet));
        armature->setPosition(Vec2(12 + (i % 10) * 24, 12 + (i / 10) * 24));
        armature->setScale(0.5f);
        scene->addChild(armature);
        armature->getAnimation()->playWithIndex(0);
        // Stepped by hand, so that the update is timed apart.
        armature->unscheduleUpdate();
        armatures.push_back(armature);
    }
    bench::showScene(scene);
    for (armature::Armature* armature : armatures) armature->unscheduleUpdate();

    Renderer* renderer = director->getRenderer();
    std::chrono::nanoseconds update{0}, visit{0}, draw{0};
    int64_t drawCalls = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (armature::Armature* armature : armatures) armature->update(kFrame);
        auto end = std::chrono::steady_clock::now();
        update += end - start;

        gl().Clear(GL_COLOR_BUFFER_BIT);
        renderer->clearDrawStats();
        start = std::chrono::steady_clock::now();
        scene->visit(renderer, Mat4::IDENTITY, 0);
        end = std::chrono::steady_clock::now();
        visit += end - start;
        renderer->render();
        draw += std::chrono::steady_clock::now() - end;
        drawCalls = renderer->getDrawnBatches();
        gl().Finish();
    }

    const double bonesFrames = static_cast<double>(state.iterations()) * kArmatures * kBones;
    state.counters["bones"] = kArmatures * kBones;
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    if (bonesFrames > 0) {
        state.counters["update_ns_per_bone"] = static_cast<double>(update.count()) / bonesFrames;
        state.counters["visit_ns_per_bone"] = static_cast<double>(visit.count()) / bonesFrames;
        state.counters["render_ns_per_bone"] = static_cast<double>(draw.count()) / bonesFrames;
    }
    state.SetItemsProcessed(state.iterations() * kArmatures * kBones);

    bench::clearScene();
    armature::ArmatureDataManager::destroyInstance();
}

BENCHMARK(BM_ArmaturesPlaying)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
