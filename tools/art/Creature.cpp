/*
 * Draws eleven levels of cartoon creature from a style table and a pose, along with the effects
 * that go around them. drawCreature sets one transform at the feet and then paints from back to
 * front: feet, rear ornaments, hanging arms, body, belly, top ornaments, face, badge and raised
 * arms. That order hides the joints, so moving a step changes what covers what. The later helpers
 * paint stored pictures, plain or tinted, and small effects such as sparkles, puffs, shadows and
 * bubbles.
 */
#include "Creature.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

// Sizes are in drawing units before the pose scales them. Ornaments, limbs and face are mostly
// placed as fractions of w and h, so changing a size here moves them too.
struct Style {
    int r, g, b;
    double w, h;      // body size
    double square;    // superellipse exponent: 2 is an ellipse
    double taper;     // above 0: wider at the bottom
};

const Style kStyles[11] = {
    {150, 215, 95, 62, 58, 2.0, 0.05},   // 1 sprout
    {255, 210, 70, 66, 66, 2.0, 0.18},   // 2 chick
    {255, 128, 72, 84, 62, 2.6, 0.0},    // 3 crab
    {255, 150, 190, 72, 72, 2.0, 0.08},  // 4 bunny
    {165, 120, 235, 72, 82, 2.2, 0.1},   // 5 bug
    {80, 175, 240, 82, 74, 2.0, -0.05},  // 6 fish
    {60, 190, 150, 88, 74, 2.3, 0.12},   // 7 turtle
    {235, 85, 85, 82, 86, 2.2, 0.12},    // 8 imp
    {95, 105, 230, 88, 84, 2.0, -0.12},  // 9 octopus
    {255, 196, 40, 98, 94, 2.2, 0.1},    // 10 king
    {250, 250, 250, 80, 80, 2.0, 0.0},   // 11 wildcard
};

// Levels outside the table are clamped: 0 uses the first entry and 20 the eleventh.
const Style& style(int level) { return kStyles[std::clamp(level, 1, 11) - 1]; }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

void bodyPath(cairo_t* cr, const Style& s, double cx, double cy, double w, double h) {
    std::vector<double> xs, ys;
    const int n = 40;
    const double e = 2.0 / s.square;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        const double c = std::cos(t), sn = std::sin(t);
        // The power is taken of the absolute value and the sign put back, because a negative base
        // with a fractional exponent yields NaN.
        const double px = std::copysign(std::pow(std::fabs(c), e), c);
        const double py = std::copysign(std::pow(std::fabs(sn), e), sn);
        // y grows downwards, so py is positive in the lower half: with taper 0.18 the width factor
        // is 1.09 at py = 0.5 and 0.91 at py = -0.5. A negative taper widens the top instead.
        xs.push_back(cx + w / 2 * px * (1 + s.taper * py));
        ys.push_back(cy + h / 2 * py);
    }
    smoothClosed(cr, xs, ys);
}

// The path is kept by default, unlike in fill, so that an outline can follow. The highlight centre
// lies 0.5 r up and left, inside the 1.15 r outer circle, so the shading reaches the whole shape.
void fillShaded(cairo_t* cr, const Colour& c, double cx, double cy, double r, bool keep = true) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 0.3 * r, cy - 0.4 * r, 0, cx, cy, 1.15 * r);
    const Colour hi = lighter(c, 0.45), lo = darker(c, 0.12);
    cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 0.55, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, c.a);
    cairo_set_source(cr, p);
    keep ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void fillRainbow(cairo_t* cr, double y0, double y1) {
    // Six stops at 0, 0.2 and so on to 1 run from top to bottom. The path is kept because the
    // caller adds a gloss and an outline to it.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    const int stops[6][3] = {{255, 150, 150}, {255, 210, 120}, {250, 245, 140},
                             {150, 235, 160}, {140, 200, 255}, {200, 160, 255}};
    for (int i = 0; i < 6; ++i)
        cairo_pattern_add_color_stop_rgb(p, i / 5.0, stops[i][0] / 255.0, stops[i][1] / 255.0, stops[i][2] / 255.0);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Paints the current path with the outline colour of a body colour.
