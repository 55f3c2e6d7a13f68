/*
 * Draws the pictures of the playing board and its surroundings with cairo and gathers them into
 * named sheets. Helper functions each paint one picture on a canvas of their own, and the public
 * functions at the end call them and add the results under fixed frame names. The ground tiles
 * share one cell size and one grass strip width, so that strips, corners and plain cells meet
 * without gaps. Random details come from fixed seeds, given per picture.
 */
#include "BoardArt.h"

#include <cmath>
#include <cstdio>

#include "Creature.h"
#include "Ui.h"

namespace art {

Colour sandLight() { return rgb(248, 231, 186); }
Colour sandDark() { return rgb(239, 215, 162); }
Colour grass() { return rgb(128, 196, 84); }

namespace {

constexpr int kCell = 125;
// Width of the grass along a cell's side. The corner pieces use it as their radius, so the two
// must change together.
constexpr double kStrip = 17;

Colour grassEdge() { return rgb(82, 146, 58); }
Colour grassLight() { return rgb(172, 226, 120); }

Picture sandTile(const Colour& c, uint32_t seed) {
    Canvas canvas(kCell, kCell);
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, kCell, kCell);
    fill(cr, c);
    Random rnd(seed);
    for (int i = 0; i < 26; ++i) {
        // Specks have a radius of at most 2 and stay 6 away from the border, so none is cut off
        // where two tiles meet.
        const double x = rnd.range(6, kCell - 6), y = rnd.range(6, kCell - 6);
        circle(cr, x, y, rnd.range(0.8, 2.0));
        fill(cr, rnd.uniform() < 0.5 ? darker(c, 0.12) : lighter(c, 0.4));
    }
    return canvas.picture();
}

Picture grassTile() {
    Canvas canvas(kCell, kCell);
    cairo_t* cr = canvas.cr();
    cairo_rectangle(cr, 0, 0, kCell, kCell);
    fill(cr, grass());
    Random rnd(1616);
    for (int i = 0; i < 9; ++i) {
        // A tuft reaches 5 to each side and 9 up from this point, so the margins keep it whole
        // inside the cell.
        const double x = rnd.range(14, kCell - 14), y = rnd.range(16, kCell - 10);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 5, y);
        cairo_line_to(cr, x - 3, y - 7);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y - 9);
        cairo_move_to(cr, x + 5, y);
        cairo_line_to(cr, x + 3, y - 7);
        stroke(cr, rnd.uniform() < 0.5 ? grassEdge() : grassLight(), 2);
    }
    return canvas.picture();
}

