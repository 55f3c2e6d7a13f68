#include "SkinArt.h"

#include <cmath>

#include "Creature.h"
#include "SceneArt.h"
#include "SceneLayout.h"
#include "Ui.h"

namespace art {

namespace {

Picture rays(int size, int count, double width, double alpha) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double r = size / 2.0;
    cairo_pattern_t* fade = cairo_pattern_create_radial(r, r, 0, r, r, r);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(fade, 0.6, 0, 0, 0, alpha * 0.5);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_push_group(cr);
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        cairo_new_path(cr);
        cairo_move_to(cr, r, r);
        cairo_arc(cr, r, r, r, a - width / 2, a + width / 2);
        cairo_close_path(cr);
        fill(cr, rgb(255, 250, 220));
    }
    cairo_pop_group_to_source(cr);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
    return c.picture();
}

// A strip of foam along a sea's shore, as wide as the screen; its middle
// row lies on the shore's mean height.
Picture foam(const SeaLayout& sea, double alpha, double width, double lift) {
    const double mean = (sea.shoreLeft + sea.shoreRight) / 2;
    const double span = std::fabs(sea.shoreRight - sea.shoreLeft) + 60;
    const int h = int(span + 2 * width);
    Canvas c(kDesignW, h);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    for (int x = 0; x <= kDesignW; x += 8) {
        const double y = h / 2.0 - (shoreAt(sea, x) - mean) - lift;
        x == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    stroke(cr, rgb(255, 255, 255, alpha * 0.5), width * 1.8, true);
    stroke(cr, rgb(255, 255, 255, alpha), width);
    Random rnd(static_cast<uint32_t>(mean * 10 + lift));
    for (int i = 0; i < 40; ++i) {
        const double x = rnd.range(0, kDesignW);
        const double y = h / 2.0 - (shoreAt(sea, x) - mean) - lift + rnd.range(-width, width);
        circle(cr, x, y, rnd.range(2, 5));
        fill(cr, rgb(255, 255, 255, alpha));
    }
    return c.picture();
}

Picture glint() {
    Canvas c(40, 40);
    sparkle(c.cr(), 20, 20, 14, rgb(255, 255, 240));
    return c.picture();
}

Picture deckChair() {
    Canvas c(210, 160);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 30, 150);
    cairo_line_to(cr, 150, 30);
    cairo_move_to(cr, 60, 150);
    cairo_line_to(cr, 190, 120);
    cairo_move_to(cr, 190, 150);
    cairo_line_to(cr, 120, 90);
    stroke(cr, rgb(160, 110, 60), 9, true);
    stroke(cr, rgb(210, 160, 100), 5);
    // Striped cloth from the top of the back down to the seat.
    for (int i = 0; i < 5; ++i) {
        const double t0 = i / 5.0, t1 = (i + 1) / 5.0;
        auto px = [](double t) { return 146 - t * 100; };
        auto py = [](double t) { return 36 + t * 90; };
        cairo_new_path(cr);
        cairo_move_to(cr, px(t0), py(t0));
        cairo_line_to(cr, px(t1), py(t1));
        cairo_line_to(cr, px(t1) + 40, py(t1) + 6);
        cairo_line_to(cr, px(t0) + 40, py(t0) + 6);
        cairo_close_path(cr);
        fill(cr, i % 2 ? rgb(255, 250, 240) : rgb(70, 170, 230));
    }
    return c.picture();
}

Picture beachBall() {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    const Colour parts[3] = {rgb(250, 80, 80), rgb(255, 220, 70), rgb(80, 170, 250)};
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, 32, 32);
        cairo_arc(cr, 32, 32, 28, i * M_PI / 3, (i + 1) * M_PI / 3);
        cairo_close_path(cr);
        fill(cr, i % 2 ? rgb(255, 255, 255) : parts[i / 2]);
    }
    circle(cr, 32, 32, 28);
    stroke(cr, rgb(120, 80, 80), 2.5);
    cairo_new_path(cr);
    ellipse(cr, 24, 20, 8, 5);
    fill(cr, rgb(255, 255, 255, 0.6));
    return c.picture();
}