void outline(cairo_t* cr, const Colour& body, double width = 2.5) { stroke(cr, darker(body, 0.45), width); }

void leaf(cairo_t* cr, double x, double y, double len, double angle, const Colour& c) {
    // The leaf is drawn along the x axis from its base and then turned. With y downwards, an angle
    // of -2.5 points up and left and -0.6 up and right.
    Saved s(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.45, len * 0.8, -len * 0.35, len, 0);
    cairo_curve_to(cr, len * 0.8, len * 0.3, len * 0.3, len * 0.35, 0, 0);
    cairo_close_path(cr);
    fill(cr, c, true);
    outline(cr, c, 1.8);
    // The outline has cleared the leaf's path, so the vein can start without stroking the edge
    // again.
    cairo_move_to(cr, len * 0.1, 0);
    cairo_line_to(cr, len * 0.8, 0);
    stroke(cr, darker(c, 0.3), 1.2);
}

// One arm (or claw, fin, wing) attached at (x, y), pointing at `angle`.
void arm(cairo_t* cr, int level, const Colour& body, double x, double y, double len, double thick, double angle,
         bool left) {
    Saved s(cr);
    cairo_translate(cr, x, y);
    // Mirrors the direction for the left side: 0.5 becomes about 2.64, which has the same downward
    // slope but points left. Equal pose values therefore move both arms symmetrically.
    cairo_rotate(cr, left ? M_PI - angle : angle);
    // Level 11 has a nearly white body colour, so its arms take a warm tone instead.
    const Colour c = level == 11 ? rgb(255, 220, 150) : body;
    if (level == 3) {  // claw
        cairo_new_path(cr);
        ellipse(cr, len * 0.45, 0, len * 0.5, thick * 0.45);
        fill(cr, c, true);
        outline(cr, c, 2);
        cairo_new_path(cr);
        // The arc leaves out a wedge of 1.1 radians facing outwards, and the line to the centre
        // turns that gap into the open pincer.
        cairo_arc(cr, len * 1.05, 0, thick * 0.85, 0.55, 2 * M_PI - 0.55);
        cairo_line_to(cr, len * 1.05, 0);
        cairo_close_path(cr);
        fillShaded(cr, c, len * 1.05, 0, thick * 0.85);
        outline(cr, c, 2);
        return;
    }
    if (level == 6) {  // fin
        cairo_new_path(cr);
        cairo_move_to(cr, -thick * 0.3, -thick * 0.55);
        cairo_curve_to(cr, len * 0.5, -thick * 0.9, len * 1.1, -thick * 0.3, len * 1.15, thick * 0.3);
        cairo_curve_to(cr, len * 0.7, thick * 0.5, len * 0.3, thick * 0.8, -thick * 0.3, thick * 0.55);
        cairo_close_path(cr);
        fill(cr, lighter(c, 0.25), true);
        outline(cr, c, 2);
        return;
    }
    if (level == 2) {  // wing
        cairo_new_path(cr);
        ellipse(cr, len * 0.5, 0, len * 0.62, thick * 0.65);
        fill(cr, lighter(c, 0.3), true);
        outline(cr, c, 2);
        return;
    }
    cairo_new_path(cr);
    // This shape serves the levels without a case above. It spans from -0.08 to 1.08 of the
    // length, slightly past the joint so that it overlaps the body.
    ellipse(cr, len * 0.5, 0, len * 0.58, thick * 0.5);
    fillShaded(cr, c, len * 0.5, 0, len * 0.6);
    outline(cr, c, 2);
}

