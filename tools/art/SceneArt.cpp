/*
 * Paints the full-screen scenes, the confetti shapes, the title lettering and the corner mask with
 * cairo. A scene is built in layers whose helpers share one SeaLayout and one Palette, so sky,
 * water and sand meet along the same shoreAt curve. beach and openSea stack sand and water in
 * opposite orders, and what a layer paints past its edge is hidden by the next one. Layout heights
 * have y upward, and imgY turns them into cairo's downward y. Random details come from a seed
 * passed in, offset per layer, so a scene can be rebuilt.
 */
#include "SceneArt.h"

#include <array>
#include <cmath>
#include <vector>

#include "BoardArt.h"
#include "Creature.h"
#include "SceneLayout.h"

namespace art {

namespace {

double imgY(double gameY) { return kDesignH - gameY; }

struct Palette {
    Colour skyTop, skyLow, seaDeep, seaShallow, sand, wetSand;
};

Palette dayPalette() {
    return {rgb(120, 196, 250), rgb(214, 240, 255), rgb(40, 130, 205), rgb(110, 214, 226), sandLight(), rgb(226, 200, 150)};
}

Palette eveningPalette() {
    return {rgb(110, 90, 170), rgb(255, 190, 150), rgb(50, 80, 160), rgb(110, 160, 200), rgb(244, 218, 178), rgb(214, 180, 140)};
}

// Adds an open line to the current path, from 10 left of the page to 1030 on the right, so its
// ends stay out of sight. A positive offset moves it up the page. Callers clear the old path
// first, then close or stroke this one.
void shorePath(cairo_t* cr, const SeaLayout& sea, double offset) {
    cairo_move_to(cr, -10, imgY(shoreAt(sea, -10) + offset));
    for (int x = 0; x <= kDesignW + 10; x += 10) cairo_line_to(cr, x, imgY(shoreAt(sea, x) + offset));
}

void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    // Drawn whole, then faded once, so the overlapping puffs stay one colour.
    cairo_push_group(cr);
    circle(cr, x, y, 30 * s);
    // Without a new sub-path cairo would join one arc to the next with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 34 * s, y - 12 * s, 38 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 74 * s, y, 28 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    roundedRect(cr, x - 10 * s, y - 6 * s, 100 * s, 36 * s, 18 * s);
    fill(cr, rgb(255, 255, 255));
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

void starfish(cairo_t* cr, double x, double y, double s, double turn, const Colour& c) {
    cairo_new_path(cr);
    star(cr, x, y, 22 * s, 10 * s, 5, turn);
    // The true keeps the path after filling, so the stroke below can outline the same star.
    fill(cr, c, true);
    stroke(cr, darker(c, 0.3), 2.5);
    for (int i = 0; i < 5; ++i) {
        cairo_new_path(cr);
        const double a = turn - M_PI / 2 + i * 2 * M_PI / 5;
        cairo_arc(cr, x + 11 * s * std::cos(a), y + 11 * s * std::sin(a), 2 * s, 0, 2 * M_PI);
        fill(cr, lighter(c, 0.5));
    }
}

// Draws a fan around (0, 0), and the translate and rotate put it in place. Saved restores the
// matrix on return, so later shapes are not moved too.
void shellAt(cairo_t* cr, double x, double y, double s, double turn, const Colour& c) {
    Saved saved(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 12 * s);
    for (int i = 0; i <= 6; ++i) {
        // From pi to 2 pi the sine is zero or negative, so the seven points run over the top, from
        // (-16s, 0) through (0, -16s) to (16s, 0).
        const double a = M_PI + i * M_PI / 6;
        cairo_line_to(cr, 16 * s * std::cos(a), 16 * s * std::sin(a));
    }
    cairo_close_path(cr);
    fill(cr, c, true);
    stroke(cr, darker(c, 0.35), 2);
    for (int i = -2; i <= 2; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 11 * s);
        cairo_line_to(cr, i * 6 * s, -12 * s + std::abs(i) * 3 * s);
        stroke(cr, darker(c, 0.25), 1.5);
    }
}

void sky(cairo_t* cr, const SeaLayout& sea, const Palette& p, uint32_t seed, bool sun) {
    cairo_rectangle(cr, 0, 0, kDesignW, imgY(sea.horizon) + 2);
    fillVertical(cr, 0, imgY(sea.horizon), p.skyTop, p.skyLow);
    if (sun) glow(cr, kDesignW * 0.78, imgY(sea.horizon) - 150, 220, rgb(255, 250, 220, 0.8));
    Random rnd(seed);
    // Height of the sky strip. The floor of 80 below keeps the range that starts at 60 valid for a
    // thin strip: the credit horizon of 1240 leaves 123, and 123 - 60 = 63 becomes 80.
    const double band = kDesignH - sea.horizon;
    for (int i = 0; i < 5; ++i)
        cloud(cr, rnd.range(-40, kDesignW - 60), rnd.range(60, std::max(80.0, band - 60)), rnd.range(0.7, 1.4),
              rnd.range(0.6, 0.9));
}

void water(cairo_t* cr, const SeaLayout& sea, const Palette& p, uint32_t seed) {
    cairo_new_path(cr);
    if (sea.seaBelow) {
        shorePath(cr, sea, 0);
        cairo_line_to(cr, kDesignW + 10, kDesignH + 10);
        cairo_line_to(cr, -10, kDesignH + 10);
        cairo_close_path(cr);
        fillVertical(cr, imgY(sea.shoreRight + 10), kDesignH, p.seaShallow, p.seaDeep);
    } else {
        // Reaches 40 below the left shore, more than the wave's dip of 9, so no gap opens above
        // the sand drawn later. This relies on shoreLeft being the lower end, as in the layouts
        // with a sky.
        cairo_rectangle(cr, 0, imgY(sea.horizon), kDesignW, imgY(sea.shoreLeft) - imgY(sea.horizon) + 40);
        fillVertical(cr, imgY(sea.horizon), imgY(std::min(sea.shoreLeft, sea.shoreRight)), p.seaDeep, p.seaShallow);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, imgY(sea.horizon));
        cairo_line_to(cr, kDesignW, imgY(sea.horizon));
        stroke(cr, rgb(255, 255, 255, 0.5), 3);
    }
    // Light on the water: short pale strokes.
    Random rnd(seed);
    for (int i = 0; i < 70; ++i) {
        const double x = rnd.range(0, kDesignW);
        double y;
        if (sea.seaBelow)
            y = rnd.range(0, shoreAt(sea, x) - 20);
        else
            y = rnd.range(shoreAt(sea, x) + 30, sea.horizon - 10);
        // Dropped before the length is drawn, so a skipped glint uses fewer random numbers; moving
        // this check would change the glints after it.
        if (y < 5) continue;
        const double len = rnd.range(14, 40);
        cairo_new_path(cr);
        cairo_move_to(cr, x, imgY(y));
        cairo_line_to(cr, x + len, imgY(y));
        stroke(cr, rgb(255, 255, 255, rnd.range(0.2, 0.5)), 3);
    }
}