Picture hull() {
    Canvas c(230, 90);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 6, 20);
    cairo_line_to(cr, 224, 20);
    cairo_curve_to(cr, 210, 70, 170, 84, 115, 84);
    cairo_curve_to(cr, 60, 84, 20, 70, 6, 20);
    cairo_close_path(cr);
    fillVertical(cr, 20, 84, rgb(240, 90, 70), rgb(190, 50, 50), true);
    stroke(cr, rgb(110, 30, 30), 4);
    cairo_new_path(cr);
    cairo_rectangle(cr, 6, 18, 218, 12);
    fill(cr, rgb(255, 250, 240), true);
    stroke(cr, rgb(110, 30, 30), 3);
    for (int i = 0; i < 3; ++i) {
        circle(cr, 70 + i * 45, 50, 8);
        fill(cr, rgb(255, 240, 200), true);
        stroke(cr, rgb(110, 30, 30), 2);
    }
    return c.picture();
}

Picture sail() {
    Canvas c(140, 170);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 20, 4);
    cairo_line_to(cr, 20, 166);
    stroke(cr, rgb(120, 80, 50), 6);
    cairo_new_path(cr);
    cairo_move_to(cr, 26, 10);
    cairo_curve_to(cr, 110, 60, 130, 120, 128, 160);
    cairo_line_to(cr, 26, 160);
    cairo_close_path(cr);
    fill(cr, rgb(255, 252, 240), true);
    stroke(cr, rgb(170, 150, 120), 3);
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 110);
    cairo_line_to(cr, 120, 110);
    stroke(cr, rgb(80, 170, 230), 10);
    return c.picture();
}

Picture flag() {
    Canvas c(50, 30);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 2, 2);
    cairo_curve_to(cr, 20, -2, 30, 8, 48, 4);
    cairo_line_to(cr, 48, 24);
    cairo_curve_to(cr, 30, 28, 20, 18, 2, 22);
    cairo_close_path(cr);
    fill(cr, rgb(255, 200, 50), true);
    stroke(cr, rgb(170, 110, 20), 2);
    return c.picture();
}

Picture trunk() {
    Canvas c(100, 320);
    cairo_t* cr = c.cr();
    for (int i = 0; i < 9; ++i) {
        const double t = i / 9.0;
        const double x = 60 - 30 * t * t, y = 300 - t * 290;
        cairo_new_path(cr);
        ellipse(cr, x, y, 22 - 8 * t, 20);
        fill(cr, i % 2 ? rgb(170, 120, 70) : rgb(150, 100, 56), true);
        stroke(cr, rgb(100, 66, 36), 2.5);
    }
    return c.picture();
}

// A palm frond growing to the right from its base at the left middle.
Picture frond() {
    Canvas c(200, 80);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 4, 40);
    cairo_curve_to(cr, 70, 0, 150, 4, 196, 40);
    cairo_curve_to(cr, 150, 44, 70, 60, 4, 40);
    cairo_close_path(cr);
    fill(cr, rgb(90, 180, 70), true);
    stroke(cr, rgb(50, 110, 40), 3);
    for (int i = 1; i < 9; ++i) {
        const double x = 4 + i * 21;
        cairo_new_path(cr);
        cairo_move_to(cr, x, 34 - 8 * std::sin(i / 9.0 * M_PI));
        cairo_line_to(cr, x + 14, 62 - 10 * std::sin(i / 9.0 * M_PI));
        stroke(cr, rgb(50, 110, 40), 2.5);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 6, 40);
    cairo_curve_to(cr, 70, 20, 150, 24, 194, 40);
    stroke(cr, rgb(180, 230, 110), 2.5);
    return c.picture();
}

