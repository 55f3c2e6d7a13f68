// make-intro-video: paints the intro's frames with Cairo, gives them the
// intro jingle, and encodes both into an MP4 file (H.264 and AAC through
// FFmpeg's libraries) with fixed settings, so every run writes the same bytes.
//   make-intro-video OUTPUT.mp4
#include <cairo.h>
#include <fontconfig/fontconfig.h>
extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <string>

#include "sounds/Music.h"
#include "video/IntroPainter.h"
#include "video/MovieWriter.h"

namespace {

bool writeVideo(const std::string& path) {
    movie::Settings settings;
    settings.width = intro::kWidth;
    settings.height = intro::kHeight;
    settings.fps = intro::kFps;
    settings.sampleRate = synth::kRate;
    movie::MovieWriter writer;
    if (!writer.open(path, settings)) return false;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, intro::kWidth, intro::kHeight);
    cairo_t* cr = cairo_create(surface);
    bool ok = true;
    const int count = static_cast<int>(intro::kSeconds * intro::kFps);
    for (int i = 0; ok && i < count; ++i) {
        intro::paintFrame(cr, static_cast<double>(i) / intro::kFps);
        cairo_surface_flush(surface);
        ok = writer.addPicture(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok && writer.addSound(synth::introJingle(intro::kSeconds)) && writer.finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-intro-video OUTPUT.mp4\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const std::string path = argv[1];
    const std::string temp = path + ".tmp.mp4";
    const bool ok = writeVideo(temp) && std::rename(temp.c_str(), path.c_str()) == 0;
    // Cairo's and fontconfig's caches go before exit, so leak checks see none.
    cairo_debug_reset_static_data();
    FcFini();
    if (!ok) {
        std::remove(temp.c_str());
        movie::fail("make-intro-video", "cannot write the intro video");
        return 1;
    }
    return 0;
}
