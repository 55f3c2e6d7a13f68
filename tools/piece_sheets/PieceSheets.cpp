/*
 * Builds sprite sheets in memory and writes each one as a texture and a property list. A sheet is
 * a list of named, coloured frames, and a frame's index alone decides its cell: pixelsOf and
 * plistOf work out the position separately, so their arithmetic must stay the same. writeAll takes
 * each sheet through pixels, PVR image and compressed container, then writes the texture before
 * the list that names it. sheetNames repeats the naming of allSheets without building any frames,
 * so the two have to change together.
 */
#include "piece_sheets/PieceSheets.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gez/GEZWriter.h"
#include "model/PieceAnimations.h"

namespace piece_sheets {

namespace {

struct Frame {
    std::string name;
    std::array<uint8_t, 4> colour;  // premultiplied RGBA
};

struct Sheet {
    std::string name;  // without extension
    int frameSize;     // pixels, square frames
    // Order matters, as the index fixes the cell: with 16 columns, frame 17 sits in column 1 of
    // row 1.
    std::vector<Frame> frames;
};

constexpr int kGridFrameSize = 125;
constexpr int kPieceFrameSize = 32;
// Shared by the drawing, the frame rectangles and the texture width, which is 2000 pixels for the
// grid sheet and 512 for a piece sheet.
constexpr int kColumns = 16;

std::array<uint8_t, 4> opaque(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

// Half transparent, premultiplied.
std::array<uint8_t, 4> translucent(int r, int g, int b) {
    // Premultiplied channels must not exceed alpha, so they are halved along with it: 220 becomes
    // 110 beside an alpha of 128.
    return {static_cast<uint8_t>(r / 2), static_cast<uint8_t>(g / 2), static_cast<uint8_t>(b / 2), 128};
}

// The pattern must hold exactly one int conversion. Text beyond 63 characters would be cut off by
// snprintf.
std::string numbered(const char* pattern, int a) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, a);
    return text;
}

// Makes 2 + 20 + 1 + 6 = 29 frames, which fill one row and 13 cells of a second.
Sheet gridSheet() {
    Sheet sheet{"grids", kGridFrameSize, {}};
    sheet.frames.push_back({"grid_0_0.png", opaque(236, 214, 160)});
    sheet.frames.push_back({"grid_0_1.png", opaque(222, 196, 138)});
    for (int i = 1; i <= 20; ++i) sheet.frames.push_back({numbered("grid_%d.png", i), translucent(120, 80 + i * 4, 40)});
    sheet.frames.push_back({"grid_forbid.png", translucent(220, 40, 40)});
    for (int i = 1; i <= 6; ++i) {
        sheet.frames.push_back({numbered("grid_footprint_%04d.png", i), translucent(90, 60, 30 + i * 20)});
    }
    return sheet;
}

// The level must be at least 1, since level - 1 indexes the frame counts of each action, and those
// counts must reach as far as the highest level that allSheets asks for.
Sheet pieceSheet(int level) {
    Sheet sheet{numbered("p_%d_ani", level), kPieceFrameSize, {}};
    // A colour a level, a shade an action, a step a frame.
    const int r = (level * 83) % 200 + 40;
    // The remainder plus 40 keeps each base channel between 40 and 239. Level 1 gives 123, 87, 171
    // and level 2 gives 166, 134, 102.
    const int g = (level * 47) % 200 + 40;
    const int b = (level * 131) % 200 + 40;
    int shade = 0;
    for (const auto& [action, counts] : PIECE_ANIMATION_FRAMES) {
        const int count = counts[static_cast<size_t>(level - 1)];
        for (int i = 1; i <= count; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "p_%d_%s_%04d.png", level, action.c_str(), i);
            // The three channels move at different rates. At level 1, frame 2 of the second action
            // has d = 5 and the colour 128, 97, 186; the remainder by 256 wraps values that would
            // leave the byte range.
            const int d = shade * 3 + i;
            sheet.frames.push_back({name, opaque((r + d) % 256, (g + 2 * d) % 256, (b + 3 * d) % 256)});
        }
        ++shade;
    }
    return sheet;
}

int rowsOf(const Sheet& sheet) {
    // Rounds up, so a partly filled row counts: 16 frames need one row, 17 need two, and none need
    // zero.
    return (static_cast<int>(sheet.frames.size()) + kColumns - 1) / kColumns;
}

// The texture's pixels, top row first.
std::vector<uint8_t> pixelsOf(const Sheet& sheet, int width, int height) {
    // Cells after the last frame keep these zeros and are fully transparent. The cast comes first
    // so that the product is computed in size_t.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    const int size = sheet.frameSize;
    for (size_t f = 0; f < sheet.frames.size(); ++f) {
        const int x0 = static_cast<int>(f % kColumns) * size;
        const int y0 = static_cast<int>(f / kColumns) * size;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // The border is drawn inside the tile, two pixels wide. Only colour is halved
                // there while alpha stays, which keeps the premultiplied values valid.
                const bool border = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
                uint8_t* p = &pixels[(static_cast<size_t>(y0 + y) * width + x0 + x) * 4];
                for (int c = 0; c < 3; ++c) p[c] = border ? sheet.frames[f].colour[c] / 2 : sheet.frames[f].colour[c];
                p[3] = sheet.frames[f].colour[3];
            }
        }
    }
    return pixels;
}

void putLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    // Shifting writes the lowest byte first whatever the byte order of the host. The four bytes
    // from `at` must already exist, as nothing is grown here.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A PVR version 2 image of uncompressed RGBA8888 pixels, one level.
std::vector<uint8_t> pvrImage(const std::vector<uint8_t>& pixels, int width, int height) {
    // The header fields are filled in by offset, and the pixels are then appended directly behind
    // these 52 bytes.
    std::vector<uint8_t> image(52, 0);
    putLE32(image, 0, 52);                                    // header length
    putLE32(image, 4, static_cast<uint32_t>(height));
    putLE32(image, 8, static_cast<uint32_t>(width));
    putLE32(image, 12, 0);                                    // mipmaps after the first level
    putLE32(image, 16, 0x12);                                 // RGBA8888
    putLE32(image, 20, static_cast<uint32_t>(pixels.size()));
    putLE32(image, 24, 32);                                   // bits per pixel
    // The channel masks refer to a little-endian word, so red in the lowest byte is the first byte
    // in memory, matching the R, G, B, A order that pixelsOf writes.
    putLE32(image, 28, 0x000000FF);
    putLE32(image, 32, 0x0000FF00);
    putLE32(image, 36, 0x00FF0000);
    putLE32(image, 40, 0xFF000000);
    image[44] = 'P';
    image[45] = 'V';
    image[46] = 'R';
    image[47] = '!';
    putLE32(image, 48, 1);  // surfaces
    image.insert(image.end(), pixels.begin(), pixels.end());
    return image;
}

std::string plistOf(const Sheet& sheet) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    const int size = sheet.frameSize;
    for (size_t f = 0; f < sheet.frames.size(); ++f) {
        const int x = static_cast<int>(f % kColumns) * size;
        const int y = static_cast<int>(f / kColumns) * size;
        char entry[512];
        // Frame names are under 64 characters, so an entry fits the buffer. Zero offset and a
        // source size equal to the frame describe a picture that was neither trimmed nor rotated.
        std::snprintf(entry, sizeof(entry),
                      "<key>%s</key>\n<dict>\n<key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
                      "<key>offset</key><string>{0,0}</string>\n<key>rotated</key><false/>\n"
                      "<key>sourceSize</key><string>{%d,%d}</string>\n</dict>\n",
                      sheet.frames[f].name.c_str(), x, y, size, size, size, size);
        out += entry;
    }
    out += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
           "<key>textureFileName</key><string>" +
           sheet.name + ".pvr.gez</string>\n</dict>\n</dict>\n</plist>\n";
    return out;
}

bool writeFile(const std::filesystem::path& path, const void* bytes, size_t size) {
    // A failed open puts the stream in its fail state, the write then does nothing, and the result
    // is false without a separate test.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::vector<Sheet> allSheets() {
    std::vector<Sheet> sheets{gridSheet()};
    for (int level = 1; level <= 11; ++level) sheets.push_back(pieceSheet(level));
    return sheets;
}

}  // namespace

// The order has to match allSheets: the grid first, then levels 1 to 11.
std::vector<std::string> sheetNames() {
    std::vector<std::string> names{"grids.plist"};
    for (int level = 1; level <= 11; ++level) names.push_back(numbered("p_%d_ani.plist", level));
    return names;
}

bool writeAll(const std::string& folder) {
    std::error_code error;
    // The error is not tested here, because a folder that could not be made shows itself when the
    // first file fails to open.
    std::filesystem::create_directories(folder, error);
    for (const Sheet& sheet : allSheets()) {
        const int width = kColumns * sheet.frameSize;
        // The height follows the number of rows, so the grid sheet becomes 2000 x 250 pixels.
        const int height = rowsOf(sheet) * sheet.frameSize;
        const std::vector<uint8_t> image = pvrImage(pixelsOf(sheet, width, height), width, height);
        std::vector<unsigned char> container;
        if (!ge::GEZWriter::writePlain(image.data(), image.size(), container)) return false;
        const std::string plist = plistOf(sheet);
        const std::filesystem::path base = std::filesystem::path(folder) / sheet.name;
        // The endings are appended to the full name. On failure the loop stops, and files written
        // before it stay in the folder.
        if (!writeFile(base.string() + ".pvr.gez", container.data(), container.size()) ||
            !writeFile(base.string() + ".plist", plist.data(), plist.size())) {
            return false;
        }
    }
    return true;
}

}  // namespace piece_sheets