Picture coconuts() {
    Canvas c(60, 44);
    cairo_t* cr = c.cr();
    const double at[3][2] = {{18, 18}, {40, 18}, {29, 30}};
    for (const auto& p : at) {
        circle(cr, p[0], p[1], 12);
        fillRadial(cr, p[0] - 3, p[1] - 4, 14, rgb(160, 110, 60), rgb(110, 70, 36), true);
        stroke(cr, rgb(70, 44, 24), 2);
    }
    return c.picture();
}

Picture fishBody(const Colour& c1) {
    Canvas c(130, 80);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    ellipse(cr, 62, 40, 58, 32);
    fillVertical(cr, 8, 72, lighter(c1, 0.3), c1, true);
    stroke(cr, darker(c1, 0.45), 3);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, 58 + i * 18, 40, 12, -0.9, 0.9);
        stroke(cr, withAlpha(darker(c1, 0.3), 0.6), 2);
    }
    circle(cr, 28, 34, 9);
    fill(cr, rgb(255, 255, 255), true);
    stroke(cr, darker(c1, 0.45), 2);
    circle(cr, 26, 34, 4.5);
    fill(cr, rgb(30, 30, 40));
    cairo_new_path(cr);
    cairo_arc(cr, 14, 48, 5, 0.2, 1.6);
    stroke(cr, darker(c1, 0.5), 2);
    return c.picture();
}

// A tail fin attached at its left middle.
Picture fishTail(const Colour& c1) {
    Canvas c(60, 70);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 4, 35);
    cairo_curve_to(cr, 30, 20, 44, 4, 56, 6);
    cairo_curve_to(cr, 46, 30, 46, 40, 56, 64);
    cairo_curve_to(cr, 44, 66, 30, 50, 4, 35);
    cairo_close_path(cr);
    fill(cr, lighter(c1, 0.15), true);
    stroke(cr, darker(c1, 0.45), 3);
    return c.picture();
}

Picture miniTv() {
    Canvas c(200, 170);
    cairo_t* cr = c.cr();
    roundedRect(cr, 6, 16, 188, 144, 28);
    fillVertical(cr, 16, 160, rgb(255, 190, 110), rgb(230, 140, 70), true);
    stroke(cr, rgb(140, 80, 40), 5);
    roundedRect(cr, 22, 32, 156, 112, 20);
    fillRadial(cr, 100, 88, 110, rgb(140, 220, 255), rgb(60, 150, 220), true);
    stroke(cr, rgb(140, 80, 40), 3);
    cairo_new_path(cr);
    cairo_move_to(cr, 80, 16);
    cairo_line_to(cr, 60, 2);
    cairo_move_to(cr, 120, 16);
    cairo_line_to(cr, 140, 2);
    stroke(cr, rgb(140, 80, 40), 5);
    return c.picture();
}

Picture playDisc() {
    Canvas c(90, 90);
    cairo_t* cr = c.cr();
    circle(cr, 45, 45, 40);
    fill(cr, rgb(255, 255, 255, 0.9), true);
    stroke(cr, rgb(60, 130, 200), 4);
    icons::play()(cr, 49, 45, 50, rgb(60, 130, 200));
    return c.picture();
}

Picture signboard() {
    Canvas c(390, 270);
    cairo_t* cr = c.cr();
    // Posts.
    for (int x : {110, 280}) {
        cairo_rectangle(cr, x - 10, 160, 20, 108);
        fill(cr, rgb(140, 90, 50), true);
        stroke(cr, rgb(90, 56, 30), 3);
    }
    roundedRect(cr, 10, 10, 370, 190, 40);
    fillVertical(cr, 10, 200, rgb(120, 210, 255), rgb(60, 150, 230), true);
    stroke(cr, rgb(30, 90, 160), 7);
    roundedRect(cr, 28, 28, 334, 154, 28);
    stroke(cr, rgb(255, 255, 255, 0.8), 4);
    // A little television and two pieces cheering.
    roundedRect(cr, 140, 52, 110, 86, 16);
    fill(cr, rgb(255, 200, 120), true);
    stroke(cr, rgb(140, 80, 40), 4);
    roundedRect(cr, 152, 64, 86, 62, 10);
    fill(cr, rgb(70, 160, 90));
    cairo_new_path(cr);
    star(cr, 195, 96, 22, 10, 5);
    fill(cr, rgb(255, 230, 80), true);
    stroke(cr, rgb(170, 110, 10), 2);
    Pose p;
    p.eyes = -1;
    p.armLeft = p.armRight = 1;
    p.mouth = 0.8;
    p.scale = 0.85;
    drawCreature(cr, 3, p, 82, 178);
    drawCreature(cr, 6, p, 310, 178);
    return c.picture();
}

