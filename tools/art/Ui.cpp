/*
 * Draws buttons, their icons and nine-slice panels with Cairo. button paints from the back
 * forward: lip, face, shine, then the icon, which it calls with a centre, a size and an edge
 * colour. The functions in icons return closures that lay out their shapes as fractions of that
 * size around that centre, so one icon suits buttons of different sizes. What is painted later
 * covers what came before, so the order of calls matters throughout.
 */
#include "Ui.h"

#include <cmath>

namespace art {

Colour green() { return rgb(112, 198, 72); }
Colour orange() { return rgb(255, 166, 52); }
Colour red() { return rgb(240, 96, 86); }
Colour blue() { return rgb(74, 164, 236); }
Colour purple() { return rgb(160, 110, 220); }
Colour yellow() { return rgb(255, 204, 60); }

// Cairo centres a stroke on the path, so the white fill hides the inner half of the outline: a
// width of 6 shows 3. With the fill first, the outline would eat into the white.
void inkPath(cairo_t* cr, const Colour& edge, double width) {
    stroke(cr, edge, width, true);
    fill(cr, rgb(255, 255, 255));
}

// The edge shows by (outer - inner) / 2 on either side of the white: widths of 30 and 18 leave 6.
void inkStroke(cairo_t* cr, const Colour& edge, double outer, double inner) {
    stroke(cr, edge, outer, true);
    stroke(cr, rgb(255, 255, 255), inner);
}

namespace {

void shapePath(cairo_t* cr, ButtonShape shape, double x, double y, double w, double h) {
    switch (shape) {
        case ButtonShape::Round: ellipse(cr, x + w / 2, y + h / 2, w / 2, h / 2); break;
        case ButtonShape::Pill: roundedRect(cr, x, y, w, h, h / 2); break;
        case ButtonShape::Box: roundedRect(cr, x, y, w, h, std::min(w, h) * 0.22); break;
    }
}

}  // namespace

Picture button(int w, int h, ButtonShape shape, const Colour& face, bool pressed, const Icon& icon) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const double lip = std::max(4.0, h * 0.06);
    const double pad = 3;
    // For 120 x 100 the lip is 6 and the face 114 x 88. The padding takes the half of the 3 wide
    // outline that falls outside the path. h must exceed 10 for bh to stay positive.
    const double bw = w - 2 * pad, bh = h - 2 * pad - lip;
    // A pressed face sinks by 70% of the lip, 4.2 of 6, so a strip of 1.8 still shows below it.
    const double sink = pressed ? lip * 0.7 : 0;
    const Colour f = pressed ? darker(face, 0.15) : face;
    // Lip and outline.
    shapePath(cr, shape, pad, pad + lip, bw, bh);
    fill(cr, darker(face, 0.4));
    shapePath(cr, shape, pad, pad + sink, bw, bh);
    fillVertical(cr, pad + sink, pad + sink + bh, lighter(f, 0.25), darker(f, 0.05), true);
    stroke(cr, darker(face, 0.45), 3);
    // Shine on the upper half.
    {
        Saved s(cr);
        shapePath(cr, shape, pad, pad + sink, bw, bh);
        // The clip keeps the shine inside the face, and Saved confines it to this block so that
        // the icon is not cut by it.
        cairo_clip(cr);
        shapePath(cr, shape, pad + bw * 0.08, pad + sink + bh * 0.06, bw * 0.84, bh * 0.42);
        fill(cr, rgb(255, 255, 255, 0.28));
    }
    // An empty Icon leaves the button plain. The centre moves with sink, so the icon goes down
    // with the face; on a face of 114 x 88 its size is 54.56.
    if (icon) icon(cr, w / 2.0, pad + sink + bh / 2, std::min(bw, bh) * 0.62, darker(face, 0.5));
    return c.picture();
}

void addButton(Sheet& sheet, const std::string& base, int w, int h, ButtonShape shape, const Colour& face,
               const Icon& icon) {
    sheet.add(base + "_0.png", button(w, h, shape, face, false, icon), false);
    sheet.add(base + "_1.png", button(w, h, shape, face, true, icon), false);
}

Picture panel9(int size, const Colour& fillColour, const Colour& border, double borderWidth, double radius,
               const Colour& shadow) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    // With size 60, border 6 and a shadow, inset is 7: the border covers 4 to 10 and the shadow, 4
    // lower, ends at 57, inside the picture. For a flat middle third the caller must keep inset +
    // radius, and inset + borderWidth / 2, within size / 3: here a radius of at most 13.
    const double inset = borderWidth / 2 + (shadow.a > 0 ? 4 : 1);
    if (shadow.a > 0) {
        roundedRect(cr, inset, inset + 4, size - 2 * inset, size - 2 * inset, radius);
        fill(cr, shadow);
    }
    roundedRect(cr, inset, inset, size - 2 * inset, size - 2 * inset, radius);
    fill(cr, fillColour, true);
    stroke(cr, border, borderWidth);
    return c.picture();
}

