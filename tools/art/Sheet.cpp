/*
 * Packs a set of frames into one texture and writes it, compressed and enciphered, next to a plist
 * that says where each frame lies. Sheet::write runs the whole chain: packSheet trims and places
 * the frames, chooseForm picks the pixel form, a pvrV2 overload lays out the bytes and GEZWriter
 * wraps them. The placed list ties the steps together: it keeps the order of adding, and the plist
 * and the form choice both take positions from it. writePreview repeats the packing and the form
 * choice but ends in a PNG.
 */
#include "Sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "gez/GEZWriter.h"

namespace art {

namespace {

constexpr int kPadding = 2;       // transparent pixels between frames
constexpr int kMaxSide = 4096;    // the largest texture side we make

struct Box {
    int left = 0, top = 0, w = 0, h = 0;
};

// Bounds of the pixels with any alpha at all, so alpha 1 counts. Both ends are inclusive, hence
// the + 1: columns 3 to 7 give a width of 5. x1 stays -1 when nothing was found.
Box visibleBox(const Picture& p) {
    int x0 = p.width(), y0 = p.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < p.height(); ++y) {
        const uint32_t* r = p.row(y);
        for (int x = 0; x < p.width(); ++x) {
            if ((r[x] >> 24) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return Box{p.width() / 2, p.height() / 2, 1, 1};  // nothing visible: one clear pixel
    return Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
int roundUp4(int v) { return (v + 3) & ~3; }

// Shelf packing of boxes (already sorted) into a given width; the height used.
int shelfPack(const std::vector<const PlacedFrame*>& order, int width, std::vector<std::pair<int, int>>& at) {
    at.assign(order.size(), {0, 0});
    int x = 0, y = 0, shelf = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const int w = order[i]->w + kPadding, h = order[i]->h + kPadding;
        // Starts a new shelf when the frame would cross the right edge. With width 20 and frames 8
        // wide, two fit at x = 0 and 10 and the third goes down. The x > 0 test keeps an empty
        // shelf from being closed.
        if (x + w > width && x > 0) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        at[i] = {x, y};
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf;
}

// Whole values lose the decimal point and others keep one digit, which is exact for the half
// pixels that centring yields, such as -3.5.
std::string number(double v) {
    char buf[32];
    if (v == std::floor(v))
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
    else
        std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Lowest byte first, whatever the host's own order: 52 becomes 34 00 00 00 in hex. The buffer must
// already reach past at + 3.
void putLE32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

void Sheet::add(const std::string& frameName, Picture picture, bool trim) {
    _frames.push_back(SheetFrame{frameName, std::move(picture), trim});
}

// placed ends up matching frames index for index, while the packing works on sorted pointers into
// it. If no width tried fits within kMaxSide, the result is an empty Picture, which write reports
// as an error.
Picture packSheet(const std::vector<SheetFrame>& frames, std::vector<PlacedFrame>& placed) {
    placed.clear();
    placed.reserve(frames.size());
    long area = 0;
    int widest = 1;
    for (const SheetFrame& f : frames) {
        const Box b = f.trim ? visibleBox(f.picture) : Box{0, 0, f.picture.width(), f.picture.height()};
        PlacedFrame p;
        p.name = f.name;
        p.w = b.w;
        p.h = b.h;
        p.left = b.left;
        p.top = b.top;
        p.sourceW = f.picture.width();
        p.sourceH = f.picture.height();
        placed.push_back(p);
        area += long(b.w + kPadding) * (b.h + kPadding);
        widest = std::max(widest, b.w + kPadding);
    }
    std::vector<const PlacedFrame*> order;
    for (const PlacedFrame& p : placed) order.push_back(&p);
    // Tall frames go first, so a shelf is as high as its first frame. The name settles ties, which
    // makes the layout independent of the order of adding as long as names differ.
    std::sort(order.begin(), order.end(), [](const PlacedFrame* a, const PlacedFrame* b) {
        if (a->h != b->h) return a->h > b->h;
        if (a->w != b->w) return a->w > b->w;
        return a->name < b->name;
    });

    // Try a range of widths around the square one; keep the smallest area.
    const int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))));
    int bestW = 0, bestH = 0;
    std::vector<std::pair<int, int>> at, bestAt;
    for (int step = 0; step <= 12; ++step) {
        // Widths run from 80 to 200 percent of the square's side in steps of 10: for 1000 that is
        // 800, 900 and so on to 2000, but at least the widest frame.
        const int w = roundUp4(std::max(widest, square * (80 + 10 * step) / 100));
        // Later widths are no smaller, so the search can end here. A sheet that is too high may
        // still fit at the next width, hence the continue below.
        if (w > kMaxSide) break;
        const int h = roundUp4(shelfPack(order, w, at));
        if (h > kMaxSide) continue;
        if (bestW == 0 || long(w) * h < long(bestW) * bestH) {
            bestW = w;
            bestH = h;
            bestAt = at;
        }
    }
    if (bestW == 0) return Picture();
    // The shelves may end short of the width tried: the texture ends at the
    // padding right of the furthest frame. Nothing moves, so every frame
    // keeps its texels, its dithering and its clear border.
    int usedW = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The pointers are sorted but lead into placed, so writing through them fills in the
        // positions while placed keeps the order of frames.
        auto* p = const_cast<PlacedFrame*>(order[i]);
        p->x = bestAt[i].first;
        p->y = bestAt[i].second;
        usedW = std::max(usedW, p->x + p->w + kPadding);
    }
    // With the furthest frame ending at 493, usedW is 495 and the width becomes 496.
    bestW = std::min(bestW, roundUp4(usedW));