void sand(cairo_t* cr, const SeaLayout& sea, const Palette& p, uint32_t seed) {
    cairo_new_path(cr);
    shorePath(cr, sea, 0);
    // Closes the shape on the side away from the sea. These are image coordinates, so -10 lies
    // above the top of the page.
    if (sea.seaBelow) {
        cairo_line_to(cr, kDesignW + 10, -10);
        cairo_line_to(cr, -10, -10);
    } else {
        cairo_line_to(cr, kDesignW + 10, kDesignH + 10);
        cairo_line_to(cr, -10, kDesignH + 10);
    }
    cairo_close_path(cr);
    fill(cr, p.sand);
    // Wet band along the shore and the foam edge.
    const double dir = sea.seaBelow ? 1 : -1;
    cairo_new_path(cr);
    shorePath(cr, sea, 0);
    stroke(cr, p.wetSand, 44);
    cairo_new_path(cr);
    shorePath(cr, sea, -dir * 4);
    stroke(cr, rgb(255, 255, 255, 0.9), 8);
    Random rnd(seed);
    for (int i = 0; i < 900; ++i) {
        const double x = rnd.range(0, kDesignW);
        const double shore = shoreAt(sea, x);
        // Grains start 30 from the shore, clear of the 22 that the wet band takes on this side.
        const double y = sea.seaBelow ? rnd.range(shore + 30, kDesignH) : rnd.range(0, shore - 30);
        const double r = rnd.range(0.8, 2.4);
        circle(cr, x, imgY(y), r);
        fill(cr, rnd.uniform() < 0.6 ? darker(p.sand, 0.1) : lighter(p.sand, 0.5));
    }
}

