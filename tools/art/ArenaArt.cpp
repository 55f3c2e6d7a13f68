/*
 * Paints the arena and television artwork with Cairo and gathers it into six named sprite sheets.
 * Each helper in the unnamed namespace opens its own canvas, paints from back to front and returns
 * the finished picture; the sheet functions at the end choose sizes, variants and sprite names and
 * add the results. The helpers share no drawing state, only colours, the television's measures and
 * sizes that must agree, such as a page and the glass it covers. Within a helper the order of
 * calls matters, since later shapes cover the joints and edges of earlier ones. Cairo counts y
 * downward, so positions given with y upward are subtracted from the canvas height first.
 */
#include "ArenaArt.h"

#include <cmath>
#include <cstdio>

#include "Creature.h"
#include "Mascots.h"
#include "Ui.h"

namespace art {

namespace {

Colour light() { return rgb(246, 246, 246); }
Colour lightEdge() { return rgb(200, 200, 200); }
Colour woodTv() { return rgb(178, 112, 62); }

// Frames tinted by the card's rarity colours are drawn near white.
Picture band(int w, int h, bool top) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    if (top)
        roundedRect(cr, 3, 3, w - 6, h - 3 + 30, 30);
    else
        cairo_rectangle(cr, 3, 0, w - 6, h - 3);
    {
        Saved s(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        fill(cr, rgb(255, 255, 255), true);
        stroke(cr, lightEdge(), 4);
    }
    // The width is cut into nine equal cells with a dot in the middle of each: at 588 a cell is
    // about 65.3 wide, so the first dot sits near 32.7 and the last near 555.3.
    for (int i = 0; i < 9; ++i) {
        circle(cr, w * (i + 0.5) / 9, h / 2.0, 5);
        fill(cr, rgb(225, 225, 225));
    }
    return c.picture();
}

// Two rounded plates start at the top edge, the translucent one behind 6 longer than the one in
// front, so a strip of shadow shows below. At height 70 the front plate ends at 58 and the shadow
// at 64.
Picture cardBase(int w, int h) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    roundedRect(cr, 6, 0, w - 12, h - 6, 30);
    fill(cr, rgb(120, 80, 40, 0.35));
    roundedRect(cr, 3, 0, w - 6, h - 12, 30);
    fill(cr, rgb(214, 176, 126), true);
    stroke(cr, rgb(160, 110, 60), 4);
    return c.picture();
}

// Accepts rarities 1 to 5 only: the value less one indexes the colour table without a check, and
// the value itself is the number of stars. The sheet asks for 2 to 5.
Picture rarityBadge(int rarity) {
    Canvas c(200, 84);
    cairo_t* cr = c.cr();
    static const int colours[5][3] = {{216, 200, 177}, {118, 177, 226}, {164, 224, 77}, {241, 97, 120}, {254, 195, 0}};
    const int* k = colours[rarity - 1];
    const Colour col = rgb(k[0], k[1], k[2]);
    roundedRect(cr, 6, 10, 188, 64, 32);
    fillVertical(cr, 10, 74, lighter(col, 0.3), col, true);
    stroke(cr, darker(col, 0.45), 4);
    for (int i = 0; i < rarity; ++i) {
        // Centres the row on x = 100 with 34 between stars. Two stars land at 83 and 117; five run
        // from 32 to 168, which with a radius of 15 still fits the plate's 6 to 194.
        const double x = 100 + (i - (rarity - 1) / 2.0) * 34;
        cairo_new_path(cr);
        star(cr, x, 43, 15, 7, 5);
        fill(cr, rgb(255, 240, 120), true);
        stroke(cr, rgb(180, 110, 10), 2);
    }
    return c.picture();
}

Picture photoFrame() {
    Canvas c(206, 206);
    cairo_t* cr = c.cr();
    circle(cr, 103, 103, 96);
    // The inner arc runs against the outer circle, so Cairo's winding rule leaves the disc inside
    // radius 86 open and only a ring 10 wide is filled. Running it the same way would fill the
    // hole.
    cairo_arc_negative(cr, 103, 103, 86, 2 * M_PI, 0);
    fill(cr, rgb(255, 255, 255), true);
    stroke(cr, rgb(190, 150, 100), 4);
    return c.picture();
}

// The radius of 88 is 2 more than the opening in photoFrame, so with both sprites centred on one
// point the mask's edge falls under the ring and leaves no gap.
Picture photoMask() {
    Canvas c(180, 180);
    circle(c.cr(), 90, 90, 88);
    fill(c.cr(), rgb(255, 255, 255));
    return c.picture();
}

// The dial's stencil: the upper half of a ring whose centre is the middle
// of the frame's bottom edge, 68 points under the frame's middle.
Picture dialBox() {
    Canvas c(272, 136);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    // With y downward, the angles from pi to 2 pi pass over the top, which gives the upper half.
    // The second arc returns at radius 106, so closing the path leaves a band 28 thick.
    cairo_arc(cr, 136, 136, 134, M_PI, 2 * M_PI);
    cairo_arc_negative(cr, 136, 136, 106, 2 * M_PI, M_PI);
    cairo_close_path(cr);
    fill(cr, rgb(255, 255, 255));
    return c.picture();
}

// One third of the dial, centred on the frame's middle, pointing up.
Picture dialSector() {
    Canvas c(300, 300);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 150, 150);
    // A third of a turn either way from straight up makes 120 degrees, so three copies turned by
    // 120 degrees fill the dial. The 0.015 taken off each end leaves a gap of about 4.4 between
    // neighbours at the rim.
    cairo_arc(cr, 150, 150, 148, -M_PI / 2 - M_PI / 3 + 0.015, -M_PI / 2 + M_PI / 3 - 0.015);
    cairo_close_path(cr);
    // The gradient starts at radius 100, and everything nearer the centre keeps the first grey.
    // White peaks at 124, inside the 106 to 134 band that dialBox lets through when the two
    // centres coincide.
    cairo_pattern_t* p = cairo_pattern_create_radial(150, 150, 100, 150, 150, 148);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.86, 0.86, 0.86);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.9, 0.9);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context took its own reference when the pattern became its source; this drops the one
    // from creation, which would otherwise leak.
    cairo_pattern_destroy(p);
    return c.picture();
}