void eye(cairo_t* cr, double x, double y, double rx, double ry, double open, double look) {
    // One value selects three looks: above 0.15 an open eye whose height follows it, below -0.5 a
    // smiling arc, and a shut lid in between. An eye at 0 is therefore shut.
    if (open > 0.15) {
        cairo_new_path(cr);
        ellipse(cr, x, y, rx, ry * open);
        fill(cr, rgb(40, 30, 40));
        cairo_new_path(cr);
        // Only the highlight follows the gaze: look = 1 moves it from -0.25 rx to +0.05 rx, while
        // the dark oval stays put.
        ellipse(cr, x - rx * 0.25 + look * rx * 0.3, y - ry * 0.35 * open, rx * 0.38, ry * 0.3 * open);
        fill(cr, rgb(255, 255, 255));
        return;
    }
    cairo_new_path(cr);
    if (open < -0.5) {  // smiling arcs
        // With y downwards these angles pass over the top of the circle, so the line arches up.
        // The shut lid below runs through the bottom and sags.
        cairo_arc(cr, x, y + ry * 0.35, rx * 1.1, M_PI * 1.15, M_PI * 1.85);
    } else {  // shut
        cairo_arc_negative(cr, x, y - ry * 0.3, rx * 1.1, M_PI * 0.85, M_PI * 0.15);
    }
    // The minimum of 2 keeps the line visible on small eyes.
    stroke(cr, rgb(40, 30, 40), std::max(2.0, rx * 0.45));
}

void drawBadge(cairo_t* cr, int level, const Colour& body, double x, double y, double r) {
    circle(cr, x, y, r);
    fill(cr, rgb(255, 255, 255), true);
    stroke(cr, darker(body, 0.35), 1.6);
    // Level 11 shows a star in place of a number.
    if (level == 11) {
        star(cr, x, y, r * 0.8, r * 0.38, 5);
        fill(cr, rgb(255, 190, 40), true);
        stroke(cr, rgb(200, 120, 20), 1.2);
        return;
    }
    const std::string digits = std::to_string(level);
    // Two digits get a smaller size to fit the disc: at r = 10, "9" is set at 14 and "10" at 11.
    text(cr, digits, x, y, r * (digits.size() > 1 ? 1.1 : 1.4), darker(body, 0.6));
}

// Ornaments behind the body.
void drawBehind(cairo_t* cr, int level, const Colour& body, double cx, double cy, double w, double h) {
    switch (level) {
        case 4: {  // bunny ears
            for (int side = -1; side <= 1; side += 2) {
                Saved s(cr);
                // Moving to the ear's root before turning makes it tilt about its base. The root
                // is 0.38 h above the centre, inside the body's 0.5 h, so the body painted later
                // hides the joint.
                cairo_translate(cr, cx + side * w * 0.2, cy - h * 0.38);
                cairo_rotate(cr, side * 0.22);
                cairo_new_path(cr);
                ellipse(cr, 0, -h * 0.32, w * 0.13, h * 0.34);
                fillShaded(cr, body, 0, -h * 0.32, h * 0.34);
                outline(cr, body);
                cairo_new_path(cr);
                ellipse(cr, 0, -h * 0.3, w * 0.06, h * 0.24);
                fill(cr, rgb(255, 215, 230));
            }
            break;
        }
        case 6: {  // tail fin at the right
            cairo_new_path(cr);
            // The fin starts at 0.4 w, within the body's half width, so that its root is covered.
            cairo_move_to(cr, cx + w * 0.4, cy + h * 0.1);
            cairo_line_to(cr, cx + w * 0.66, cy - h * 0.08);
            cairo_curve_to(cr, cx + w * 0.6, cy + h * 0.12, cx + w * 0.6, cy + h * 0.2, cx + w * 0.68, cy + h * 0.36);
            cairo_close_path(cr);
            fill(cr, lighter(body, 0.2), true);
            outline(cr, body);
            // top fin
            cairo_new_path(cr);
            cairo_move_to(cr, cx - w * 0.22, cy - h * 0.42);
            cairo_curve_to(cr, cx - w * 0.1, cy - h * 0.72, cx + w * 0.2, cy - h * 0.72, cx + w * 0.3, cy - h * 0.6);
            cairo_curve_to(cr, cx + w * 0.22, cy - h * 0.52, cx + w * 0.22, cy - h * 0.46, cx + w * 0.24, cy - h * 0.38);
            cairo_close_path(cr);
            fill(cr, lighter(body, 0.2), true);
            outline(cr, body);
            break;
        }
        case 8: {  // pointed tail
            cairo_new_path(cr);
            cairo_move_to(cr, cx + w * 0.35, cy + h * 0.3);
            cairo_curve_to(cr, cx + w * 0.7, cy + h * 0.4, cx + w * 0.6, cy - h * 0.05, cx + w * 0.62, cy - h * 0.1);
            stroke(cr, darker(body, 0.2), 4);
            // triangle starts a new path, so the curved tail has to be stroked before this call.
            triangle(cr, cx + w * 0.62, cy - h * 0.22, cx + w * 0.7, cy - h * 0.06, cx + w * 0.54, cy - h * 0.08);
            fill(cr, darker(body, 0.2));
            break;
        }
        case 10: {  // cape
            cairo_new_path(cr);
            // The cape reaches 0.62 w to either side at its hem, well past the body's half width,
            // so it shows on both sides.
            cairo_move_to(cr, cx - w * 0.3, cy - h * 0.2);
            cairo_line_to(cr, cx + w * 0.3, cy - h * 0.2);
            cairo_curve_to(cr, cx + w * 0.55, cy + h * 0.1, cx + w * 0.6, cy + h * 0.35, cx + w * 0.62, cy + h * 0.52);
            cairo_line_to(cr, cx - w * 0.62, cy + h * 0.52);
            cairo_curve_to(cr, cx - w * 0.6, cy + h * 0.35, cx - w * 0.55, cy + h * 0.1, cx - w * 0.3, cy - h * 0.2);
            cairo_close_path(cr);
            fillShaded(cr, rgb(210, 40, 60), cx, cy, h * 0.6);
            stroke(cr, rgb(120, 20, 40), 2.2);
            break;
        }
        default: break;
    }
}