Picture cup() {
    Canvas c(110, 120);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 20, 10);
    cairo_line_to(cr, 90, 10);
    cairo_curve_to(cr, 90, 60, 74, 78, 55, 80);
    cairo_curve_to(cr, 36, 78, 20, 60, 20, 10);
    cairo_close_path(cr);
    fillVertical(cr, 10, 80, rgb(255, 240, 130), rgb(245, 170, 20), true);
    stroke(cr, rgb(160, 100, 10), 4);
    for (int side = -1; side <= 1; side += 2) {
        circle(cr, 55 + side * 38, 30, 12);
        stroke(cr, rgb(160, 100, 10), 7);
        circle(cr, 55 + side * 38, 30, 12);
        stroke(cr, rgb(250, 210, 70), 3.5);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, 46, 78, 18, 16);
    cairo_rectangle(cr, 28, 94, 54, 18);
    fill(cr, rgb(240, 180, 40), true);
    stroke(cr, rgb(160, 100, 10), 3);
    return c.picture();
}

Picture bottle() {
    Canvas c(230, 130);
    cairo_t* cr = c.cr();
    Saved s(cr);
    cairo_translate(cr, 115, 70);
    cairo_rotate(cr, -0.25);
    roundedRect(cr, -90, -40, 140, 80, 34);
    cairo_new_sub_path(cr);
    roundedRect(cr, 44, -18, 50, 36, 10);
    fill(cr, rgb(170, 230, 210, 0.85), true);
    stroke(cr, rgb(70, 140, 120), 4);
    roundedRect(cr, 90, -14, 18, 28, 6);
    fill(cr, rgb(190, 130, 70), true);
    stroke(cr, rgb(110, 70, 36), 3);
    // The rolled letter inside.
    roundedRect(cr, -70, -20, 100, 40, 20);
    fill(cr, rgb(255, 246, 220), true);
    stroke(cr, rgb(200, 170, 120), 3);
    cairo_new_path(cr);
    cairo_move_to(cr, -40, -20);
    cairo_line_to(cr, -40, 20);
    stroke(cr, rgb(230, 80, 80), 5);
    cairo_new_path(cr);
    ellipse(cr, -50, -26, 26, 6);
    fill(cr, rgb(255, 255, 255, 0.6));
    return c.picture();
}

Picture gear(int size, int teeth, const Colour& col) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double r = size / 2.0, outer = r - 3, inner = r * 0.76;
    cairo_new_path(cr);
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = i * M_PI / teeth, a1 = (i + 1) * M_PI / teeth;
        const double rr = i % 2 == 0 ? outer : inner;
        cairo_arc(cr, r, r, rr, a0, a1);
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, r, r, r * 0.28, 2 * M_PI, 0);
    fillRadial(cr, r * 0.8, r * 0.8, r, lighter(col, 0.35), col, true);
    stroke(cr, darker(col, 0.45), 4);
    circle(cr, r, r, r * 0.5);
    stroke(cr, withAlpha(darker(col, 0.25), 0.6), 3);
    return c.picture();
}