Picture championBadge(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double s = size / 90.0;
    // All coordinates below are for a 90 by 90 badge and are scaled to the size asked for. Line
    // widths scale too: at size 100 the rim of 4 becomes about 4.4.
    cairo_scale(cr, s, s);
    circle(cr, 45, 45, 40);
    fill(cr, rgb(255, 220, 90), true);
    stroke(cr, rgb(190, 120, 20), 4);
    cairo_new_path(cr);
    cairo_move_to(cr, 28, 24);
    cairo_line_to(cr, 62, 24);
    cairo_curve_to(cr, 62, 50, 54, 58, 45, 58);
    cairo_curve_to(cr, 36, 58, 28, 50, 28, 24);
    cairo_close_path(cr);
    fill(cr, rgb(255, 250, 210), true);
    stroke(cr, rgb(170, 100, 10), 2.5);
    cairo_new_path(cr);
    cairo_rectangle(cr, 38, 58, 14, 10);
    fill(cr, rgb(255, 250, 210), true);
    stroke(cr, rgb(170, 100, 10), 2);
    return c.picture();
}

Picture genderIcon(const std::string& gender) {
    Canvas c(48, 48);
    cairo_t* cr = c.cr();
    // The match is exact. Any other text, "nemale" and the empty string included, takes the grey
    // disc with a plain ring, so each name in the sheet gets a picture.
    const bool male = gender == "male", female = gender == "female";
    const Colour col = male ? rgb(80, 160, 240) : female ? rgb(250, 120, 170) : rgb(170, 170, 180);
    circle(cr, 24, 24, 21);
    fill(cr, col, true);
    stroke(cr, darker(col, 0.35), 2.5);
    cairo_new_path(cr);
    if (male) {
        cairo_arc(cr, 21, 27, 8, 0, 2 * M_PI);
        // Moving first starts a new subpath; without it Cairo would draw a line from the end of
        // the ring to the shaft. Ring, shaft and arrowhead then share the one white stroke at the
        // end.
        cairo_move_to(cr, 27, 21);
        cairo_line_to(cr, 35, 13);
        cairo_move_to(cr, 28, 13);
        cairo_line_to(cr, 35, 13);
        cairo_line_to(cr, 35, 20);
    } else if (female) {
        cairo_arc(cr, 24, 19, 8, 0, 2 * M_PI);
        cairo_move_to(cr, 24, 27);
        cairo_line_to(cr, 24, 38);
        cairo_move_to(cr, 19, 33);
        cairo_line_to(cr, 29, 33);
    } else {
        cairo_arc(cr, 24, 24, 7, 0, 2 * M_PI);
    }
    stroke(cr, rgb(255, 255, 255), 3.5);
    return c.picture();
}

// A plate for the star count: the number sits left of the middle. The
// count is drawn in white over it, so the plate is dark.
Picture starPlate(int w, int h) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    // A radius of half the plate's height turns the short sides into half circles: at 200 by 130
    // the plate is 122 high with a radius of 61.
    roundedRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2.0);
    fillVertical(cr, 4, h - 4, rgb(176, 122, 74), rgb(132, 86, 48), true);
    stroke(cr, rgb(96, 60, 30), 4);
    return c.picture();
}

