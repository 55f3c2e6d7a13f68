/*
 * Finds fonts through fontconfig and lays out, measures and draws text with Pango and Cairo. The
 * calls share one FontSystem, built on first use and kept until reset(), so fonts and rules added
 * by one call affect the layouts made later. Measuring and drawing both go through makeLayout,
 * which keeps their font and wrapping choices the same. Drawing lets Cairo paint straight into the
 * caller's bytes and then reorders them in place.
 */
#include "platform/linux/PangoTextRenderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <strings.h>

#include <cmath>
#include <cstring>
#include <map>

namespace ge {

namespace {

// The process's font configuration and the Pango font map over it.
struct FontSystem {
    FcConfig* config = nullptr;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    std::map<std::string, std::string> applicationFonts;  // path -> family

    FontSystem() {
        config = FcInitLoadConfigAndFonts();
        // The FreeType type is asked for because the casts to PANGO_FC_FONT_MAP need a font map
        // built on fontconfig.
        fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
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
    // The context goes before the font map it was made from, and the configuration last.
    ~FontSystem() {
        if (context) g_object_unref(context);
        if (fontMap) g_object_unref(fontMap);
        if (config) FcConfigDestroy(config);
    }
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;
};

FontSystem* s_fonts = nullptr;

// Built on first use, so after reset() the next call starts from a fresh configuration.
FontSystem& fonts() {
    if (!s_fonts) s_fonts = new FontSystem();
    return *s_fonts;
}

// Pango takes valid UTF-8 only.
std::string validUTF8(const std::string& text) {
    // The explicit length makes a zero byte inside the text count as invalid, so it is replaced as
    // well instead of cutting the text short.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

// The caller owns the returned layout and must unref it. Null means that the font system has no
// Pango context.
PangoLayout* makeLayout(const std::string& text, const TextFont& font, int wrapWidth, TextAlignment alignment) {
    FontSystem& system = fonts();
    if (!system.context) return nullptr;
    PangoLayout* layout = pango_layout_new(system.context);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    // An absolute size is in device units, so pixelSize means pixels whatever the resolution; a
    // plain size would be taken as points.
    pango_font_description_set_absolute_size(description, static_cast<double>(font.pixelSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        // Breaks between words, and inside a word only where the word alone is wider than the
        // line.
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

}  // namespace

std::string PangoTextRenderer::registerApplicationFont(const std::string& fullPath) {
    FontSystem& system = fonts();
    auto it = system.applicationFonts.find(fullPath);
    // A failed path is remembered too, with an empty family, so it is not tried again before
    // reset().
    if (it != system.applicationFonts.end()) return it->second;

    std::string family;
    int count = 0;
    const auto* file = reinterpret_cast<const FcChar8*>(fullPath.c_str());
    // Reads face 0 only: for a collection file the family returned is that of its first face.
    if (FcPattern* pattern = FcFreeTypeQuery(file, 0, nullptr, &count)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch && name) {
            family = reinterpret_cast<const char*>(name);
        }
        FcPatternDestroy(pattern);
    }
    if (!family.empty() && system.config && FcConfigAppFontAddFile(system.config, file)) {
        // Pango caches its font matches; without this call, later layouts could miss the font just
        // added.
        if (system.fontMap) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(system.fontMap));
    } else {
        family.clear();
    }
    system.applicationFonts.emplace(fullPath, family);
    return family;
}

// Lists the fonts that carry the family instead of matching, because a match falls back to some
// other font when the name is unknown.
bool PangoTextRenderer::hasFamily(const std::string& family) {
    FontSystem& system = fonts();
    if (!system.config || family.empty()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(system.config, pattern, objects);
    bool found = false;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        // A font can carry several family names, for example one per language, so the values are
        // read until fontconfig has no more.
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

std::string PangoTextRenderer::defaultFamily() { return matchedFamily("sans-serif"); }

// The result may be a family quite unlike the name, since fontconfig picks the closest font it
// has. Use hasFamily to learn whether the name itself is installed.
std::string PangoTextRenderer::matchedFamily(const std::string& name) {
    FontSystem& system = fonts();
    if (!system.config || name.empty()) return "";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Both substitutions must come before FcFontMatch: the first applies the configuration's
    // aliases, the second fills in the properties still unset.
    FcConfigSubstitute(system.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(system.config, pattern, &result);
    std::string family;
    FcChar8* found = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found) {
        // The name belongs to the match, so it is copied before the pattern is destroyed.
        family = reinterpret_cast<const char*>(found);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

bool PangoTextRenderer::addConfigFile(const std::string& path) {
    FontSystem& system = fonts();
    if (!system.config) return false;
    if (!FcConfigParseAndLoad(system.config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue)) return false;
    // Drops what Pango cached under the old rules, so that new aliases take effect.
    if (system.fontMap) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(system.fontMap));
    return true;
}

void PangoTextRenderer::measure(const std::string& text, const TextFont& font, int maxWidth, int& outWidth,
                                int& outHeight) {
    // Set first, so the caller gets 0 x 0 when no layout can be made.
    outWidth = outHeight = 0;
    PangoLayout* layout = makeLayout(text, font, maxWidth, TextAlignment::LEFT);
    if (!layout) return;
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Pango counts 1024 units (PANGO_SCALE) to a pixel: 10300 units are 10.06 pixels and give 11.
    // Rounding down could make a bitmap of this size clip or wrap the text.
    outWidth = static_cast<int>(std::ceil(static_cast<double>(logical.width) / PANGO_SCALE));
    outHeight = static_cast<int>(std::ceil(static_cast<double>(logical.height) / PANGO_SCALE));
    g_object_unref(layout);
}

// The buffer must hold width x height x 4 bytes. When no layout can be made the bitmap stays fully
// transparent and the result is still true.
bool PangoTextRenderer::draw(const TextDrawing& drawing, unsigned char* rgba) {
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
        // The layout was made before this surface was known, so the context takes over the
        // surface's settings and the layout is told to work out its lines again.
        pango_cairo_update_context(cr, pango_layout_get_context(layout));
        pango_layout_context_changed(layout);
        cairo_translate(cr, 0, drawing.top);
        // The stroke is centred on the glyph outline and the fill then covers its inner half: a
        // strokeWidth of 4 leaves about 2 pixels visible outside the glyph.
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
        // Stroking used up the path and with it the current point, so the start is set again.
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    // Cairo must finish its writing before the bytes are read directly below.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    // Cairo's native-endian premultiplied ARGB words become R, G, B, A bytes.
    const size_t pixels = static_cast<size_t>(drawing.width) * static_cast<size_t>(drawing.height);
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t word;
        // The whole word is copied out first because its four bytes are overwritten in place. The
        // word 0x80402010 becomes the bytes 40, 20, 10, 80 in hex.
        std::memcpy(&word, rgba + i * 4, 4);
        rgba[i * 4 + 0] = static_cast<unsigned char>(word >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(word >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(word);
        rgba[i * 4 + 3] = static_cast<unsigned char>(word >> 24);
    }
    return true;
}

// Rules added through addConfigFile are lost as well. The pointer must be cleared, since fonts()
// builds a new system only when it is null.
void PangoTextRenderer::reset() {
    delete s_fonts;
    s_fonts = nullptr;
}

}  // namespace ge
