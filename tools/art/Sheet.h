#pragma once
// A sprite sheet: named frames packed into one texture, written as
// "<name>.plist" (format 2, geometry in pixels, "textureFileName" =
// "<name>.pvr.gez") and "<name>.pvr.gez" (a PVR version 2 image of
// premultiplied pixels inside the enciphered compressed container, in the
// pixel format chosen for the sheet from its frames: see TextureFormat.h).
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "TextureFormat.h"

namespace art {

struct SheetFrame {
    std::string name;
    Picture picture;
    // Trimmed frames keep only their visible pixels; the plist's offset and
    // source size put them back in place.
    bool trim = true;
};

struct PlacedFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;          // in the texture
    int left = 0, top = 0;                  // of the kept pixels in the source
    int sourceW = 0, sourceH = 0;
};

// What a sheet's or a single picture's texture became: its form with the
// bytes it takes as a texture, and the measures of that form and of the best
// 16-bit candidate (TextureFormat.h).
struct TextureReport {
    std::string name;
    int width = 0, height = 0;
    size_t textureBytes = 0;
    FormChoice choice;  // without its words
};

class Sheet {
public:
    explicit Sheet(std::string name) : _name(std::move(name)) {}
    const std::string& name() const { return _name; }
    void add(const std::string& frameName, Picture picture, bool trim = true);
    const std::vector<SheetFrame>& frames() const { return _frames; }

    // Packs the frames, chooses the texture's format and writes both files
    // into `dir`; false with a message when a frame is repeated or a file
    // cannot be written. `report` (when given) tells the choice.
    bool write(const std::string& dir, const uint32_t key[4], std::string& error, TextureReport* report = nullptr) const;

private:
    std::string _name;
    std::vector<SheetFrame> _frames;
};

// Where the packed frames lie, for the measures of a texture's forms.
std::vector<FrameBox> frameBoxes(const std::vector<PlacedFrame>& placed);

// Packs and composes the texture; exposed for the tests of the tool. Each
// frame has at least two clear texels right of it and below it, and the
// texture's sides are the smallest multiples of 4 that hold them.
Picture packSheet(const std::vector<SheetFrame>& frames, std::vector<PlacedFrame>& placed);
// The property list text of a packed sheet.
std::string sheetPlist(const std::vector<PlacedFrame>& placed, int width, int height, const std::string& texture);
// A PVR version 2 file of the picture (premultiplied RGBA8888, top row first).
std::vector<unsigned char> pvrV2(const Picture& p);
// The same in a 16-bit format, of words made by encode16.
std::vector<unsigned char> pvrV2(int width, int height, TextureFormat format, const std::vector<uint16_t>& words);

// The packed texture of a sheet on a grey ground, as a PNG file.
bool writePreview(const std::string& path, const Sheet& sheet);

// Writes bytes to a file through a temporary name; false on failure.
bool writeFileAtomically(const std::string& path, const void* data, size_t size);
// Writes a picture as a PNG file (straight alpha, as PNG stores it).
bool writePng(const std::string& path, const Picture& p);

}  // namespace art