Picture shareTitle() {
    Canvas c(540, 150);
    cairo_t* cr = c.cr();
    roundedRect(cr, 10, 30, 520, 100, 50);
    fillVertical(cr, 30, 130, rgb(130, 210, 255), rgb(70, 160, 235), true);
    stroke(cr, rgb(40, 110, 180), 4);
    text(cr, "MY CARD", 270, 80, 54, rgb(255, 255, 255), true, 4, rgb(40, 110, 180));
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        star(cr, 270 + side * 220, 40, 26, 12, 5, side * 0.2);
        fill(cr, rgb(255, 214, 60), true);
        stroke(cr, rgb(190, 120, 20), 3);
    }
    return c.picture();
}

// --- television ---

constexpr int kTvW = 760, kTvH = 700;

// Television coordinates have y upward; Cairo's go downward.
double ty(double y) { return kTvH - y; }

// Rectangles are given by their upper edge, so ty gets the higher y and the height runs down from
// there. The cabinet starts at ty(646) = 54 and, being 590 high, ends at 644, which is ty(56).
Picture television() {
    Canvas c(kTvW, kTvH);
    cairo_t* cr = c.cr();
    // Legs.
    for (int side = 0; side < 2; ++side) {
        const double x = side ? 650 : 110;
        cairo_new_path(cr);
        // The legs reach up to 60 while the cabinet's lower edge is at 56, so the cabinet, painted
        // afterwards, hides the joint.
        cairo_move_to(cr, x - 18, ty(60));
        cairo_line_to(cr, x + 18, ty(60));
        // The feet are half as wide as the tops and splay outward: the left one spans 62 to 80,
        // the right one 662 to 680. Both sides keep the same order of corners, so the outline does
        // not cross itself.
        cairo_line_to(cr, x + (side ? 30 : -30), ty(4));
        cairo_line_to(cr, x + (side ? 12 : -48), ty(4));
        cairo_close_path(cr);
        fill(cr, darker(woodTv(), 0.35));
    }
    // Cabinet.
    roundedRect(cr, 10, ty(646), 740, 590, 46);
    fillVertical(cr, ty(646), ty(56), lighter(woodTv(), 0.15), darker(woodTv(), 0.1), true);
    stroke(cr, darker(woodTv(), 0.5), 6);
    roundedRect(cr, 24, ty(632), 712, 562, 36);
    stroke(cr, lighter(woodTv(), 0.35), 3);
    // Screen well and glass.
    roundedRect(cr, 28, ty(566), 544, 474, 40);
    fill(cr, rgb(60, 44, 36));
    roundedRect(cr, 40, ty(554), 520, 450, 34);
    // The glass measures 520 by 450, the size of the page layers and the snow frames, and sits 12
    // inside the well on each side. A change here has to be matched in those sprites.
    fillRadial(cr, 300, ty(330), 300, rgb(90, 110, 110), rgb(40, 52, 56));
    // Side: speaker grill.
    for (int i = 0; i < 7; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, 600, ty(180 - i * 16));
        cairo_line_to(cr, 700, ty(180 - i * 16));
        stroke(cr, darker(woodTv(), 0.45), 5);
    }
    return c.picture();
}

Picture antenna() {
    Canvas c(300, 150);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 150, 130);
    cairo_line_to(cr, 40, 14);
    cairo_move_to(cr, 150, 130);
    cairo_line_to(cr, 262, 24);
    // The same path is stroked twice, wide and dark and then narrow and light, which leaves a dark
    // outline 2 wide along each rod. The first stroke has to keep the path for the second.
    stroke(cr, rgb(90, 90, 100), 7, true);
    stroke(cr, rgb(190, 190, 200), 3);
    // These repeat the outer ends of the two rods above and must move with them.
    const double tips[2][2] = {{40, 14}, {262, 24}};
    for (const auto& p : tips) {
        circle(cr, p[0], p[1], 9);
        fill(cr, rgb(240, 90, 80), true);
        stroke(cr, rgb(130, 40, 40), 2);
    }
    // The base comes last so that it covers the point at (150, 130) where the rods meet.
    cairo_new_path(cr);
    ellipse(cr, 150, 132, 46, 18);
    fillVertical(cr, 114, 150, rgb(120, 120, 130), rgb(70, 70, 80), true);
    stroke(cr, rgb(50, 50, 60), 3);
    return c.picture();
}

Picture sidePanel() {
    Canvas c(150, 400);
    cairo_t* cr = c.cr();
    roundedRect(cr, 6, 6, 138, 388, 26);
    fillVertical(cr, 6, 394, rgb(236, 214, 178), rgb(214, 186, 146), true);
    stroke(cr, darker(woodTv(), 0.3), 4);
    // Recess for the knob and for the "me" button.
    for (const double y : {118.0, 300.0}) {
        // Each recess has a radius of 60, which leaves a rim of 4 around the knob's disc of radius
        // 56.
        circle(cr, 75, y, 60);
        fill(cr, rgb(190, 160, 120), true);
        stroke(cr, darker(woodTv(), 0.2), 2);
    }
    return c.picture();
}

