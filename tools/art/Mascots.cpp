/*
 * Draws a whiskered pup with flippers in five forms, as animation frames and as a still portrait.
 * mascotSheet walks a table of actions and asks mascotFrame for each frame; mascotFrame turns the
 * frame index into a time from 0 to 1, blends key poses with poseAt, and hands the resulting pose
 * to drawMascot, which issues the cairo calls. Effects such as the shadow, hearts, glows and
 * sparkles are placed around the same ground point, so moving that point moves the whole scene. No
 * state is kept between frames: a picture depends only on form, action, index and frame count.
 */
#include "Mascots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Creature.h"

namespace art {

namespace {

// The frame is large: the card places its middle left of the card's edge, so
// the pup stands up and to the right of the middle.
constexpr int kFrameW = 300;
constexpr int kFrameH = 480;
// With the present frame size the feet stand at (196, 186), 46 right of the middle and 54 above
// it. The frames draw figure, shadow and effects relative to this point.
constexpr double kGroundX = kFrameW / 2.0 + 46;
constexpr double kGroundY = kFrameH / 2.0 - 110 + 56;

// The defaults are the resting pose, so animations start from rest() and set only what differs.
// Lengths are pixels and lean is radians, clockwise when positive.
struct MascotPose {
    double sx = 1, sy = 1, lift = 0, lean = 0;
    double flipLeft = 0, flipRight = 0;  // 0 down, 1 up
    double eyes = 1;                     // 1 open, 0 shut, -1 happy
    double mouth = 0;
    double scale = 1;
};

// Blends every field linearly, so a new pose field must be added here too or it falls back to its
// default in each blended frame. t is not clamped. Eyes going from 1 to -1 pass through 0, which
// drawMascot shows as shut lids on the way to a smile.
MascotPose mixPose(const MascotPose& a, const MascotPose& b, double t) {
    auto l = [t](double x, double y) { return x + (y - x) * t; };
    MascotPose p;
    p.sx = l(a.sx, b.sx);
    p.sy = l(a.sy, b.sy);
    p.lift = l(a.lift, b.lift);
    p.lean = l(a.lean, b.lean);
    p.flipLeft = l(a.flipLeft, b.flipLeft);
    p.flipRight = l(a.flipRight, b.flipRight);
    p.eyes = l(a.eyes, b.eyes);
    p.mouth = l(a.mouth, b.mouth);
    p.scale = l(a.scale, b.scale);
    return p;
}

// A pose to be reached at time t. A list of keys must be in ascending time order.
struct Key {
    double t;
    MascotPose pose;
};

// Needs at least one key. Times outside the list hold the first or last pose. Inside it, the first
// key at or after t ends the segment; t is then later than the key before, so the divisor is
// positive.
MascotPose poseAt(const std::vector<Key>& keys, double t) {
    if (t <= keys.front().t) return keys.front().pose;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            double u = (t - keys[i - 1].t) / (keys[i].t - keys[i - 1].t);
            // Smoothstep easing: motion starts and stops gently at each key. A quarter of the way,
            // u = 0.25 becomes 0.156; halfway stays 0.5.
            u = u * u * (3 - 2 * u);
            return mixPose(keys[i - 1].pose, keys[i].pose, u);
        }
    }
    return keys.back().pose;
}

// Forms outside 1 to 5 take the nearest colour instead of reading past the table.
Colour bodyColour(int form) {
    static const int colours[5][3] = {{236, 232, 222}, {150, 210, 250}, {190, 228, 110}, {255, 178, 198}, {255, 214, 80}};
    const int* c = colours[std::clamp(form, 1, 5) - 1];
    return rgb(c[0], c[1], c[2]);
}

void flipper(cairo_t* cr, const Colour& c, double x, double y, double up, bool left) {
    Saved s(cr);
    cairo_translate(cr, x, y);
    // Up 0 gives 1.1 rad, pointing down and outward because y grows downward; up 1 gives -1.2 rad,
    // pointing up. The left side mirrors the angle with pi minus it.
    const double angle = 1.1 - 2.3 * up;
    cairo_rotate(cr, left ? M_PI - angle : angle);
    cairo_new_path(cr);
    ellipse(cr, 18, 0, 22, 10);
    fill(cr, darker(c, 0.08), true);
    stroke(cr, darker(c, 0.45), 2.5);
}

