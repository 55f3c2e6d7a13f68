/*
 * Measures and draws text with Pango and Cairo over one font system, built on first use and
 * reached under fontLock(). A requested name is resolved to a family once and cached; drawing lays
 * the text out, paints it into the caller's buffer and reorders the bytes in place. Adding a font
 * or rule file clears what was cached, and once fontLock() is released the preparer is asked to
 * load its fonts again. The preparer's worker takes fontLock() itself, so nobody may wait for that
 * worker while holding it.
 */
#include "platform/linux/text/PangoTextRenderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace ge {

namespace {

// The process's font configuration and the Pango font map over it.
struct FontSystem {
    // Either pointer can stay null when its library fails to start. Without a configuration the
    // family lookups find nothing; without a font map there is no context, and makeLayout returns
    // null.
    FcConfig* config = nullptr;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    // A file that could not be registered is kept here with an empty family, so it is not tried
    // again before reset(). These entries outlive a configuration change, because the files stay
    // in the configuration.
    std::map<std::string, std::string> applicationFonts;  // path -> family
    std::vector<PreparedFont> prepared;
    // (name, application font path) -> the family that serves it, until the
    // configuration changes.
    std::map<std::pair<std::string, std::string>, std::string> families;

    FontSystem() {
        config = FcInitLoadConfigAndFonts();
        fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        // The map gets this object's own configuration, so that fonts and rules added to it later
        // are the ones Pango sees.
        if (fontMap && config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), config);
        if (fontMap) {
            context = pango_font_map_create_context(fontMap);
            // Whole-pixel glyph positions would change with the text's place.
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(context, options);
            cairo_font_options_destroy(options);
        }
    }
    // Released in the reverse order of creation: the context was made from the font map, and the
    // map uses the configuration.
    ~FontSystem() {
        if (context) g_object_unref(context);
        if (fontMap) g_object_unref(fontMap);
        if (config) FcConfigDestroy(config);
    }
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;
};

// A plain pointer rather than a static object, so that reset() can delete the system and the next
// fonts() call builds a new one. Read and written with fontLock() held.
FontSystem* s_fonts = nullptr;

// Held by every call that touches the font system, from whichever thread.
std::mutex& fontLock() {
    static std::mutex lock;
    return lock;
}

// The rule files added to the configuration, with a lock of their own: a
// file already added is known without waiting for the font system.
struct ConfigFiles {
    std::mutex lock;
    std::set<std::string> added;
};

ConfigFiles& configFiles() {
    static ConfigFiles files;
    return files;
}

// With the lock held.
FontSystem& fonts() {
    if (!s_fonts) s_fonts = new FontSystem();
    return *s_fonts;
}

// Loads a font at each size, as PangoTextRenderer::prepare; stops before a
// size once `stop` is set.
void prepareFont(const std::string& name, const std::string& applicationFontPath, const std::vector<int>& pixelSizes,
                 const std::atomic<bool>* stop);

// Fonts to load ahead of their first text, on a thread of their own: the
// requests wait in a queue that the thread works through, and each is kept
// so that it can be loaded again after the configuration changed (which
// drops what Pango had loaded).
struct Preparation {
    std::string name;
    std::string applicationFontPath;
    std::vector<int> pixelSizes;
    bool operator==(const Preparation& other) const {
        return name == other.name && applicationFontPath == other.applicationFontPath &&
               pixelSizes == other.pixelSizes;
    }
};

class Preparer {
public:
    ~Preparer() { join(); }