// Ornaments over the body.
void drawOnTop(cairo_t* cr, int level, const Colour& body, double cx, double cy, double w, double h) {
    // Ornaments are anchored to the body's top edge. Since y grows downwards, top - 12 lies above
    // the head and top + 3 inside it.
    const double top = cy - h / 2;
    switch (level) {
        case 1: {  // sprout
            cairo_new_path(cr);
            cairo_move_to(cr, cx, top + 3);
            cairo_curve_to(cr, cx - 1, top - 4, cx + 1, top - 8, cx, top - 12);
            stroke(cr, rgb(80, 150, 50), 3);
            leaf(cr, cx, top - 11, 17, -2.5, rgb(110, 195, 70));
            leaf(cr, cx, top - 11, 15, -0.6, rgb(120, 205, 80));
            break;
        }
        case 2: {  // tuft
            for (int i = -1; i <= 1; ++i) {
                Saved s(cr);
                cairo_translate(cr, cx + i * 5, top + 3);
                cairo_rotate(cr, i * 0.45);
                cairo_new_path(cr);
                ellipse(cr, 0, -8, 3.5, 9);
                fill(cr, darker(body, 0.08), true);
                outline(cr, body, 1.6);
            }
            break;
        }
        case 3: {  // shell spots
            for (int i = -1; i <= 1; ++i) {
                cairo_new_path(cr);
                // The middle spot sits higher than its neighbours, following the curve of the
                // shell.
                ellipse(cr, cx + i * w * 0.22, top + h * (i == 0 ? 0.14 : 0.2), w * 0.06, h * 0.05);
                fill(cr, withAlpha(lighter(body, 0.5), 0.8));
            }
            break;
        }
        case 5: {  // antennae
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + side * w * 0.12, top + 5);
                cairo_curve_to(cr, cx + side * w * 0.15, top - 10, cx + side * w * 0.35, top - 14, cx + side * w * 0.36,
                               top - 22);
                stroke(cr, darker(body, 0.4), 2.5);
                circle(cr, cx + side * w * 0.36, top - 24, 5.5);
                fillShaded(cr, rgb(255, 220, 90), cx + side * w * 0.36, top - 24, 5.5);
                stroke(cr, rgb(190, 140, 30), 1.5);
            }
            break;
        }
        case 7: {  // shell cap
            // Limits the clip below to this case. Without the restore, the face, badge and raised
            // arms would also be cut to the body's outline.
            Saved s(cr);
            cairo_new_path(cr);
            // Must use the same style and measures as the body itself, or the shell's edge would
            // not match it.
            bodyPath(cr, style(7), cx, cy, w, h);
            cairo_clip(cr);
            cairo_new_path(cr);
            ellipse(cr, cx, top + h * 0.12, w * 0.62, h * 0.42);
            fillShaded(cr, rgb(110, 150, 70), cx, top + h * 0.1, w * 0.6);
            stroke(cr, rgb(60, 90, 40), 2.5);
            for (int i = -1; i <= 1; ++i) {
                const double hx = cx + i * w * 0.26, hy = top + h * (i == 0 ? 0.1 : 0.2);
                cairo_new_path(cr);
                for (int k = 0; k < 6; ++k) {
                    // Six corners 60 degrees apart form a plate, stretched to radii of 0.1 w
                    // across and 0.08 h down.
                    const double a = k * M_PI / 3;
                    const double px = hx + w * 0.1 * std::cos(a), py = hy + h * 0.08 * std::sin(a);
                    k == 0 ? cairo_move_to(cr, px, py) : cairo_line_to(cr, px, py);
                }
                cairo_close_path(cr);
                fill(cr, rgb(150, 185, 90), true);
                stroke(cr, rgb(70, 100, 45), 1.6);
            }
            break;
        }
        case 8: {  // horns
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + side * w * 0.14, top + 6);
                cairo_curve_to(cr, cx + side * w * 0.2, top - 6, cx + side * w * 0.32, top - 12, cx + side * w * 0.36,
                               top - 16);
                cairo_curve_to(cr, cx + side * w * 0.34, top - 6, cx + side * w * 0.36, top + 2, cx + side * w * 0.34,
                               top + 10);
                cairo_close_path(cr);
                fillShaded(cr, rgb(255, 235, 200), cx + side * w * 0.25, top, 12);
                stroke(cr, rgb(150, 110, 80), 1.8);
            }
            break;
        }
        case 9: {  // spots
            // Rows hold the x offset from the centre and the radius as fractions of w, and the y
            // offset from the top as a fraction of h.
            const double spots[4][3] = {{-0.22, 0.16, 0.07}, {0.25, 0.12, 0.06}, {0.05, 0.06, 0.045}, {-0.32, 0.35, 0.04}};
            for (const auto& sp : spots) {
                cairo_new_path(cr);
                ellipse(cr, cx + sp[0] * w, top + sp[1] * h, sp[2] * w, sp[2] * w * 0.8);
                fill(cr, withAlpha(lighter(body, 0.35), 0.9));
            }
            break;
        }
        case 10: {  // crown
            // The base sits a little below the top of the head so that the crown rests on it. At h
            // = 94 that is about 7.5 units down, and the side tips rise about 28 above the base.
            const double cw = w * 0.56, ch = h * 0.3, base = top + h * 0.08;
            cairo_new_path(cr);
            cairo_move_to(cr, cx - cw / 2, base);
            cairo_line_to(cr, cx - cw / 2 - 3, base - ch);
            cairo_line_to(cr, cx - cw / 4, base - ch * 0.55);
            cairo_line_to(cr, cx, base - ch * 1.15);
            cairo_line_to(cr, cx + cw / 4, base - ch * 0.55);
            cairo_line_to(cr, cx + cw / 2 + 3, base - ch);
            cairo_line_to(cr, cx + cw / 2, base);
            cairo_close_path(cr);
            fillShaded(cr, rgb(255, 236, 120), cx, base - ch / 2, cw / 2);
            stroke(cr, rgb(170, 110, 10), 2.2);
            const double gems[3][2] = {{-0.25, 0.3}, {0, 0.35}, {0.25, 0.3}};
            for (int i = 0; i < 3; ++i) {
                circle(cr, cx + gems[i][0] * cw * 1.2, base - gems[i][1] * ch, 3.6);
                fill(cr, i == 1 ? rgb(60, 140, 255) : rgb(230, 40, 70), true);
                stroke(cr, rgb(120, 40, 40), 1);
            }
            for (int i = -1; i <= 1; ++i) {
                cairo_new_path(cr);
                // Repeats the tip positions of the crown's outline, so a change to the tips must
                // be made in both places for the beads to stay on them.
                const double px = i == 0 ? cx : cx + i * (cw / 2 + 3);
                cairo_arc(cr, px, base - ch * (i == 0 ? 1.15 : 1.0), 3, 0, 2 * M_PI);
                fill(cr, rgb(255, 250, 220));
            }
            break;
        }
        case 11: {  // star antenna
            cairo_new_path(cr);
            cairo_move_to(cr, cx, top + 4);
            cairo_curve_to(cr, cx + 4, top - 6, cx - 4, top - 10, cx, top - 16);
            stroke(cr, rgb(170, 140, 210), 2.5);
            // star appends to the current path, which the stroke of the stalk has just emptied.
            star(cr, cx, top - 22, 11, 5, 5);
            fillShaded(cr, rgb(255, 215, 70), cx, top - 22, 11);
            stroke(cr, rgb(200, 130, 20), 1.6);
            break;
        }
        default: break;
    }
}

}  // namespace