// A life buoy: a red and white ring.
Picture buoy(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double m = size / 2.0, outer = m - 4, inner = m * 0.55;
    for (int i = 0; i < 8; ++i) {
        cairo_new_path(cr);
        cairo_arc(cr, m, m, outer, i * M_PI / 4, (i + 1) * M_PI / 4);
        cairo_arc_negative(cr, m, m, inner, (i + 1) * M_PI / 4, i * M_PI / 4);
        cairo_close_path(cr);
        fill(cr, i % 2 ? rgb(255, 252, 245) : rgb(236, 72, 64));
    }
    circle(cr, m, m, outer);
    stroke(cr, rgb(140, 40, 40), 4);
    circle(cr, m, m, inner);
    stroke(cr, rgb(140, 40, 40), 4);
    return c.picture();
}

Picture bell() {
    Canvas c(120, 130);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 60, 12);
    cairo_curve_to(cr, 24, 12, 24, 60, 20, 90);
    cairo_line_to(cr, 10, 104);
    cairo_line_to(cr, 110, 104);
    cairo_line_to(cr, 100, 90);
    cairo_curve_to(cr, 96, 60, 96, 12, 60, 12);
    cairo_close_path(cr);
    fillVertical(cr, 12, 104, rgb(255, 230, 110), rgb(245, 170, 30), true);
    stroke(cr, rgb(160, 100, 10), 4);
    circle(cr, 60, 112, 12);
    fill(cr, rgb(245, 170, 30), true);
    stroke(cr, rgb(160, 100, 10), 3);
    return c.picture();
}

Picture dot(int size, const Colour& col) {
    Canvas c(size, size);
    circle(c.cr(), size / 2.0, size / 2.0, size / 2.0 - 2);
    fill(c.cr(), col, true);
    stroke(c.cr(), rgb(255, 255, 255), 2);
    return c.picture();
}

// A pointing hand; the fingertip is at the top-left quarter of the frame.
Picture hand() {
    Canvas c(150, 180);
    cairo_t* cr = c.cr();
    const Colour skin = rgb(255, 226, 196), edge = rgb(150, 100, 70);
    // Index finger pointing up from the fist.
    roundedRect(cr, 26, 6, 34, 100, 17);
    fill(cr, skin, true);
    stroke(cr, edge, 4);
    cairo_new_path(cr);
    roundedRect(cr, 30, 70, 100, 90, 34);
    fill(cr, skin, true);
    stroke(cr, edge, 4);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, 62 + i * 22, 80);
        cairo_line_to(cr, 62 + i * 22, 112);
        stroke(cr, edge, 3);
    }
    roundedRect(cr, 26, 6, 34, 64, 17);
    fill(cr, skin);
    cairo_new_path(cr);
    ellipse(cr, 43, 20, 9, 8);
    fill(cr, rgb(255, 240, 228));
    // Cuff.
    roundedRect(cr, 40, 150, 100, 28, 10);
    fill(cr, rgb(80, 160, 240), true);
    stroke(cr, rgb(40, 90, 160), 3);
    return c.picture();
}

Picture tapRing() {
    Canvas c(120, 120);
    circle(c.cr(), 60, 60, 52);
    stroke(c.cr(), rgb(255, 255, 255, 0.4), 12, true);
    stroke(c.cr(), rgb(255, 230, 120), 4);
    return c.picture();
}

Picture petal(const Colour& col) {
    Canvas c(56, 90);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 28, 88);
    cairo_curve_to(cr, -6, 60, 4, 6, 28, 4);
    cairo_curve_to(cr, 52, 6, 62, 60, 28, 88);
    cairo_close_path(cr);
    fillVertical(cr, 4, 88, lighter(col, 0.35), col, true);
    stroke(cr, darker(col, 0.4), 3);
    return c.picture();
}

Picture flowerFace() {
    Canvas c(84, 84);
    cairo_t* cr = c.cr();
    circle(cr, 42, 42, 38);
    fillRadial(cr, 34, 32, 50, rgb(255, 240, 120), rgb(250, 180, 40), true);
    stroke(cr, rgb(170, 110, 20), 3);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        ellipse(cr, 42 + side * 12, 38, 4.5, 6.5);
        fill(cr, rgb(60, 40, 30));
        cairo_new_path(cr);
        ellipse(cr, 42 + side * 22, 50, 6, 4);
        fill(cr, rgb(255, 120, 120, 0.5));
    }
    cairo_new_path(cr);
    cairo_arc(cr, 42, 48, 9, 0.2 * M_PI, 0.8 * M_PI);
    stroke(cr, rgb(120, 60, 30), 3);
    return c.picture();
}