namespace icons {

Icon arrowLeft() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 0.45 * s, cy);
        cairo_line_to(cr, cx - 0.02 * s, cy - 0.4 * s);
        cairo_line_to(cr, cx - 0.02 * s, cy - 0.16 * s);
        cairo_line_to(cr, cx + 0.42 * s, cy - 0.16 * s);
        cairo_line_to(cr, cx + 0.42 * s, cy + 0.16 * s);
        cairo_line_to(cr, cx - 0.02 * s, cy + 0.16 * s);
        cairo_line_to(cr, cx - 0.02 * s, cy + 0.4 * s);
        cairo_close_path(cr);
        inkPath(cr, edge, s * 0.1);
    };
}

Icon cross() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 0.3 * s, cy - 0.3 * s);
        cairo_line_to(cr, cx + 0.3 * s, cy + 0.3 * s);
        cairo_move_to(cr, cx + 0.3 * s, cy - 0.3 * s);
        cairo_line_to(cr, cx - 0.3 * s, cy + 0.3 * s);
        // Both bars are one path, so all the edge colour lies under all the white; inked one by
        // one, the second bar's edge would cut across the first.
        inkStroke(cr, edge, s * 0.3, s * 0.18);
    };
}

Icon check() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 0.35 * s, cy + 0.02 * s);
        cairo_line_to(cr, cx - 0.1 * s, cy + 0.28 * s);
        cairo_line_to(cr, cx + 0.38 * s, cy - 0.28 * s);
        inkStroke(cr, edge, s * 0.3, s * 0.18);
    };
}

Icon replay() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        // y grows downwards, so the arc runs clockwise from -54 to 243 degrees and leaves a gap of
        // 63 at the top.
        cairo_arc(cr, cx, cy, 0.3 * s, -0.3 * M_PI, 1.35 * M_PI);
        inkStroke(cr, edge, s * 0.26, s * 0.15);
        // The start of the arc, about 0.18 s right of the centre and 0.24 s above it. Radius and
        // angle must match the arc above for the arrowhead to sit on its end.
        const double ax = cx + 0.3 * s * std::cos(-0.3 * M_PI), ay = cy + 0.3 * s * std::sin(-0.3 * M_PI);
        triangle(cr, ax - 0.2 * s, ay - 0.12 * s, ax + 0.16 * s, ay - 0.2 * s, ax + 0.06 * s, ay + 0.2 * s);
        inkPath(cr, edge, s * 0.07);
    };
}

Icon play() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        triangle(cr, cx - 0.25 * s, cy - 0.38 * s, cx + 0.4 * s, cy, cx - 0.25 * s, cy + 0.38 * s);
        inkPath(cr, edge, s * 0.1);
    };
}

Icon speaker(bool on) {
    return [on](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        // Shifted left to make room for the waves or the cross on the right: the outer wave's path
        // reaches cx + 0.31 s.
        const double x = cx - 0.15 * s;
        cairo_new_path(cr);
        cairo_move_to(cr, x - 0.3 * s, cy - 0.13 * s);
        cairo_line_to(cr, x - 0.12 * s, cy - 0.13 * s);
        cairo_line_to(cr, x + 0.12 * s, cy - 0.36 * s);
        cairo_line_to(cr, x + 0.12 * s, cy + 0.36 * s);
        cairo_line_to(cr, x - 0.12 * s, cy + 0.13 * s);
        cairo_line_to(cr, x - 0.3 * s, cy + 0.13 * s);
        cairo_close_path(cr);
        inkPath(cr, edge, s * 0.09);
        if (on) {
            for (int i = 1; i <= 2; ++i) {
                cairo_new_path(cr);
                cairo_arc(cr, x + 0.12 * s, cy, 0.17 * s * i, -0.3 * M_PI, 0.3 * M_PI);
                inkStroke(cr, edge, s * 0.15, s * 0.07);
            }
        } else {
            const double ox = x + 0.38 * s;
            cairo_new_path(cr);
            cairo_move_to(cr, ox - 0.14 * s, cy - 0.14 * s);
            cairo_line_to(cr, ox + 0.14 * s, cy + 0.14 * s);
            cairo_move_to(cr, ox + 0.14 * s, cy - 0.14 * s);
            cairo_line_to(cr, ox - 0.14 * s, cy + 0.14 * s);
            inkStroke(cr, edge, s * 0.17, s * 0.08);
        }
    };
}

Icon label(const std::string& t, double scale) {
    // The string is captured by copy because the icon can outlive the one passed in. scale changes
    // the letters but not their outline: with s = 50 and a scale of 0.5, the text size is 20 and
    // the outline still 2.5.
    return [t, scale](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        text(cr, t, cx, cy, s * 0.8 * scale, rgb(255, 255, 255), true, s * 0.05, edge);
    };
}