// Shells and starfish scattered on the sand, kept off the rectangles given
// (game coordinates: x0, y0, x1, y1).
void decorate(cairo_t* cr, const SeaLayout& sea, uint32_t seed, int count, const std::vector<std::array<double, 4>>& keepOff) {
    Random rnd(seed);
    const Colour colours[4] = {rgb(255, 150, 120), rgb(250, 200, 140), rgb(240, 140, 170), rgb(255, 190, 90)};
    int placed = 0;
    // The cap of 30 tries per item ends the loop even if the rectangles cover nearly all the sand,
    // so fewer than count items may be placed. For 16 items it stops after 480 tries.
    for (int tries = 0; placed < count && tries < count * 30; ++tries) {
        const double x = rnd.range(30, kDesignW - 30);
        const double shore = shoreAt(sea, x);
        const double y = sea.seaBelow ? rnd.range(shore + 50, kDesignH - 30) : rnd.range(30, shore - 50);
        bool blocked = false;
        // Tests the centre alone, so a rectangle must include room for the shape itself, about 21
        // for a shell at scale 1.3.
        for (const auto& r : keepOff) blocked = blocked || (x > r[0] && x < r[2] && y > r[1] && y < r[3]);
        if (blocked) continue;
        const double s = rnd.range(0.8, 1.3), turn = rnd.range(-0.6, 0.6);
        const Colour c = colours[rnd.next() % 4];
        if (rnd.uniform() < 0.4)
            starfish(cr, x, imgY(y), s, turn, c);
        else
            shellAt(cr, x, imgY(y), s, turn, c);
        ++placed;
    }
}

void grassTufts(cairo_t* cr, double y0, double y1, uint32_t seed, int count) {
    Random rnd(seed);
    for (int i = 0; i < count; ++i) {
        const double x = rnd.range(0, kDesignW), y = imgY(rnd.range(y0, y1));
        for (int k = -2; k <= 2; ++k) {
            cairo_new_path(cr);
            cairo_move_to(cr, x + k * 4, y);
            cairo_curve_to(cr, x + k * 6, y - 14, x + k * 10, y - 22, x + k * 12, y - 30 + std::abs(k) * 6);
            // k % 2 is -1 for k = -1, which still counts as true, so both odd blades get the
            // lighter green.
            stroke(cr, k % 2 ? rgb(120, 180, 80) : rgb(96, 160, 66), 4);
        }
    }
}

