// quorvel-varn-headless: the game run headless from a script of touches (see
// tests/game/support/ScriptedRun.h), as a process of its own; the kill test
// starts it and kills it. Its main is the test programs' (headless video, the
// null sound driver, the sanitizers' options).
//
//   GE_SCRIPT=FILE        the script (required)
//   GE_DATA_HOME=DIR      the data home (XDG_DATA_HOME) of the player's files
//   GE_SHOTS=DIR          where `shot` steps write their frames as PNG
//   GE_REAL_TIME=1        the game's clock follows the wall clock (the game
//                         plays in real time, its sound included)
//   GE_TEST_SOUND_SERVER=ADDRESS
//                         the sound server the game plays on (none by
//                         default; see tests/support/TestMain.cpp)
//   GE_MUSIC=FILE         from the step `mark music` on, FILE plays as the
//                         game's music, looping (the sound benchmark's
//                         tone, in which any gap of the sound is heard)
//   quorvel-varn-headless
//
// Each step is written to stderr as it starts; the exit status is 0 when the
// whole script ran. Each `mark NAME` step writes a line of the memory then
// ("memory at mark NAME: ..."), and the end one of the memory at its peak
// (resident, sampled every 20 ms), each with the process's own (private)
// memory and what the engine held then (the memory benchmarks read them).
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedRun.h"
#include "audio/SimpleAudioEngine.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

namespace {

// The process's own memory: the private pages of its mappings (the GL
// driver's and the other libraries' shared code left out, their relocated
// pages counted), in MB; -1 when the kernel does not tell.
double privateMB() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    double kilobytes = 0, sum = 0;
    int found = 0;
    while (rollup >> key) {
        if (key == "Private_Clean:" || key == "Private_Dirty:") {
            rollup >> kilobytes;
            sum += kilobytes;
            ++found;
        }
        rollup.ignore(1 << 12, '\n');
    }
    return found == 2 ? sum / 1024 : -1;
}

// The process's memory and what the engine holds, in MB.
struct MemorySample {
    double resident = 0, anonymous = 0, files = 0, own = 0, heap = 0, textures = 0, images = 0;

    // `withPrivate`: the private memory too, which takes a walk over every
    // mapping.
    static MemorySample take(bool withPrivate = true) {
        MemorySample sample;
        if (withPrivate) sample.own = privateMB();
        std::ifstream status("/proc/self/status");
        std::string key;
        double kilobytes = 0;
        while (status >> key) {
            if (key == "VmRSS:" || key == "RssAnon:" || key == "RssFile:") {
                status >> kilobytes;
                (key == "VmRSS:" ? sample.resident : key == "RssAnon:" ? sample.anonymous : sample.files) =
                    kilobytes / 1024;
            }
            status.ignore(1 << 12, '\n');
        }
        const struct mallinfo2 heap = mallinfo2();
        sample.heap = double(heap.uordblks + heap.hblkhd) / (1 << 20);
        sample.textures = double(ge::Texture2D::getLiveUploadedBytes()) / (1 << 20);
        sample.images = double(ge::Image::getLiveBytes()) / (1 << 20);
        return sample;
    }

    void print(const char* when) const {
        std::fprintf(stderr,
                     "memory %s: resident %.1f MB (anonymous %.1f, files %.1f); private %.1f MB; heap in use "
                     "%.1f MB; GL textures %.1f MB; decoded images %.1f MB\n",
                     when, resident, anonymous, files, own, heap, textures, images);
        std::fflush(stderr);
    }
};

// Samples the memory on a thread of its own until stopped; keeps the sample
// of the highest resident memory.
class PeakSampler {
public:
    PeakSampler() : _thread([this] { run(); }) {}
    ~PeakSampler() { stop(); }
    MemorySample stop() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        if (_thread.joinable()) _thread.join();
        return _peak;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_stop) {
            MemorySample sample = MemorySample::take(false);
            if (sample.resident > _peak.resident) {
                sample.own = privateMB();
                _peak = sample;
            }
            _wake.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    MemorySample _peak;
    std::thread _thread;
};

TEST(HeadlessRun, Script) {
    const char* scriptFile = std::getenv("GE_SCRIPT");
    ASSERT_NE(scriptFile, nullptr) << "GE_SCRIPT names no script";
    std::ifstream in(scriptFile);
    std::ostringstream script;
    script << in.rdbuf();
    ASSERT_FALSE(script.str().empty()) << "no script in " << scriptFile;
    if (const char* dataHome = std::getenv("GE_DATA_HOME")) ::setenv("XDG_DATA_HOME", dataHome, 1);
    const char* shots = std::getenv("GE_SHOTS");

    game_test::ScriptedRun::Options options;
    const char* realTime = std::getenv("GE_REAL_TIME");
    options.realTime = realTime && std::string(realTime) == "1";
    options.trace = [](int line, const std::string& step) {
        std::fprintf(stderr, "script %d: %s\n", line, step.c_str());
        std::fflush(stderr);
    };
    options.shot = [shots](const std::string& name, const std::vector<uint8_t>& rgba, int width, int height,
                           double) {
        return !shots || game_test::writeFramePng(std::string(shots) + "/" + name + ".png", rgba, width, height);
    };
    options.mark = [](const std::string& name) {
        MemorySample::take().print(("at mark " + name).c_str());
        const char* music = std::getenv("GE_MUSIC");
        if (name == "music" && music) audio::SimpleAudioEngine::getInstance()->playBackgroundMusic(music, true);
        return true;
    };
    PeakSampler sampler;
    {
        game_test::ScriptedRun run(options);
        EXPECT_TRUE(run.run(script.str())) << run.error();
    }
    sampler.stop().print("at the peak");
}

}  // namespace