// A rectangle with its own radius at each corner (top-left, top-right,
// bottom-right, bottom-left).
void cornerRect(cairo_t* cr, double x0, double y0, double x1, double y1, const double r[4]) {
    // Starts a new piece without dropping the path so far, which lets edgeTile combine this shape
    // with the cell's rectangle.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x0 + r[0], y0);
    cairo_line_to(cr, x1 - r[1], y0);
    // A radius of 0 leaves a plain right angle. Otherwise the arc carries on from the line before
    // it, as the outline runs clockwise from the top left.
    if (r[1] > 0) cairo_arc(cr, x1 - r[1], y0 + r[1], r[1], -M_PI / 2, 0);
    cairo_line_to(cr, x1, y1 - r[2]);
    if (r[2] > 0) cairo_arc(cr, x1 - r[2], y1 - r[2], r[2], 0, M_PI / 2);
    cairo_line_to(cr, x0 + r[3], y1);
    if (r[3] > 0) cairo_arc(cr, x0 + r[3], y1 - r[3], r[3], M_PI / 2, M_PI);
    cairo_line_to(cr, x0, y0 + r[0]);
    if (r[0] > 0) cairo_arc(cr, x0 + r[0], y0 + r[0], r[0], M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// Grass along the sides of an open cell: bit 3 top, 2 bottom, 1 left, 0 right.
Picture edgeTile(int mask) {
    Canvas canvas(kCell, kCell);
    cairo_t* cr = canvas.cr();
    const bool top = mask & 8, bottom = mask & 4, left = mask & 2, right = mask & 1;
    // The sand that stays open; sides without grass reach past the cell.
    const double x0 = left ? kStrip : -20, x1 = right ? kCell - kStrip : kCell + 20;
    // Mask 9, top and right, gives an open area from (-20, 17) to (108, 145).
    const double y0 = top ? kStrip : -20, y1 = bottom ? kCell - kStrip : kCell + 20;
    const double rr = 16;
    // A corner is rounded only where two grassy sides meet; for mask 9 that is the top right
    // alone.
    const double radii[4] = {top && left ? rr : 0, top && right ? rr : 0, bottom && right ? rr : 0,
                             bottom && left ? rr : 0};
    // Under the even-odd rule the part covered by both shapes stays unpainted, so the green fills
    // only the strips between the open area and the cell's border. What sticks out past the cell
    // is off the canvas.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, kCell, kCell);
    cornerRect(cr, x0, y0, x1, y1, radii);
    fill(cr, grass());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Open sides lie 20 outside the cell, so their share of the outlines falls away and lines
    // appear only along the grass.
    Saved s(cr);
    cairo_rectangle(cr, 0, 0, kCell, kCell);
    cairo_clip(cr);
    // The light line runs 2.5 out from the open area, on the grass. The dark one is drawn later,
    // right on the border, and covers the light one where they touch.
    cornerRect(cr, x0 - 2.5, y0 - 2.5, x1 + 2.5, y1 + 2.5, radii);
    stroke(cr, grassLight(), 2.5);
    cornerRect(cr, x0, y0, x1, y1, radii);
    stroke(cr, grassEdge(), 3);
    return canvas.picture();
}

// A grass corner toward a closed diagonal neighbour: 17 up-left, 18
// down-left, 19 up-right, 20 down-right.
Picture cornerTile(int which) {
    Canvas canvas(kCell, kCell);
    cairo_t* cr = canvas.cr();
    const bool up = which == 17 || which == 19, leftSide = which == 17 || which == 18;
    // The circle's centre is a corner of the cell, so just a quarter of it shows. Number 18 gives
    // (0, 125), the lower left.
    const double cx = leftSide ? 0 : kCell, cy = up ? 0 : kCell;
    // The quarter circle stays inside the strips' band, so a strip drawn over
    // it on either side hides it whole.
    const double r = kStrip;
    circle(cr, cx, cy, r);
    fill(cr, grass());
    // With a radius of 17 the dark line covers 14 to 17 and the light one 11.5 to 13.5, so both
    // stay within the band of a strip.
    circle(cr, cx, cy, r - 1.5);
    stroke(cr, grassEdge(), 3);
    circle(cr, cx, cy, r - 4.5);
    stroke(cr, grassLight(), 2);
    return canvas.picture();
}

Picture forbidSign() {
    Canvas canvas(72, 72);
    cairo_t* cr = canvas.cr();
    circle(cr, 36, 36, 30);
    // The half-clear white lets the cell show through. The last argument keeps the circle for the
    // ring drawn next.
    fill(cr, rgb(255, 255, 255, 0.55), true);
    stroke(cr, rgb(226, 60, 60, 0.95), 7);
    cairo_new_path(cr);
    // The ends lie about 28 from the centre, inside the ring's band of 26.5 to 33.5, so the bar
    // joins the ring without sticking out.
    cairo_move_to(cr, 16, 16);
    cairo_line_to(cr, 56, 56);
    stroke(cr, rgb(226, 60, 60, 0.95), 7);
    return canvas.picture();
}

// Paw prints walking left; `grow` and `alpha` animate them.
Picture footprint(double grow, double alpha) {
    Canvas canvas(84, 84);
    cairo_t* cr = canvas.cr();
    const Colour ink = rgb(150, 108, 64, 0.8 * alpha);
    for (int i = 0; i < 2; ++i) {
        Saved s(cr);
        cairo_translate(cr, i ? 54 : 28, i ? 30 : 54);
        // Scaling comes after the move, so each paw grows about its own place and the two don't
        // drift apart.
        cairo_scale(cr, grow, grow);
        cairo_new_path(cr);
        ellipse(cr, 4, 0, 11, 9);
        for (int k = -1; k <= 1; ++k) {
            // Without a new piece for each toe, cairo would join the circles with straight lines.
            cairo_new_sub_path(cr);
            cairo_arc(cr, -10 - (k == 0 ? 3 : 0), k * 8, 4, 0, 2 * M_PI);
        }
        // Pad and toes are filled in one go, so the see-through ink does not get darker where they
        // overlap.
        fill(cr, ink);
    }
    return canvas.picture();
}

Picture scoreTile() {
    Canvas canvas(kCell, kCell);
    cairo_t* cr = canvas.cr();
    // The inset of 3 leaves room for the outer half of the border line.
    roundedRect(cr, 3, 3, kCell - 6, kCell - 6, 18);
    fillVertical(cr, 3, kCell - 3, rgb(255, 250, 232), rgb(250, 232, 196), true);
    stroke(cr, rgb(226, 184, 110), 3);
    cairo_new_path(cr);
    star(cr, kCell / 2.0, kCell / 2.0, 14, 6, 5);
    fill(cr, rgb(246, 214, 150, 0.7));
    return canvas.picture();
}

Picture trophyBanner() {
    Canvas canvas(560, 240);
    cairo_t* cr = canvas.cr();
    // Ribbon.
    cairo_new_path(cr);
    // The two ribbon tails mirror each other about x 280 and go into one path, so they are filled
    // and outlined together. They are painted first, because the front band has to cover their
    // inner ends.
    cairo_move_to(cr, 20, 150);
    cairo_line_to(cr, 100, 140);
    cairo_line_to(cr, 100, 210);
    cairo_line_to(cr, 20, 220);
    cairo_line_to(cr, 50, 185);
    cairo_close_path(cr);
    cairo_move_to(cr, 540, 150);
    cairo_line_to(cr, 460, 140);
    cairo_line_to(cr, 460, 210);
    cairo_line_to(cr, 540, 220);
    cairo_line_to(cr, 510, 185);
    cairo_close_path(cr);
    fill(cr, rgb(200, 60, 70), true);
    stroke(cr, rgb(130, 30, 40), 3);
    cairo_new_path(cr);
    // The band runs from 80 to 480 and so overlaps the tails, which end at 100 and 460.
    cairo_move_to(cr, 80, 130);
    cairo_curve_to(cr, 200, 110, 360, 110, 480, 130);
    cairo_line_to(cr, 480, 200);
    cairo_curve_to(cr, 360, 180, 200, 180, 80, 200);
    cairo_close_path(cr);
    fillVertical(cr, 110, 200, rgb(255, 110, 110), rgb(226, 70, 80), true);
    stroke(cr, rgb(140, 30, 40), 3);
    // Trophy cup.
    cairo_new_path(cr);
    cairo_move_to(cr, 230, 20);
    cairo_line_to(cr, 330, 20);
    cairo_curve_to(cr, 330, 80, 310, 110, 280, 115);
    cairo_curve_to(cr, 250, 110, 230, 80, 230, 20);
    cairo_close_path(cr);
    fillVertical(cr, 20, 115, rgb(255, 236, 120), rgb(240, 170, 20), true);
    stroke(cr, rgb(160, 100, 10), 3);
    for (int side = -1; side <= 1; side += 2) {
        circle(cr, 280 + side * 52, 48, 18);
        // A wide dark stroke with a narrower bright one on top leaves a dark rim 2 wide on both
        // sides of the handle.
        stroke(cr, rgb(160, 100, 10), 9);
        circle(cr, 280 + side * 52, 48, 18);
        stroke(cr, rgb(250, 210, 70), 5);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, 268, 112, 24, 16);
    fill(cr, rgb(230, 170, 30), true);
    stroke(cr, rgb(160, 100, 10), 2);
    cairo_new_path(cr);
    star(cr, 280, 58, 18, 8, 5);
    fill(cr, rgb(255, 255, 230));
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // The side factor sets the place and the tilt, so the stars at 140 and 420 lean in
        // opposite directions.
        star(cr, 280 + side * 140, 70, 30, 13, 5, side * 0.2);
        fill(cr, rgb(255, 214, 60), true);
        stroke(cr, rgb(190, 120, 20), 3);
    }
    sparkle(cr, 170, 30, 12, rgb(255, 240, 150));
    sparkle(cr, 400, 26, 10, rgb(255, 240, 150));
    return canvas.picture();
}

Picture touchGlow() {
    Canvas canvas(96, 96);
    glow(canvas.cr(), 48, 48, 46, rgb(255, 255, 240, 0.9));
    return canvas.picture();
}

Picture touchRing() {
    Canvas canvas(150, 150);
    cairo_t* cr = canvas.cr();
    circle(cr, 75, 75, 62);
    // The wide faint stroke makes a halo around the ring and keeps the path, so the thin bright
    // stroke follows the same circle. The halo's outer edge is at 69, inside the half width of 75.
    stroke(cr, rgb(255, 255, 255, 0.35), 14, true);
    stroke(cr, rgb(255, 255, 255, 0.95), 4);
    return canvas.picture();
}

// A soft beam of light, brightest along its axis, fading at both ends.
Picture beam(int w, int h, double angle, double width, uint32_t seed) {
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    Random rnd(seed);
    Saved s(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, angle);
    // Half the beam's length. For 220 by 420 at angle 0.5 it is about 228, which puts the tip
    // about 109 across and 200 along from the middle, just within the picture.
    const double len = std::hypot(w, h) * 0.48;
    for (int i = 0; i < 3; ++i) {
        // Three layers lie on top of each other, each with a smaller base width and a stronger
        // centre, so the light gathers towards the axis. The random factor varies the widths from
        // beam to beam.
        const double bw = width * (1.0 - 0.28 * i) * rnd.range(0.8, 1.1);
        cairo_pattern_t* across = cairo_pattern_create_linear(-bw, 0, bw, 0);
        cairo_pattern_add_color_stop_rgba(across, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(across, 0.5, 1, 1, 0.95, 0.22 + 0.1 * i);
        cairo_pattern_add_color_stop_rgba(across, 1, 1, 1, 1, 0);
        // Used as a mask, so only its alpha counts: the beam fades in over the first 35 percent of
        // its length and out over the last 35.
        cairo_pattern_t* along = cairo_pattern_create_linear(0, -len, 0, len);
        cairo_pattern_add_color_stop_rgba(along, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(along, 0.35, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(along, 0.65, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(along, 1, 0, 0, 0, 0);
        cairo_set_source(cr, across);
        cairo_mask(cr, along);
        // The context keeps its own hold on the source pattern, so both can be released here, once
        // in each round.
        cairo_pattern_destroy(across);
        cairo_pattern_destroy(along);
    }
    return canvas.picture();
}

// Television snow: grey blocks with faint scan lines.
Picture snow(int w, int h, uint32_t seed) {
    Picture p(w, h);
    Random rnd(seed);
    const int block = 3;
    // Rounded up so that a partial block at the right edge has a value too: a width of 1022 needs
    // 341 blocks.
    std::vector<uint8_t> row((w + block - 1) / block);
    for (int y = 0; y < h; y += block) {
        for (auto& v : row) {
            const uint32_t r = rnd.next();
            // Gives six greys from 40 to 240 in steps of 40.
            v = static_cast<uint8_t>(40 + (r % 6) * 40);
        }
        // One row of blocks in seven is lighter, which makes a scan line every 21 pixels.
        const int band = (y / block) % 7 == 0 ? 24 : 0;
        // The last row of blocks may be cut short: a height of 1363 leaves it a single pixel high.
        for (int yy = y; yy < std::min(h, y + block); ++yy) {
            uint32_t* out = p.row(yy);
            for (int x = 0; x < w; ++x) {
                // The brightest grey on a scan line would be 264 and spill into the next colour
                // channel, so it is held at 255.
                const int v = std::min(255, row[x / block] + band);
                out[x] = 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
            }
        }
    }
    return p;
}

Picture movesPanel() {
    Canvas canvas(300, 88);
    cairo_t* cr = canvas.cr();
    // The same shape set 4 lower and painted first shows under the panel as its shadow.
    roundedRect(cr, 6, 10, 288, 72, 36);
    fill(cr, rgb(120, 80, 40, 0.35));
    roundedRect(cr, 6, 6, 288, 72, 36);
    fillVertical(cr, 6, 78, rgb(255, 246, 222), rgb(244, 222, 180), true);
    stroke(cr, rgb(176, 124, 70), 4);
    // The recess is 228 by 46 and the bar's picture 224 by 42, which leaves 2 on each side when
    // the bar is centred in it.
    roundedRect(cr, 48, 20, 228, 46, 23);
    fill(cr, rgb(214, 184, 140), true);
    stroke(cr, rgb(176, 124, 70), 2);
    return canvas.picture();
}

Picture movesBar() {
    Canvas canvas(224, 42);
    cairo_t* cr = canvas.cr();
    roundedRect(cr, 2, 2, 220, 38, 19);
    fillVertical(cr, 2, 40, rgb(150, 226, 255), rgb(70, 170, 236), true);
    stroke(cr, rgb(50, 130, 200), 2);
    // A pale strip near the upper edge gives the bar its shine.
    roundedRect(cr, 12, 6, 200, 10, 5);
    fill(cr, rgb(255, 255, 255, 0.45));
    return canvas.picture();
}

}  // namespace

Sheet gridsSheet() {
    Sheet s("grids");
    s.add("grid_0_0.png", sandTile(sandLight(), 11), false);
    s.add("grid_0_1.png", sandTile(sandDark(), 12), false);
    // The number in the name is the mask itself, so grid_9.png has grass on top and on the right.
    // Mask 0 would have no grass and gets no tile.
    for (int mask = 1; mask <= 15; ++mask) s.add("grid_" + std::to_string(mask) + ".png", edgeTile(mask), false);
    s.add("grid_16.png", grassTile(), false);
    for (int which = 17; which <= 20; ++which) s.add("grid_" + std::to_string(which) + ".png", cornerTile(which), false);
    s.add("grid_forbid.png", forbidSign(), false);
    // The prints grow to full size over the first three frames, then hold it while they fade to
    // 0.2.
    const double grow[6] = {0.6, 0.9, 1.0, 1.0, 1.0, 1.0}, alpha[6] = {0.6, 1, 1, 0.75, 0.45, 0.2};
    for (int i = 0; i < 6; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "grid_footprint_%04d.png", i + 1);
        s.add(name, footprint(grow[i], alpha[i]), false);
    }
    return s;
}

Sheet scoreBoardSheet() {
    Sheet s("score_board");
    s.add("score_board_grid.png", scoreTile(), false);
    s.add("total_score.png", trophyBanner(), false);
    return s;
}

Sheet gameEffectSheet() {
    Sheet s("game_effect");
    s.add("touch_effect_0.png", touchGlow(), false);
    s.add("touch_effect_1.png", touchRing(), false);
    return s;
}

Sheet lightsSheet() {
    Sheet s("lights");
    // Size, angle and width of each beam. The row number also picks the seed, 70 to 75, so
    // inserting a row changes the beams after it.
    const struct {
        int w, h;
        double angle, width;
    } beams[6] = {{220, 420, 0.5, 60}, {180, 360, 0.55, 44}, {200, 380, 0.45, 70},
                  {160, 320, 0.6, 36}, {240, 440, 0.5, 80}, {180, 340, 0.4, 50}};
    for (int i = 0; i < 6; ++i)
        s.add("shine_" + std::to_string(i) + ".png", beam(beams[i].w, beams[i].h, beams[i].angle, beams[i].width, 70 + i),
              false);
    return s;
}

Sheet tvSheet() {
    Sheet s("tv");
    // Both pictures have the same size and scan lines but different seeds, so their blocks differ.
    s.add("snow_0.png", snow(1022, 1363, 401), false);
    s.add("snow_1.png", snow(1022, 1363, 402), false);
    return s;
}

Sheet gameSceneSheet() {
    Sheet s("game_scene");
    addButton(s, "btn_game_return", 124, 130, ButtonShape::Round, orange(), icons::arrowLeft());
    addButton(s, "btn_replay", 300, 122, ButtonShape::Pill, green(), icons::replay());
    addButton(s, "btn_game_move", 62, 66, ButtonShape::Round, blue(), icons::footprints());
    // The numbers run against the layering: arena_time_1 is the panel and arena_time_0 the bar
    // that fits into it.
    s.add("arena_time_1.png", movesPanel(), false);
    s.add("arena_time_0.png", movesBar(), false);
    return s;
}

}  // namespace art
