/*
 * Opens font files through FreeType and turns characters into 8-bit images, advances and kerning
 * for a font atlas. Opening a font takes a counted share of the file's bytes and a face on them. A
 * glyph then goes from getGlyphBitmap, which renders it into a buffer the font keeps, to
 * renderCharAt, which copies that buffer, or a distance field made from it, into an atlas page.
 * The library handle, the file table and the count of live fonts are shared between fonts.
 * Strokers and faces have to be closed before the library ends, and a face before its file's bytes
 * go.
 */
#include "text/FontFreeType.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/Data.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/Services.h"
#include "files/FileUtils.h"
#include "text/DistanceField.h"
#include "text/FontAtlas.h"

namespace ge {

namespace {

FT_Library s_library = nullptr;
bool s_libraryInitialized = false;
// Fonts alive hold faces and strokers of the library: its end waits for them.
int s_liveFonts = 0;
// Set when the end was asked for while fonts were alive; the last destructor then carries it out.
bool s_shutdownRequested = false;

// May run only when no face or stroker is left, because FT_Done_FreeType takes its faces down with
// it.
void endLibrary() {
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    s_libraryInitialized = false;
    s_shutdownRequested = false;
}

// Font files by path, shared by every face opened on them.
struct FileEntry {
    // FT_New_Memory_Face does not copy the bytes, so they must stay in place as long as a face is
    // open on them.
    Data data;
    unsigned int referenceCount = 0;
};

// The map is allocated once and not destroyed at exit, so a font that dies during static
// destruction still finds it.
std::unordered_map<std::string, FileEntry>& fileCache() {
    static auto* cache = new std::unordered_map<std::string, FileEntry>();
    return *cache;
}

// Starts the library at first use. A failed start leaves the flag false, so the next call tries
// again, and this one answers null.
FT_Library library() {
    if (!s_libraryInitialized && FT_Init_FreeType(&s_library) == 0) s_libraryInitialized = true;
    return s_libraryInitialized ? s_library : nullptr;
}

constexpr int kDistancePad = FontFreeType::DISTANCE_MAP_SPREAD;

}  // namespace

FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->setCurrentGlyphCollection(glyphs, customGlyphs);
    if (!font->createFontObject(fontName, fontSize)) {
        // The destructor also serves a half-made font: it gives back the file reference and the
        // live count taken so far.
        delete font;
        return nullptr;
    }
    return font;
}

void FontFreeType::shutdownFreeType() {
    if (!s_libraryInitialized) return;
    if (s_liveFonts > 0) {
        s_shutdownRequested = true;
    } else {
        endLibrary();
    }
}

size_t FontFreeType::getCachedFileCount() { return fileCache().size(); }

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline) : _distanceFieldEnabled(distanceFieldEnabled) {
    // Counted first, since the destructor takes one off whether or not the font could be opened.
    ++s_liveFonts;
    // A new font needs the library again, so a postponed end is called off.
    s_shutdownRequested = false;
    if (outline > 0) {
        _outlineSize = static_cast<float>(outline) * Services::getInstance()->getContentScaleFactor();
        if (FT_Library lib = library()) {
            if (FT_Stroker_New(lib, &_stroker) == 0) {
                // The radius is in 26.6 fixed point: an outline of 2 at content scale 1.5 is 3
                // pixels, passed as 192.
                FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
            } else {
                _stroker = nullptr;
            }
        }
    }
}

FontFreeType::~FontFreeType() {
    // Stroker and face go first: the face reads the file bytes released below, and both need the
    // library that the last line may end.
    if (_stroker) FT_Stroker_Done(_stroker);
    if (_fontRef) FT_Done_Face(_fontRef);
    if (_fileHeld) {
        auto it = fileCache().find(_fontName);
        if (it != fileCache().end() && --it->second.referenceCount == 0) fileCache().erase(it);
    }
    if (--s_liveFonts == 0 && s_shutdownRequested && s_libraryInitialized) endLibrary();
}

