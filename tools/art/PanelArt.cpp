/*
 * Draws the pictures for panels, credits and shared buttons with cairo and gathers them into named
 * sheets. Each function that returns a Picture opens its own Canvas, paints back to front and
 * hands the result over, so no drawing state passes from one to another and they can run in any
 * order. The sheet functions pair those pictures, and the panel and button pictures made
 * elsewhere, with the file names they are stored under. Icons are closures that get their centre,
 * size and edge colour only when a button or ribbon draws them.
 */
#include "PanelArt.h"

#include <cmath>
#include <cstdio>

#include "Creature.h"
#include "Pieces.h"
#include "Ui.h"

namespace art {

namespace {

Colour ink() { return rgb(151, 102, 65); }
Colour cream() { return rgb(255, 248, 230); }
Colour paper() { return rgb(255, 252, 242); }
Colour wood() { return rgb(186, 128, 74); }

// A wide button: an icon at the left third and a smaller picture at the right.
Icon wide(const Icon& main, const Icon& extra) {
    // Both icons are captured by value, because the arguments are usually temporaries that are
    // gone when the button calls this closure. At s = 100 the main icon is centred 75 to the left
    // and the extra one 75 to the right at size 85. An empty extra is skipped, but main is called
    // untested and so must hold a drawing.
    return [main, extra](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        main(cr, cx - s * 0.75, cy, s, edge);
        if (extra) extra(cr, cx + s * 0.75, cy, s * 0.85, edge);
    };
}

Icon creatureIcon(int level) {
    // The size is turned into a creature scale: s = 90 gives scale 1 with the creature's base
    // point 40.5 below the icon's centre. The edge colour is left unnamed since the creature
    // brings its own colours.
    return [level](cairo_t* cr, double cx, double cy, double s, const Colour&) {
        Pose p;
        p.scale = s / 90.0;
        p.eyes = -1;
        p.armLeft = p.armRight = 0.8;
        drawCreature(cr, level, p, cx, cy + s * 0.45);
    };
}

Icon letter(const std::string& t) { return icons::label(t, 1.15); }

Icon skip() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        // Two triangles are drawn from left to right. The first spans cx - 0.4s to cx - 0.02s and
        // the second cx - 0.08s to cx + 0.3s, so the second covers the tip of the first by 0.06s.
        for (int k = 0; k < 2; ++k) {
            const double x = cx - 0.3 * s + k * 0.32 * s;
            triangle(cr, x - 0.1 * s, cy - 0.3 * s, x + 0.28 * s, cy, x - 0.1 * s, cy + 0.3 * s);
            inkPath(cr, edge, s * 0.08);
        }
    };
}

Picture portrait(int level, const std::string& name, const Colour& back) {
    Canvas c(190, 210);
    cairo_t* cr = c.cr();
    circle(cr, 95, 88, 82);
    fill(cr, back, true);
    stroke(cr, darker(back, 0.35), 5);
    {
        // The clip holds only inside this block. Its radius of 79 is 3 less than the disc's 82,
        // which keeps the creature off most of the 5-wide rim. It must be lifted before the name
        // plate is drawn, since the plate reaches down to y = 200 while the clip circle ends at
        // 167.
        Saved s(cr);
        circle(cr, 95, 88, 79);
        cairo_clip(cr);
        Pose p;
        p.scale = 1.35;
        // Odd and even levels get opposite eye values, so neighbouring portraits don't all share
        // one expression.
        p.eyes = level % 2 ? -1 : 1;
        p.armLeft = 0.9;
        drawCreature(cr, level, p, 95, 178);
    }
    roundedRect(cr, 25, 160, 140, 40, 20);
    fill(cr, rgb(255, 255, 255), true);
    stroke(cr, darker(back, 0.35), 3);
    text(cr, name, 95, 180, 20, ink());
    return c.picture();
}

