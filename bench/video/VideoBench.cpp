// The movie player with the 1022 x 1363 test video (the intro's picture at
// the game's design size, 30 pictures a second, 2 s, with sound; H.264
// keeps an odd height only in 4:4:4), drawn on the bench surface as the
// surface view draws a movie view:
// - BM_VideoDecodeAndUpload: one new picture per iteration on a manual
//   clock, so the main thread waits for each one to be decoded; the time is
//   the cost of a picture from the decoder thread's work to the uploaded
//   and drawn texture (glFinish included). BM_VideoDecodeAndUploadIntro does
//   the same with the game's intro (640 x 1136, 4:2:0).
// - BM_VideoPictureUpload: the upload alone of one picture into the view's
//   texture, for comparison.
// - BM_VideoDroppedAt60fps: the whole video on the system clock with a frame
//   every 1/60 s; the counters are the pictures shown, those of them shown
//   after their time (the decoder was late), and the pictures passed over
//   because a later one was already due.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/AutoreleasePool.h"
#include "gl/GLFunctions.h"
#include "platform/linux/movie/MovieDecoder.h"
#include "platform/linux/movie/MoviePlayer.h"
#include "platform/linux/movie/MovieView.h"
#include "renderer/Texture2D.h"
#include "support/BenchSurface.h"
#include "support/FrameTestSupport.h"
#include "support/SmokeRun.h"

namespace {

using namespace ge;
using bench::benchSurface;
using bench::kSmallSurface;

constexpr int kPictureWidth = 1022;
constexpr int kPictureHeight = 1363;

const std::string kBenchVideo = std::string(GE_TEST_VIDEO_DIR) + "/picture.mp4";
const std::string kIntroVideo = std::string(GE_GAME_RESOURCE_DIR) + "/introduce.mp4";

// The movie with its sound played on the benchmarks' private sound server
// (a silent output; support/BenchMain.cpp); held until dropMovie.
MoviePlayer* makeMovie(const std::string& path = kBenchVideo) {
    MoviePlayer* movie = MoviePlayer::create(path, MovieSourceType::FILE);
    movie->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    movie->setScalingMode(MovieScalingMode::ASPECT_FIT);
    return movie;
}

void dropMovie(MoviePlayer* movie) { movie->release(); }

void drawMovie(MoviePlayer* movie) {
    const Rect box(0, 0, kSmallSurface, kSmallSurface);
    static_cast<MovieView*>(movie->view())->drawInSurface(box, kSmallSurface, kSmallSurface);
    gl().Finish();
}

// `pictures`: how many the video has (30 a second).
void decodeAndUpload(benchmark::State& state, const std::string& path, int pictures) {
    if (!benchSurface().ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    test::FakeClock clock;
    MoviePlayer* movie = makeMovie(path);
    const auto* view = static_cast<MovieView*>(movie->view());
    int picture = -1;
    long startedAt = 0;
    auto restart = [&] {
        movie->stop();
        movie->play();
        picture = -1;
        startedAt = clock.now.seconds * 1000000 + clock.now.microseconds;
    };
    restart();
    for (auto _ : state) {
        // Half a picture past the start of the next one: exactly one is new.
        ++picture;
        const long target = startedAt + picture * 1000000L / 30 + 16667;
        clock.advanceMicroseconds(target - (clock.now.seconds * 1000000 + clock.now.microseconds));
        const int uploads = view->uploads();
        movie->update();
        drawMovie(movie);
        if (view->uploads() != uploads + 1) {
            state.SkipWithError("no new picture was drawn");
            break;
        }
        if (picture == pictures - 2) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
    state.counters["dropped"] = movie->picturesDropped();
    dropMovie(movie);
}
void BM_VideoDecodeAndUpload(benchmark::State& state) { decodeAndUpload(state, kBenchVideo, 60); }
BENCHMARK(BM_VideoDecodeAndUpload)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2.0));

// The game's intro, 640 x 1136 in 4:2:0, for comparison.
void BM_VideoDecodeAndUploadIntro(benchmark::State& state) { decodeAndUpload(state, kIntroVideo, 180); }
BENCHMARK(BM_VideoDecodeAndUploadIntro)->Unit(benchmark::kMillisecond)->MinTime(bench::minTime(2.0));

void BM_VideoPictureUpload(benchmark::State& state) {
    if (!benchSurface().ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4, 128);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                          kPictureWidth, kPictureHeight, Size(kPictureWidth, kPictureHeight));
    for (auto _ : state) {
        pixels[0] = static_cast<unsigned char>(pixels[0] + 1);
        texture->updateWithData(pixels.data(), 0, 0, kPictureWidth, kPictureHeight);
        gl().Finish();
    }
    texture->release();
}
BENCHMARK(BM_VideoPictureUpload)->Unit(benchmark::kMillisecond);

void BM_VideoDroppedAt60fps(benchmark::State& state) {
    if (!benchSurface().ok) {
        state.SkipWithError("no headless GL surface");
        return;
    }
    constexpr int kPictures = 60;
    double shown = 0, late = 0, dropped = 0;
    for (auto _ : state) {
        MoviePlayer* movie = makeMovie();
        // Opened and decoded ahead, as a game sets the source before playing.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        movie->play();
        const auto period = std::chrono::microseconds(16667);
        auto next = std::chrono::steady_clock::now();
        // Until every picture was shown or passed over (a second to spare).
        for (int frame = 0; frame < 3 * 60; ++frame) {
            movie->update();
            drawMovie(movie);
            if (movie->picturesShown() + movie->picturesDropped() >= kPictures) break;
            next += period;
            std::this_thread::sleep_until(next);
        }
        shown += movie->picturesShown();
        late += movie->picturesLate();
        dropped += movie->picturesDropped();
        dropMovie(movie);
    }
    state.counters["shown"] = benchmark::Counter(shown, benchmark::Counter::kAvgIterations);
    state.counters["late"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
    state.counters["dropped"] = benchmark::Counter(dropped, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VideoDroppedAt60fps)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

}  // namespace