// Sand goes first and water over it, so the water hides the sea half of the wet band. The seed
// offsets give sand, water, grass and shells separate streams, and the seed also shifts the dune
// line.
Picture beach(uint32_t seed, bool tutorial) {
    Canvas c(kDesignW, kDesignH);
    cairo_t* cr = c.cr();
    const Palette p = dayPalette();
    sand(cr, kGameSea, p, seed);
    water(cr, kGameSea, p, seed + 1);
    // Dunes with grass across the top.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    for (int x = 0; x <= kDesignW; x += 20) cairo_line_to(cr, x, 70 + 22 * std::sin(x * 0.012 + seed));
    cairo_line_to(cr, kDesignW, 0);
    cairo_close_path(cr);
    fill(cr, darker(p.sand, 0.06));
    grassTufts(cr, 1300, 1360, seed + 2, 16);
    // The board stands in the middle; keep its area and the top buttons clear.
    decorate(cr, kGameSea, seed + 3, 16, {{{110, 200, 910, 995}}, {{60, 1140, 330, 1300}}, {{650, 1150, 990, 1300}},
                                          {{120, 40, 300, 200}}});
    if (tutorial) {
        // A little flag on a post beside the board.
        cairo_new_path(cr);
        cairo_move_to(cr, 960, imgY(1000));
        cairo_line_to(cr, 960, imgY(1120));
        stroke(cr, rgb(150, 100, 60), 6);
        triangle(cr, 963, imgY(1120), 1010, imgY(1100), 963, imgY(1080));
        fill(cr, rgb(250, 90, 80), true);
        stroke(cr, rgb(150, 40, 40), 2);
    }
    return c.picture();
}

// Works from back to front: water covers the 2 pixels of sky below the horizon, and sand covers
// the lower part of the water's rectangle. Another order would leave these overlaps on view.
Picture openSea(const SeaLayout& sea, const Palette& p, uint32_t seed, bool sun) {
    Canvas c(kDesignW, kDesignH);
    cairo_t* cr = c.cr();
    sky(cr, sea, p, seed, sun);
    water(cr, sea, p, seed + 1);
    sand(cr, sea, p, seed + 2);
    decorate(cr, sea, seed + 3, 6, {});
    return c.picture();
}

}  // namespace

// Fixed seeds keep the scenes the same from run to run; a scene uses its seed up to seed + 3.
Picture gameBackground() { return beach(7, false); }
Picture tutorialBackground() { return beach(9, true); }
Picture menuBackground() { return openSea(kMenuSea, dayPalette(), 21, true); }
Picture creditBackground() { return openSea(kCreditSea, dayPalette(), 31, false); }
Picture arenaBackground() { return openSea(kArenaSea, eveningPalette(), 41, true); }
Picture loadingBackground() { return openSea(kLoadSea, dayPalette(), 51, true); }

// i must be 0 to 6, a row of the colour table, and i % 3 picks the shape: 0, 3 and 6 are strips, 1
// and 4 stars, 2 and 5 flakes. Stars and flakes also turn with i, so two of a kind differ.
Picture ribbon(int i) {
    static const int colours[7][3] = {{255, 90, 90},  {255, 200, 60}, {100, 200, 90}, {80, 170, 250},
                                      {190, 120, 240}, {255, 140, 200}, {255, 150, 60}};
    const Colour col = rgb(colours[i][0], colours[i][1], colours[i][2]);
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    switch (i % 3) {
        case 0: {  // a curled strip
            cairo_new_path(cr);
            cairo_move_to(cr, 10, 44);
            cairo_curve_to(cr, 20, 10, 34, 54, 44, 20);
            cairo_curve_to(cr, 48, 10, 54, 12, 56, 16);
            // The same curve is stroked 10 wide and then 6 wide on top, which leaves a dark rim of
            // 2 on both sides.
            stroke(cr, darker(col, 0.3), 10);
            cairo_new_path(cr);
            cairo_move_to(cr, 10, 44);
            cairo_curve_to(cr, 20, 10, 34, 54, 44, 20);
            cairo_curve_to(cr, 48, 10, 54, 12, 56, 16);
            stroke(cr, col, 6);
            break;
        }
        case 1: {  // a star
            cairo_new_path(cr);
            star(cr, 32, 33, 26, 11, 5, 0.2 * i);
            fill(cr, col, true);
            stroke(cr, darker(col, 0.3), 2.5);
            break;
        }
        default: {  // a square flake
            Saved s(cr);
            cairo_translate(cr, 32, 32);
            cairo_rotate(cr, 0.5 + i);
            roundedRect(cr, -16, -11, 32, 22, 4);
            fill(cr, col, true);
            stroke(cr, darker(col, 0.3), 2.5);
            break;
        }
    }
    return c.picture();
}