Picture umbrella() {
    Canvas c(270, 300);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 140, 60);
    cairo_line_to(cr, 120, 292);
    stroke(cr, rgb(150, 110, 70), 8);
    const Colour stripes[2] = {rgb(240, 80, 80), rgb(255, 250, 240)};
    // Six wedges of 30 degrees run from the left end of the canopy at (15, 130) over the top to
    // the right end at (265, 130); y grows downwards, so angles from pi to 2 pi are the upper
    // half. cairo_arc joins the current point to the start of its arc, so each wedge begins at
    // (140, 40) and closing the path leads back there.
    for (int i = 0; i < 6; ++i) {
        const double a0 = M_PI + i * M_PI / 6, a1 = a0 + M_PI / 6;
        cairo_new_path(cr);
        cairo_move_to(cr, 140, 40);
        cairo_arc(cr, 140, 130, 125, a0, a1);
        cairo_close_path(cr);
        fill(cr, stripes[i % 2]);
    }
    // The rim is traced again as one path after the wedges are filled, so that a single outline
    // runs round the canopy without lines between the stripes. Here the arc comes first, with no
    // current point to join, and the lower edge then passes through (140, 40).
    cairo_new_path(cr);
    cairo_arc(cr, 140, 130, 125, M_PI, 2 * M_PI);
    cairo_line_to(cr, 140, 40);
    cairo_close_path(cr);
    stroke(cr, rgb(150, 50, 50), 3);
    circle(cr, 140, 36, 8);
    fill(cr, rgb(255, 210, 70), true);
    stroke(cr, rgb(160, 110, 30), 2);
    return c.picture();
}

Picture shell(bool scallop) {
    Canvas c(76, 70);
    cairo_t* cr = c.cr();
    const Colour col = scallop ? rgb(255, 170, 150) : rgb(250, 210, 150);
    cairo_new_path(cr);
    if (scallop) {
        cairo_move_to(cr, 38, 64);
        // Seven points, 30 degrees apart on a radius of 34 round (38, 40), make a fan: i = 0 is
        // (4, 40), i = 3 is (38, 6) and i = 6 is (72, 40). Straight lines join them, and the path
        // closes at the hinge (38, 64).
        for (int i = 0; i <= 6; ++i) {
            const double a = M_PI + i * M_PI / 6;
            cairo_line_to(cr, 38 + 34 * std::cos(a), 40 + 34 * std::sin(a));
        }
        cairo_close_path(cr);
    } else {
        cairo_move_to(cr, 10, 55);
        cairo_curve_to(cr, 10, 10, 70, 5, 66, 40);
        cairo_curve_to(cr, 62, 62, 30, 66, 10, 55);
        cairo_close_path(cr);
    }
    fill(cr, col, true);
    stroke(cr, darker(col, 0.45), 3);
    // Both shapes share these five ribs, which spread from (38, 62). The middle one ends at (38,
    // 14) and the outermost at (12, 26) and (64, 26); the 6 per step lowers the outer ends to
    // follow the rounded top.
    for (int i = -2; i <= 2; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, 38, 62);
        cairo_line_to(cr, 38 + i * 13, 14 + std::abs(i) * 6);
        stroke(cr, darker(col, 0.3), 2);
    }
    return c.picture();
}

}  // namespace

// Everything is laid out in 200 units, so the scale has to be set before the first shape. At size
// 100 a unit is half a pixel and the 188-unit square covers 94 pixels. The second creature is
// painted last and therefore lies in front where the two meet.
Picture appIcon(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    // Drawn on a 200-unit square, the size of the credits' picture.
    cairo_scale(cr, size / 200.0, size / 200.0);
    roundedRect(cr, 6, 6, 188, 188, 42);
    fillVertical(cr, 6, 194, rgb(120, 210, 255), rgb(250, 230, 170), true);
    stroke(cr, rgb(90, 140, 190), 5);
    Pose p;
    p.scale = 1.2;
    p.eyes = -1;
    p.armLeft = p.armRight = 0.9;
    drawCreature(cr, 11, p, 70, 170);
    Pose q;
    q.scale = 1.0;
    q.wink = 1;
    drawCreature(cr, 4, q, 142, 172);
    return c.picture();
}