Picture screenPage(int w, int h, const Colour& top, const Colour& bottom) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    roundedRect(cr, 0, 0, w, h, 30);
    fillVertical(cr, 0, h, top, bottom);
    return c.picture();
}

Picture testCard(int w, int h) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    roundedRect(cr, 0, 0, w, h, 30);
    cairo_clip(cr);
    const int bars[7][3] = {{200, 200, 200}, {200, 200, 60}, {60, 200, 200}, {60, 200, 60},
                            {200, 60, 200}, {200, 60, 60},   {60, 60, 200}};
    for (int i = 0; i < 7; ++i) {
        // The bars' edges rarely fall on whole pixels (554 / 7 is about 79.1), so each is 1 wider
        // and runs under the next, which hides the seams. The clip cuts off what the last one has
        // too much.
        cairo_rectangle(cr, i * w / 7.0, 0, w / 7.0 + 1, h * 0.7);
        fill(cr, rgb(bars[i][0], bars[i][1], bars[i][2]));
    }
    cairo_rectangle(cr, 0, h * 0.7, w, h * 0.3);
    fill(cr, rgb(40, 40, 48));
    // A dark band where the status text goes.
    roundedRect(cr, w * 0.08, h * 0.4, w * 0.84, h * 0.2, 20);
    fill(cr, rgb(20, 20, 26, 0.75));
    return c.picture();
}

Picture noShow(int w, int h) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    roundedRect(cr, 0, 0, w, h, 30);
    fillVertical(cr, 0, h, rgb(60, 70, 140), rgb(120, 100, 170));
    // Moon and stars over a sleeping piece: nothing on tonight.
    circle(cr, w * 0.78, h * 0.2, 34);
    cairo_arc_negative(cr, w * 0.78 + 16, h * 0.2 - 10, 30, 2 * M_PI, 0);
    fill(cr, rgb(255, 240, 170));
    Random rnd(55);
    // The ranges keep the stars 20 away from the sides and in the upper 45 per cent of the page,
    // clear of the strip for the countdown.
    for (int i = 0; i < 14; ++i) sparkle(cr, rnd.range(20, w - 20), rnd.range(15, h * 0.45), rnd.range(3, 7), rgb(255, 255, 220));
    Pose p;
    p.eyes = 0;
    p.armLeft = p.armRight = -0.5;
    p.scale = 1.1;
    drawCreature(cr, 5, p, w * 0.5, h * 0.36);
    text(cr, "z", w * 0.62, h * 0.16, 30, rgb(255, 255, 255), true);
    text(cr, "z", w * 0.67, h * 0.08, 22, rgb(255, 255, 255), true);
    // A dark strip for the white countdown, centred on (239, 160) from the
    // bottom.
    roundedRect(cr, 239 - w * 0.42, h - 160 - 40, w * 0.84, 80, 24);
    // The 239 is half of the 478 width the sheet passes, so another width would put the strip off
    // centre. At height 430 it covers 230 to 310 from the top.
    fill(cr, rgb(30, 26, 60, 0.6), true);
    stroke(cr, rgb(255, 255, 255, 0.5), 3);
    return c.picture();
}

Picture connectScreen(int w, int h) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    roundedRect(cr, 0, 0, w, h, 30);
    fillVertical(cr, 0, h, rgb(255, 250, 236), rgb(250, 232, 196));
    Pose p;
    p.eyes = -1;
    p.armLeft = p.armRight = 0.9;
    p.scale = 0.8;
    drawCreature(cr, 11, p, w * 0.14, h * 0.32);
    // The pose is reused, so the second piece keeps the eyes, arms and scale set above and differs
    // by the wink alone.
    p.wink = 1;
    drawCreature(cr, 4, p, w * 0.86, h * 0.32);
    return c.picture();
}

Picture tvSnow(int w, int h, uint32_t seed) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    roundedRect(cr, 0, 0, w, h, 30);
    cairo_clip(cr);
    Random rnd(seed);
    for (int y = 0; y < h; y += 4) {
        for (int x = 0; x < w; x += 4) {
            // Picks one of six greys from 0.15 to 0.9 for each 4 by 4 cell. The sheet draws two
            // frames from different seeds, so the pattern changes between them.
            const double v = 0.15 + 0.15 * (rnd.next() % 6);
            cairo_rectangle(cr, x, y, 4, 4);
            fill(cr, Colour{v, v, v, 1});
        }
    }
    return c.picture();
}

