// make-test-video: the videos that the video player's tests and benchmarks
// play, written like the intro (H.264 and AAC in MP4), the same bytes on
// every run.
//   make-test-video colours OUTPUT.mp4
//     64 x 32, 30 frames a second, 1 s: ten frames each of red (220, 40, 40),
//     green (40, 200, 60) and blue (40, 60, 220), losslessly coded, with a
//     440 Hz tone (amplitude 0.5) on both channels; the index comes first,
//     so that a copy cut short still opens.
//   make-test-video picture OUTPUT.mp4
//     1022 x 1363 (the game's design size), 30 frames a second, 2 s: the
//     intro's beach painted over the whole picture, ordinarily compressed,
//     with the same tone.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "sounds/Synth.h"
#include "video/IntroPainter.h"
#include "video/MovieWriter.h"

namespace {

constexpr const char* kTool = "make-test-video";

synth::Samples toneTrack(double seconds) {
    synth::Tone tone;
    tone.from = tone.to = 440;
    tone.seconds = seconds;
    tone.attack = 0.001;
    tone.release = 0.001;
    tone.gain = 0.5;
    synth::Samples stereo(static_cast<size_t>(seconds * synth::kRate) * 2, 0.0f);
    synth::mixStereo(stereo, synth::tone(tone), 0.0, 1.0, 0.0);
    return stereo;
}

// Paints `count` pictures with paint(cr, index) and writes them with the tone.
bool write(const std::string& path, const movie::Settings& settings, int count,
           const std::function<void(cairo_t*, int)>& paint) {
    movie::MovieWriter writer;
    if (!writer.open(path, settings)) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, settings.width, settings.height);
    cairo_t* cr = cairo_create(surface);
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
        cairo_save(cr);
        paint(cr, i);
        cairo_restore(cr);
        cairo_surface_flush(surface);
        ok = writer.addPicture(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const double seconds = static_cast<double>(count) / settings.fps;
    return ok && writer.addSound(toneTrack(seconds)) && writer.finish();
}

bool writeColours(const std::string& path) {
    movie::Settings settings;
    settings.width = 64;
    settings.height = 32;
    settings.crf = "0";
    settings.faststart = true;
    settings.sampleRate = synth::kRate;
    static const double kColours[3][3] = {{220, 40, 40}, {40, 200, 60}, {40, 60, 220}};
    return write(path, settings, 30, [](cairo_t* cr, int i) {
        const double* c = kColours[i / 10];
        cairo_set_source_rgb(cr, c[0] / 255, c[1] / 255, c[2] / 255);
        cairo_paint(cr);
    });
}

bool writePicture(const std::string& path) {
    movie::Settings settings;
    settings.width = 1022;
    settings.height = 1363;
    settings.sampleRate = synth::kRate;
    return write(path, settings, 2 * settings.fps, [&](cairo_t* cr, int i) {
        cairo_scale(cr, static_cast<double>(settings.width) / intro::kWidth,
                    static_cast<double>(settings.height) / intro::kHeight);
        // The liveliest part of the intro: the title and the hopping characters.
        intro::paintFrame(cr, 1.5 + static_cast<double>(i) / settings.fps);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "colours") != 0 && std::strcmp(argv[1], "picture") != 0)) {
        std::fprintf(stderr, "usage: %s colours|picture OUTPUT.mp4\n", kTool);
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const std::string path = argv[2];
    const std::string temp = path + ".tmp.mp4";
    const bool ok = (std::strcmp(argv[1], "colours") == 0 ? writeColours(temp) : writePicture(temp)) &&
                    std::rename(temp.c_str(), path.c_str()) == 0;
    cairo_debug_reset_static_data();
    FcFini();
    if (!ok) {
        std::remove(temp.c_str());
        movie::fail(kTool, "cannot write the test video");
        return 1;
    }
    return 0;
}
