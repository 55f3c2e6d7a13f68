#pragma once
// The piece characters: eleven creatures, one per level, each with its own
// body, colour and ornaments and its level on a badge, drawn in any pose.
#include "Canvas.h"

namespace art {

// How a creature stands in one frame. Lengths are in pixels, angles in
// radians; the ground point is where its feet touch the ground.
struct Pose {
    double sx = 1, sy = 1;       // squash and stretch about the ground point
    double lift = 0;             // raised this far above the ground
    double lean = 0;             // rotation about the ground point (clockwise)
    double armLeft = 0;          // 0 hanging, 1 raised high, negative tucked in
    double armRight = 0;
    double eyes = 1;             // 1 open, 0 shut, -1 smiling arcs
    double mouth = 0;            // 0 a smile, 1 wide open
    double scale = 1;            // the whole figure
    double wink = 0;             // 1: the right eye winks
    double lookX = 0;            // pupils shift, -1 .. 1
};

// The body size of a level at scale 1 (width, height), without ornaments.
void creatureSize(int level, double& width, double& height);
// The main colour of a level.
Colour creatureColour(int level);

// Draws the creature of `level` with its feet at (x, y) of the context.
void drawCreature(cairo_t* cr, int level, const Pose& pose, double x, double y);

// The creature alone on a transparent picture of the given size.
Picture creaturePicture(int level, const Pose& pose, int width, int height, double x, double y);

// Composes a picture onto a context: plain, washed towards a colour
// (amount 0 .. 1, keeping its shape), or as a flat silhouette.
void paintPicture(cairo_t* cr, const Picture& p, double alpha = 1.0);
void paintTinted(cairo_t* cr, const Picture& p, const Colour& c, double amount, double alpha = 1.0);

// Small effects shared by the animations.
void sparkle(cairo_t* cr, double x, double y, double size, const Colour& c, double alpha = 1.0);
void puff(cairo_t* cr, double x, double y, double r, double alpha);
void groundShadow(cairo_t* cr, double x, double y, double rx, double alpha);
// A soap bubble of radius r centred at (x, y); wobble in -1 .. 1 squeezes it.
void bubble(cairo_t* cr, double x, double y, double r, double wobble, double alpha = 1.0);

}  // namespace art
