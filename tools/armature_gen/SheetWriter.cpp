/*
 * Gathers one RGBA picture per frame, packs them into a single sheet and saves it in three forms.
 * buildSheet fills a Sheet with straight-alpha pixels and the place of each frame; pngImage,
 * pvrImage and sheetPlist each turn that Sheet into file contents, and writeSheet runs them in
 * turn through writeFile. buildSheet has to succeed first, as the others take their sizes and
 * pixels from the Sheet. It also changes the description, storing the real size of each frame
 * loaded from a PNG.
 */
#include "armature_gen/SheetWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <set>

namespace armature_gen {

namespace {

constexpr int kPadding = 2;
constexpr int kMaxSide = 4096;

// The smallest power of two not below n: 300 gives 512, and 1 or less gives 1.
int powerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

bool readPng(const std::string& path, SheetFrame& frame, std::vector<unsigned char>& rgba, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read the PNG " + path + ": " + image.message;
        return false;
    }
    // Asks libpng to convert whatever the file holds to four bytes per pixel. It must be set
    // before PNG_IMAGE_SIZE, which computes the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = "cannot decode the PNG " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    return true;
}

// A filled rectangle, or an ellipse of the frame's size (pixel centres
// inside it), in the frame's colour.
void drawShape(const SheetFrame& frame, std::vector<unsigned char>& rgba) {
    rgba.assign(static_cast<size_t>(frame.width) * frame.height * 4, 0);
    const double rx = frame.width / 2.0, ry = frame.height / 2.0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (frame.shape == "ellipse") {
                // Distances are measured from pixel centres and scaled so that the ellipse's edge
                // is at 1. In a 4 x 4 frame the corner pixel has dx = dy = -0.75, a sum of 1.125,
                // and stays transparent; its neighbour at x = 1 gives 0.625 and is filled.
                const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
                if (dx * dx + dy * dy > 1.0) continue;
            }
            unsigned char* p = &rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
            for (int c = 0; c < 4; ++c) p[c] = static_cast<unsigned char>(std::clamp(frame.rgba[c], 0, 255));
        }
    }
}

// Quotes are left alone because the results are placed between tags, not inside attributes.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void putLE32(std::vector<unsigned char>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

bool buildSheet(Description& description, Sheet& sheet, std::string& error) {
    std::vector<std::vector<unsigned char>> pictures(description.frames.size());
    std::set<std::string> names;
    for (size_t i = 0; i < description.frames.size(); ++i) {
        SheetFrame& frame = description.frames[i];
        if (!names.insert(frame.name).second) {
            error = "the sheet names the frame \"" + frame.name + "\" twice";
            return false;
        }
        if (!frame.image.empty()) {
            // The folder is joined without a separator, so it must end in one unless it is empty.
            const std::string path = frame.image[0] == '/' ? frame.image : description.folder + frame.image;
            if (!readPng(path, frame, pictures[i], error)) return false;
        } else {
            drawShape(frame, pictures[i]);
        }
        if (frame.width + 2 * kPadding > kMaxSide || frame.height + 2 * kPadding > kMaxSide) {
            error = "the frame \"" + frame.name + "\" is larger than a sheet";
            return false;
        }
    }

    // Shelves of frames, tallest first, in a width that roughly squares the
    // sheet.
    std::vector<size_t> order(description.frames.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps frames of equal height in description order, so the same input gives the
    // same layout.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return description.frames[a].height > description.frames[b].height;
    });
    long area = 0;
    int widest = 1;
    for (const SheetFrame& frame : description.frames) {
        area += static_cast<long>(frame.width + kPadding) * (frame.height + kPadding);
        widest = std::max(widest, frame.width + 2 * kPadding);
    }
    // The factor leaves room for space lost on the shelves. Ten 100 x 100 frames have a padded
    // area of 104040, whose root times 1.2 is about 387, so the width is 512. Each shelf then
    // holds five frames and the second starts at y = 104. Capping at kMaxSide still leaves room
    // for the widest frame, since larger ones were rejected above.
    int width = powerOfTwo(std::max(widest, static_cast<int>(std::sqrt(static_cast<double>(area)) * 1.2)));
    width = std::min(width, kMaxSide);

    sheet.frames.assign(description.frames.size(), PlacedFrame());
    int x = kPadding, y = kPadding, shelf = 0;
    for (size_t index : order) {
        const SheetFrame& frame = description.frames[index];
        // A frame that would cross the right padding opens a new shelf below the tallest frame of
        // the current one. Tallest first means later frames waste little height.
        if (x + frame.width + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        // Stored under the description's index, not the packing order, so that the copy loop can
        // pair place i with picture i.
        sheet.frames[index] = {frame.name, x, y, frame.width, frame.height};
        x += frame.width + kPadding;
        shelf = std::max(shelf, frame.height);
    }
    // The last shelf is still open, so its height is added here. With no frames at all the sheet
    // comes out 1 x 4 and transparent.
    const int height = powerOfTwo(y + shelf + kPadding);
    if (height > kMaxSide) {
        error = "the frames do not fit in a " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + " sheet";
        return false;
    }

    sheet.width = width;
    sheet.height = height;
    sheet.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < sheet.frames.size(); ++i) {
        const PlacedFrame& place = sheet.frames[i];
        for (int row = 0; row < place.height; ++row) {
            std::memcpy(&sheet.rgba[(static_cast<size_t>(place.y + row) * width + place.x) * 4],
                        &pictures[i][static_cast<size_t>(row) * place.width * 4], static_cast<size_t>(place.width) * 4);
        }
    }
    return true;
}

