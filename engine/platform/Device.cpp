/*
 * Passes accelerometer settings to their dispatcher and system-font text to PangoTextRenderer. A
 * text call first resolves the font name to a family, then measures, and for a texture also sizes
 * a bitmap and draws into it. measureText and getTextureDataForText share both the resolving and
 * the measuring, so the same text, font, size and width give a layout and its later bitmap the
 * same measured extent.
 */
#include "platform/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/Log.h"
#include "files/FileUtils.h"
#include "gl/Configuration.h"
#include "platform/device/GEAccelerometerDispatcher.h"
#include "platform/linux/text/PangoTextRenderer.h"
#include "renderer/FontDefinition.h"

namespace ge {

void Device::setAccelerometerEnabled(bool isEnabled) {
    GEAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    GEAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

// ---- system-font text ---------------------------------------------------------

namespace {

// The last path component without its extension.
std::string baseFontName(const std::string& name) {
    const size_t slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Only the last extension goes: "fonts/Hero.bold.ttf" becomes "Hero.bold". A dot in first
    // place is kept, so the name never becomes empty by this cut.
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

// A font file packaged with the game under that name, or empty: the name
// itself when it names a file, else the base name with a font extension.
std::string applicationFontFile(const std::string& name, const std::string& base) {
    FileUtils* files = FileUtils::getInstance();
    if (!files || base.empty()) return "";
    std::vector<std::string> candidates;
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // The dot must belong to the last path component and not begin it: "fonts/Hero.ttf" has an
    // extension, "a.b/Hero" and "fonts/.ttf" have none.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos ? dot > 0 : dot > slash + 1);
    if (hasExtension) candidates.push_back(name);
    // The order decides which file wins. "fonts/Hero.ttf" is looked up as given, then as
    // "Hero.ttf", "Hero.otf" and "Hero.ttc".
    for (const char* extension : {".ttf", ".otf", ".ttc"}) candidates.push_back(base + extension);
    for (const std::string& candidate : candidates) {
        if (files->isFileExist(candidate)) return files->fullPathForFilename(candidate);
    }
    return "";
}

// The family that serves the name: an application font, an installed
// family, the family fontconfig's aliases give it, or the default sans
// serif; empty when there is no font at all.
std::string resolveFamily(const std::string& fontName) {
    const std::string base = baseFontName(fontName);
    return PangoTextRenderer::familyFor(base, applicationFontFile(fontName, base));
}

// A reported maximum of 65536 is lowered to 32767, the largest int16_t. When the configuration
// reports no positive maximum, 16384 is used.
int64_t largestTextureSide() {
    // The bitmap's sides are handed out as 16-bit values.
    const int max = Configuration::getInstance()->getMaxTextureSize();
    return max > 0 ? std::min(max, 32767) : 16384;
}

}  // namespace

// Passes on the same base name and font file that resolveFamily works out later, so the
// preparation and the drawing speak of the same font.
void Device::prepareSystemFont(const std::string& fontName, const std::vector<int>& pixelSizes) {
    const std::string base = baseFontName(fontName);
    PangoTextRenderer::prepareInBackground(base, applicationFontFile(fontName, base), pixelSizes);
}

Size Device::measureText(const std::string& text, const std::string& fontName, int fontSize,
                         const Size& constraint) {
    const std::string family = resolveFamily(fontName);
    if (family.empty()) return Size::ZERO;
    int width = 0;
    int height = 0;
    // The height of the constraint plays no part. A width of 0 or less is passed as 0, just as the
    // bitmap's measurement does, and a fraction is cut off: 99.8 becomes 99.
    const int maxWidth = constraint.width > 0 ? static_cast<int>(constraint.width) : 0;
    PangoTextRenderer::measure(text, TextFont{family, fontSize}, maxWidth, width, height);
    return Size(static_cast<float>(width), static_cast<float>(height));
}

// Returns an empty Data on any failure. The width, the height and the alpha flag are written only
// on success, so a caller must look at the data before using them.
Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha) {
    if (!text) return Data();
    const std::string utf8(text);
    const std::string family = resolveFamily(textDefinition.fontName);
    if (family.empty()) {
        log("Device: no font for \"%s\" and no default sans serif", textDefinition.fontName.c_str());
        return Data();
    }
    const TextFont font{family, textDefinition.fontSize};

    const int constraintWidth = static_cast<int>(textDefinition.dimensions.width);
    const int constraintHeight = static_cast<int>(textDefinition.dimensions.height);
    int measuredWidth = 0;
    int measuredHeight = 0;
    PangoTextRenderer::measure(utf8, font, constraintWidth > 0 ? constraintWidth : 0, measuredWidth, measuredHeight);

    const int code = static_cast<int>(align);
    // The alignment packs two codes: the high four bits are vertical (1 top, 3 middle, otherwise
    // bottom), the low four horizontal (2 right, 3 centre, otherwise left). So 0x13 is centred at
    // the top.
    const int vertical = (code >> 4) & 0x0F;
    int top = 0;
    // Only spare height moves the text: 40 pixels of text in a height of 100 start at 30 for the
    // middle and at 60 for the bottom. Taller text starts at 0.
    if (constraintHeight > measuredHeight) {
        if (vertical == 1) {
            top = 0;
        } else if (vertical == 3) {
            top = (constraintHeight - measuredHeight) / 2;
        } else {
            top = constraintHeight - measuredHeight;
        }
    }

    // The requested dimensions are a minimum, not a clip: a width of 200 around text 150 wide
    // gives 200, but a width of 100 around text 140 wide gives 140.
    int64_t bitmapWidth = (constraintWidth != 0 && constraintWidth > measuredWidth) ? constraintWidth : measuredWidth;
    int64_t bitmapHeight =
        (constraintHeight != 0 && constraintHeight > measuredHeight) ? constraintHeight : measuredHeight;
    int64_t strokeMargin = 0;
    if (textDefinition.stroke.strokeEnabled) {
        // The outline needs room on both sides: a stroke of 1.5 gives a margin of 2 and adds 4 to
        // each dimension.
        strokeMargin = static_cast<int64_t>(std::ceil(textDefinition.stroke.strokeSize));
        bitmapWidth += 2 * strokeMargin;
        bitmapHeight += 2 * strokeMargin;
    }
    const int64_t limit = largestTextureSide();
    // Must come before the allocation and the narrowing casts below. Text that measures nothing
    // and has no constraint or stroke to give it a size ends here as well.
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || bitmapWidth > limit || bitmapHeight > limit) {
        log("Device: a text bitmap of %lld x %lld pixels cannot be a texture (at most %lld a side)",
            static_cast<long long>(bitmapWidth), static_cast<long long>(bitmapHeight), static_cast<long long>(limit));
        return Data();
    }

    // Four bytes a pixel. The product is taken in 64 bits because at 32767 a side it passes 4.2
    // billion, more than an int holds.
    const int64_t bytes = bitmapWidth * bitmapHeight * 4;
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (!buffer) return Data();

    TextDrawing drawing;
    drawing.text = &utf8;
    drawing.font = font;
    drawing.width = static_cast<int>(bitmapWidth);
    drawing.height = static_cast<int>(bitmapHeight);
    // The vertical offset was worked out without the stroke, so the margin is added: an offset of
    // 30 with a margin of 2 puts the text at 32.
    drawing.top = static_cast<int>(strokeMargin) + top;
    const int horizontal = code & 0x0F;
    drawing.alignment = horizontal == 2   ? TextAlignment::RIGHT
                        : horizontal == 3 ? TextAlignment::CENTER
                                          : TextAlignment::LEFT;
    drawing.fill[0] = textDefinition.fontFillColor.r;
    drawing.fill[1] = textDefinition.fontFillColor.g;
    drawing.fill[2] = textDefinition.fontFillColor.b;
    if (textDefinition.stroke.strokeEnabled) {
        drawing.stroke = true;
        drawing.strokeColor[0] = textDefinition.stroke.strokeColor.r;
        drawing.strokeColor[1] = textDefinition.stroke.strokeColor.g;
        drawing.strokeColor[2] = textDefinition.stroke.strokeColor.b;
        drawing.strokeWidth = textDefinition.stroke.strokeSize;
    }
    if (!PangoTextRenderer::draw(drawing, buffer)) {
        // No Data holds the buffer yet, so it has to be freed here.
        std::free(buffer);
        return Data();
    }

    // The limit tested above is at most 32767, so these casts lose nothing.
    width = static_cast<int16_t>(bitmapWidth);
    height = static_cast<int16_t>(bitmapHeight);
    hasPremultipliedAlpha = true;
    Data data;
    data.fastSet(buffer, static_cast<ssize_t>(bytes));
    return data;
}

}  // namespace ge