    Picture texture(bestW, bestH);
    for (size_t i = 0; i < frames.size(); ++i) {
        const PlacedFrame& p = placed[i];
        for (int row = 0; row < p.h; ++row) {
            std::memcpy(texture.row(p.y + row) + p.x, frames[i].picture.row(p.top + row) + p.left, p.w * 4u);
        }
    }
    return texture;
}

// Sorted by name, so the text does not depend on the order of adding. Names go in as they are, so
// they must not contain characters that XML reserves.
std::string sheetPlist(const std::vector<PlacedFrame>& placed, int width, int height, const std::string& texture) {
    std::vector<const PlacedFrame*> byName;
    for (const PlacedFrame& p : placed) byName.push_back(&p);
    std::sort(byName.begin(), byName.end(), [](const PlacedFrame* a, const PlacedFrame* b) { return a->name < b->name; });

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    s += "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (const PlacedFrame* p : byName) {
        // Offset: from the centre of the source to the centre of the kept
        // pixels, y upward.
        const double ox = p->left + p->w / 2.0 - p->sourceW / 2.0;
        // Subtracted the other way round to point upward: an 80 high source with its top 40 rows
        // kept gives 40 - 20 = 20.
        const double oy = p->sourceH / 2.0 - (p->top + p->h / 2.0);
        s += "\t\t<key>" + p->name + "</key>\n\t\t<dict>\n";
        s += "\t\t\t<key>frame</key>\n\t\t\t<string>{{" + number(p->x) + "," + number(p->y) + "},{" + number(p->w) +
             "," + number(p->h) + "}}</string>\n";
        s += "\t\t\t<key>offset</key>\n\t\t\t<string>{" + number(ox) + "," + number(oy) + "}</string>\n";
        s += "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n";
        s += "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{" + number(p->left) + "," + number(p->top) + "},{" +
             number(p->w) + "," + number(p->h) + "}}</string>\n";
        s += "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{" + number(p->sourceW) + "," + number(p->sourceH) +
             "}</string>\n";
        s += "\t\t</dict>\n";
    }
    s += "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n";
    s += "\t\t<key>format</key>\n\t\t<integer>2</integer>\n";
    s += "\t\t<key>size</key>\n\t\t<string>{" + number(width) + "," + number(height) + "}</string>\n";
    s += "\t\t<key>textureFileName</key>\n\t\t<string>" + texture + "</string>\n";
    s += "\t</dict>\n</dict>\n</plist>\n";
    return s;
}