bool FontFreeType::createFontObject(const std::string& fontName, int fontSize) {
    _fontName = fontName;
    auto& cache = fileCache();
    auto it = cache.find(fontName);
    if (it != cache.end()) {
        // Fonts opened on the same path share the bytes but each has its own face, so their sizes
        // do not interfere.
        ++it->second.referenceCount;
    } else {
        FileEntry entry;
        entry.data = FileUtils::getInstance()->getDataFromFile(fontName);
        entry.referenceCount = 1;
        it = cache.emplace(fontName, std::move(entry)).first;
    }
    // Set before the data is checked: after a failed read the destructor then drops the empty
    // entry, and a later attempt reads the file again.
    _fileHeld = true;
    const Data& data = it->second.data;
    if (data.isNull()) return false;

    FT_Library lib = library();
    if (!lib) return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, data.getBytes(), static_cast<FT_Long>(data.getSize()), 0, &face) != 0) return false;
    // A face that fails below is closed again: the font is abandoned.
    const float scale = Services::getInstance()->getContentScaleFactor();
    // FreeType takes the size in 1/64 points, and at 72 dpi a point is a pixel: size 24 at content
    // scale 2 gives 3072, which is 48 pixels.
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(static_cast<float>(fontSize) * 64.0f * scale);
    // Characters are looked up by their UTF-16 unit, so a face without a Unicode character map is
    // of no use here.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
        FT_Done_Face(face);
        return false;
    }
    _fontRef = face;
    return true;
}

FontAtlas* FontFreeType::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    // A dynamic collection starts with an empty atlas, and its glyphs are added as texts ask for
    // them.
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        if (const char* glyphs = getCurrentGlyphCollection()) {
            std::u16string utf16;
            if (StringUtils::UTF8ToUTF16(glyphs, utf16)) atlas->prepareLetterDefinitions(utf16);
        }
    }
    // The creation reference passes to the atlas here, so whoever created the font must not
    // release it again.
    release();
    return atlas;
}

int* FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    if (!_fontRef) return nullptr;
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0) return nullptr;
    // Zeroed by the trailing parentheses, so entry 0 and faces without kerning read as 0. The
    // caller owns the array and frees it with delete[].
    int* sizes = new int[static_cast<size_t>(outNumLetters)]();
    if (FT_HAS_KERNING(_fontRef) && outNumLetters > 1) {
        for (int c = 0; c < outNumLetters - 1; ++c) {
            // The kerning of a pair is stored at its second character: for "AVA" the array is 0,
            // then A-V, then V-A.
            sizes[c + 1] = getHorizontalKerningForChars(text[static_cast<size_t>(c)], text[static_cast<size_t>(c) + 1]);
        }
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const {
    if (!_fontRef) return 0;
    int pixels = 0;
    // Pairs without kerning are held too, as 0, so they are not looked up in the face again.
    if (_kerningCache.find(firstChar, secondChar, pixels)) return pixels;
    const FT_UInt glyph1 = FT_Get_Char_Index(_fontRef, firstChar);
    const FT_UInt glyph2 = FT_Get_Char_Index(_fontRef, secondChar);
    FT_Vector kerning;
    if (glyph1 != 0 && glyph2 != 0 && FT_Get_Kerning(_fontRef, glyph1, glyph2, FT_KERNING_DEFAULT, &kerning) == 0) {
        // From 26.6 fixed point to whole pixels: -128 becomes -2. The vector is read only after
        // FT_Get_Kerning succeeded.
        pixels = static_cast<int>(kerning.x >> 6);
    }
    _kerningCache.insert(firstChar, secondChar, pixels);
    return pixels;
}

int FontFreeType::getFontMaxHeight() const {
    return _fontRef ? static_cast<int>(_fontRef->size->metrics.height >> 6) : 0;
}

int FontFreeType::getFontAscender() const {
    return _fontRef ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

void FontFreeType::readBitmap(const FT_Bitmap& bitmap, std::vector<unsigned char>& out) {
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    // Starts as zeros, so a missing buffer or a pixel mode other than the two below gives an empty
    // image of the right size.
    out.assign(static_cast<size_t>(width) * rows, 0);
    if (!bitmap.buffer) return;
    const int pitch = bitmap.pitch;
    // A negative pitch lists the rows bottom-up.
    const unsigned char* firstRow = pitch >= 0 ? bitmap.buffer : bitmap.buffer + static_cast<long>(-pitch) * (rows - 1);
    for (unsigned y = 0; y < rows; ++y) {
        // With a pitch of -4 and 3 rows the reading starts at byte 8 and goes on to 4 and 0, which
        // puts the top row first in the output.
        const unsigned char* src = firstRow + static_cast<long>(pitch) * y;
        unsigned char* dst = out.data() + static_cast<size_t>(y) * width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // The leftmost pixel is the highest bit of its byte: x = 10 is read from byte 1 with
            // the mask 0x20.
            for (unsigned x = 0; x < width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Copies only the width, which leaves out any padding bytes that the pitch adds to a
            // row.
            std::memcpy(dst, src, width);
        }
    }
}

// Loads and renders the glyph, copies it out of FreeType's slot and, for an outlined font, merges
// it with its stroked shape. The early null returns leave outWidth and outHeight unwritten, so the
// result has to be tested before they are used.
const unsigned char* FontFreeType::getGlyphBitmap(char16_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                                  int& xAdvance) {
    outRect.size = Size::ZERO;
    xAdvance = 0;
    if (!_fontRef) return nullptr;
    const FT_UInt glyphIndex = FT_Get_Char_Index(_fontRef, theChar);
    // Index 0 means that the face has no glyph for the character.
    if (glyphIndex == 0) return nullptr;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    // Hinting fits a shape to the pixel grid of one size, while distance-field glyphs are drawn
    // scaled.
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(_fontRef, glyphIndex, flags) != 0) return nullptr;

    const FT_Glyph_Metrics& metrics = _fontRef->glyph->metrics;
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    // FreeType measures the bearing upwards from the baseline; the sign is turned so that y grows
    // downwards.
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(_fontRef->glyph->metrics.horiAdvance >> 6);
    outWidth = static_cast<long>(_fontRef->glyph->bitmap.width);
    outHeight = static_cast<long>(_fontRef->glyph->bitmap.rows);
    // A space ends here: it has no image, but its advance is already set and must still be used.
    if (!_fontRef->glyph->bitmap.buffer || outWidth == 0 || outHeight == 0) return nullptr;

    readBitmap(_fontRef->glyph->bitmap, _glyphBuffer);
    if (_outlineSize <= 0.0f) return _glyphBuffer.data();

    // Moved aside because the merged image is built in the same buffer.
    const std::vector<unsigned char> glyph = std::move(_glyphBuffer);
    const long glyphWidth = outWidth;
    const long glyphHeight = outHeight;
    FT_BBox bbox;
    // This loads the glyph again and overwrites FreeType's slot; what was needed from the first
    // load has been copied by now.
    const std::vector<unsigned char> outline = getGlyphBitmapWithOutline(glyphIndex, bbox);
    if (outline.empty()) {
        outRect.size = Size::ZERO;
        xAdvance = 0;
        return nullptr;
    }
    // The box was fitted to whole pixels, so the shift by 6 loses nothing.
    const long outlineWidth = (bbox.xMax - bbox.xMin) >> 6;
    const long outlineHeight = (bbox.yMax - bbox.yMin) >> 6;
    const long blendWidth = std::max(glyphWidth, outlineWidth);
    const long blendHeight = std::max(glyphHeight, outlineHeight);

    _glyphBuffer.assign(static_cast<size_t>(blendWidth * blendHeight * 2), 0);
    // Outline coverage in the first byte of each pair, the glyph in the
    // second, each centred in the blend.
    auto place = [&](const std::vector<unsigned char>& src, long w, long h, int byte) {
        // Centres the smaller image: a glyph 10 wide in a blend 14 wide starts at column 2.
        const long px = (blendWidth - w) / 2;
        const long py = (blendHeight - h) / 2;
        for (long y = 0; y < h; ++y) {
            for (long x = 0; x < w; ++x) {
                const size_t index = static_cast<size_t>(((py + y) * blendWidth + px + x) * 2 + byte);
                _glyphBuffer[index] = src[static_cast<size_t>(y * w + x)];
            }
        }
    };
    place(outline, outlineWidth, outlineHeight, 0);
    place(glyph, glyphWidth, glyphHeight, 1);

    // The stroke adds its width on both sides: an advance of 10 with an outline of 3 becomes 16.
    xAdvance = static_cast<int>(static_cast<float>(xAdvance) + 2.0f * _outlineSize);
    outRect.size.width = static_cast<float>(blendWidth);
    outRect.size.height = static_cast<float>(blendHeight);
    outWidth = blendWidth;
    outHeight = blendHeight;
    return _glyphBuffer.data();
}

std::vector<unsigned char> FontFreeType::getGlyphBitmapWithOutline(FT_UInt glyphIndex, FT_BBox& bbox) {
    std::vector<unsigned char> coverage;
    // Embedded bitmaps are refused because only a vector outline can be stroked.
    if (!_stroker || FT_Load_Glyph(_fontRef, glyphIndex, FT_LOAD_NO_BITMAP) != 0) return coverage;
    if (_fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return coverage;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0) return coverage;
    // Argument 0 picks the outer border, and 1 frees the unstroked glyph and puts the new one in
    // its place, so one FT_Done_Glyph below is enough.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
        const long width = (bbox.xMax - bbox.xMin) >> 6;
        const long rows = (bbox.yMax - bbox.yMin) >> 6;
        if (width > 0 && rows > 0) {
            coverage.assign(static_cast<size_t>(width * rows), 0);
            FT_Bitmap bitmap;
            std::memset(&bitmap, 0, sizeof(bitmap));
            bitmap.buffer = coverage.data();
            bitmap.width = static_cast<unsigned>(width);
            bitmap.rows = static_cast<unsigned>(rows);
            bitmap.pitch = static_cast<int>(width);
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = 256;
            FT_Raster_Params params;
            std::memset(&params, 0, sizeof(params));
            params.source = outline;
            params.target = &bitmap;
            params.flags = FT_RASTER_FLAG_AA;
            // Moves the lower-left corner of the box to the origin, where the target bitmap
            // begins; otherwise parts with a negative bearing would be cut off.
            FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
            FT_Outline_Render(library(), outline, &params);
        }
    }
    FT_Done_Glyph(glyph);
    return coverage;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap,
                                long bitmapWidth, long bitmapHeight, int pageRows) {
    constexpr long kPageWidth = FontAtlas::PAGE_SIZE;
    // Copies rows of w pixels of bpp bytes, clipped to the page.
    auto copy = [&](const unsigned char* src, long w, long h, int bpp) {
        // At posX 508 a glyph 10 wide keeps 4 columns. The source still advances by its full row,
        // so the rows stay aligned.
        const long columns = std::min(w, kPageWidth - posX);
        const long rows = std::min(h, static_cast<long>(pageRows) - posY);
        if (columns <= 0 || rows <= 0 || posX < 0 || posY < 0) return;
        for (long row = 0; row < rows; ++row) {
            std::memcpy(dest + ((posY + row) * kPageWidth + posX) * bpp, src + row * w * bpp,
                        static_cast<size_t>(columns * bpp));
        }
    };
    if (_distanceFieldEnabled) {
        const std::vector<unsigned char> field = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        // The field is larger than the glyph by the pad on each side, so the copied size must
        // match what makeDistanceMap returns.
        copy(field.data(), bitmapWidth + 2 * kDistancePad, bitmapHeight + 2 * kDistancePad, 1);
    } else if (_outlineSize > 0.0f) {
        copy(bitmap, bitmapWidth, bitmapHeight, 2);
    } else {
        copy(bitmap, bitmapWidth, bitmapHeight, 1);
    }
}