// Draws the figure with its feet at (gx, gy). Body coordinates have the ground at y = 0 and the
// head top at -100. Layers go from back to front, so the order of the blocks matters. Form 1 has
// no ornament.
void drawMascot(cairo_t* cr, int form, const MascotPose& p, double gx, double gy) {
    const Colour c = bodyColour(form);
    const Colour edge = darker(c, 0.45);
    Saved saved(cr);
    cairo_translate(cr, gx, gy);
    // Cairo applies the latest transform to the points first: the figure is scaled about its feet,
    // then lifted, then leaned about the ground point. Lift is therefore not multiplied by scale,
    // and squashing keeps the feet on the ground.
    cairo_rotate(cr, p.lean);
    cairo_translate(cr, 0, -p.lift);
    cairo_scale(cr, p.sx * p.scale, p.sy * p.scale);
    const double w = 112, h = 100, cx = 0, cy = -h / 2;

    // Aura of the golden form.
    if (form == 5) glow(cr, cx, cy, 80, rgb(255, 240, 150, 0.5));
    // Tail flippers behind.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        ellipse(cr, cx + side * 26, -6, 22, 9);
        fill(cr, darker(c, 0.12), true);
        stroke(cr, edge, 2.5);
    }
    // A low flipper goes behind the body, a raised one is drawn last, over the face. The tests
    // here and at the end must share the 0.4 limit, or a flipper would be drawn twice or not at
    // all.
    if (p.flipLeft <= 0.4) flipper(cr, c, cx - w * 0.38, cy + 18, p.flipLeft, true);
    if (p.flipRight <= 0.4) flipper(cr, c, cx + w * 0.38, cy + 18, p.flipRight, false);
    // Body.
    cairo_new_path(cr);
    std::vector<double> xs, ys;
    for (int i = 0; i < 32; ++i) {
        const double a = 2 * M_PI * i / 32, s = std::sin(a);
        // The sine term widens the lower half and narrows the upper, giving a pear shape: at 45
        // degrees below the middle the outline is about 7% wider than an ellipse.
        xs.push_back(cx + w / 2 * std::cos(a) * (1 + 0.1 * s));
        ys.push_back(cy + h / 2 * s);
    }
    smoothClosed(cr, xs, ys);
    fillRadial(cr, cx - 20, cy - 25, 80, lighter(c, 0.55), c, true);
    stroke(cr, edge, 3);
    cairo_new_path(cr);
    ellipse(cr, cx, cy + 22, 34, 22);
    fill(cr, withAlpha(lighter(c, 0.6), 0.9));

    // Form ornaments.
    if (form == 2) {  // sailor scarf
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 40, cy + 12);
        cairo_curve_to(cr, cx - 10, cy + 26, cx + 10, cy + 26, cx + 40, cy + 12);
        cairo_line_to(cr, cx + 38, cy + 22);
        cairo_curve_to(cr, cx + 10, cy + 36, cx - 10, cy + 36, cx - 38, cy + 22);
        cairo_close_path(cr);
        fill(cr, rgb(230, 60, 70), true);
        stroke(cr, rgb(140, 30, 40), 2);
        triangle(cr, cx + 20, cy + 28, cx + 34, cy + 48, cx + 22, cy + 46);
        fill(cr, rgb(230, 60, 70), true);
        stroke(cr, rgb(140, 30, 40), 2);
    } else if (form == 3) {  // leaf wreath
        for (int i = -2; i <= 2; ++i) {
            Saved s(cr);
            // The outer leaves sit up to 8 pixels lower and tilt outward, following the curve of
            // the head.
            cairo_translate(cr, cx + i * 14, cy - h / 2 + 6 + std::abs(i) * 4);
            cairo_rotate(cr, i * 0.35);
            cairo_new_path(cr);
            ellipse(cr, 0, -6, 6, 11);
            fill(cr, rgb(90, 180, 70), true);
            stroke(cr, rgb(50, 110, 40), 1.6);
        }
    } else if (form == 4) {  // bow
        const double bx = cx + 28, by = cy - h / 2 + 10;
        for (int side = -1; side <= 1; side += 2) {
            triangle(cr, bx, by, bx + side * 20, by - 12, bx + side * 20, by + 12);
            fill(cr, rgb(240, 80, 140), true);
            stroke(cr, rgb(150, 30, 80), 2);
        }
        circle(cr, bx, by, 6);
        fill(cr, rgb(255, 130, 180), true);
        stroke(cr, rgb(150, 30, 80), 2);
    } else if (form == 5) {  // crown
        const double top = cy - h / 2 + 4;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 26, top + 6);
        cairo_line_to(cr, cx - 30, top - 22);
        cairo_line_to(cr, cx - 14, top - 8);
        cairo_line_to(cr, cx, top - 28);
        cairo_line_to(cr, cx + 14, top - 8);
        cairo_line_to(cr, cx + 30, top - 22);
        cairo_line_to(cr, cx + 26, top + 6);
        cairo_close_path(cr);
        fillVertical(cr, top - 28, top + 6, rgb(255, 250, 190), rgb(250, 190, 30), true);
        stroke(cr, rgb(170, 110, 10), 2.5);
        circle(cr, cx, top - 6, 5);
        fill(cr, rgb(70, 150, 255));
    }

    // Face.
    const double ey = cy - 8;
    for (int side = -1; side <= 1; side += 2) {
        const double ex = cx + side * 24;
        // Three eye looks: above 0.2 an open eye whose height follows the value, below -0.5 an
        // upward-bulging smile arc, and between them a shut lid curving down.
        if (p.eyes > 0.2) {
            cairo_new_path(cr);
            ellipse(cr, ex, ey, 9, 11 * p.eyes);
            fill(cr, rgb(35, 30, 40));
            cairo_new_path(cr);
            ellipse(cr, ex - 3, ey - 4 * p.eyes, 3.5, 3.5 * p.eyes);
            fill(cr, rgb(255, 255, 255));
        } else {
            cairo_new_path(cr);
            if (p.eyes < -0.5)
                cairo_arc(cr, ex, ey + 4, 9, M_PI * 1.15, M_PI * 1.85);
            else
                cairo_arc_negative(cr, ex, ey - 3, 9, M_PI * 0.85, M_PI * 0.15);
            stroke(cr, rgb(35, 30, 40), 3.5);
        }
        cairo_new_path(cr);
        ellipse(cr, cx + side * 36, ey + 14, 9, 5.5);
        fill(cr, rgb(255, 120, 140, 0.45));
        // whiskers
        for (int k = 0; k < 2; ++k) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx + side * 14, ey + 16 + k * 5);
            cairo_line_to(cr, cx + side * 30, ey + 14 + k * 9);
            stroke(cr, withAlpha(edge, 0.6), 1.5);
        }
    }
    cairo_new_path(cr);
    ellipse(cr, cx, ey + 11, 7, 5);
    fill(cr, rgb(60, 40, 50));
    if (p.mouth > 0.2) {
        cairo_new_path(cr);
        ellipse(cr, cx, ey + 23, 7, 6 * p.mouth);
        fill(cr, rgb(170, 50, 70), true);
        stroke(cr, rgb(70, 20, 30), 1.8);
    } else {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 8, ey + 18);
        cairo_curve_to(cr, cx - 4, ey + 23, cx, ey + 21, cx, ey + 17);
        cairo_curve_to(cr, cx, ey + 21, cx + 4, ey + 23, cx + 8, ey + 18);
        stroke(cr, rgb(70, 40, 50), 2);
    }
    if (p.flipLeft > 0.4) flipper(cr, c, cx - w * 0.38, cy + 18, p.flipLeft, true);
    if (p.flipRight > 0.4) flipper(cr, c, cx + w * 0.38, cy + 18, p.flipRight, false);
}