namespace {

// A PVR version 2 header of one level of `dataLength` bytes.
std::vector<unsigned char> pvrV2Header(int width, int height, uint32_t pixelType, uint32_t bits, size_t dataLength,
                                       const uint32_t masks[4]) {
    constexpr size_t kHeader = 52;
    // Holds header and pixels together; the pixel bytes stay zero until the caller fills them from
    // byte 52 on.
    std::vector<unsigned char> out(kHeader + dataLength, 0);
    putLE32(out, 0, kHeader);
    putLE32(out, 4, static_cast<uint32_t>(height));
    putLE32(out, 8, static_cast<uint32_t>(width));
    putLE32(out, 12, 0);  // no further mipmap levels
    // The alpha flag follows from the alpha mask: RGBA4444 gives 0x8010, while RGB565 has a zero
    // mask and stays at 0x13.
    putLE32(out, 16, (masks[3] != 0 ? 0x8000u : 0u) | pixelType);
    putLE32(out, 20, static_cast<uint32_t>(dataLength));
    putLE32(out, 24, bits);
    for (int i = 0; i < 4; ++i) putLE32(out, 28 + 4 * i, masks[i]);
    std::memcpy(out.data() + 44, "PVR!", 4);
    putLE32(out, 48, 1);
    return out;
}

}  // namespace

std::vector<unsigned char> pvrV2(const Picture& p) {
    static const uint32_t masks[4] = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    std::vector<unsigned char> out =
        pvrV2Header(p.width(), p.height(), 0x12, 32, static_cast<size_t>(p.width()) * p.height() * 4, masks);
    unsigned char* d = out.data() + 52;
    for (int y = 0; y < p.height(); ++y) {
        const uint32_t* r = p.row(y);
        for (int x = 0; x < p.width(); ++x, d += 4) {
            const uint32_t v = r[x];  // premultiplied ARGB in one word
            // Stored as red, green, blue, alpha: the word 0x80402010 becomes the bytes 40 20 10
            // 80. Colours stay premultiplied.
            d[0] = static_cast<unsigned char>(v >> 16);
            d[1] = static_cast<unsigned char>(v >> 8);
            d[2] = static_cast<unsigned char>(v);
            d[3] = static_cast<unsigned char>(v >> 24);
        }
    }
    return out;
}

std::vector<unsigned char> pvrV2(int width, int height, TextureFormat format, const std::vector<uint16_t>& words) {
    static const uint32_t rgba4444[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
    static const uint32_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0};
    // Any format other than RGBA4444 is handled as RGB565, so 32-bit pictures belong to the other
    // overload.
    const bool alpha = format == TextureFormat::RGBA4444;
    const uint32_t type = alpha ? 0x10 : 0x13;
    const uint32_t* masks = alpha ? rgba4444 : rgb565;
    std::vector<unsigned char> out = pvrV2Header(width, height, type, 16, words.size() * 2, masks);
    unsigned char* d = out.data() + 52;
    for (uint16_t w : words) {
        *d++ = static_cast<unsigned char>(w);
        *d++ = static_cast<unsigned char>(w >> 8);
    }
    return out;
}

