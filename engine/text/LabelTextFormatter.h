#pragma once
// The layout of atlas labels: places every letter on lines from the top
// down and computes the content size, rewrites the text with line feeds so
// that it fits the label's width, and shifts lines left, centre or right.
// Works in pixels; positions and sizes are stored in points.
namespace ge {

class Label;

class LabelTextFormatter {
public:
    // False for an empty text.
    static bool createStringSprites(Label* label);
    // Breaks between words, around CJK characters and, for a word alone too
    // wide, inside it; replaces the label's text, lines and kernings.
    static bool multilineText(Label* label);
    static bool alignText(Label* label);

private:
    LabelTextFormatter() = delete;
};

}  // namespace ge