namespace {

Picture bigStar() {
    Canvas c(240, 220);
    cairo_t* cr = c.cr();
    glow(cr, 120, 115, 110, rgb(255, 240, 150, 0.8));
    cairo_new_path(cr);
    star(cr, 120, 118, 92, 42, 5);
    fillVertical(cr, 26, 200, rgb(255, 244, 140), rgb(255, 180, 20), true);
    stroke(cr, rgb(190, 110, 10), 6);
    // A smaller star of white at 35 percent is laid over the gradient to brighten the middle. It
    // comes after the outline and stays inside it, with an outer radius of 60 against 92.
    cairo_new_path(cr);
    star(cr, 120, 118, 60, 27, 5);
    fill(cr, rgb(255, 255, 255, 0.35));
    sparkle(cr, 40, 40, 14, rgb(255, 240, 150));
    sparkle(cr, 205, 60, 10, rgb(255, 240, 150));
    return c.picture();
}

Picture smallStar(int size) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    star(cr, size / 2.0, size / 2.0 + size * 0.04, size * 0.46, size * 0.21, 5);
    fillVertical(cr, 0, size, rgb(255, 240, 120), rgb(255, 180, 20), true);
    // The outline grows with the star but never gets thinner than 2, so it still shows on small
    // ones: size 56 gives 3.36, size 40 gives 2.4, and below about 33 the floor takes over.
    stroke(cr, rgb(190, 110, 10), std::max(2.0, size * 0.06));
    return c.picture();
}

Picture titleRibbon(int w, int h, const Colour& col, const Icon& icon, const std::string& words) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    // All heights follow from h. For the score title, 520 by 170, the band runs from 59.5 to 153,
    // which leaves the space above it for the icon.
    const double y0 = h * 0.35, y1 = h * 0.9;
    // The two tails are painted before the band so that it hides their inner ends: at w = 520 the
    // left tail reaches in to 83.2 while the band starts at 52. The last point is moved towards
    // the middle, on the left from 4 to 30 and on the right from 516 to 490, and that cuts the
    // notch.
    for (int side = -1; side <= 1; side += 2) {
        const double x = side < 0 ? 4 : w - 4, inner = side < 0 ? w * 0.16 : w * 0.84;
        cairo_new_path(cr);
        cairo_move_to(cr, x, y0 + 12);
        cairo_line_to(cr, inner, y0 + 4);
        cairo_line_to(cr, inner, y1 + 4);
        cairo_line_to(cr, x, y1 + 12);
        cairo_line_to(cr, x - side * w * 0.05, (y0 + y1) / 2 + 8);
        cairo_close_path(cr);
        fill(cr, darker(col, 0.2), true);
        stroke(cr, darker(col, 0.5), 3);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.1, y0);
    // Both control points lie 14 above the ends, so the edge rises by three quarters of that,
    // 10.5, in the middle. The lower edge uses the same offset, which keeps the band equally high
    // along its whole length.
    cairo_curve_to(cr, w * 0.35, y0 - 14, w * 0.65, y0 - 14, w * 0.9, y0);
    cairo_line_to(cr, w * 0.9, y1);
    cairo_curve_to(cr, w * 0.65, y1 - 14, w * 0.35, y1 - 14, w * 0.1, y1);
    cairo_close_path(cr);
    fillVertical(cr, y0 - 14, y1, lighter(col, 0.2), col, true);
    stroke(cr, darker(col, 0.5), 3);
    // Empty words or an empty icon leave that part out, and the band is drawn all the same.
    // Lettering and icon both scale with h: at 170 the text is 44.2 high and the icon 61.2,
    // centred at y = 34.
    if (!words.empty()) text(cr, words, w * 0.5, (y0 + y1) / 2 - 4, h * 0.26, rgb(255, 255, 255), true, 3, darker(col, 0.5));
    if (icon) icon(cr, w * 0.5, h * 0.2, h * 0.36, darker(col, 0.5));
    return c.picture();
}