// Kinds 0 to 2 are gold, silver and bronze cups numbered 1 to 3, 3 is the clover, 4 the medal and
// 5 the rosette on a wider canvas. Shapes are placed from the middle, cx, which is 75 or 97.
// Negative kinds must not be passed, as kind indexes the metal colours.
Picture trophy(int kind) {
    Canvas c(kind == 5 ? 194 : 150, 160);
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0;
    if (kind <= 2) {
        const Colour metal[3] = {rgb(255, 210, 60), rgb(210, 214, 224), rgb(222, 150, 90)};
        const Colour m = metal[kind];
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 44, 16);
        cairo_line_to(cr, cx + 44, 16);
        cairo_curve_to(cr, cx + 44, 74, cx + 26, 96, cx, 100);
        cairo_curve_to(cr, cx - 26, 96, cx - 44, 74, cx - 44, 16);
        cairo_close_path(cr);
        fillVertical(cr, 16, 100, lighter(m, 0.4), m, true);
        stroke(cr, darker(m, 0.45), 4);
        // Each handle is a ring stroked 8 wide in the dark tone and again 4 wide in the metal,
        // leaving an outline of 2 on both sides. The circle is built twice because the first
        // stroke uses up the path.
        for (int side = -1; side <= 1; side += 2) {
            circle(cr, cx + side * 48, 42, 15);
            stroke(cr, darker(m, 0.45), 8);
            circle(cr, cx + side * 48, 42, 15);
            stroke(cr, m, 4);
        }
        cairo_new_path(cr);
        cairo_rectangle(cr, cx - 10, 98, 20, 22);
        cairo_rectangle(cr, cx - 32, 120, 64, 22);
        fill(cr, m, true);
        stroke(cr, darker(m, 0.45), 3);
        text(cr, std::to_string(kind + 1), cx, 54, 38, rgb(255, 255, 255), true, 3, darker(m, 0.45));
    } else if (kind == 3) {  // lucky: a clover
        for (int i = 0; i < 4; ++i) {
            // The quarter turns start at 45 degrees, so the leaves sit on the diagonals, about 17
            // across and 17 up or down from (cx, 70).
            const double a = i * M_PI / 2 + M_PI / 4;
            cairo_new_path(cr);
            heart(cr, cx + 24 * std::cos(a), 70 + 24 * std::sin(a), 46);
            fill(cr, rgb(110, 200, 80), true);
            stroke(cr, rgb(50, 120, 40), 3);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, cx, 80);
        cairo_curve_to(cr, cx + 10, 110, cx + 20, 130, cx + 34, 148);
        stroke(cr, rgb(50, 120, 40), 6);
    } else if (kind == 4) {  // a medal
        // The ribbon goes first: its lower end at 70 disappears behind the disc, which begins at
        // 56.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 40, 4);
        cairo_line_to(cr, cx - 10, 70);
        cairo_line_to(cr, cx + 10, 70);
        cairo_line_to(cr, cx + 40, 4);
        cairo_close_path(cr);
        fill(cr, rgb(90, 150, 230), true);
        stroke(cr, rgb(40, 80, 150), 3);
        circle(cr, cx, 100, 44);
        fillVertical(cr, 56, 144, rgb(255, 236, 150), rgb(230, 170, 40), true);
        stroke(cr, rgb(170, 110, 10), 4);
        cairo_new_path(cr);
        star(cr, cx, 102, 26, 12, 5);
        fill(cr, rgb(255, 255, 230));
    } else {  // own page: a rosette with a plate for the rank
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            // Neighbouring petals are about 26 apart with a radius of 18, so they merge into one
            // scalloped edge. The disc of radius 54 then covers their inner parts and leaves 14
            // showing.
            circle(cr, cx + 50 * std::cos(a), 64 + 50 * std::sin(a), 18);
            fill(cr, rgb(255, 150, 80));
        }
        circle(cr, cx, 64, 54);
        fill(cr, rgb(255, 190, 90), true);
        stroke(cr, rgb(190, 100, 30), 4);
        Pose p;
        p.scale = 0.75;
        p.eyes = -1;
        drawCreature(cr, 11, p, cx, 100);
        roundedRect(cr, 6, 112, c.width() - 12, 44, 22);
        fill(cr, rgb(255, 255, 255), true);
        stroke(cr, rgb(190, 100, 30), 4);
    }
    return c.picture();
}

Picture anonymous() {
    Canvas c(176, 176);
    cairo_t* cr = c.cr();
    circle(cr, 88, 88, 86);
    fill(cr, rgb(210, 214, 222));
    circle(cr, 88, 70, 30);
    fill(cr, rgb(160, 166, 180));
    cairo_new_path(cr);
    cairo_move_to(cr, 34, 150);
    cairo_curve_to(cr, 40, 95, 136, 95, 142, 150);
    cairo_close_path(cr);
    fill(cr, rgb(160, 166, 180));
    text(cr, "?", 88, 68, 34, rgb(255, 255, 255), true);
    return c.picture();
}

