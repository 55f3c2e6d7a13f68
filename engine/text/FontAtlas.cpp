/*
 * Packs glyph images row by row into square pages and remembers where each letter lies. For a
 * FreeType font, prepareLetterDefinitions renders missing letters into one CPU-side buffer that
 * mirrors the current page, then uploads just the rows it touched; a full page is uploaded before
 * the buffer is cleared for the next. Other fonts fill the atlas through addLetterDefinition and
 * addTexture. Lookups go through a small table of pointers into the letter map, so erasing letters
 * must also clear that table.
 */
#include "text/FontAtlas.h"

#include <algorithm>

#include "base/Log.h"
#include "base/Services.h"
#include "renderer/Texture2D.h"
#include "scene/EventDispatcher.h"
#include "text/FontFreeType.h"

namespace ge {

const char* const FontAtlas::EVENT_PURGE_TEXTURES = "__ge_FontAtlasPurgeTextures";

namespace {

constexpr int kPage = FontAtlas::PAGE_SIZE;

// Null for a font of another kind; rendering and purging are both refused on that answer.
FontFreeType* asFreeType(Font* font) { return dynamic_cast<FontFreeType*>(font); }

}  // namespace

// The pixel format must be settled before the page buffer is sized, and the buffer must exist
// before the first page is created from it.
FontAtlas::FontAtlas(Font& font) : _font(&font) {
    _font->retain();
    FontFreeType* freeType = asFreeType(_font);
    if (!freeType) return;

    _commonLineHeight = static_cast<float>(freeType->getFontMaxHeight());
    _fontAscender = freeType->getFontAscender();
    if (freeType->isDistanceFieldEnabled()) _letterPadding = 2.0f * FontFreeType::DISTANCE_MAP_SPREAD;
    if (freeType->getOutlineSize() > 0.0f) {
        // The outline adds its size above and below: a height of 40 with an outline of 2 gives 44.
        _commonLineHeight += 2.0f * freeType->getOutlineSize();
        _pageIsAI88 = true;
    }
    _currentPageData.assign(static_cast<size_t>(kPage * kPage * bytesPerPixel()), 0);
    addEmptyPage(0);
}

FontAtlas::~FontAtlas() {
    _font->release();
    for (auto& page : _atlasTextures) page.second->release();
    _atlasTextures.clear();
}

// The texture is initialised from the page buffer, so callers must have zeroed it first. The
// creation reference is dropped at the end because addTexture takes its own.
void FontAtlas::addEmptyPage(int slot) {
    auto* texture = new Texture2D();
    if (_antialiasEnabled) {
        texture->setAntiAliasTexParameters();
    } else {
        texture->setAliasTexParameters();
    }
    const auto format = _pageIsAI88 ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8;
    texture->initWithData(_currentPageData.data(), static_cast<ssize_t>(_currentPageData.size()), format, kPage,
                          kPage, Size(kPage, kPage));
    addTexture(texture, slot);
    texture->release();
}

void FontAtlas::addLetterDefinition(const FontLetterDefinition& letterDefinition) {
    _letterDefinitions[letterDefinition.letterChar] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t letterChar, FontLetterDefinition& outDefinition) const {
    const FontLetterDefinition* found = findLetterDefinition(letterChar);
    if (!found) {
        outDefinition.valid = false;
        return false;
    }
    outDefinition = *found;
    return true;
}

const FontLetterDefinition* FontAtlas::findLetterDefinition(char16_t letterChar) const {
    // Units 256 apart share a slot: U+0041 and U+0141 both map to 65, hence the check of the
    // stored letter. A miss is not recorded, so a letter added later is found.
    FoundLetter& slot = _foundLetters[letterChar % kFoundLetters];
    if (slot.definition && slot.letter == letterChar) return slot.definition;
    auto it = _letterDefinitions.find(letterChar);
    if (it == _letterDefinitions.end()) return nullptr;
    slot = {letterChar, &it->second};
    return slot.definition;
}

bool FontAtlas::hasLetterDefinitions(const std::u16string& text) const {
    for (char16_t unit : text) {
        if (!findLetterDefinition(unit)) return false;
    }
    return true;
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    // Retaining before releasing keeps a texture alive when it is stored again in the slot it
    // already occupies.
    texture->retain();
    auto it = _atlasTextures.find(slot);
    if (it != _atlasTextures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        _atlasTextures[slot] = texture;
    }
}

Texture2D* FontAtlas::getTexture(int slot) const {
    auto it = _atlasTextures.find(slot);
    return it == _atlasTextures.end() ? nullptr : it->second;
}

void FontAtlas::uploadRows(int firstRow, int rows) {
    // Clipping keeps the read inside the buffer: 64 rows from row 480 become 32. Callers may
    // therefore pass a range that runs past the page.
    firstRow = std::clamp(firstRow, 0, kPage);
    rows = std::min(rows, kPage - firstRow);
    Texture2D* page = getTexture(_currentPage);
    if (rows <= 0 || !page) return;
    const size_t offset = static_cast<size_t>(firstRow) * kPage * bytesPerPixel();
    page->updateWithData(_currentPageData.data() + offset, 0, firstRow, kPage, rows);
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& text) {
    FontFreeType* font = asFreeType(_font);
    if (!font) return false;
    // Most changed texts are of letters already known: nothing to render.
    if (hasLetterDefinitions(text)) return true;

    const float paddingAdjust = _letterPadding / 2.0f;
    // A distance map may stand out of the line by its margin: rows are that
    // much further apart, so no image runs into the row below.
    const float rowHeight = _commonLineHeight + _letterPadding;
    const float scale = Services::getInstance()->getContentScaleFactor();
    const int bottomHeight = static_cast<int>(_commonLineHeight - static_cast<float>(_fontAscender));
    // First row not yet uploaded by this call. It begins at the row being filled, since new
    // letters may join older ones there.
    int startRow = static_cast<int>(_currentPageOrigY);
    bool stored = false;

    for (char16_t unit : text) {
        // Also skips repeats within the text, because a letter is stored as soon as it is handled.
        if (findLetterDefinition(unit)) continue;

        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int advance = 0;
        const unsigned char* bitmap = font->getGlyphBitmap(unit, bitmapWidth, bitmapHeight, rect, advance);

        FontLetterDefinition def;
        def.letterChar = unit;
        def.xAdvance = advance;
        if (bitmap) {
            // The whole image the font writes: the bitmap, and a distance
            // map's margin on every side.
            def.width = static_cast<float>(bitmapWidth) + _letterPadding;
            def.height = static_cast<float>(bitmapHeight) + _letterPadding;
            // A glyph no page can hold is refused rather than written past a page.
            if (def.width > kPage || def.height > kPage) {
                log("FontAtlas: the glyph U+%04X (%.0f x %.0f pixels) is larger than an atlas page; skipped",
                    static_cast<unsigned>(unit), def.width, def.height);
                // Without a bitmap the letter takes the imageless branch below, so it keeps its
                // advance and is not tried again for later texts.
                bitmap = nullptr;
            }
        }
        if (bitmap) {
            def.valid = true;
            def.offsetX = rect.origin.x - paddingAdjust;
            // Converts from the baseline to the line top: an ascender of 30 and an origin of -20
            // without padding put the image 10 pixels down.
            def.offsetY = static_cast<float>(_fontAscender) + rect.origin.y - paddingAdjust;
            def.clipBottom = static_cast<int>(static_cast<float>(bottomHeight) -
                                              (def.height + rect.origin.y + paddingAdjust));

            // A letter may end exactly at the page edge: from x 500 a width of 12 fits, while 20
            // starts a new row.
            if (_currentPageOrigX + def.width > kPage) {
                _currentPageOrigY += rowHeight;
                _currentPageOrigX = 0.0f;
                // With rows of 50, the row at 450 still fits (500 is below 512), but the one at
                // 500 would reach 550 and opens a new page.
                if (_currentPageOrigY + rowHeight >= kPage) {
                    // Must come before the buffer is cleared and the page number moves on, as
                    // uploadRows sends the buffer to the current page.
                    uploadRows(startRow, kPage - startRow);
                    _currentPageOrigY = 0.0f;
                    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
                    ++_currentPage;
                    addEmptyPage(_currentPage);
                    startRow = 0;
                }
            }
            font->renderCharAt(_currentPageData.data(), static_cast<int>(_currentPageOrigX),
                               static_cast<int>(_currentPageOrigY), bitmap, bitmapWidth, bitmapHeight);

            def.u = _currentPageOrigX;
            def.v = _currentPageOrigY;
            def.textureId = _currentPage;
            // The extra pixel separates neighbouring images in a row.
            _currentPageOrigX += def.width + 1.0f;
            // Packing works in pixels, while the stored rectangle is in points. Offsets, advance
            // and clipBottom stay in pixels.
            def.u /= scale;
            def.v /= scale;
            def.width /= scale;
            def.height /= scale;
        } else {
            // A blank such as a space is valid through its advance alone; with no advance either,
            // the entry just records that the letter was tried.
            def.valid = advance != 0;
            def.width = def.height = 0.0f;
            def.offsetX = def.offsetY = 0.0f;
            def.textureId = 0;
            def.clipBottom = 0;
            _currentPageOrigX += 1.0f;
        }
        _letterDefinitions[unit] = def;
        stored = true;
    }

    if (stored) {
        // Covers the start row through the row now being filled: start 100, current 150 and height
        // 50 upload 100 rows.
        uploadRows(startRow, static_cast<int>(_currentPageOrigY) - startRow + static_cast<int>(rowHeight));
    }
    return true;
}

void FontAtlas::purgeTexturesAtlas() {
    if (!asFreeType(_font) || _atlasTextures.size() <= 1) return;
    for (auto it = _atlasTextures.begin(); it != _atlasTextures.end();) {
        if (it->first != 0) {
            it->second->release();
            it = _atlasTextures.erase(it);
        } else {
            ++it;
        }
    }
    // The lookup table points into this map, so both are emptied together.
    _letterDefinitions.clear();
    forgetFoundLetters();
    std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
    _currentPage = 0;
    _currentPageOrigX = 0.0f;
    _currentPageOrigY = 0.0f;
    // Sent last, when the packing state is already reset, so that a listener can prepare its
    // letters again during the event.
    Services::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_PURGE_TEXTURES, this);
}

}  // namespace ge
