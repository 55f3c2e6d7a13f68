#pragma once
// System-font text over Pango and Cairo: font lookup through fontconfig
// (application font files registered by path, installed families by name,
// the default sans serif otherwise), measuring with word wrapping, and
// drawing into an RGBA bitmap with alignment, fill colour and an optional
// stroke. Main thread only.
#include <cstdint>
#include <string>

namespace ge {

struct TextFont {
    std::string family;  // a fontconfig family
    int pixelSize = 0;
};

enum class TextAlignment { LEFT, CENTER, RIGHT };

struct TextDrawing {
    const std::string* text = nullptr;  // UTF-8; invalid sequences are replaced
    TextFont font;
    int width = 0;  // bitmap size in pixels; text wraps at width
    int height = 0;
    int top = 0;    // pixels from the top where the text box starts
    TextAlignment alignment = TextAlignment::LEFT;
    uint8_t fill[3] = {255, 255, 255};
    bool stroke = false;
    uint8_t strokeColor[3] = {0, 0, 0};
    float strokeWidth = 0.0f;
};

class PangoTextRenderer {
public:
    // The family of a font file, registered with fontconfig for this process
    // (once per path); empty when the file holds no font.
    static std::string registerApplicationFont(const std::string& fullPath);
    // Whether fontconfig knows a family of that name (case-insensitive).
    static bool hasFamily(const std::string& family);
    // The family of the default sans serif, or empty when none is installed.
    static std::string defaultFamily();
    // The family of the installed font that fontconfig picks for a name,
    // its substitution rules (aliases) applied; empty when it picks none.
    static std::string matchedFamily(const std::string& family);
    // Adds the rules of a fontconfig file (such as family aliases) to the
    // process's font configuration, for the text laid out afterwards. False
    // when the file cannot be read or parsed.
    static bool addConfigFile(const std::string& path);

    // The logical size of the text wrapped at maxWidth (0: no wrapping), each
    // side rounded up to a whole pixel.
    static void measure(const std::string& text, const TextFont& font, int maxWidth, int& outWidth,
                        int& outHeight);
    // Draws into width x height x 4 bytes of premultiplied RGBA (R, G, B, A).
    // False when Cairo cannot make the surface.
    static bool draw(const TextDrawing& drawing, unsigned char* rgba);

    // Forgets the registered fonts and the font map (tests).
    static void reset();
};

}  // namespace ge