Picture stem() {
    Canvas c(140, 220);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 70, 4);
    cairo_curve_to(cr, 60, 70, 80, 140, 70, 216);
    stroke(cr, rgb(60, 140, 50), 10, true);
    stroke(cr, rgb(110, 190, 80), 5);
    for (int side = -1; side <= 1; side += 2) {
        Saved s(cr);
        cairo_translate(cr, 70, 120 + side * 20);
        cairo_rotate(cr, side < 0 ? -2.6 : -0.5);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, 20, -22, 50, -18, 62, 0);
        cairo_curve_to(cr, 50, 18, 20, 20, 0, 0);
        cairo_close_path(cr);
        fill(cr, rgb(110, 200, 80), true);
        stroke(cr, rgb(50, 120, 40), 3);
    }
    return c.picture();
}

Picture arc(const Colour& col) {
    Canvas c(90, 90);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_arc(cr, 45, 45, 36, -M_PI / 2, M_PI);
    stroke(cr, withAlpha(col, 0.35), 14);
    cairo_new_path(cr);
    cairo_arc(cr, 45, 45, 36, -M_PI / 2, M_PI * 0.6);
    stroke(cr, col, 10);
    circle(cr, 45 + 36 * std::cos(M_PI * 0.6), 45 + 36 * std::sin(M_PI * 0.6), 7);
    fill(cr, col);
    return c.picture();
}

const SeaLayout& seaOf(const std::string& armature) {
    if (armature == "game_bg_wave" || armature == "how_to_play_wave") return kGameSea;
    if (armature == "menu_wave") return kMenuSea;
    if (armature == "credit_bg_wave") return kCreditSea;
    if (armature == "arena_bg_wave") return kArenaSea;
    return kLoadSea;
}

}  // namespace

Sheet menuShineSheet(int n) {
    Sheet s("menu_shine_" + std::to_string(n));
    s.add("menu_shine_" + std::to_string(n) + ".png", n == 0 ? rays(320, 12, 0.16, 0.8) : rays(300, 20, 0.07, 0.7), false);
    return s;
}

Sheet menuTitleSheet() {
    Sheet s("menu_title0");
    {
        Canvas c(780, 300);
        cairo_t* cr = c.cr();
        // A curl of sea behind the title.
        cairo_new_path(cr);
        cairo_move_to(cr, 20, 220);
        cairo_curve_to(cr, 120, 60, 300, 40, 420, 110);
        cairo_curve_to(cr, 520, 170, 660, 150, 760, 80);
        cairo_line_to(cr, 760, 200);
        cairo_curve_to(cr, 660, 270, 520, 280, 400, 250);
        cairo_curve_to(cr, 280, 220, 150, 240, 20, 220);
        cairo_close_path(cr);
        fillVertical(cr, 40, 280, rgb(120, 220, 250), rgb(40, 140, 220), true);
        stroke(cr, rgb(255, 255, 255), 8);
        Random rnd(88);
        for (int i = 0; i < 16; ++i) {
            circle(cr, rnd.range(60, 720), rnd.range(110, 240), rnd.range(4, 10));
            fill(cr, rgb(255, 255, 255, 0.7));
        }
        s.add("menu_title_wave.png", c.picture(), false);
    }
    s.add("menu_title_0.png", titleWord("QUORVEL", 120, rgb(255, 236, 120), rgb(255, 150, 40)), false);
    s.add("menu_title_1.png", titleWord("VARN", 140, rgb(150, 236, 255), rgb(40, 150, 240)), false);
    s.add("menu_title_2.png", glint(), false);
    return s;
}