std::vector<unsigned char> FontFreeType::makeDistanceMap(const unsigned char* img, long width, long height) {
    const int w = static_cast<int>(width) + 2 * kDistancePad;
    const int h = static_cast<int>(height) + 2 * kDistancePad;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<double> gx(n, 0.0), gy(n, 0.0), data(n, 0.0), outside(n, 0.0), inside(n, 0.0);

    // The glyph in the middle, with the spread as a margin on every side:
    // the atlas places the image the spread above and left of the glyph.
    for (long row = 0; row < height; ++row) {
        for (long col = 0; col < width; ++col) {
            data[static_cast<size_t>((row + kDistancePad) * w + kDistancePad + col)] = img[row * width + col] / 255.0;
        }
    }

    distance_field::computeGradient(data, w, h, gx, gy);
    distance_field::transform(data, gx, gy, w, h, outside);
    for (double& d : outside) d = std::max(d, 0.0);

    // Inverting the coverage makes the second transform measure how deep a pixel lies inside the
    // glyph.
    for (double& d : data) d = 1.0 - d;
    distance_field::computeGradient(data, w, h, gx, gy);
    distance_field::transform(data, gx, gy, w, h, inside);
    for (double& d : inside) d = std::max(d, 0.0);

    std::vector<unsigned char> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Two pixels outside the contour gives 96 and two inside gives 160; from 8 pixels outside
        // the value stays at 0.
        const double value = 128.0 - 16.0 * (outside[i] - inside[i]);
        out[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    return out;
}

}  // namespace ge