    // A font already prepared is not loaded again (until the configuration
    // changes).
    void add(const Preparation& preparation) {
        std::lock_guard<std::mutex> guard(_lock);
        // The whole request is compared, the order of its sizes included: {12, 24} and {24, 12}
        // for the same font are two requests, and both are loaded.
        if (std::find(_prepared.begin(), _prepared.end(), preparation) != _prepared.end()) return;
        _prepared.push_back(preparation);
        queueLocked(preparation);
    }
    // After a change of the configuration: everything prepared, once more.
    void again() {
        std::lock_guard<std::mutex> guard(_lock);
        for (const Preparation& preparation : _prepared) queueLocked(preparation);
    }
    // Waits for the queue to be worked through (`drop`: for the request
    // under way only).
    void join(bool drop = true) {
        std::thread thread;
        {
            std::lock_guard<std::mutex> guard(_lock);
            // Only the queue is emptied. The dropped requests stay in _prepared, so a later
            // again() still queues them.
            if (drop) _waiting.clear();
            // The thread is moved out so that it can be joined with _lock released. The worker
            // needs _lock to fetch its next request or to finish, so joining it under the lock
            // would never return.
            thread = std::move(_thread);
        }
        if (thread.joinable()) thread.join();
    }
    void forget() {
        join();
        std::lock_guard<std::mutex> guard(_lock);
        _prepared.clear();
    }
    // Drops what waits and stops the font under way at its next size; the
    // thread has ended on return.
    void end() {
        // Set before the join, so that the worker sees it at its next size, and cleared after it,
        // so that requests made later load normally.
        _stopping = true;
        join();
        _stopping = false;
    }

private:
    void queueLocked(const Preparation& preparation) {
        _waiting.push_back(preparation);
        // A running worker will find the new entry by itself. This also covers the worker's own
        // calls: registering a font inside prepareFont can lead to again() on this very thread,
        // which must queue and return, not join itself.
        if (_running) return;
        // The last thread has ended (or never started): a new one.
        if (_thread.joinable()) _thread.join();
        _running = true;
        _thread = std::thread([this] { run(); });
    }
    void run() {
        for (;;) {
            Preparation next;
            {
                std::lock_guard<std::mutex> guard(_lock);
                if (_waiting.empty()) {
                    // Cleared under the same lock that saw the queue empty. A request added just
                    // before is therefore still taken by this thread, and one added just after
                    // starts a new thread; none is left waiting without a worker.
                    _running = false;
                    return;
                }
                next = _waiting.front();
                _waiting.pop_front();
            }
            // Runs with _lock released, so that add() and again() do not wait while a font loads.
            prepareFont(next.name, next.applicationFontPath, next.pixelSizes, &_stopping);
        }
    }

    // Atomic because end() writes it without _lock while the worker reads it between sizes.
    std::atomic<bool> _stopping{false};
    std::mutex _lock;
    std::deque<Preparation> _waiting;
    std::vector<Preparation> _prepared;
    std::thread _thread;
    bool _running = false;
};

Preparer& preparer() {
    fontLock();  // made first, so that it outlives the preparer's thread
    static Preparer instance;
    return instance;
}

// Pango takes valid UTF-8 only.
std::string validUTF8(const std::string& text) {
    // The length is given, so a null byte inside the text also counts as invalid and the text goes
    // through the replacement below.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

// The caller holds fontLock() and owns the layout it gets, to be released with g_object_unref. A
// wrapWidth of 0 or less leaves the width unlimited, so that lines break only where the text
// itself breaks them.
PangoLayout* makeLayout(const std::string& text, const TextFont& font, int wrapWidth, TextAlignment alignment) {
    FontSystem& system = fonts();
    if (!system.context) return nullptr;
    PangoLayout* layout = pango_layout_new(system.context);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    // An absolute size is in device units, so the screen's resolution does not scale it: 20 pixels
    // are passed as 20 * 1024 = 20480 Pango units.
    pango_font_description_set_absolute_size(description, static_cast<double>(font.pixelSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        // Breaks between words, and inside a word only when it is too long for a line by itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    switch (alignment) {
        case TextAlignment::LEFT: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
        case TextAlignment::CENTER: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case TextAlignment::RIGHT: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    }
    const std::string valid = validUTF8(text);
    pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
    return layout;
}

// Pango drops what it loaded; the families are looked up again.
void configChanged(FontSystem& system) {
    // A name resolved before the change might now be served by another font, so the cached answers
    // cannot be kept.
    system.families.clear();
    if (system.fontMap) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(system.fontMap));
}

// Gives the family of the file's first face, or an empty string when the file cannot be read or
// added. `changed` is only ever set to true, so the caller must start it at false, and must call
// the preparer's again() when it comes back true.
std::string registerFont(const std::string& fullPath, bool* changed) {
    FontSystem& system = fonts();
    auto it = system.applicationFonts.find(fullPath);
    if (it != system.applicationFonts.end()) return it->second;

    std::string family;
    int count = 0;
    const auto* file = reinterpret_cast<const FcChar8*>(fullPath.c_str());
    if (FcPattern* pattern = FcFreeTypeQuery(file, 0, nullptr, &count)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch && name) {
            family = reinterpret_cast<const char*>(name);
        }
        FcPatternDestroy(pattern);
    }
    if (!family.empty() && system.config && FcConfigAppFontAddFile(system.config, file)) {
        configChanged(system);
        *changed = true;
    } else {
        family.clear();
    }
    // Failures are stored as well, which spares later texts from opening a bad file again.
    system.applicationFonts.emplace(fullPath, family);
    return family;
}