Sheet chairSheet() {
    Sheet s("game_bg_chair0");
    s.add("game_bg_chair_0.png", deckChair(), false);
    s.add("game_bg_chair_1.png", beachBall(), false);
    return s;
}

Sheet boatSheet() {
    Sheet s("game_bg_boat0");
    s.add("game_bg_boat_0.png", hull(), false);
    s.add("game_bg_boat_1.png", sail(), false);
    s.add("game_bg_boat_2.png", flag(), false);
    return s;
}

Sheet treeSheet() {
    Sheet s("game_bg_tree_10");
    s.add("game_bg_tree_1_0.png", trunk(), false);
    s.add("game_bg_tree_1_1.png", frond(), false);
    s.add("game_bg_tree_1_2.png", coconuts(), false);
    return s;
}

Sheet fishSheet() {
    Sheet s("menu_fish0");
    s.add("menu_fish_0.png", fishBody(rgb(255, 150, 60)), false);
    s.add("menu_fish_1.png", fishTail(rgb(255, 150, 60)), false);
    s.add("menu_fish_2.png", fishBody(rgb(120, 200, 250)), false);
    s.add("menu_fish_3.png", fishTail(rgb(120, 200, 250)), false);
    return s;
}

Sheet videoButtonSheet() {
    Sheet s("credit_bg_video0");
    s.add("credit_bg_video_0.png", miniTv(), false);
    s.add("credit_bg_video_1.png", playDisc(), false);
    s.add("credit_bg_video_2.png", glint(), false);
    return s;
}

Sheet arenaButtonSheet() {
    Sheet s("btn_arena0");
    s.add("btn_arena_0.png", signboard(), false);
    s.add("btn_arena_1.png", cup(), false);
    s.add("btn_arena_2.png", glint(), false);
    return s;
}

Sheet creditButtonSheet() {
    Sheet s("btn_credit0");
    s.add("btn_credit_0.png", bottle(), false);
    {
        Canvas c(50, 46);
        cairo_new_path(c.cr());
        heart(c.cr(), 25, 25, 36);
        fill(c.cr(), rgb(255, 100, 130), true);
        stroke(c.cr(), rgb(255, 255, 255), 3);
        s.add("btn_credit_1.png", c.picture(), false);
    }
    return s;
}

Sheet settingButtonSheet() {
    Sheet s("btn_setting0");
    s.add("btn_setting_0.png", gear(200, 10, rgb(150, 200, 240)), false);
    s.add("btn_setting_1.png", gear(110, 8, rgb(255, 200, 90)), false);
    s.add("btn_setting_2.png", buoy(250), false);
    return s;
}

Sheet noticeButtonSheet() {
    Sheet s("btn_notice0");
    s.add("btn_notice_0.png", bell(), false);
    s.add("btn_notice_1.png", dot(30, rgb(240, 70, 70)), false);
    return s;
}

Sheet handSheet() {
    Sheet s("how_to_play0");
    s.add("how_to_play_0.png", hand(), false);
    s.add("how_to_play_1.png", tapRing(), false);
    return s;
}

Sheet flowerSheet() {
    Sheet s("load_flower0");
    s.add("load_flower_0.png", petal(rgb(255, 130, 170)), false);
    s.add("load_flower_1.png", flowerFace(), false);
    s.add("load_flower_2.png", stem(), false);
    return s;
}

Sheet spinnerSheet(bool white) {
    const std::string name = white ? "load_circle_w" : "load_circle_y";
    Sheet s(name + "0");
    s.add(name + "_0.png", arc(white ? rgb(255, 255, 255) : rgb(255, 210, 60)), false);
    return s;
}

Sheet seaSheet(const std::string& armature) {
    const SeaLayout& sea = seaOf(armature);
    Sheet s(armature + "0");
    s.add(armature + "_0.png", foam(sea, 0.9, 7, 0), false);
    s.add(armature + "_1.png", foam(sea, 0.45, 5, sea.seaBelow ? -26 : 26), false);
    s.add(armature + "_2.png", glint(), false);
    return s;
}

}  // namespace art
