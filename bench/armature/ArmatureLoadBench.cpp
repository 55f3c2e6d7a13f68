// Reading one armature of 50 bones and 20 movements (every bone animated by
// five key frames in each) from its JSON, XML and binary forms, from bytes in
// memory to registered records.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "armature/ArmatureDataManager.h"
#include "armature/DataReaderHelper.h"
#include "armature_gen/ArmatureFiles.h"

namespace {

using armature_gen::Form;

// Builds the description that fileOf encodes. Every value comes from the loop counters, so each
// form carries the same 5,000 key frames (50 bones x 20 movements x 5) on every run.
armature_gen::Description benchArmature() {
    armature_gen::Description d;
    d.name = "bench";
    for (int b = 0; b < 50; ++b) {
        armature_gen::Bone bone;
        bone.name = "bone" + std::to_string(b);
        // A tree: each bone hangs from the one five places before it.
        if (b >= 5) bone.parent = "bone" + std::to_string(b - 5);
        bone.pose.x = b;
        bone.pose.y = 10 + b % 7;
        bone.pose.z = b;
        bone.displays.resize(2);
        bone.displays[0].name = bone.name + ".png";
        bone.displays[1].name = bone.name + "_b.png";
        d.bones.push_back(bone);
    }
    // Runs after the bones are complete, because each movement makes one track per entry of
    // d.bones and takes its name from there.
    for (int m = 0; m < 20; ++m) {
        armature_gen::Movement movement;
        movement.name = "move" + std::to_string(m);
        movement.duration = 40;
        for (const armature_gen::Bone& bone : d.bones) {
            armature_gen::Track track;
            track.bone = bone.name;
            for (int f = 0; f < 5; ++f) {
                armature_gen::KeyFrame frame;
                frame.index = f * 10;
                // Key frames start at 0, 10, 20, 30 and 40; the first four each last until the
                // next one starts, and the last, at the movement's duration of 40, lasts 1.
                frame.duration = f < 4 ? 10 : 1;
                frame.pose.x = armature_gen::round7(0.25 * f + m * 0.125);
                frame.pose.skewX = frame.pose.skewY = armature_gen::round7(0.05 * f);
                frame.pose.scaleX = armature_gen::round7(1 + 0.01 * f);
                // Alternates 0, 1, 0, 1, 0, so it stays within the two displays given to each
                // bone.
                frame.displayIndex = f % 2;
                frame.easing = f % 3;
                track.frames.push_back(frame);
            }
            movement.tracks.push_back(track);
        }
        d.movements.push_back(movement);
    }
    return d;
}

// Encodes a form on its first request and keeps the bytes in a static array, so the returned
// reference stays valid between benchmarks. An empty vector means not yet encoded. The enum value
// is the index, so it must stay below 5.
const std::vector<unsigned char>& fileOf(Form form) {
    static std::vector<unsigned char> files[5];
    std::vector<unsigned char>& bytes = files[static_cast<int>(form)];
    if (bytes.empty()) {
        std::string error;
        std::vector<std::string> notes;
        armature_gen::fileBytes(benchArmature(), form, bytes, error, notes);
    }
    return bytes;
}

void BM_ArmatureRead(benchmark::State& state, Form form) {
    // The encoding and the copy into text happen before the loop, so neither is timed.
    const std::vector<unsigned char>& bytes = fileOf(form);
    const std::string text(bytes.begin(), bytes.end());
    for (auto _ : state) {
        armature::LoadContext context;
        context.filename = "bench";
        armature::DataReaderHelper* reader = armature::DataReaderHelper::getInstance();
        switch (form) {
            case Form::XML: reader->addDataFromCache(text, &context); break;
            case Form::BINARY:
            case Form::BINARY_COMPRESSED: reader->addDataFromBinaryCache(bytes.data(), bytes.size(), &context); break;
            default: reader->addDataFromJsonCache(text, &context); break;
        }
        // The check and the teardown are not timed. The check must come before destroyInstance,
        // which runs after every read so that records from an earlier pass cannot satisfy the next
        // check.
        state.PauseTiming();
        if (!armature::ArmatureDataManager::getInstance()->getAnimationData("bench")) state.SkipWithError("not read");
        armature::ArmatureDataManager::destroyInstance();
        state.ResumeTiming();
    }
    // Counts encoded bytes, so the compressed form's rate is based on its compressed size; compare
    // times between forms, not rates.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK_CAPTURE(BM_ArmatureRead, Json, Form::EXPORT_JSON)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArmatureRead, Xml, Form::XML)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArmatureRead, Binary, Form::BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ArmatureRead, CompressedBinary, Form::BINARY_COMPRESSED)->Unit(benchmark::kMillisecond);

}  // namespace
