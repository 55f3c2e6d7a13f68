#pragma once
// Drawing helpers over Cairo for the game's pictures: a canvas that owns an
// ARGB32 surface (premultiplied, as the sheets store it), colours, and the
// shapes the pictures are made of. Everything is deterministic: no time, no
// system randomness, fonts from the fixed family "DejaVu Sans".
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace art {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// A colour from 0-255 channels and an alpha in [0, 1].
Colour rgb(int r, int g, int b, double a = 1.0);
// Mixes two colours: t = 0 gives a, t = 1 gives b.
Colour mix(const Colour& a, const Colour& b, double t);
Colour lighter(const Colour& c, double t);  // towards white
Colour darker(const Colour& c, double t);   // towards black
Colour withAlpha(const Colour& c, double a);

// A picture in memory: premultiplied ARGB32 rows, top row first.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height);
    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }
    uint32_t* row(int y) { return _pixels.data() + static_cast<size_t>(y) * _width; }
    const uint32_t* row(int y) const { return _pixels.data() + static_cast<size_t>(y) * _width; }
    std::vector<uint32_t>& pixels() { return _pixels; }
    const std::vector<uint32_t>& pixels() const { return _pixels; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint32_t> _pixels;
};

// A Cairo context on a fresh transparent surface of the given size.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return _cr; }
    int width() const { return _width; }
    int height() const { return _height; }
    // The pixels drawn so far.
    Picture picture() const;
    // Draws a picture with its top-left corner at (x, y), scaled and faded.
    void drawPicture(const Picture& p, double x, double y, double scale = 1.0, double alpha = 1.0);
    // Paints a picture stretched over the whole canvas, its edge pixels
    // carried to the canvas's edges (none of them fades into the clear ground).
    void coverWith(const Picture& p);

private:
    void paint(const Picture& p, double x, double y, double scaleX, double scaleY, double alpha,
               cairo_extend_t extend);

    int _width;
    int _height;
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

// Saving and restoring the context around a block.
class Saved {
public:
    explicit Saved(cairo_t* cr) : _cr(cr) { cairo_save(cr); }
    ~Saved() { cairo_restore(_cr); }

private:
    cairo_t* _cr;
};

// A small deterministic random source (xorshift), seeded by the caller.
class Random {
public:
    explicit Random(uint32_t seed) : _state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next();
    double uniform();                       // [0, 1)
    double range(double lo, double hi);     // [lo, hi)

private:
    uint32_t _state;
};

// Paths.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Starts a new path that is one closed triangle.
void triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3);
// Starts a new path that is one whole circle.
void circle(cairo_t* cr, double cx, double cy, double r);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
void heart(cairo_t* cr, double cx, double cy, double size);
// A closed smooth curve through the points (Catmull-Rom to Bezier).
void smoothClosed(cairo_t* cr, const std::vector<double>& xs, const std::vector<double>& ys);

// Filling and stroking the current path (kept when `keep`).
void fill(cairo_t* cr, const Colour& c, bool keep = false);
void stroke(cairo_t* cr, const Colour& c, double width, bool keep = false);
// A vertical linear gradient from `top` at y0 to `bottom` at y1.
void fillVertical(cairo_t* cr, double y0, double y1, const Colour& top, const Colour& bottom, bool keep = false);
// A radial gradient from `inner` at the centre to `outer` at radius r.
void fillRadial(cairo_t* cr, double cx, double cy, double r, const Colour& inner, const Colour& outer,
                bool keep = false);
// A soft round glow: the colour fading to transparent at radius r.
void glow(cairo_t* cr, double cx, double cy, double r, const Colour& c);

// Text in "DejaVu Sans" (bold when asked), centred on (cx, cy), with an
// optional outline drawn under the fill.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double size, const Colour& fillColour,
          bool bold = true, double outline = 0, const Colour& outlineColour = Colour{});

}  // namespace art
