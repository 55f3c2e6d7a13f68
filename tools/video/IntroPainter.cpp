/*
 * Draws one picture of the intro from nothing but the time, keeping no state between calls, so
 * frames can be painted in any order. paintFrame() lays the parts over each other from back to
 * front, and the sky and sea cover the whole surface, so an earlier picture needs no clearing.
 * Movement comes from progress() and bounceOut(), which turn time into an eased 0 to 1, and from
 * sines and fmod() for what repeats. y grows downwards, as usual in cairo.
 */
#include "video/IntroPainter.h"

#include <algorithm>
#include <cmath>

namespace intro {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHorizon = 640;  // y of the sea's far edge
constexpr double kShore = 930;    // y where the sand begins

struct Rgb {
    double r, g, b;
};

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// 0 before `start`, 1 after `start + length`, smooth in between.
double progress(double time, double start, double length) {
    // A quarter of the way in, the result is 0.0625 * 2.5 = 0.156. The slope is 0 at both ends, so
    // movements start and stop gently.
    const double x = clamp01((time - start) / length);
    return x * x * (3 - 2 * x);
}

// Four parabolas that meet at 1: the first gets there at x = 0.36, then the value dips to 0.75,
// 0.9375 and 0.984 before it settles on 1. x must lie in 0 to 1, so callers clamp it.
double bounceOut(double x) {
    const double n = 7.5625, d = 2.75;
    if (x < 1 / d) return n * x * x;
    if (x < 2 / d) {
        x -= 1.5 / d;
        return n * x * x + 0.75;
    }
    if (x < 2.5 / d) {
        x -= 2.25 / d;
        return n * x * x + 0.9375;
    }
    x -= 2.625 / d;
    return n * x * x + 0.984375;
}

void setRgb(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void paintSky(cairo_t* cr, double time) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHorizon);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.36, 0.70, 0.96);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.86, 0.95, 1.00);
    cairo_set_source(cr, sky);
    // Reaches 20 px below the horizon, because the far wave dips up to 4 px under it and would
    // otherwise leave a gap.
    cairo_rectangle(cr, 0, 0, kWidth, kHorizon + 20);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);

    // The sun rises and its rays turn.
    const double sunY = 520 - 150 * progress(time, 0, 3.0);
    cairo_save(cr);
    // With the origin at the sun's centre, the rotation turns the rays about it.
    cairo_translate(cr, 470, sunY);
    cairo_rotate(cr, time * 0.25);
    cairo_set_source_rgba(cr, 1.0, 0.93, 0.55, 0.35);
    for (int i = 0; i < 12; ++i) {
        cairo_move_to(cr, 0, 0);
        cairo_arc(cr, 0, 0, 190, i * kPi / 6, i * kPi / 6 + kPi / 14);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_arc(cr, 470, sunY, 70, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 1.0, 0.84, 0.30);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgb(cr, 1.0, 0.70, 0.20);
    cairo_stroke(cr);

    // Two clouds drifting.
    for (int i = 0; i < 2; ++i) {
        // x wraps from 740 back to -100. The second cloud starts at 310 and moves 28 px/s, so it
        // is only at 478 after six seconds.
        const double x = std::fmod(80 + i * 330 + time * (18 + 10 * i), kWidth + 200) - 100;
        const double y = 160 + i * 120;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_arc(cr, x, y, 36, 0, 2 * kPi);
        cairo_arc(cr, x + 40, y - 18, 44, 0, 2 * kPi);
        cairo_arc(cr, x + 86, y, 34, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_rectangle(cr, x, y, 86, 34);
        cairo_fill(cr);
    }
}

// Fills from the wave line down to the bottom edge, so a band drawn later covers the lower part of
// those before it. A growing shift moves the crests left, a falling one right. The 8 px step
// divides kWidth, so the line ends exactly on the right edge.
void waveBand(cairo_t* cr, double top, double amplitude, double length, double shift, Rgb colour) {
    cairo_move_to(cr, 0, kHeight);
    for (int x = 0; x <= kWidth; x += 8) cairo_line_to(cr, x, top + amplitude * std::sin((x + shift) * 2 * kPi / length));
    cairo_line_to(cr, kWidth, kHeight);
    cairo_close_path(cr);
    setRgb(cr, colour);
    cairo_fill(cr);
}

void paintSea(cairo_t* cr, double time) {
    waveBand(cr, kHorizon, 4, 160, time * 20, {0.16, 0.55, 0.82});
    waveBand(cr, kHorizon + 80, 8, 220, -time * 35, {0.12, 0.47, 0.76});
    waveBand(cr, kHorizon + 170, 10, 260, time * 50, {0.10, 0.40, 0.70});
    // Sand, with the foam line washing up and back.
    const double wash = 12 * std::sin(time * 2.2);
    // Used twice, so the foam follows the sand's edge exactly. For the sand it continues from the
    // bottom corner; for the foam the path is empty, and its first point becomes the start of the
    // stroke.
    auto shoreLine = [&] {
        for (int x = 0; x <= kWidth; x += 8)
            cairo_line_to(cr, x, kShore + wash + 10 * std::sin((x + time * 30) * 2 * kPi / 300));
    };
    cairo_move_to(cr, 0, kHeight);
    shoreLine();
    cairo_line_to(cr, kWidth, kHeight);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.98, 0.88, 0.64);
    cairo_fill(cr);
    cairo_new_path(cr);
    shoreLine();
    cairo_set_line_width(cr, 10);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_stroke(cr);

    // Bubbles rise from the water.
    for (int i = 0; i < 9; ++i) {
        const double speed = 40 + 9 * i;
        // Climbs the 290 px from shore to horizon, then starts again; i * 57 spreads the bubbles
        // out. At 40 px/s the first one takes 7.25 s.
        const double y = kShore - std::fmod(time * speed + i * 57, kShore - kHorizon);
        const double x = 40 + i * 68 + 10 * std::sin(time * 3 + i);
        const double r = 6 + (i % 3) * 4;
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0.85, 0.95, 1.0, 0.55);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_stroke(cr);
    }
}

