#pragma once
// System-font text over Pango and Cairo: font lookup through fontconfig
// (application font files registered by path, installed families by name,
// the default sans serif otherwise), measuring with word wrapping, and
// drawing into an RGBA bitmap with alignment, fill colour and an optional
// stroke. There is one font system for the process; each call holds it
// while it runs, so calls may come from any thread. Fonts can be loaded
// ahead of their first text on a thread of their own.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace ge {

struct TextFont {
    std::string family;  // a fontconfig family
    int pixelSize = 0;
};

enum class TextAlignment { LEFT, CENTER, RIGHT };

// A font loaded ahead of its first text, and the thread that loaded it.
struct PreparedFont {
    std::string family;
    int pixelSize = 0;
    std::thread::id thread;
};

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
    // The family that serves a font name: the family of the application's
    // font file `applicationFontPath` (registered; empty: none), an installed
    // family of that name, the family fontconfig picks for it, the default
    // sans serif; empty when there is no font at all. Kept until the
    // configuration changes.
    static std::string familyFor(const std::string& name, const std::string& applicationFontPath);
    // Adds the rules of a fontconfig file (such as family aliases) to the
    // process's font configuration, for the text laid out afterwards; a file
    // already added is not read again. False when the file cannot be read or
    // parsed.
    static bool addConfigFile(const std::string& path);

    // Loads on a thread of its own what the first text in the family for the
    // name (see familyFor) at these sizes in pixels would load: the fonts of
    // each size, their fallbacks, files and glyphs. Returns at once; a text
    // drawn meanwhile waits for the step under way only. Loaded again after
    // the configuration changes.
    static void prepareInBackground(const std::string& name, const std::string& applicationFontPath,
                                    const std::vector<int>& pixelSizes);
    // The same, now, on the calling thread.
    static void prepare(const std::string& name, const std::string& applicationFontPath,
                        const std::vector<int>& pixelSizes);
    // Waits until everything asked for has been loaded.
    static void waitForPreparation();
    // At the application's end: drops what waits to be loaded ahead, stops
    // the font under way at its next size and waits for the thread's end.
    // No thread of the text engine runs then while the process's exit
    // handlers free the text libraries' data (HarfBuzz's list of languages
    // among them). What is asked for later is loaded as before.
    static void endPreparation();
    // What has been loaded ahead so far, in order (until reset).
    static std::vector<PreparedFont> prepared();

    // The logical size of the text wrapped at maxWidth (0: no wrapping), each
    // side rounded up to a whole pixel.
    static void measure(const std::string& text, const TextFont& font, int maxWidth, int& outWidth,
                        int& outHeight);
    // Draws into width x height x 4 bytes of premultiplied RGBA (R, G, B, A).
    // False when Cairo cannot make the surface.
    static bool draw(const TextDrawing& drawing, unsigned char* rgba);

    // Waits for the loading under way, then forgets what is to be loaded,
    // the registered fonts and the font map (tests).
    static void reset();
};

}  // namespace ge