// Tells whether a font of exactly this family is installed, ignoring case. Unlike matchFamily it
// accepts no substitute, which is why familyLocked asks it first.
bool findFamily(const std::string& family) {
    FontSystem& system = fonts();
    if (!system.config || family.empty()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(system.config, pattern, objects);
    bool found = false;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        // One font can carry several family names, for example one per language, so they are read
        // by index until fontconfig has no more.
        for (int n = 0;; ++n) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) != FcResultMatch) break;
            if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) found = true;
        }
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Gives the installed family that fontconfig considers closest, which may differ from the name
// asked for. It is empty only for an empty name, a missing configuration or when nothing matches.
std::string matchFamily(const std::string& name) {
    FontSystem& system = fonts();
    if (!system.config || name.empty()) return "";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Both substitutions must come before FcFontMatch: the first applies the configuration's
    // rules, such as the aliases behind "sans-serif", and the second fills in the properties still
    // unset.
    FcConfigSubstitute(system.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(system.config, pattern, &result);
    std::string family;
    FcChar8* found = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found) {
        // The string belongs to the matched pattern, so it is copied before the pattern is
        // destroyed.
        family = reinterpret_cast<const char*>(found);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

void measureLocked(const std::string& text, const TextFont& font, int maxWidth, int& outWidth, int& outHeight) {
    // Set first, so that the size is 0 by 0 when no layout can be made.
    outWidth = outHeight = 0;
    PangoLayout* layout = makeLayout(text, font, maxWidth, TextAlignment::LEFT);
    if (!layout) return;
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Rounded up, so that a text drawn at its measured width does not wrap its last word: 102707
    // units are about 100.3 pixels and give 101.
    outWidth = static_cast<int>(std::ceil(static_cast<double>(logical.width) / PANGO_SCALE));
    outHeight = static_cast<int>(std::ceil(static_cast<double>(logical.height) / PANGO_SCALE));
    g_object_unref(layout);
}

// The caller holds fontLock() and gives a buffer of width * height * 4 bytes, with no padding
// between rows. It is cleared to transparent first, and stays so where no text is painted.
bool drawLocked(const TextDrawing& drawing, unsigned char* rgba) {
    const int stride = drawing.width * 4;
    std::memset(rgba, 0, static_cast<size_t>(stride) * static_cast<size_t>(drawing.height));
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(rgba, CAIRO_FORMAT_ARGB32, drawing.width, drawing.height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = makeLayout(*drawing.text, drawing.font, drawing.width, drawing.alignment);
    if (layout) {
        // The context is shared by all layouts, so it is brought in line with this surface first;
        // the layout must then be told, or it could keep a result computed before.
        pango_cairo_update_context(cr, pango_layout_get_context(layout));
        pango_layout_context_changed(layout);
        cairo_translate(cr, 0, drawing.top);
        // The outline goes under the fill. It is centred on the glyph's edge, so the fill covers
        // its inner half: a strokeWidth of 4 shows about 2 pixels outside the letters.
        if (drawing.stroke) {
            cairo_move_to(cr, 0, 0);
            pango_cairo_layout_path(cr, layout);
            cairo_set_source_rgb(cr, drawing.strokeColor[0] / 255.0, drawing.strokeColor[1] / 255.0,
                                 drawing.strokeColor[2] / 255.0);
            cairo_set_line_width(cr, drawing.strokeWidth);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
        cairo_set_source_rgb(cr, drawing.fill[0] / 255.0, drawing.fill[1] / 255.0, drawing.fill[2] / 255.0);
        // Stroking consumed the path and its current point, so the origin is set again for the
        // fill to land on the outline.
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    // Cairo may still hold drawing back, so it is flushed before the bytes are read directly.
    // Destroying the surface leaves the buffer alone, as it is the caller's.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    // Cairo's native-endian premultiplied ARGB words become R, G, B, A bytes.
    const size_t pixels = static_cast<size_t>(drawing.width) * static_cast<size_t>(drawing.height);
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t word;
        // Read whole before its four bytes are overwritten. The word 0x80402010 becomes the bytes
        // 40, 20, 10, 80 in hexadecimal; the colours stay multiplied by alpha.
        std::memcpy(&word, rgba + i * 4, 4);
        rgba[i * 4 + 0] = static_cast<unsigned char>(word >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(word >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(word);
        rgba[i * 4 + 3] = static_cast<unsigned char>(word >> 24);
    }
    return true;
}

std::string familyLocked(const std::string& name, const std::string& applicationFontPath, bool* changed) {
    FontSystem& system = fonts();
    const auto key = std::make_pair(name, applicationFontPath);
    auto known = system.families.find(key);
    if (known != system.families.end()) return known->second;
    std::string family;
    // The choices go from the most exact to the loosest: the application's own file, an installed
    // font of that name, fontconfig's closest match, then "sans-serif". An empty name without a
    // file falls through to the last.
    if (!applicationFontPath.empty()) family = registerFont(applicationFontPath, changed);
    if (family.empty() && findFamily(name)) family = name;
    if (family.empty()) family = matchFamily(name);
    if (family.empty()) family = matchFamily("sans-serif");
    // Stored only at the end, because registerFont may have cleared the map on the way; an entry
    // made earlier would be lost.
    system.families[key] = family;
    return family;
}

}  // namespace

std::string PangoTextRenderer::registerApplicationFont(const std::string& fullPath) {
    bool changed = false;
    std::string family;
    {
        std::lock_guard<std::mutex> guard(fontLock());
        family = registerFont(fullPath, &changed);
    }
    // Called after the block above has released fontLock(), so the reload is requested without
    // holding up other users of the font system.
    if (changed) preparer().again();
    return family;
}

bool PangoTextRenderer::hasFamily(const std::string& family) {
    std::lock_guard<std::mutex> guard(fontLock());
    return findFamily(family);
}

// Takes no lock of its own: matchedFamily takes fontLock(), which is not recursive.
std::string PangoTextRenderer::defaultFamily() { return matchedFamily("sans-serif"); }

std::string PangoTextRenderer::matchedFamily(const std::string& name) {
    std::lock_guard<std::mutex> guard(fontLock());
    return matchFamily(name);
}

std::string PangoTextRenderer::familyFor(const std::string& name, const std::string& applicationFontPath) {
    bool changed = false;
    std::string family;
    {
        std::lock_guard<std::mutex> guard(fontLock());
        family = familyLocked(name, applicationFontPath, &changed);
    }
    if (changed) preparer().again();
    return family;
}

bool PangoTextRenderer::addConfigFile(const std::string& path) {
    ConfigFiles& files = configFiles();
    {
        std::lock_guard<std::mutex> guard(files.lock);
        // True also for a file added earlier. This lock is released before fontLock() is taken,
        // because below and in reset() the two are nested with fontLock() outermost; the reverse
        // order could deadlock.
        if (files.added.count(path)) return true;
    }
    {
        std::lock_guard<std::mutex> guard(fontLock());
        FontSystem& system = fonts();
        if (!system.config) return false;
        // A file that fails to load is not recorded, so a later call tries it again.
        if (!FcConfigParseAndLoad(system.config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) return false;
        configChanged(system);
        std::lock_guard<std::mutex> added(files.lock);
        files.added.insert(path);
    }
    preparer().again();
    return true;
}

void PangoTextRenderer::measure(const std::string& text, const TextFont& font, int maxWidth, int& outWidth,
                                int& outHeight) {
    std::lock_guard<std::mutex> guard(fontLock());
    measureLocked(text, font, maxWidth, outWidth, outHeight);
}

bool PangoTextRenderer::draw(const TextDrawing& drawing, unsigned char* rgba) {
    std::lock_guard<std::mutex> guard(fontLock());
    return drawLocked(drawing, rgba);
}

void PangoTextRenderer::prepareInBackground(const std::string& name, const std::string& applicationFontPath,
                                            const std::vector<int>& pixelSizes) {
    preparer().add(Preparation{name, applicationFontPath, pixelSizes});
}

// What a first text in a font costs is loading: fontconfig's configuration
// and font list, the sorted fonts of each size (its fallbacks included), the
// font files and their shaping tables, the glyphs. A short text of Latin
// letters, an ellipsis and a Chinese character, measured and drawn at each
// size, loads them. The lock is taken for each step, so that the main
// thread waits at most for one.
void PangoTextRenderer::prepare(const std::string& name, const std::string& applicationFontPath,
                                const std::vector<int>& pixelSizes) {
    prepareFont(name, applicationFontPath, pixelSizes, nullptr);
}

namespace {

void prepareFont(const std::string& name, const std::string& applicationFontPath, const std::vector<int>& pixelSizes,
                 const std::atomic<bool>* stop) {
    // Resolved before the loop takes fontLock(), since familyFor takes that lock itself. It may
    // also register the font file and so queue the prepared fonts again; the next pass finds the
    // file known and queues nothing.
    const std::string family = PangoTextRenderer::familyFor(name, applicationFontPath);
    if (family.empty()) return;
    const std::string sample = "Ag\u2026\u4e2d";
    for (int size : pixelSizes) {
        // Checked before the lock is taken, so a stop does not wait for another size. prepare()
        // passes null and loads all sizes.
        if (stop && *stop) return;
        std::lock_guard<std::mutex> guard(fontLock());
        TextDrawing drawing;
        drawing.text = &sample;
        drawing.font = TextFont{family, size};
        // A maximum width of 0 measures the sample without wrapping, and the result is the size of
        // the picture drawn next.
        measureLocked(sample, drawing.font, 0, drawing.width, drawing.height);
        if (drawing.width <= 0 || drawing.height <= 0) continue;
        std::vector<unsigned char> pixels(static_cast<size_t>(drawing.width) * static_cast<size_t>(drawing.height) * 4);
        drawLocked(drawing, pixels.data());
        // Added for each size drawn, so a font loaded again after a configuration change appears
        // again. The thread's id shows whether the worker or a direct caller loaded it.
        fonts().prepared.push_back(PreparedFont{family, size, std::this_thread::get_id()});
    }
}

}  // namespace

// With false the queue is kept, so this returns once the worker has gone through it, requests
// added meanwhile included.
void PangoTextRenderer::waitForPreparation() { preparer().join(false); }

void PangoTextRenderer::endPreparation() { preparer().end(); }

std::vector<PreparedFont> PangoTextRenderer::prepared() {
    std::lock_guard<std::mutex> guard(fontLock());
    return fonts().prepared;
}

void PangoTextRenderer::reset() {
    // Ends the worker before fontLock() is taken, as it may need that lock to finish. Its
    // remembered requests go too, so the same font can be prepared anew.
    preparer().forget();
    std::lock_guard<std::mutex> guard(fontLock());
    delete s_fonts;
    s_fonts = nullptr;
    std::lock_guard<std::mutex> files(configFiles().lock);
    // The next font system starts without these rule files, so they must count as not added, or
    // addConfigFile would skip them.
    configFiles().added.clear();
}

}  // namespace ge