// Gives the bare body size, without ears, crown, limbs or any pose scaling.
void creatureSize(int level, double& width, double& height) {
    width = style(level).w;
    height = style(level).h;
}

Colour creatureColour(int level) {
    const Style& s = style(level);
    return rgb(s.r, s.g, s.b);
}

void drawCreature(cairo_t* cr, int level, const Pose& pose, double x, double y) {
    const Style& st = style(level);
    const Colour body = rgb(st.r, st.g, st.b);
    const double w = st.w, h = st.h;
    Saved saved(cr);
    cairo_translate(cr, x, y);
    // The point (x, y) is the ground between the feet. Leaning turns about it, the lift then moves
    // along the leaned axis, and scaling comes last. Squashing therefore keeps the feet in place,
    // and the lift is not multiplied by the scale.
    cairo_rotate(cr, pose.lean);
    cairo_translate(cr, 0, -pose.lift);
    cairo_scale(cr, pose.sx * pose.scale, pose.sy * pose.scale);

    // Puts the body's lower edge 3 units above the ground: for level 1, with h = 58, the centre is
    // at -32.
    const double cx = 0, cy = -3 - h / 2;

    // Feet or tentacles, behind the body.
    if (level == 9) {
        for (int i = 0; i < 4; ++i) {
            // Spreads four tentacles evenly at -1.5, -0.5, 0.5 and 1.5 steps. The two on the left
            // curl left and the others right.
            const double fx = cx + (i - 1.5) * w * 0.22;
            const double dir = i < 2 ? -1 : 1;
            cairo_new_path(cr);
            cairo_move_to(cr, fx - 6, cy + h * 0.3);
            cairo_curve_to(cr, fx - 6, cy + h * 0.55, fx + dir * 8, cy + h * 0.62, fx + dir * 10, cy + h * 0.52);
            cairo_curve_to(cr, fx + dir * 14, cy + h * 0.44, fx + dir * 4, cy + h * 0.42, fx + 6, cy + h * 0.3);
            cairo_close_path(cr);
            fillShaded(cr, body, fx, cy + h * 0.45, 12);
            outline(cr, body, 2);
        }
    } else {
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            ellipse(cr, cx + side * w * 0.2, -3, w * 0.13, std::max(4.0, h * 0.07));
            fill(cr, level == 11 ? rgb(200, 170, 240) : darker(body, 0.15), true);
            outline(cr, body, 2);
        }
    }

    drawBehind(cr, level, body, cx, cy, w, h);

    // Arms behind the body when hanging, in front when raised.
    const double armLen = w * 0.24, armThick = w * 0.16;
    auto armAngle = [](double a) {
        // At 0 an arm hangs outwards at 1.15 radians, -1 brings it almost straight down at 1.5,
        // and 1 raises it to -1.2. Halfway up, 0.5 gives -0.025, nearly level.
        if (a < 0) return lerp(1.15, 1.5, -a);
        return lerp(1.15, -1.2, a);
    };
    const double ay = cy + h * 0.08;
    auto drawArms = [&](bool raised) {
        // The comparison matches in just one of the two passes, so an arm is drawn once, either
        // behind the body or over it. The two arms may fall in different passes.
        if ((pose.armLeft > 0.35) == raised) arm(cr, level, body, cx - w * 0.42, ay, armLen, armThick, armAngle(pose.armLeft), true);
        if ((pose.armRight > 0.35) == raised) arm(cr, level, body, cx + w * 0.42, ay, armLen, armThick, armAngle(pose.armRight), false);
    };
    drawArms(false);

    // Body.
    cairo_new_path(cr);
    bodyPath(cr, st, cx, cy, w, h);
    if (level == 11) {
        // The rainbow and the gloss both keep the path, and the final stroke uses it up.
        fillRainbow(cr, cy - h / 2, cy + h / 2);
        fillRadial(cr, cx - w * 0.2, cy - h * 0.25, w * 0.5, rgb(255, 255, 255, 0.6), rgb(255, 255, 255, 0), true);
        stroke(cr, rgb(150, 110, 190), 2.5);
    } else {
        fillShaded(cr, body, cx, cy, std::max(w, h) / 2);
        outline(cr, body);
    }
    // Belly.
    if (level != 11) {
        cairo_new_path(cr);
        ellipse(cr, cx, cy + h * 0.2, w * 0.3, h * 0.25);
        fill(cr, withAlpha(lighter(body, 0.55), 0.9));
    }

    drawOnTop(cr, level, body, cx, cy, w, h);

    // Face.
    const double ey = cy - h * 0.15 + (level == 7 ? h * 0.07 : 0);
    const double ery = std::max(6.0, h * 0.1), erx = ery * 0.72;
    eye(cr, cx - w * 0.19, ey, erx, ery, pose.eyes, pose.lookX);
    // A wink affects only the eye on the right of the picture. Passing -1 selects the smiling arc
    // whatever the pose's eye value is.
    eye(cr, cx + w * 0.19, ey, erx, ery, pose.wink > 0.5 ? -1 : pose.eyes, pose.lookX);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        ellipse(cr, cx + side * w * 0.3, ey + ery * 1.3, w * 0.075, h * 0.045);
        fill(cr, rgb(255, 120, 140, 0.45));
    }
    const double my = ey + ery * 1.15;
    if (level == 2) {  // beak
        // The upper edge of the beak stays fixed and its tip drops: from my + 5 when closed to my
        // + 9 at mouth = 1.
        const double open = pose.mouth * 4;
        triangle(cr, cx - 6, my - 2, cx + 6, my - 2, cx, my + 5 + open);
        fill(cr, rgb(255, 140, 40), true);
        stroke(cr, rgb(170, 80, 20), 1.4);
    } else if (pose.mouth > 0.2) {
        cairo_new_path(cr);
        // The 0.6 keeps the oval from being a mere slit just past the threshold. A mouth of 0.4
        // gives a vertical radius of exactly 0.04 h.
        ellipse(cr, cx, my + 1, w * 0.065, h * 0.04 * (0.6 + pose.mouth));
        fill(cr, rgb(150, 40, 60), true);
        stroke(cr, rgb(60, 20, 30), 1.5);
    } else {
        cairo_new_path(cr);
        // These angles run through the bottom of the circle, so the line curves into a smile.
        cairo_arc(cr, cx, my - 2, w * 0.07, 0.25 * M_PI, 0.75 * M_PI);
        stroke(cr, rgb(60, 30, 40), 2);
    }

    // Level badge.
    drawBadge(cr, level, body, cx, cy + h * 0.29, std::max(9.5, h * 0.14));

    drawArms(true);
}