// The knob: numbers go on a circle of radius 44 round (58, 76), y upward.
Picture knob(bool pressed) {
    Canvas c(116, 152);
    cairo_t* cr = c.cr();
    // Turns the upward 76 into Cairo's downward y. The numbers' circle of radius 44 runs over the
    // dark ring between the cap, 26, and the rim, 56; pressing changes only that ring's colours,
    // so the numbers need not move.
    const double cy = 152 - 76;
    circle(cr, 58, cy + 3, 56);
    fill(cr, rgb(80, 60, 40, 0.4));
    circle(cr, 58, cy, 56);
    // Dark, for the white number of the channel shown and the green others.
    fillRadial(cr, 50, cy - 10, 70, pressed ? rgb(70, 62, 56) : rgb(92, 82, 74),
               pressed ? rgb(40, 34, 30) : rgb(56, 48, 42), true);
    stroke(cr, rgb(150, 130, 100), 4);
    circle(cr, 58, cy, 26);
    fillRadial(cr, 52, cy - 6, 30, rgb(200, 200, 206), rgb(130, 130, 140), true);
    stroke(cr, rgb(90, 90, 100), 3);
    return c.picture();
}

Picture knobPointer() {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    // The base of the pointer lies on y = 32 and the hub is centred at (32, 32), the middle of the
    // canvas, so turning the sprite about its centre keeps the hub in place.
    triangle(cr, 32, 2, 40, 32, 24, 32);
    fill(cr, rgb(240, 80, 70), true);
    stroke(cr, rgb(130, 30, 30), 2);
    circle(cr, 32, 32, 9);
    fill(cr, rgb(240, 80, 70), true);
    stroke(cr, rgb(130, 30, 30), 2);
    return c.picture();
}

// The countdown sign over the television: tip at (128, 90), time at
// (128, 50), y upward.
Picture countdownSign() {
    Canvas c(256, 150);
    cairo_t* cr = c.cr();
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // The posts rise from the canvas's bottom edge to 120, and the board, painted next,
        // reaches down to 132 and covers their upper 12.
        cairo_move_to(cr, 128 + side * 70, 150);
        cairo_line_to(cr, 128 + side * 70, 120);
        stroke(cr, rgb(110, 80, 50), 6);
    }
    roundedRect(cr, 6, 8, 244, 124, 22);
    fillVertical(cr, 8, 132, rgb(255, 246, 220), rgb(246, 222, 176), true);
    stroke(cr, rgb(176, 124, 70), 5);
    // The time is white: a dark strip under it.
    roundedRect(cr, 16, 78, 224, 46, 18);
    // The strip covers 78 to 124 from the top, so its middle, 101, meets the time's position: 50
    // from the bottom is 100 from the top.
    fill(cr, rgb(96, 62, 36));
    return c.picture();
}

// --- arena screen ---

Picture dataButton(bool pressed) {
    Canvas c(150, 196);
    cairo_t* cr = c.cr();
    // Pressing moves the face, the photo disc and the tab down together by 4 while the dark base
    // stays, so the edge visible below the face shrinks from 6 to 2.
    const double sink = pressed ? 4 : 0;
    roundedRect(cr, 6, 10, 138, 180, 28);
    fill(cr, rgb(60, 110, 170));
    roundedRect(cr, 6, 4 + sink, 138, 180, 28);
    fillVertical(cr, 4, 184, pressed ? rgb(110, 180, 235) : rgb(140, 205, 255), rgb(70, 150, 225), true);
    stroke(cr, rgb(40, 90, 150), 4);
    // The photo sits at (75, 96) from the bottom-left.
    circle(cr, 75, 196 - 96 + sink, 70);
    fill(cr, rgb(255, 255, 255), true);
    stroke(cr, rgb(40, 90, 150), 3);
    // The photo disc reaches down to 170 and the tab starts at 160, so the tab has to be painted
    // after it to lie on top.
    roundedRect(cr, 30, 160 + sink, 90, 22, 11);
    fill(cr, rgb(255, 214, 60), true);
    stroke(cr, rgb(170, 110, 20), 2);
    cairo_new_path(cr);
    star(cr, 75, 171 + sink, 8, 4, 5);
    fill(cr, rgb(255, 255, 255));
    return c.picture();
}