Picture cornerOrnament() {
    Canvas c(100, 100);
    cairo_t* cr = c.cr();
    // An L of rope with a shell where it bends, hugging the bottom-left.
    cairo_new_path(cr);
    // Two separate lines form one path. The first stroke keeps that path so that the narrower one
    // can follow it, leaving 2.5 of the darker colour visible on each side.
    cairo_move_to(cr, 8, 96);
    cairo_line_to(cr, 8, 12);
    cairo_move_to(cr, 8, 92);
    cairo_line_to(cr, 96, 92);
    stroke(cr, rgb(190, 140, 80), 10, true);
    stroke(cr, rgb(240, 200, 130), 5);
    c.drawPicture(shell(true), 0, 44, 0.7);
    return c.picture();
}

Picture pictureFrame() {
    Canvas c(214, 214);
    cairo_t* cr = c.cr();
    roundedRect(cr, 6, 6, 202, 202, 36);
    fillRadial(cr, 107, 100, 140, rgb(255, 255, 255), rgb(250, 236, 210), true);
    stroke(cr, rgb(222, 184, 130), 6);
    return c.picture();
}

// As t goes from 0 to 1 the ring widens from 50 by 15 to 68 by 21 and its alpha falls from 1 to
// 0.4. With half the line width the widest ring reaches 70.5 by 23.5 from the centre, which still
// fits the 150 by 60 canvas.
Picture selectRing(double t) {
    Canvas c(150, 60);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    ellipse(cr, 75, 30, 50 + 18 * t, 15 + 6 * t);
    stroke(cr, rgb(255, 230, 120, 1 - 0.6 * t), 5);
    return c.picture();
}

}  // namespace

Picture characterGroup(int width, int height) {
    Canvas c(width, height);
    cairo_t* cr = c.cr();
    // Levels and positions are indexed by place from left to right, while the loop below follows
    // the drawing order. The positions are fractions of the width: 0.08 of 640 is 51.2.
    const int levels[7] = {1, 3, 5, 10, 7, 4, 2};
    const double xs[7] = {0.08, 0.22, 0.36, 0.5, 0.64, 0.78, 0.92};
    const int order[7] = {0, 6, 1, 5, 2, 4, 3};  // the middle one last, in front
    for (int k : order) {
        Pose p;
        // The remainders of k vary the poses: places 0, 3 and 6 raise the left arm, 1 and 4 the
        // right one, 2 and 5 neither. Place 3 is the largest.
        p.scale = k == 3 ? 1.3 : 1.1;
        p.eyes = (k % 2) ? -1 : 1;
        p.armLeft = (k % 3 == 0) ? 0.9 : 0.2;
        p.armRight = (k % 3 == 1) ? 0.9 : 0.3;
        p.mouth = k % 2 ? 0.6 : 0;
        groundShadow(cr, width * xs[k], height - 14, 40, 0.2);
        // Places 1 and 5 stand 6 higher than the rest. Place 3 is odd too, so it needs its own
        // exception to stay on the front line; the shadows all lie at height - 14.
        drawCreature(cr, levels[k], p, width * xs[k], height - 14 - (k == 3 ? 0 : 6 * (k % 2)));
    }
    return c.picture();
}