MascotPose rest() { return MascotPose{}; }

// Renders frame i of n. Both ends are included, so the last frame lands exactly on t = 1; a single
// frame uses t = 0, which avoids dividing by zero. Any action other than the two named ones is
// drawn as the upgrade.
Picture mascotFrame(int form, const std::string& action, int i, int n) {
    Canvas canvas(kFrameW, kFrameH);
    cairo_t* cr = canvas.cr();
    const double t = n > 1 ? double(i) / (n - 1) : 0;
    const double cy = kGroundY - 50;
    // The shadow stays on the ground and shrinks as the figure rises: a lift of 46 narrows it from
    // 52 to about 29. It is called before drawMascot so that it lies underneath.
    auto shadow = [&](double lift) { groundShadow(cr, kGroundX, kGroundY, 52 / (1 + lift / 60), 0.22); };

    if (action == "cellcute") {  // sway, clap and blink, back to rest
        MascotPose l = rest(), r = rest(), clap = rest();
        l.lean = -0.1, l.flipLeft = 0.7;
        r.lean = 0.1, r.flipRight = 0.7;
        clap.flipLeft = clap.flipRight = 0.55, clap.eyes = -1, clap.mouth = 0.6;
        std::vector<Key> keys = {{0, rest()}, {0.25, l}, {0.5, clap}, {0.75, r}, {1, rest()}};
        MascotPose p = poseAt(keys, t);
        // The blink overrides the blended pose rather than being a key, so it shuts the eyes at
        // once. With 10 frames it hits one frame (t = 0.889), with 14 frames two.
        if (std::fabs(t - 0.9) < 0.06) p.eyes = 0;
        shadow(0);
        drawMascot(cr, form, p, kGroundX, kGroundY);
    } else if (action == "click") {  // a happy jump with hearts
        MascotPose crouch = rest(), up = rest(), land = rest();
        crouch.sx = 1.12, crouch.sy = 0.86, crouch.eyes = -1;
        up.lift = 46, up.sx = 0.92, up.sy = 1.1, up.flipLeft = up.flipRight = 1, up.eyes = -1, up.mouth = 0.9;
        land.sx = 1.1, land.sy = 0.9, land.eyes = -1, land.mouth = 0.5;
        std::vector<Key> keys = {{0, rest()}, {0.18, crouch}, {0.45, up}, {0.7, land}, {1, rest()}};
        const MascotPose p = poseAt(keys, t);
        shadow(p.lift);
        drawMascot(cr, form, p, kGroundX, kGroundY);
        // Heart opacity is zero until t = 0.3, peaks at 0.65 and fades out by the end, while the
        // hearts drift up 50 pixels over the whole action.
        const double a = std::sin(M_PI * std::clamp((t - 0.3) / 0.7, 0.0, 1.0));
        for (int k = 0; k < 3; ++k) {
            const double hx = kGroundX + (k - 1) * 50, hy = cy - 70 - 50 * t - (k == 1 ? 18 : 0);
            if (a <= 0) continue;
            cairo_new_path(cr);
            heart(cr, hx, hy, 14 + 4 * k % 2);
            fill(cr, rgb(255, 90, 130, a), true);
            stroke(cr, rgb(255, 255, 255, a), 2);
        }
    } else {  // upgrade: the previous form turns into light and this form comes out
        // Three phases split at 0.4 and 0.55. With 30 frames that makes 12 of the old form, 4 of
        // light alone and 14 of the new form.
        const int previous = std::max(1, form - 1);
        if (t < 0.4) {
            const double u = t / 0.4;
            MascotPose p = rest();
            // Four full swings to either side while the tint grows from none to full.
            p.lean = 0.08 * std::sin(u * 8 * M_PI);
            p.eyes = 0;
            shadow(0);
            // The figure gets its own canvas so that the tint colours it alone and not the shadow.
            // That canvas has the frame's size, so the same ground point lines up.
            const Picture pic = [&] {
                Canvas c2(kFrameW, kFrameH);
                drawMascot(c2.cr(), previous, p, kGroundX, kGroundY);
                return c2.picture();
            }();
            paintTinted(cr, pic, rgb(255, 255, 230), u);
            for (int k = 0; k < 6; ++k) {
                const double a = 2 * M_PI * k / 6 + u * 2;
                // The sparkles spiral inward from radius 110 to 40 and brighten as they close in.
                const double r = 110 - 70 * u;
                sparkle(cr, kGroundX + r * std::cos(a), cy + r * std::sin(a), 10, rgb(255, 235, 130), u);
            }
        } else if (t < 0.55) {
            const double u = (t - 0.4) / 0.15;
            glow(cr, kGroundX, cy, 50 + 60 * u, rgb(255, 250, 210, 1));
            glow(cr, kGroundX, cy, 30 + 30 * u, rgb(255, 255, 255, 1));
        } else {
            const double u = (t - 0.55) / 0.45;
            MascotPose big = rest(), cheer = rest();
            big.scale = 1.2, big.flipLeft = big.flipRight = 1, big.eyes = -1, big.mouth = 1;
            cheer.flipLeft = cheer.flipRight = 0.9, cheer.eyes = -1, cheer.mouth = 0.7, cheer.lift = 10;
            // The half-way mix of cheer and rest lowers the figure in two steps; its eyes come out
            // at 0, so they are shut before they open again at rest.
            std::vector<Key> keys = {{0, big}, {0.3, cheer}, {0.6, mixPose(cheer, rest(), 0.5)}, {1, rest()}};
            const MascotPose p = poseAt(keys, u);
            shadow(p.lift);
            if (u < 0.3) glow(cr, kGroundX, cy, 110 * (1 - u / 0.3), rgb(255, 250, 210, 1 - u / 0.3));
            const Picture pic = [&] {
                Canvas c2(kFrameW, kFrameH);
                drawMascot(c2.cr(), form, p, kGroundX, kGroundY);
                return c2.picture();
            }();
            // The new form starts fully washed in light and shows its own colours from a third of
            // this phase on.
            paintTinted(cr, pic, rgb(255, 255, 230), std::max(0.0, 1 - u * 3));
            for (int k = 0; k < 8; ++k) {
                const double a = 2 * M_PI * k / 8 + 0.3;
                const double r = 70 + 70 * u;
                // The burst widens from 70 to 140, flattened to 0.8 in height, and the squared
                // term makes the sparkles sink faster as they fade.
                sparkle(cr, kGroundX + r * std::cos(a), cy + r * 0.8 * std::sin(a) + 40 * u * u, 10 * (1 - 0.5 * u),
                        rgb(255, 230, 120), 1 - u);
            }
        }
    }
    return canvas.picture();
}

}  // namespace