Picture bed() {
    Canvas c(320, 170);
    cairo_t* cr = c.cr();
    groundShadow(cr, 160, 150, 150, 0.25);
    // Frame and headboard.
    roundedRect(cr, 8, 20, 70, 130, 20);
    fill(cr, rgb(170, 110, 60), true);
    stroke(cr, rgb(110, 70, 40), 4);
    roundedRect(cr, 20, 70, 290, 60, 14);
    fill(cr, rgb(190, 130, 74), true);
    stroke(cr, rgb(110, 70, 40), 4);
    for (int x : {30, 290}) {
        cairo_rectangle(cr, x - 6, 126, 12, 26);
        fill(cr, rgb(110, 70, 40));
    }
    // Mattress and pillow.
    roundedRect(cr, 40, 56, 266, 30, 14);
    // The mattress spans 56 to 86 and the rail starts at 70, so it must follow the rail to cover
    // that upper part. The pillow in turn lies over the mattress.
    fill(cr, rgb(255, 255, 255), true);
    stroke(cr, rgb(200, 200, 210), 3);
    cairo_new_path(cr);
    ellipse(cr, 100, 50, 44, 18);
    fill(cr, rgb(255, 250, 240), true);
    stroke(cr, rgb(200, 190, 180), 3);
    return c.picture();
}

// One frame of the sleeper: a piece under a blanket; breath rises and falls
// and the letters of the snore float up.
Picture snoring(int i) {
    Canvas c(320, 240);
    cairo_t* cr = c.cr();
    // Ten frames make one whole cycle: frame 10 would equal frame 0, so the last frame leads back
    // to the first without a jump.
    const double t = i / 10.0;
    const double breath = std::sin(2 * M_PI * t);
    Pose p;
    p.eyes = 0;
    // The mouth opens only in the half of the cycle where breath is positive, up to about 0.78 in
    // frames 2 and 3, and stays at 0.4 in the other half.
    p.mouth = 0.4 + 0.4 * std::max(0.0, breath);
    p.scale = 0.9;
    p.lean = -1.2;
    p.sx = 1 + 0.03 * breath;
    drawCreature(cr, 5, p, 150, 150);
    // Blanket.
    cairo_new_path(cr);
    // The blanket's upper edge follows the breath while its lower corners stay at 190. A larger
    // breath gives a smaller y, which is higher up: the first control point goes from 130 to about
    // 115.
    cairo_move_to(cr, 110, 150 - 14 * (1 + 0.15 * breath));
    cairo_curve_to(cr, 170, 130 - 16 * breath, 250, 136 - 10 * breath, 300, 150 - 10 * (1 + 0.1 * breath));
    cairo_line_to(cr, 300, 190);
    cairo_line_to(cr, 110, 190);
    cairo_close_path(cr);
    fill(cr, rgb(110, 170, 240), true);
    stroke(cr, rgb(50, 100, 170), 3);
    for (int k = 0; k < 5; ++k) {
        circle(cr, 140 + k * 34, 168, 5);
        fill(cr, rgb(255, 255, 255, 0.8));
    }
    // Z letters drifting up and fading.
    for (int k = 0; k < 3; ++k) {
        // The three letters are a third of a cycle apart, and fmod wraps each back to its start:
        // at t = 0.5 the last has 1.167, which becomes 0.167. As u grows a letter rises, swells
        // from 16 towards 30 and fades, so it is nearly invisible when it wraps.
        const double u = std::fmod(t + k / 3.0, 1.0);
        text(cr, "Z", 110 + 40 * u + k * 6, 90 - 70 * u, 16 + 14 * u, rgb(255, 255, 255, 1 - u), true, 2,
             rgb(80, 90, 140, 1 - u));
    }
    return c.picture();
}

}  // namespace

Sheet dataSceneSheet() {
    Sheet s("data_scene");
    // The card's three sections share the width of 588 so that their sides line up when stacked.
    s.add("arena_data_banner_section_2.png", cardBase(588, 70), false);
    s.add("arena_data_banner_section_1.png", band(588, 64, true), false);
    s.add("arena_data_banner_section_0.png", band(588, 80, false), false);
    s.add("arena_banner_banner_0.png", panel9(96, light(), lightEdge(), 5, 26), false);
    s.add("arena_banner_banner_2.png", panel9(96, rgb(255, 248, 230), rgb(186, 128, 74), 7, 30, rgb(0, 0, 0, 0.2)), false);
    // These file names carry the rarity itself, so they start at 2.
    for (int r = 2; r <= 5; ++r) s.add("arena_lv_" + std::to_string(r) + ".png", rarityBadge(r), false);
    s.add("arena_banner_photo_0.png", photoFrame(), false);
    s.add("arena_banner_photo_1.png", photoMask(), false);
    s.add("arena_banner_box.png", dialBox(), false);
    s.add("arena_banner_bar_1.png", dialSector(), false);
    s.add("arena_banner_weekchampion.png", championBadge(90), false);
    s.add("data_scene_banner_weekchampion.png", championBadge(100), false);
    for (const char* g : {"male", "female", "nemale", ""})
        s.add(std::string("arena_banner_gender_") + g + ".png", genderIcon(g), false);
    s.add("arena_banner_mark_0.png", starPlate(200, 130), false);
    s.add("data_scene_mark_0.png", starPlate(200, 110), false);
    {
        Canvas c(48, 48);
        cairo_new_path(c.cr());
        star(c.cr(), 24, 25, 22, 10, 5);
        fillVertical(c.cr(), 0, 48, rgb(255, 240, 120), rgb(255, 180, 20), true);
        stroke(c.cr(), rgb(190, 110, 10), 3);
        s.add("arena_banner_mark_1.png", c.picture(), false);
    }
    s.add("arena_data_share.png", shareTitle(), false);
    // Here the names count from 0 while the portraits count from 1:
    // "data_scene_banner_cuites_0.png" holds portrait 1.
    for (int r = 0; r < 5; ++r) s.add("data_scene_banner_cuites_" + std::to_string(r) + ".png", mascotPortrait(r + 1, 220));
    return s;
}