Sheet creditSceneSheet() {
    Sheet s("credit_scene");
    s.add("credit_banner_0.png", panel9(96, paper(), wood(), 6, 26, rgb(0, 0, 0, 0.2)), false);
    s.add("credit_banner_1.png", panel9(72, rgb(252, 238, 206), rgb(222, 184, 130), 4, 18), false);
    s.add("credit_umbrella.png", umbrella(), false);
    s.add("credit_shell_0.png", shell(true), false);
    s.add("credit_shell_1.png", shell(false), false);
    // One row per portrait keeps file name, caption, creature level and background together, so a
    // further portrait needs only a new row and the larger array size.
    const struct {
        const char* file;
        const char* name;
        int level;
        Colour back;
    } team[6] = {{"credit_tamsel.png", "Tamsel", 10, rgb(255, 230, 160)}, {"credit_wirrak.png", "Wirrak", 3, rgb(255, 214, 190)},
                 {"credit_pold.png", "Pold", 7, rgb(200, 240, 220)},      {"credit_kesh.png", "Kesh", 5, rgb(225, 210, 255)},
                 {"credit_vomber.png", "Vomber", 9, rgb(200, 215, 255)},  {"credit_lirrin.png", "Lirrin", 4, rgb(255, 215, 230)}};
    for (const auto& m : team) s.add(m.file, portrait(m.level, m.name, m.back), false);
    addButton(s, "btn_face", 140, 146, ButtonShape::Round, rgb(70, 110, 200), letter("f"));
    addButton(s, "btn_weibo", 140, 146, ButtonShape::Round, rgb(230, 80, 70), letter("w"));
    addButton(s, "btn_oskerin", 140, 146, ButtonShape::Round, green(), icons::globe());
    addButton(s, "btn_evaluation", 300, 110, ButtonShape::Pill, yellow(),
              icons::pair(icons::star(), icons::star()));
    s.add("credit_icon.png", appIcon(200), false);
    addButton(s, "btn_app", 290, 104, ButtonShape::Pill, blue(), icons::bag());
    return s;
}

Sheet settingBannerSheet() {
    Sheet s("setting_banner");
    s.add("setting_bg_0.png", panel9(96, cream(), wood(), 7, 28, rgb(0, 0, 0, 0.2)), false);
    s.add("setting_bg_2.png", panel9(72, rgb(250, 236, 206), rgb(222, 184, 130), 4, 18), false);
    // This button is added as a single picture, not through addButton, so its name carries the
    // ending 0 already.
    s.add("btn_cuties_0.png", button(440, 150, ButtonShape::Box, rgb(255, 150, 190), false, wide(icons::heart(), creatureIcon(4))),
          false);
    addButton(s, "btn_guide", 440, 150, ButtonShape::Box, yellow(), wide(icons::label("?", 1.2), creatureIcon(1)));
    addButton(s, "btn_sound", 440, 150, ButtonShape::Box, green(), wide(icons::speaker(true), icons::label("\u266A", 1.2)));
    // The grey sound buttons are built by hand because their names must end in 2 and 3, beside the
    // green button added under the same base name. The two differ only in the flag given to
    // button.
    const Picture off0 = button(440, 150, ButtonShape::Box, rgb(170, 170, 180), false, wide(icons::speaker(false), icons::label("\u266A", 1.2)));
    const Picture off1 = button(440, 150, ButtonShape::Box, rgb(170, 170, 180), true, wide(icons::speaker(false), icons::label("\u266A", 1.2)));
    s.add("btn_sound_2.png", off0, false);
    s.add("btn_sound_3.png", off1, false);
    addButton(s, "btn_f_connect", 390, 92, ButtonShape::Pill, rgb(70, 110, 200), wide(letter("f"), icons::link()));
    addButton(s, "btn_w_connect", 390, 92, ButtonShape::Pill, rgb(230, 80, 70), wide(letter("w"), icons::link()));
    addButton(s, "btn_logout", 390, 92, ButtonShape::Pill, orange(), icons::logout());
    return s;
}