std::string sheetPlist(const Sheet& sheet, const std::string& textureFileName) {
    auto pair = [](int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; };
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    // Sorts a copy by name, leaving the caller's frame order alone. Frame names are unique after
    // buildSheet, so the output order is fixed.
    std::vector<PlacedFrame> frames = sheet.frames;
    std::sort(frames.begin(), frames.end(), [](const PlacedFrame& a, const PlacedFrame& b) { return a.name < b.name; });
    for (const PlacedFrame& f : frames) {
        out += "<key>" + escape(f.name) + "</key>\n<dict>\n";
        out += "<key>frame</key><string>{" + pair(f.x, f.y) + "," + pair(f.width, f.height) + "}</string>\n";
        out += "<key>offset</key><string>{0,0}</string>\n";
        out += "<key>rotated</key><false/>\n";
        out += "<key>sourceColorRect</key><string>{{0,0}," + pair(f.width, f.height) + "}</string>\n";
        out += "<key>sourceSize</key><string>" + pair(f.width, f.height) + "</string>\n";
        out += "</dict>\n";
    }
    out += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n";
    out += "<key>size</key><string>" + pair(sheet.width, sheet.height) + "</string>\n";
    out += "<key>textureFileName</key><string>" + escape(textureFileName) + "</string>\n";
    out += "</dict>\n</dict>\n</plist>\n";
    return out;
}

std::vector<unsigned char> pvrImage(const Sheet& sheet) {
    constexpr size_t kHeader = 52;
    std::vector<unsigned char> out(kHeader + sheet.rgba.size(), 0);
    putLE32(out, 0, 0x03525650);  // "PVR" 3
    putLE32(out, 4, 2);           // premultiplied alpha
    // RGBA8888: the channel letters, then 8 bits each.
    static const unsigned char kFormat[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    std::memcpy(out.data() + 8, kFormat, 8);
    // Height comes before width in this header.
    putLE32(out, 24, static_cast<uint32_t>(sheet.height));
    putLE32(out, 28, static_cast<uint32_t>(sheet.width));
    putLE32(out, 32, 1);  // depth
    putLE32(out, 36, 1);  // surfaces
    putLE32(out, 40, 1);  // faces
    putLE32(out, 44, 1);  // levels
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        const unsigned alpha = sheet.rgba[i + 3];
        // Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives 25727 /
        // 255, stored as 100. Alpha itself is copied unchanged, and a fully transparent pixel
        // becomes all zeros.
        for (int c = 0; c < 3; ++c) out[kHeader + i + c] = static_cast<unsigned char>((sheet.rgba[i + c] * alpha + 127) / 255);
        out[kHeader + i + 3] = static_cast<unsigned char>(alpha);
    }
    return out;
}

bool pngImage(const Sheet& sheet, std::vector<unsigned char>& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(sheet.width);
    image.height = static_cast<png_uint_32>(sheet.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, this call just reports the size needed; the second one encodes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, sheet.rgba.data(), 0, nullptr)) return false;
    out.assign(size, 0);
    return png_image_write_to_memory(&image, out.data(), &size, 0, sheet.rgba.data(), 0, nullptr) != 0;
}

bool writeFile(const std::string& path, const void* bytes, size_t size) {
    const std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // The close comes first because buffered bytes may fail to reach the disk until then, and
    // because the file must be closed before it is renamed or removed. The target is replaced only
    // once every byte has been written.
    if (std::fclose(file) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool writeSheet(const Sheet& sheet, const std::string& sheetName, const std::string& folder, const ge::GEZKey* key,
                std::string& error) {
    const std::string base = folder + sheetName;
    std::vector<unsigned char> png;
    if (!pngImage(sheet, png) || !writeFile(base + ".png", png.data(), png.size())) {
        error = "cannot write " + base + ".png";
        return false;
    }
    const std::vector<unsigned char> pvr = pvrImage(sheet);
    std::vector<unsigned char> container;
    const bool packed = key ? ge::GEZWriter::writeEnciphered(pvr.data(), pvr.size(), *key, container)
                            : ge::GEZWriter::writePlain(pvr.data(), pvr.size(), container);
    if (!packed || !writeFile(base + ".pvr.gez", container.data(), container.size())) {
        error = "cannot write " + base + ".pvr.gez";
        return false;
    }
    // The plist names the .pvr.gez file as its texture, without the folder. It is written last,
    // after both images are in place; a failure here leaves them on disk.
    const std::string plist = sheetPlist(sheet, sheetName + ".pvr.gez");
    if (!writeFile(base + ".plist", plist.data(), plist.size())) {
        error = "cannot write " + base + ".plist";
        return false;
    }
    return true;
}

}  // namespace armature_gen