// Builds the sheet for one form. The form must be 1 to 5, as it indexes the frame counts directly.
// Form 1 has zero upgrade frames, so that loop adds nothing for it.
Sheet mascotSheet(int form) {
    static const struct {
        const char* name;
        int frames[5];
    } actions[] = {{"click", {13, 15, 11, 12, 10}}, {"cellcute", {10, 10, 10, 14, 14}}, {"upgrade", {0, 30, 30, 30, 30}}};
    Sheet sheet("c_" + std::to_string(form) + "_ani");
    for (const auto& a : actions) {
        const int n = a.frames[form - 1];
        for (int i = 0; i < n; ++i) {
            char name[64];
            // Frame numbers in the names start at 1, for example c_2_click_0001.png.
            std::snprintf(name, sizeof name, "c_%d_%s_%04d.png", form, a.name, i + 1);
            sheet.add(name, mascotFrame(form, a.name, i, n));
        }
    }
    return sheet;
}

// The resting figure is laid out on a 170-unit square and scaled to fit: size 340 doubles
// everything. The feet at y = 150 leave room above for the crown, whose tip reaches y = 26.
Picture mascotPortrait(int form, int size) {
    Canvas canvas(size, size);
    const double s = size / 170.0;
    cairo_scale(canvas.cr(), s, s);
    groundShadow(canvas.cr(), 85, 150, 50, 0.2);
    drawMascot(canvas.cr(), form, rest(), 85, 150);
    return canvas.picture();
}

}  // namespace art