void outlinedText(cairo_t* cr, const char* text, double size, double centreX, double baseY, Rgb fill, Rgb edge) {
    cairo_select_font_face(cr, "Comfortaa", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    // Centres the ink rather than the pen position: width 200 and bearing 4 around 320 give x =
    // 216, and the ink runs from 220 to 420.
    const double x = centreX - ext.width / 2 - ext.x_bearing;
    // Shadow, outline, fill.
    cairo_move_to(cr, x + size * 0.04, baseY + size * 0.06);
    cairo_text_path(cr, text);
    cairo_set_source_rgba(cr, 0, 0.15, 0.35, 0.35);
    cairo_fill(cr);
    cairo_move_to(cr, x, baseY);
    cairo_text_path(cr, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The stroke straddles the outline and the fill then covers its inner half, so size 150 shows
    // an edge of 12 px, not 24.
    cairo_set_line_width(cr, size * 0.16);
    setRgb(cr, edge);
    cairo_stroke_preserve(cr);
    setRgb(cr, fill);
    cairo_fill(cr);
}

void paintTitle(cairo_t* cr, double time) {
    // The two words drop from above the picture to baselines 320 and 470, the second 0.4 s after
    // the first.
    const double first = bounceOut(clamp01((time - 0.4) / 1.0));
    const double second = bounceOut(clamp01((time - 0.8) / 1.0));
    if (time > 0.4) outlinedText(cr, "Quorvel", 118, kWidth / 2.0, -120 + 440 * first, {1, 1, 1}, {0.13, 0.35, 0.62});
    if (time > 0.8) outlinedText(cr, "Varn", 150, kWidth / 2.0, -120 + 590 * second, {1.0, 0.82, 0.26}, {0.62, 0.30, 0.10});
    const double tag = progress(time, 2.6, 0.6);
    if (tag > 0) {
        // The text goes into a layer that is faded as a whole; fading shadow, outline and fill one
        // by one would let them show through each other.
        cairo_push_group(cr);
        outlinedText(cr, "line up four - watch them grow", 30, kWidth / 2.0, 560, {1, 1, 1}, {0.13, 0.35, 0.62});
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, tag);
    }
}

// A round character of the given colour, squashed by `squash` (1 = round).
void character(cairo_t* cr, double x, double y, double radius, double squash, Rgb colour, double blink) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The origin is at the feet, so squashing keeps them on the ground. 0.85 makes the body 15%
    // lower and about 8% wider.
    cairo_scale(cr, 1 / std::sqrt(squash), squash);
    // Body with a darker rim and a light belly.
    cairo_arc(cr, 0, -radius, radius, 0, 2 * kPi);
    setRgb(cr, colour);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, radius * 0.1);
    setRgb(cr, {colour.r * 0.6, colour.g * 0.6, colour.b * 0.6});
    cairo_stroke(cr);
    cairo_arc(cr, 0, -radius * 0.7, radius * 0.55, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    // Eyes and a smile.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, side * radius * 0.35, -radius * 1.2);
        // A scale of 0 cannot be inverted and would put the cairo context into an error state,
        // hence the floor of 0.1.
        cairo_scale(cr, 1, std::max(0.1, 1 - blink));
        cairo_arc(cr, 0, 0, radius * 0.16, 0, 2 * kPi);
        // The path keeps its flattened shape after the restore.
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.15, 0.1, 0.1);
        cairo_fill(cr);
        cairo_arc(cr, side * radius * 0.35 + radius * 0.05, -radius * 1.25, radius * 0.05, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    // Angles run clockwise on screen, so this arc is the lower part of the circle.
    cairo_arc(cr, 0, -radius * 0.85, radius * 0.3, 0.15 * kPi, 0.85 * kPi);
    cairo_set_line_width(cr, radius * 0.08);
    cairo_set_source_rgb(cr, 0.15, 0.1, 0.1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The control points at the centre pull the four sides inwards, which makes a star whose points
// lie `size` from the middle.
void sparkle(cairo_t* cr, double x, double y, double size, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_move_to(cr, 0, -size);
    cairo_curve_to(cr, 0, 0, 0, 0, size, 0);
    cairo_curve_to(cr, 0, 0, 0, 0, 0, size);
    cairo_curve_to(cr, 0, 0, 0, 0, -size, 0);
    cairo_curve_to(cr, 0, 0, 0, 0, 0, -size);
    cairo_set_source_rgba(cr, 1, 1, 0.8, alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintCharacters(cairo_t* cr, double time) {
    const Rgb green = {0.45, 0.80, 0.35};
    const double groundY = 1060;
    const double mergeAt = 4.3;
    for (int i = 0; i < 4; ++i) {
        const double appear = 1.8 + i * 0.3;
        // The four stay 0.25 s past the merge, since their jump ends only at 4.45 s; the merged
        // character is painted over them meanwhile.
        if (time < appear || time > mergeAt + 0.25) continue;
        // Hop in from the side, then hop on the spot, then jump to the middle.
        const double homeX = 140 + i * 120;
        const double enter = progress(time, appear, 0.5);
        double x = homeX + (1 - enter) * (i < 2 ? -300 : 300);
        const double hopPhase = std::fmod((time - appear) * 2.4, 1.0);
        double y = groundY - 40 * std::sin(hopPhase * kPi);
        const double gather = progress(time, mergeAt - 0.35, 0.5);
        x += (kWidth / 2.0 - x) * gather;
        // Adds one arc to the hops: the sine is 0 before and after the jump and lifts by 120 px in
        // its middle.
        y -= 120 * std::sin(gather * kPi);
        const double squash = hopPhase < 0.1 ? 0.85 : 1.0;
        const double blink = std::fmod(time + i * 0.7, 2.3) < 0.12 ? 0.9 : 0;
        character(cr, x, y, 42, squash, green, blink);
    }
    if (time >= mergeAt) {
        // The merged character pops in bigger, in its next level's colour.
        const double grow = bounceOut(clamp01((time - mergeAt) / 0.6));
        const double blink = std::fmod(time, 1.7) < 0.1 ? 0.9 : 0;
        // grow starts at 0, and the + 1 keeps the radius above that; it ends at 76.
        character(cr, kWidth / 2.0, groundY, 75 * grow + 1, 1.0, {0.30, 0.62, 0.95}, blink);
        const double burst = clamp01((time - mergeAt) / 0.8);
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4 + 0.3;
            // The sparkles move out from 60 to 200 px while they fade, and are invisible from 5.1
            // s on.
            const double r = 60 + 140 * burst;
            sparkle(cr, kWidth / 2.0 + r * std::cos(a), groundY - 80 + r * std::sin(a), 16, 1 - burst);
        }
    }
}

}  // namespace

void paintFrame(cairo_t* cr, double time) {
    cairo_save(cr);
    paintSky(cr, time);
    paintSea(cr, time);
    paintCharacters(cr, time);
    paintTitle(cr, time);
    // Starts at 5.4 s and is fully white only at 6.0 s. It is painted last so that it covers the
    // title too.
    const double fade = progress(time, kSeconds - 0.6, 0.6);
    if (fade > 0) {
        cairo_set_source_rgba(cr, 1, 1, 1, fade);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

}  // namespace intro
