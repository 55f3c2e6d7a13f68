/*
 * Draws shapes, gradients and centred text through Cairo and copies finished pixels out as tightly
 * packed rows. Path helpers put an outline on the shared context, and a fill or stroke then paints
 * and clears it unless told to keep it. triangle, circle, glow and text drop a pending path, while
 * the other shapes append to it, so those need an empty path first. Finished pictures come back
 * onto a canvas through paint, which lends Cairo a row-aligned copy.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace art {

Colour rgb(int r, int g, int b, double a) { return Colour{r / 255.0, g / 255.0, b / 255.0, a}; }

// Alpha is mixed like the channels and t is not clamped: from 0.2 to 0.6 at t = 0.25 gives 0.3.
Colour mix(const Colour& a, const Colour& b, double t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The white target borrows c's alpha, so only the channels move and transparency is kept.
Colour lighter(const Colour& c, double t) { return mix(c, Colour{1, 1, 1, c.a}, t); }
Colour darker(const Colour& c, double t) { return mix(c, Colour{0, 0, 0, c.a}, t); }
Colour withAlpha(const Colour& c, double a) { return Colour{c.r, c.g, c.b, a}; }

// The cast comes before the multiplication so that the pixel count is computed in size_t rather
// than int. Zero pixels are transparent.
Picture::Picture(int width, int height)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height, 0) {}

// _cr is built from _surface, so _surface must stay declared before _cr in the class.
Canvas::Canvas(int width, int height)
    : _width(width),
      _height(height),
      _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      _cr(cairo_create(_surface)) {
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_GOOD);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

Picture Canvas::picture() const {
    // Cairo may still hold pending drawing, so it must be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(_surface);
    Picture p(_width, _height);
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    // Rows are copied one by one because a Cairo row may carry padding after its pixels, while a
    // Picture row has none.
    for (int y = 0; y < _height; ++y) std::memcpy(p.row(y), data + static_cast<size_t>(y) * stride, _width * 4u);
    return p;
}

void Canvas::drawPicture(const Picture& p, double x, double y, double scale, double alpha) {
    paint(p, x, y, scale, scale, alpha, CAIRO_EXTEND_NONE);
}

void Canvas::coverWith(const Picture& p) {
    // An empty picture would make the scale below divide by zero.
    if (p.empty()) return;
    paint(p, 0, 0, double(_width) / p.width(), double(_height) / p.height(), 1.0, CAIRO_EXTEND_PAD);
}

void Canvas::paint(const Picture& p, double x, double y, double scaleX, double scaleY, double alpha,
                   cairo_extend_t extend) {
    if (p.empty()) return;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, p.width());
    std::vector<unsigned char> copy(static_cast<size_t>(stride) * p.height());
    for (int row = 0; row < p.height(); ++row)
        std::memcpy(copy.data() + static_cast<size_t>(row) * stride, p.row(row), p.width() * 4u);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(copy.data(), CAIRO_FORMAT_ARGB32, p.width(), p.height(), stride);
    // Declared after copy and so destroyed before it: the restore drops the context's hold on the
    // surface while the borrowed pixels still exist.
    Saved saved(_cr);
    // Translating before scaling keeps x and y in canvas units instead of multiplying them by the
    // scale.
    cairo_translate(_cr, x, y);
    cairo_scale(_cr, scaleX, scaleY);
    cairo_set_source_surface(_cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(_cr), CAIRO_FILTER_GOOD);
    // The paint call covers the whole clip. With NONE the area outside the picture stays
    // untouched, while PAD floods it with edge pixels, which suits coverWith only.
    cairo_pattern_set_extend(cairo_get_source(_cr), extend);
    cairo_paint_with_alpha(_cr, alpha);
    cairo_surface_destroy(s);
}

// A zero state would stay zero for good, which is why the constructor replaces a zero seed. These
// steps cannot turn a non-zero state into zero.
uint32_t Random::next() {
    uint32_t x = _state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    _state = x;
    return x;
}

// Keeps the top 24 bits and divides by 2^24, so the largest result is 16777215/16777216, just
// below 1.
double Random::uniform() { return (next() >> 8) / 16777216.0; }
double Random::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corners overlap: a 40 by 20 box asked for
    // 15 gets 10.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale has no inverse and would put the context into an error state that stops later
    // drawing.
    if (rx <= 0 || ry <= 0) return;
    // Points are stored already transformed, so restoring the scale keeps the ellipse but lets a
    // later stroke have an even width.
    Saved saved(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) {
    cairo_new_path(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between the two radii, starting straight up: five points give ten
        // corners, 36 degrees apart.
        const double a = rotation - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2 == 0) ? outer : inner;
        const double x = cx + r * std::cos(a);
        const double y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    // Starts at the bottom tip, runs up the left side to the notch and returns down the right.
    cairo_move_to(cr, cx, cy + 0.45 * s);
    cairo_curve_to(cr, cx - 0.9 * s, cy - 0.1 * s, cx - 0.45 * s, cy - 0.75 * s, cx, cy - 0.3 * s);
    cairo_curve_to(cr, cx + 0.45 * s, cy - 0.75 * s, cx + 0.9 * s, cy - 0.1 * s, cx, cy + 0.45 * s);
    cairo_close_path(cr);
}

void smoothClosed(cairo_t* cr, const std::vector<double>& xs, const std::vector<double>& ys) {
    const size_t n = xs.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, xs[0], ys[0]);
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting avoids unsigned wrap-around: with 40 points, i = 0 gets
        // neighbour 39.
        const size_t i0 = (i + n - 1) % n, i1 = i, i2 = (i + 1) % n, i3 = (i + 2) % n;
        const double c1x = xs[i1] + (xs[i2] - xs[i0]) / 6, c1y = ys[i1] + (ys[i2] - ys[i0]) / 6;
        const double c2x = xs[i2] - (xs[i3] - xs[i1]) / 6, c2y = ys[i2] - (ys[i3] - ys[i1]) / 6;
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, xs[i2], ys[i2]);
    }
    cairo_close_path(cr);
}

static void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void fill(cairo_t* cr, const Colour& c, bool keep) {
    setColour(cr, c);
    keep ? cairo_fill_preserve(cr) : cairo_fill(cr);
}

void stroke(cairo_t* cr, const Colour& c, double width, bool keep) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    keep ? cairo_stroke_preserve(cr) : cairo_stroke(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom, bool keep) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    keep ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r, const Colour& inner, const Colour& outer, bool keep) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    keep ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void glow(cairo_t* cr, double cx, double cy, double r, const Colour& c) {
    if (r <= 0) return;
    circle(cr, cx, cy, r);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    // Fades faster than a straight ramp: alpha 0.8 is 0.36 here, where a linear fade would have
    // 0.44.
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, c.a * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, const Colour& fillColour, bool bold,
          double outline, const Colour& outlineColour) {
    Saved saved(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // The bearing is the gap between the pen and the ink: ink 20 wide with bearing 2, centred on
    // 50, starts the pen at 38.
    const double x = cx - e.width / 2 - e.x_bearing;
    const double y = cy - e.height / 2 - e.y_bearing;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    // Half of a stroke lies inside the letters and the fill then covers it, so the width is
    // doubled. The path is kept for that fill.
    if (outline > 0) stroke(cr, outlineColour, outline * 2, true);
    fill(cr, fillColour);
}

}  // namespace art