Sheet cutiesBannerSheet() {
    Sheet s("cuties_banner");
    s.add("cuties_banner_0.png", panel9(96, rgb(255, 240, 246), rgb(236, 150, 180), 6, 26), false);
    s.add("cuties_banner_1.png", panel9(72, rgb(255, 255, 255), rgb(244, 196, 214), 4, 20), false);
    s.add("cuties_banner_2.png", pictureFrame(), false);
    // The levels run from 1 to 11 inclusive and go into the names without padding:
    // p_1_silhouette.png up to p_11_silhouette.png.
    for (int level = 1; level <= 11; ++level)
        s.add("p_" + std::to_string(level) + "_silhouette.png", pieceSilhouette(level));
    return s;
}

Sheet noticeWinBannerSheet() {
    Sheet s("notice_win_banner");
    s.add("arena_data_banner_1.png", panel9(96, cream(), rgb(230, 170, 60), 7, 28, rgb(0, 0, 0, 0.2)), false);
    s.add("arena_banner_star.png", bigStar(), false);
    s.add("arena_banner_star_0.png", smallStar(56), false);
    return s;
}

Sheet guideGameSceneSheet() {
    Sheet s("guide_game_scene");
    s.add("how_to_play_banner_0.png", panel9(72, rgb(212, 160, 100), rgb(150, 100, 55), 5, 22, rgb(0, 0, 0, 0.2)), false);
    s.add("how_to_play_banner_1.png", panel9(60, paper(), rgb(222, 184, 130), 3, 16), false);
    addButton(s, "how_to_play_btn_skip", 220, 90, ButtonShape::Pill, orange(), skip());
    addButton(s, "how_to_play_btn_start", 300, 112, ButtonShape::Pill, green(), icons::play());
    return s;
}

Sheet scoreSceneSheet() {
    Sheet s("score_scene");
    s.add("total_score_banner_0.png", panel9(96, rgb(150, 214, 250), rgb(70, 140, 200), 7, 30, rgb(0, 0, 0, 0.2)), false);
    s.add("total_score_banner_1.png", panel9(84, paper(), rgb(130, 190, 230), 5, 24), false);
    s.add("total_score_0.png", titleRibbon(520, 170, rgb(255, 170, 50), icons::star(), "SCORE"), false);
    s.add("total_score_banner_2.png", cornerOrnament(), false);
    s.add("total_score_share_cuties.png", characterGroup(640, 210), false);
    addButton(s, "btn_total_score_share", 236, 100, ButtonShape::Pill, blue(), icons::share());
    addButton(s, "btn_total_score_cancel", 236, 100, ButtonShape::Pill, red(), icons::cross());
    return s;
}

Sheet buttonsSheet(int n) {
    Sheet s("buttons_" + std::to_string(n));
    // Each sheet holds one kind of button. Any n other than 1, 2 or 3 gets btn_data_back, while
    // the sheet's name still carries the n that was asked for.
    switch (n) {
        case 1: addButton(s, "btn_return", 124, 130, ButtonShape::Round, orange(), icons::arrowLeft()); break;
        case 2: addButton(s, "btn_close", 104, 110, ButtonShape::Round, red(), icons::cross()); break;
        case 3: addButton(s, "btn_ok", 230, 96, ButtonShape::Pill, green(), icons::check()); break;
        default: addButton(s, "btn_data_back", 104, 110, ButtonShape::Round, orange(), icons::cross()); break;
    }
    return s;
}

Sheet pSelectSheet() {
    Sheet s("p_select");
    // Dividing by 3.0 avoids integer division and lets the four frames reach both ends: t is 0,
    // 1/3, 2/3 and 1. The second frame thus has radii 56 and 17 and alpha 0.8. File numbers start
    // at 1, hence the i + 1.
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p_select_%04d.png", i + 1);
        s.add(name, selectRing(i / 3.0));
    }
    return s;
}

Sheet rewardListBannerSheet() {
    Sheet s("reward_list_banner");
    s.add("reward_list_banner_0.png", panel9(72, rgb(255, 250, 236), rgb(230, 190, 120), 4, 18), false);
    s.add("reward_list_banner_1.png", smallStar(40), false);
    return s;
}

}  // namespace art