Picture titleWord(const std::string& word, double size, const Colour& top, const Colour& bottom) {
    // Measure first, then draw with room for the outline.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* pc = cairo_create(probe);
    cairo_select_font_face(pc, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(pc, size);
    cairo_text_extents_t e;
    cairo_text_extents(pc, word.c_str(), &e);
    cairo_destroy(pc);
    cairo_surface_destroy(probe);
    // An outline reaches half its width past the letters, at most 0.11 of the size here, so 0.2
    // leaves spare room: 38 for size 190. The extra 0.08 in the height is for the lowered shadow.
    const int pad = int(size * 0.2);
    Canvas c(int(e.width) + 2 * pad, int(e.height) + 2 * pad + int(size * 0.08));
    cairo_t* cr = c.cr();
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    // The bearings lead from the pen position to the top-left corner of the ink. Subtracting them
    // puts that corner at (pad, pad), where the gradient below starts.
    const double x = pad - e.x_bearing, y = pad - e.y_bearing;
    // Shadow, thick outline, fill with a gradient, shine.
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + size * 0.08);
    cairo_text_path(cr, word.c_str());
    stroke(cr, rgb(90, 50, 20, 0.6), size * 0.22, true);
    fill(cr, rgb(90, 50, 20, 0.6));
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, word.c_str());
    // Widest first: at size 190 the brown reaches 19 out and the white 9.5, so a brown ring stays
    // around the white one. The true keeps the path for the next call.
    stroke(cr, rgb(120, 60, 30), size * 0.2, true);
    stroke(cr, rgb(255, 255, 255), size * 0.1, true);
    fillVertical(cr, pad, pad + e.height, top, bottom);
    return c.picture();
}

Picture launchPicture() {
    // Made at the design size, the size it is shown at: its drawing is laid
    // out on a 1536 x 2048 page and scaled down to it.
    const int w = 1536, h = 2048;
    Canvas c(1022, 1363);
    cairo_t* cr = c.cr();
    // Opaque to its edges, like the background it stretches.
    c.coverWith(loadingBackground());
    // 1363 / 2048 is about 0.6655, so the 1536 wide page becomes 1022.25 and fills the canvas. The
    // background already has the design size and goes on before the scaling.
    cairo_scale(cr, 1363.0 / h, 1363.0 / h);
    const Picture q = titleWord("QUORVEL", 190, rgb(255, 236, 120), rgb(255, 150, 40));
    const Picture v = titleWord("VARN", 230, rgb(140, 230, 255), rgb(40, 150, 240));
    c.drawPicture(q, (w - q.width()) / 2.0, 330);
    c.drawPicture(v, (w - v.width()) / 2.0, 560);
    const int levels[5] = {2, 4, 10, 6, 11};
    for (int i = 0; i < 5; ++i) {
        Pose p;
        p.scale = i == 2 ? 3.2 : 2.5;
        p.eyes = i % 2 ? -1 : 1;
        p.armLeft = p.armRight = 0.8;
        p.mouth = 0.5;
        // Spreads the five evenly from about 215 to 1321; i = 2 stands at 768, the middle of the
        // page, and is the largest.
        const double x = w * (0.14 + 0.18 * i);
        groundShadow(cr, x, 1650, 110, 0.25);
        drawCreature(cr, levels[i], p, x, 1650);
    }
    return c.picture();
}

Picture cornerPicture() {
    Canvas c(467, 597);
    cairo_t* cr = c.cr();
    // A dark rounded corner at the top-left; the rest stays clear.
    const double r = 36;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, r, 0);
    // Runs from the top of the circle at (36, 0) to its left at (0, 36). cairo_arc would take the
    // other way round, three quarters of the circle, and the fill would no longer be just the
    // corner.
    cairo_arc_negative(cr, r, r, r, -M_PI / 2, M_PI);
    cairo_close_path(cr);
    fill(cr, rgb(0, 0, 0));
    return c.picture();
}

}  // namespace art