// x and y are the ground point inside the new picture, so leave room above it for ears, crown or
// lift. Whatever falls outside is cut off.
Picture creaturePicture(int level, const Pose& pose, int width, int height, double x, double y) {
    Canvas c(width, height);
    drawCreature(c.cr(), level, pose, x, y);
    return c.picture();
}

namespace {
// The surface borrows the bytes in copy, so the caller must keep that vector alive and unchanged
// for as long as the surface is in use.
cairo_surface_t* surfaceOf(const Picture& p, std::vector<unsigned char>& copy) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, p.width());
    copy.assign(static_cast<size_t>(stride) * p.height(), 0);
    for (int row = 0; row < p.height(); ++row)
        std::copy(p.row(row), p.row(row) + p.width(), reinterpret_cast<uint32_t*>(copy.data() + size_t(row) * stride));
    return cairo_image_surface_create_for_data(copy.data(), CAIRO_FORMAT_ARGB32, p.width(), p.height(), stride);
}
}  // namespace

// Paints at the context's current origin, so the caller chooses position and scale through the
// transform beforehand.
void paintPicture(cairo_t* cr, const Picture& p, double alpha) {
    std::vector<unsigned char> copy;
    cairo_surface_t* s = surfaceOf(p, copy);
    // Must come after copy, so that its destructor releases the context's surface before the
    // pixels are freed.
    Saved saved(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_surface_destroy(s);
}

void paintTinted(cairo_t* cr, const Picture& p, const Colour& c, double amount, double alpha) {
    std::vector<unsigned char> copy;
    cairo_surface_t* s = surfaceOf(p, copy);
    Saved saved(cr);
    // The picture and the colour over it, both through the picture's shape.
    cairo_push_group(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, amount);
    // ATOP keeps the alpha already in the group, so clear areas take no tint. An amount of 0
    // leaves the picture as it was and 1 gives a flat silhouette. Popping the group also brings
    // back the previous operator.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    // Fading the finished group once keeps the tint's strength independent of alpha.
    cairo_paint_with_alpha(cr, alpha);
    cairo_surface_destroy(s);
}

void sparkle(cairo_t* cr, double x, double y, double size, const Colour& c, double alpha) {
    if (size <= 0 || alpha <= 0) return;
    // The glow goes first so that the star lies on top. It reaches 1.2 times the star's size.
    glow(cr, x, y, size * 1.2, withAlpha(c, 0.5 * alpha));
    cairo_new_path(cr);
    star(cr, x, y, size, size * 0.28, 4);
    fill(cr, withAlpha(lighter(c, 0.6), alpha));
}

void puff(cairo_t* cr, double x, double y, double r, double alpha) {
    if (r <= 0 || alpha <= 0) return;
    circle(cr, x, y, r);
    // The three circles share one path and one fill, so a half-transparent puff does not get
    // denser where they overlap.
    cairo_arc(cr, x + r * 0.8, y + r * 0.2, r * 0.7, 0, 2 * M_PI);
    cairo_arc(cr, x - r * 0.8, y + r * 0.25, r * 0.65, 0, 2 * M_PI);
    fill(cr, rgb(250, 240, 215, alpha), true);
    stroke(cr, rgb(205, 180, 140, alpha), 1.2);
}

void groundShadow(cairo_t* cr, double x, double y, double rx, double alpha) {
    if (rx <= 0 || alpha <= 0) return;
    cairo_new_path(cr);
    // The flat ellipse suggests ground seen at an angle: rx = 30 gives a height radius of 8.4.
    ellipse(cr, x, y, rx, rx * 0.28);
    fill(cr, rgb(90, 60, 30, alpha));
}

void bubble(cairo_t* cr, double x, double y, double r, double wobble, double alpha) {
    if (r <= 0 || alpha <= 0) return;
    // Width and height change in opposite directions: r = 40 with wobble 1 gives 42 by 38, and
    // with -1 it gives 38 by 42.
    const double rx = r * (1 + 0.05 * wobble), ry = r * (1 - 0.05 * wobble);
    cairo_new_path(cr);
    ellipse(cr, x, y, rx, ry);
    // Opacity rises from 0.18 in the middle to 0.6 at the rim, so what lies behind the bubble
    // stays visible through its centre.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.2, y - r * 0.25, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.95, 1.0, 0.18 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.75, 0.6, 0.85, 1.0, 0.3 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.55, 0.8, 1.0, 0.6 * alpha);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    stroke(cr, rgb(255, 255, 255, 0.75 * alpha), 2.5);
    cairo_new_path(cr);
    // These angles lie in the upper left, and the small dot at the lower right balances the
    // highlight.
    cairo_arc(cr, x, y, r * 0.72, M_PI * 1.1, M_PI * 1.45);
    stroke(cr, rgb(255, 255, 255, 0.9 * alpha), 5);
    circle(cr, x + r * 0.45, y + r * 0.45, r * 0.08);
    fill(cr, rgb(255, 255, 255, 0.8 * alpha));
}

}  // namespace art
