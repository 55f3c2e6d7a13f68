#pragma once
// Paints the frames of the intro: a beach under a rising sun, the title
// bouncing in, four little characters hopping together and merging into a
// bigger one, then a fade to white.
#include <cairo.h>

namespace intro {

constexpr int kWidth = 640;
constexpr int kHeight = 1136;
constexpr int kFps = 30;
constexpr double kSeconds = 6.0;

// Paints the picture at `time` seconds onto the whole surface.
void paintFrame(cairo_t* cr, double time);

}  // namespace intro