Icon footprints() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        for (int i = 0; i < 2; ++i) {
            const double px = cx + (i ? 0.18 : -0.18) * s, py = cy + (i ? -0.12 : 0.12) * s;
            cairo_new_path(cr);
            ellipse(cr, px, py + 0.08 * s, 0.13 * s, 0.17 * s);
            for (int k = -1; k <= 1; ++k) {
                // Without a new sub-path cairo_arc would draw a line from the last point to the
                // toe.
                cairo_new_sub_path(cr);
                cairo_arc(cr, px + k * 0.1 * s, py - 0.17 * s - (k == 0 ? 0.04 * s : 0), 0.055 * s, 0, 2 * M_PI);
            }
            inkPath(cr, edge, s * 0.06);
        }
    };
}

Icon share() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 0.32 * s, cy - 0.02 * s);
        cairo_line_to(cr, cx - 0.32 * s, cy + 0.34 * s);
        cairo_line_to(cr, cx + 0.32 * s, cy + 0.34 * s);
        cairo_line_to(cr, cx + 0.32 * s, cy - 0.02 * s);
        cairo_move_to(cr, cx, cy + 0.12 * s);
        cairo_line_to(cr, cx, cy - 0.3 * s);
        inkStroke(cr, edge, s * 0.22, s * 0.11);
        triangle(cr, cx - 0.2 * s, cy - 0.2 * s, cx, cy - 0.45 * s, cx + 0.2 * s, cy - 0.2 * s);
        inkPath(cr, edge, s * 0.06);
    };
}

Icon person() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        circle(cr, cx, cy - 0.17 * s, 0.17 * s);
        inkPath(cr, edge, s * 0.07);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 0.34 * s, cy + 0.4 * s);
        // At its middle the curve is (0.4 + 3 * 0.05 + 3 * 0.05 + 0.4) / 8 = 0.1375 s below cy,
        // clear of the head, whose circle ends at cy.
        cairo_curve_to(cr, cx - 0.34 * s, cy + 0.05 * s, cx + 0.34 * s, cy + 0.05 * s, cx + 0.34 * s, cy + 0.4 * s);
        cairo_close_path(cr);
        inkPath(cr, edge, s * 0.07);
    };
}

Icon heart() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        // The art:: is needed: plain heart would find icons::heart, which takes no arguments. The
        // same goes for star below.
        art::heart(cr, cx, cy + 0.05 * s, s * 0.75);
        inkPath(cr, edge, s * 0.08);
    };
}

Icon logout() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        roundedRect(cr, cx - 0.38 * s, cy - 0.36 * s, 0.4 * s, 0.72 * s, 0.05 * s);
        inkPath(cr, edge, s * 0.08);
        cairo_new_path(cr);
        cairo_move_to(cr, cx + 0.42 * s, cy);
        cairo_line_to(cr, cx + 0.14 * s, cy - 0.24 * s);
        cairo_line_to(cr, cx + 0.14 * s, cy - 0.1 * s);
        cairo_line_to(cr, cx - 0.1 * s, cy - 0.1 * s);
        cairo_line_to(cr, cx - 0.1 * s, cy + 0.1 * s);
        cairo_line_to(cr, cx + 0.14 * s, cy + 0.1 * s);
        cairo_line_to(cr, cx + 0.14 * s, cy + 0.24 * s);
        cairo_close_path(cr);
        inkPath(cr, edge, s * 0.07);
    };
}

Icon star() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        art::star(cr, cx, cy + 0.03 * s, 0.45 * s, 0.2 * s, 5);
        inkPath(cr, edge, s * 0.08);
    };
}

Icon globe() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        circle(cr, cx, cy, 0.38 * s);
        inkPath(cr, edge, s * 0.08);
        cairo_new_path(cr);
        ellipse(cr, cx, cy, 0.16 * s, 0.38 * s);
        cairo_move_to(cr, cx - 0.38 * s, cy);
        cairo_line_to(cr, cx + 0.38 * s, cy);
        stroke(cr, edge, s * 0.05);
    };
}

Icon bag() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy - 0.15 * s, 0.15 * s, M_PI, 2 * M_PI);
        // The handle, a half circle over the bag's top edge, comes first so that the bag covers
        // its ends.
        stroke(cr, rgb(255, 255, 255), s * 0.07);
        cairo_new_path(cr);
        roundedRect(cr, cx - 0.32 * s, cy - 0.15 * s, 0.64 * s, 0.55 * s, 0.08 * s);
        inkPath(cr, edge, s * 0.07);
    };
}

Icon link() {
    return [](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        cairo_new_path(cr);
        for (int k = -1; k <= 1; k += 2) roundedRect(cr, cx + k * 0.14 * s - 0.2 * s, cy - 0.12 * s, 0.4 * s, 0.24 * s, 0.12 * s);
        inkStroke(cr, edge, s * 0.17, s * 0.08);
    };
}

Icon pair(const Icon& a, const Icon& b) {
    return [a, b](cairo_t* cr, double cx, double cy, double s, const Colour& edge) {
        // Together the two squares span -0.8 s to 0.9 s, 1.7 times the size passed in, so the
        // button must be wide enough. Both icons must be set: calling an empty std::function
        // throws.
        a(cr, cx - 0.35 * s, cy, s * 0.9, edge);
        b(cr, cx + 0.55 * s, cy, s * 0.7, edge);
    };
}

}  // namespace icons

}  // namespace art