Sheet tvBannerSheet() {
    Sheet s("lb_tv_banner");
    s.add("arena_tv_television_0.png", television(), false);
    s.add("arena_tv_television_1.png", antenna(), false);
    s.add("arena_tv_television_2.png", sidePanel(), false);
    s.add("arena_tv_no_signal.png", testCard(554, 446), false);
    s.add("arena_banner_connect.png", connectScreen(520, 446), false);
    s.add("arena_tv_no_show.png", noShow(478, 430), false);
    s.add("arena_tv_snow_0.png", tvSnow(520, 450, 31), false);
    s.add("arena_tv_snow_1.png", tvSnow(520, 450, 32), false);
    return s;
}

Sheet tvPagesSheet() {
    Sheet s("lb_tv_banner_1");
    s.add("arena_tv_banner_0.png", screenPage(520, 450, rgb(255, 255, 255), rgb(236, 236, 236)), false);
    {
        // The second layer: a band of light rays over the top of the page.
        Canvas c(520, 450);
        cairo_t* cr = c.cr();
        roundedRect(cr, 0, 0, 520, 450, 30);
        cairo_clip(cr);
        for (int i = 0; i < 12; ++i) {
            // Twelve rays start every 15 degrees across the upper half turn and are 7.5 degrees
            // wide, so rays and gaps are equal.
            const double a0 = M_PI + i * M_PI / 12, a1 = a0 + M_PI / 24;
            cairo_new_path(cr);
            cairo_move_to(cr, 260, 300);
            // The radius of 420 exceeds the distance of about 397 from (260, 300) to the upper
            // corners, so the rays run past the page and the clip gives them its rounded outline.
            cairo_arc(cr, 260, 300, 420, a0, a1);
            cairo_close_path(cr);
            fill(cr, rgb(255, 255, 255, 0.55));
        }
        roundedRect(cr, 20, 300, 480, 130, 24);
        fill(cr, rgb(255, 255, 255, 0.85));
        s.add("arena_tv_banner_1.png", c.picture(), false);
    }
    for (int k = 0; k <= 5; ++k) s.add("arena_banner_trophy_" + std::to_string(k) + ".png", trophy(k), false);
    s.add("arena_tv_mark_0.png", starPlate(192, 78), false);
    s.add("arena_anonym.png", anonymous(), false);
    return s;
}

Sheet tvControlsSheet() {
    Sheet s("lb_tv_banner_2");
    s.add("btn_tv_change_0.png", knob(false), false);
    s.add("btn_tv_change_1.png", knob(true), false);
    s.add("btn_tv_change_2.png", knobPointer(), false);
    addButton(s, "btn_tv_me", 110, 116, ButtonShape::Round, blue(), icons::person());
    addButton(s, "btn_connect", 270, 96, ButtonShape::Pill, green(), icons::pair(icons::person(), icons::link()));
    s.add("arena_tv_show.png", countdownSign(), false);
    return s;
}

Sheet arenaSceneSheet() {
    Sheet s("arena_scene");
    s.add("btn_data_0.png", dataButton(false), false);
    s.add("btn_data_1.png", dataButton(true), false);
    addButton(s, "btn_start", 380, 150, ButtonShape::Pill, green(), icons::play());
    s.add("arena_banner_1.png", bed(), false);
    return s;
}

Sheet snoringSheet() {
    Sheet s("arena_bg_snoring");
    // The count must match the division by 10 in snoring, or the breathing would no longer close
    // its cycle.
    for (int i = 0; i < 10; ++i) {
        char name[40];
        // File numbers begin at 1 while frames begin at 0, so frame 9 becomes
        // "arena_bg_snoring_0010.png". That name has 25 characters and fits the buffer with its
        // terminator.
        std::snprintf(name, sizeof name, "arena_bg_snoring_%04d.png", i + 1);
        s.add(name, snoring(i));
    }
    return s;
}

}  // namespace art
