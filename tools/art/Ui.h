#pragma once
// Buttons, icons and nine-slice panels shared by the screens' sheets.
#include <functional>
#include <string>

#include "Sheet.h"

namespace art {

// Draws an icon centred on (cx, cy) fitting a square of side `size`; `edge`
// is the outline colour that suits the button under it.
using Icon = std::function<void(cairo_t* cr, double cx, double cy, double size, const Colour& edge)>;

enum class ButtonShape { Round, Pill, Box };

// A candy-like button with a lip under it: `pressed` sinks it and darkens it.
Picture button(int w, int h, ButtonShape shape, const Colour& face, bool pressed, const Icon& icon);
// Adds "<base>_0.png" (normal) and "<base>_1.png" (pressed).
void addButton(Sheet& sheet, const std::string& base, int w, int h, ButtonShape shape, const Colour& face,
               const Icon& icon);

// A frame for nine-slice drawing with default insets (thirds): the rounded
// border lies in the outer third, the middle third is one flat colour.
Picture panel9(int size, const Colour& fillColour, const Colour& border, double borderWidth, double radius,
               const Colour& shadow = Colour{0, 0, 0, 0});

// Button colours.
Colour green();
Colour orange();
Colour red();
Colour blue();
Colour purple();
Colour yellow();

namespace icons {
Icon arrowLeft();
Icon cross();
Icon check();
Icon replay();
Icon play();
Icon speaker(bool on);
Icon label(const std::string& text, double scale = 1.0);
Icon footprints();
Icon share();
Icon person();
Icon heart();
Icon logout();
Icon star();
Icon globe();
Icon bag();
Icon link();
// Two icons side by side, the first larger.
Icon pair(const Icon& a, const Icon& b);
}  // namespace icons

// Paints the current path as an icon: white inside an outline of `edge`.
void inkPath(cairo_t* cr, const Colour& edge, double width);
// Strokes the current path as an icon's line: `outer` wide in `edge`, then
// `inner` wide in white.
void inkStroke(cairo_t* cr, const Colour& edge, double outer, double inner);

}  // namespace art