// Writes beside the target and renames at the end, so a failed write leaves an existing file as it
// was.
bool writeFileAtomically(const std::string& path, const void* data, size_t size) {
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered data may fail only then. The rename runs only if both went well.
    if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

namespace {
// cairo hands over the PNG in pieces, so each call appends to the vector behind closure.
cairo_status_t appendCairoBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

bool writePng(const std::string& path, const Picture& p) {
    Canvas c(p.width(), p.height());
    // SOURCE replaces the canvas pixels, alpha included, instead of blending over them.
    cairo_set_operator(c.cr(), CAIRO_OPERATOR_SOURCE);
    c.drawPicture(p, 0, 0);
    cairo_surface_t* s = cairo_get_target(c.cr());
    cairo_surface_flush(s);
    std::vector<unsigned char> bytes;
    if (cairo_surface_write_to_png_stream(s, appendCairoBytes, &bytes) != CAIRO_STATUS_SUCCESS) return false;
    return writeFileAtomically(path, bytes.data(), bytes.size());
}

std::vector<FrameBox> frameBoxes(const std::vector<PlacedFrame>& placed) {
    std::vector<FrameBox> boxes;
    boxes.reserve(placed.size());
    for (const PlacedFrame& p : placed) boxes.push_back(FrameBox{p.name, p.x, p.y, p.w, p.h});
    return boxes;
}

bool writePreview(const std::string& path, const Sheet& sheet) {
    std::vector<PlacedFrame> placed;
    Picture texture = packSheet(sheet.frames(), placed);
    // As the game gets it.
    const FormChoice choice = chooseForm(texture, frameBoxes(placed), candidateForms(texture));
    // Going through the 16-bit words and back shows the colour loss of the chosen form; RGBA8888
    // has none to show.
    if (choice.format != TextureFormat::RGBA8888)
        texture = decode16(choice.words, texture.width(), texture.height(), choice.format);
    Canvas c(texture.width(), texture.height());
    cairo_rectangle(c.cr(), 0, 0, c.width(), c.height());
    fill(c.cr(), rgb(120, 130, 140));
    c.drawPicture(texture, 0, 0);
    return writePng(path, c.picture());
}

bool Sheet::write(const std::string& dir, const uint32_t key[4], std::string& error, TextureReport* report) const {
    // The names become plist keys and must be unique. This is checked before anything is packed or
    // written.
    std::set<std::string> names;
    for (const SheetFrame& f : _frames) {
        if (!names.insert(f.name).second) {
            error = _name + ": the frame " + f.name + " is added twice";
            return false;
        }
    }
    std::vector<PlacedFrame> placed;
    const Picture texture = packSheet(_frames, placed);
    if (texture.empty()) {
        error = _name + ": the frames do not fit in a texture";
        return false;
    }
    const std::string textureName = _name + ".pvr.gez";
    const std::string plist = sheetPlist(placed, texture.width(), texture.height(), textureName);
    FormChoice choice = chooseForm(texture, frameBoxes(placed), candidateForms(texture));
    const std::vector<unsigned char> pvr = choice.format == TextureFormat::RGBA8888
                                               ? pvrV2(texture)
                                               : pvrV2(texture.width(), texture.height(), choice.format, choice.words);
    if (report) {
        // Size of the pixels before compression: 512 x 256 at 16 bits is 262144 bytes.
        const size_t bytes = size_t(texture.width()) * texture.height() * bitsPerPixel(choice.format) / 8;
        *report = TextureReport{_name, texture.width(), texture.height(), bytes, choice};
        // Drops the pixel words from the report's own copy; pvr was already built from choice.
        report->choice.words.clear();
    }
    ge::GEZKey gezKey;
    std::copy(key, key + 4, gezKey.words);
    std::vector<unsigned char> container;
    if (!ge::GEZWriter::writeEnciphered(pvr.data(), pvr.size(), gezKey, container)) {
        error = _name + ": cannot compress the texture";
        return false;
    }
    // The texture goes first: if it fails, || stops here and no new plist appears without its
    // texture.
    if (!writeFileAtomically(dir + "/" + textureName, container.data(), container.size()) ||
        !writeFileAtomically(dir + "/" + _name + ".plist", plist.data(), plist.size())) {
        error = _name + ": cannot write into " + dir;
        return false;
    }
    return true;
}

}  // namespace art
